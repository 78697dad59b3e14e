/*
 * Renders a path onto a transparent square image, as ink over a halo or as a plain black mask.
 * Both go through blank() and then fill(), which scales the path's grid to the image's pixels.
 */
#include "TrayGlyph.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace TrayGlyph {
namespace {

constexpr double grid = 16;
constexpr double haloWidth = 1; // in grid units, outside the ink

QImage blank(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void fill(QImage &image, const QPainterPath &path, const QColor &colour)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(image.width() / grid, image.height() / grid);
    painter.fillPath(path, colour);
}

} // namespace

QImage picture(const QPainterPath &path, int side)
{
    QPainterPathStroker stroker;
    // A stroke lies half on each side of the outline, so twice haloWidth leaves one unit outside:
    // 2 pixels at side 32.
    stroker.setWidth(2 * haloWidth);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    QImage image = blank(side);
    fill(image, stroker.createStroke(path).united(path), halo);
    fill(image, path, ink);
    return image;
}

QImage symbolicMask(const QPainterPath &path, int side)
{
    QImage image = blank(side);
    fill(image, path, Qt::black);
    return image;
}

} // namespace TrayGlyph

/*
 * Turns a BoardContent into a picture in three steps: the layout decides which dots are lit, the
 * canvas draws housing and panel, and DotMatrixPainter sets the dots on top. The size in points
 * and the dot grid both follow from the row count, so they must use the same one.
 */
#include "BoardRenderer.h"

#include "DotMatrixPainter.h"
#include "LEDBoardLayout.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"
#include "canvas/Path.h"

#include <algorithm>

namespace BoardRenderer {
namespace {

const QColor housingColor = Canvas::white(0.07);
const QColor edgeColor = Canvas::white(0.32);
const QColor panelColor = Canvas::white(0.02);
const QColor unlitColor = Canvas::white(0.115);
const QColor litColor = Canvas::srgb(1.0, 0.99, 0.93);

} // namespace

QSizeF size(int rowCount)
{
    return {cols * pitch + 2 * bezel, LEDBoardLayout::ledRows(rowCount) * pitch + 2 * bezel};
}

QImage image(const BoardContent &content, double scale)
{
    QList<LEDBoardLayout::Row> rows;
    rows.reserve(content.rows.size());
    for (const BoardContent::Row &row : content.rows)
        rows.append({row.line, row.destination, row.minutes, row.marked});
    const std::vector<bool> dots = LEDBoardLayout::bitmap(content.stopName, content.platformCode, rows,
                                                          content.footerLeft, content.footerRight, content.rowCount);

    // A negative count (only possible by assignment) lays out no rows.
    const int rowCount = std::max(content.rowCount, 0);
    const QSizeF points = size(rowCount);
    std::optional<QImage> bitmap = Canvas::Bitmap::forPoints(points, scale);
    if (!bitmap)
        return {};
    const double width = points.width();
    const double height = points.height();
    {
        // The block ends the context before the painter writes to the image's bytes directly.
        Canvas::Context context(*bitmap, scale);
        context.setFillColor(housingColor);
        context.fillPath(Canvas::Path::roundedRect({0, 0, width, height}, 5, Canvas::RadiusRule::PerAxis));
        context.setStrokeColor(edgeColor);
        context.setLineWidth(1);
        // The half-point inset keeps the one-point stroke wholly inside the picture.
        context.strokePath(
            Canvas::Path::roundedRect({0.5, 0.5, width - 1, height - 1}, 5, Canvas::RadiusRule::PerAxis));
        context.setFillColor(panelColor);
        context.fillRect({6, 6, width - 12, height - 12});
    }

    // Every dot is its own square, never merged: unlit ones first, then lit.
    const int ledRows = LEDBoardLayout::ledRows(rowCount);
    // Each dot is centred in its pitch cell: the first starts at 8 + (1.56 - 1.2792) / 2 = 8.1404
    // points.
    const DotMatrixPainter::Grid grid{
        cols, ledRows, bezel + (pitch - dotSize) / 2, bezel + (pitch - dotSize) / 2, pitch, dotSize, scale};
    DotMatrixPainter painter(*bitmap, grid);
    auto isLit = [&dots](int column, int row) {
        return dots[static_cast<size_t>(row) * LEDBoardLayout::cols + static_cast<size_t>(column)];
    };
    // The passes are complementary, so no dot is blended twice. The painter expects premultiplied
    // colours, which rgba() matches for opaque ones.
    painter.paint([&](int c, int r) { return !isLit(c, r); }, unlitColor.rgba());
    painter.paint(isLit, litColor.rgba());
    return *std::move(bitmap);
}

} // namespace BoardRenderer

/*
 * Turns a requested size into a transparent image or nothing: forPoints goes through pixelSize to
 * create, and each stage checks its own input.
 */
#include "canvas/Bitmap.h"

#include <cmath>

namespace Canvas::Bitmap {

std::optional<QImage> create(int width, int height)
{
    // 8192 x 8192 is exactly maxPixels and passes; 32768 x 32768 passes the side tests but fails
    // on the total.
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide || qint64(width) * qint64(height) > maxPixels)
        return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    return image;
}

std::optional<QImage> create(QSize size)
{
    return create(size.width(), size.height());
}

std::optional<QSize> pixelSize(QSizeF points, double scale)
{
    const double w = points.width() * scale;
    const double h = points.height() * scale;
    // Everything is tested before the int casts below. The negated scale test also turns away NaN.
    if (!std::isfinite(w) || !std::isfinite(h) || !(scale > 0) || w < 1.0 || h < 1.0 || w > double(maxSide)
        || h > double(maxSide))
        return std::nullopt;
    return QSize(int(std::trunc(w)), int(std::trunc(h)));
}

std::optional<QImage> forPoints(QSizeF points, double scale)
{
    const std::optional<QSize> size = pixelSize(points, scale);
    if (!size)
        return std::nullopt;
    return create(*size);
}

} // namespace Canvas::Bitmap

#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>

#include <optional>

namespace Canvas {

// Transparent bitmaps to paint into: QImage::Format_ARGB32_Premultiplied,
// sRGB, every pixel (0, 0, 0, 0). A size that cannot be made (zero,
// negative, not finite, larger than maxSide per side or maxPixels in all,
// or an allocation failure) gives no bitmap instead of a crash.
namespace Bitmap {

inline constexpr int maxSide = 32768;
inline constexpr qint64 maxPixels = qint64(1) << 26; // 256 MiB of pixels

std::optional<QImage> create(int width, int height);
std::optional<QImage> create(QSize size);

// The pixel size of a picture of `points` at `scale` pixels per point: each
// side truncated to an integer (the fraction is dropped). Absent when a side
// would be below one pixel or the inputs are not finite and positive.
std::optional<QSize> pixelSize(QSizeF points, double scale);

// create(pixelSize(points, scale)).
std::optional<QImage> forPoints(QSizeF points, double scale);

} // namespace Bitmap
} // namespace Canvas

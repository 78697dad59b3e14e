#pragma once

#include <QColor>
#include <QImage>

// The blur behind Context's shadows; also makes the shadows of pictures
// that are drawn once and moved around (the overlay's vehicles).
namespace Canvas::ShadowBlur {

// The blur margin, in pixels, that a Gaussian of this sigma needs.
int margin(double sigma);

// The shadow of `shape` (premultiplied ARGB): its alpha blurred with a
// Gaussian of sigma, tinted with color (whose alpha multiplies the shape's).
// The result is `margin` pixels larger than shape on every side.
QImage shadowOf(const QImage &shape, double sigma, int margin, const QColor &color);

} // namespace Canvas::ShadowBlur

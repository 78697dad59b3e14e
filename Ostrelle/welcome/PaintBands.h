#pragma once

#include <QList>
#include <QRect>

// Qt's raster engine hands every fill or blend of more than a few dozen rows
// to its worker threads; for a small picture redrawn at video or animation
// rate, waking them costs more than the drawing. Painting in bands of fewer
// rows keeps each frame on the painting thread.
namespace PaintBands {

inline constexpr int devicePixels = 30;

// Horizontal strips of `rect` (logical pixels), each at most devicePixels
// device pixels high at `ratio`.
QList<QRect> of(const QRect &rect, double ratio);

} // namespace PaintBands

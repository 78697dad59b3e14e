#pragma once

#include "art/ArtShapes.h"

#include <QColor>
#include <QRectF>

#include <algorithm>
#include <cmath>

// Private to the 15T's drawing: one-shape painting steps, each setting its
// own colour and line, so no step depends on what the one before it left.
namespace Skoda15T::Paint {

using ArtShapes::disc;
using ArtShapes::rounded;
using ArtShapes::stroke;

// The rectangle between two x, whichever way round, from bottom to top.
inline QRectF between(double x1, double x2, double bottom, double top)
{
    return {std::min(x1, x2), bottom, std::abs(x2 - x1), top - bottom};
}

inline QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace Skoda15T::Paint

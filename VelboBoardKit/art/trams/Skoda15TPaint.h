#pragma once

#include "canvas/Context.h"
#include "canvas/Path.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

// Private to the 15T's drawing: one-shape painting steps, each setting its
// own colour and line, so no step depends on what the one before it left.
namespace Skoda15T::Paint {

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

inline void fillRect(Canvas::Context &context, const QRectF &rect, const QColor &color)
{
    context.setFillColor(color);
    context.fillRect(rect);
}

// A rounded rectangle whose corners take min(r, w/2, h/2).
inline Canvas::Path rounded(const QRectF &rect, double radius)
{
    return Canvas::Path::roundedRect(rect, radius, Canvas::RadiusRule::Uniform);
}

inline void fillPath(Canvas::Context &context, const Canvas::Path &path, const QColor &color)
{
    context.setFillColor(color);
    context.fillPath(path);
}

inline void disc(Canvas::Context &context, QPointF centre, double diameter, const QColor &color)
{
    const double r = diameter / 2;
    context.setFillColor(color);
    context.fillEllipse(QRectF(centre.x() - r, centre.y() - r, diameter, diameter));
}

inline void stroke(Canvas::Context &context, const Canvas::Path &path, double width, const QColor &color)
{
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.setLineCap(Canvas::LineCap::Round);
    context.setLineJoin(Canvas::LineJoin::Round);
    context.strokePath(path);
}

} // namespace Skoda15T::Paint

#pragma once

#include "Kit.h"
#include "canvas/Context.h"
#include "canvas/Path.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

// The one-shape painting steps every vehicle drawing uses, in metres with y
// up. Each step sets its own colour and line, so none depends on what the one
// before it left in the context. A drawing holding a Kit may pass it instead
// of its context.
namespace ArtShapes {

// The rectangle x0...x1, y0...y1 (y up), kept the way round it is given.
inline QRectF box(double x0, double x1, double y0, double y1)
{
    return {x0, y0, x1 - x0, y1 - y0};
}

// The square around the circle of radius r centred on (x, y).
inline QRectF circle(double x, double y, double r)
{
    return {x - r, y - r, 2 * r, 2 * r};
}

// A rounded rectangle whose corners take min(radius, w/2, h/2) on both axes.
Canvas::Path rounded(const QRectF &rect, double radius);

void fill(Canvas::Context &context, const QRectF &rect, const QColor &color);
void fill(Canvas::Context &context, const Canvas::Path &path, const QColor &color);
// A rounded rectangle whose corners take min(radius, w/2, h/2) on both axes.
void fillRounded(Canvas::Context &context, const QRectF &rect, double radius, const QColor &color);
// A rounded rectangle whose corners are min(radius, w/2) wide and min(radius, h/2) high.
void fillRoundedPerAxis(Canvas::Context &context, const QRectF &rect, double radius, const QColor &color);
void disc(Canvas::Context &context, QPointF centre, double diameter, const QColor &color);

// Strokes with round joins and caps.
void stroke(Canvas::Context &context, const Canvas::Path &path, double width, const QColor &color);
void stroke(Canvas::Context &context, QPointF from, QPointF to, double width, const QColor &color);
// A body outline, 0.025 m wide in black at half alpha.
void strokeOutline(Canvas::Context &context, const Canvas::Path &outline);

// The panel shading kept inside area, light at y = top fading to shaded at y = bottom.
void shade(Canvas::Context &context, const QRectF &area, double top, double bottom);

// The lens filled pure white with its glow, a shadow sized in device pixels
// so it keeps its size whatever the scale.
void headLamp(Canvas::Context &context, const Canvas::Path &lens);
void headLamp(Canvas::Context &context, const QRectF &rect, double radius);

inline void fill(const Kit &kit, const QRectF &rect, const QColor &color)
{
    fill(kit.context, rect, color);
}
inline void fill(const Kit &kit, const Canvas::Path &path, const QColor &color)
{
    fill(kit.context, path, color);
}
inline void fillRounded(const Kit &kit, const QRectF &rect, double radius, const QColor &color)
{
    fillRounded(kit.context, rect, radius, color);
}
inline void fillRoundedPerAxis(const Kit &kit, const QRectF &rect, double radius, const QColor &color)
{
    fillRoundedPerAxis(kit.context, rect, radius, color);
}
inline void stroke(const Kit &kit, const Canvas::Path &path, double width, const QColor &color)
{
    stroke(kit.context, path, width, color);
}
inline void stroke(const Kit &kit, QPointF from, QPointF to, double width, const QColor &color)
{
    stroke(kit.context, from, to, width, color);
}
inline void strokeOutline(const Kit &kit, const Canvas::Path &outline)
{
    strokeOutline(kit.context, outline);
}
inline void shade(const Kit &kit, const QRectF &area, double top, double bottom)
{
    shade(kit.context, area, top, bottom);
}
inline void headLamp(const Kit &kit, const QRectF &rect, double radius)
{
    headLamp(kit.context, rect, radius);
}

} // namespace ArtShapes

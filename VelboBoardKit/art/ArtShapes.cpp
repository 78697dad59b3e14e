/*
 * Paints single shapes into a canvas context: a helper sets the colour or line state it needs,
 * then makes its paint call. The overloads funnel into a few base routines, so rounded fills end
 * in the path fill, and a two-point line or a body outline ends in the path stroke. Plain fills
 * and strokes leave their state behind in the context, while shading and head lamps undo theirs.
 */
#include "art/ArtShapes.h"

#include "canvas/Color.h"
#include "canvas/Gradient.h"

namespace ArtShapes {

Canvas::Path rounded(const QRectF &rect, double radius)
{
    return Canvas::Path::roundedRect(rect, radius, Canvas::RadiusRule::Uniform);
}

void fill(Canvas::Context &context, const QRectF &rect, const QColor &color)
{
    context.setFillColor(color);
    context.fillRect(rect);
}

void fill(Canvas::Context &context, const Canvas::Path &path, const QColor &color)
{
    context.setFillColor(color);
    context.fillPath(path);
}

void fillRounded(Canvas::Context &context, const QRectF &rect, double radius, const QColor &color)
{
    fill(context, rounded(rect, radius), color);
}

void fillRoundedPerAxis(Canvas::Context &context, const QRectF &rect, double radius, const QColor &color)
{
    fill(context, Canvas::Path::roundedRect(rect, radius, Canvas::RadiusRule::PerAxis), color);
}

void disc(Canvas::Context &context, QPointF centre, double diameter, const QColor &color)
{
    const double r = diameter / 2;
    context.setFillColor(color);
    context.fillEllipse(QRectF(centre.x() - r, centre.y() - r, diameter, diameter));
}

void stroke(Canvas::Context &context, const Canvas::Path &path, double width, const QColor &color)
{
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.setLineCap(Canvas::LineCap::Round);
    context.setLineJoin(Canvas::LineJoin::Round);
    context.strokePath(path);
}

void stroke(Canvas::Context &context, QPointF from, QPointF to, double width, const QColor &color)
{
    stroke(context, Canvas::Path::line(from, to), width, color);
}

void strokeOutline(Canvas::Context &context, const Canvas::Path &outline)
{
    stroke(context, outline, 0.025, Canvas::white(0, 0.5));
}

void shade(Canvas::Context &context, const QRectF &area, double top, double bottom)
{
    // The clip lasts until restore; without this pair, later shapes would be cut to area too.
    context.save();
    context.clipToRect(area);
    // Both ends sit at x = 0, so the colour varies with y alone and the clip sets the width.
    context.drawLinearGradient(Canvas::Gradient::panelShading(), {0, top}, {0, bottom});
    context.restore();
}

void headLamp(Canvas::Context &context, const Canvas::Path &lens)
{
    context.save();
    // With no offset the blur spreads evenly round the lens. Restoring afterwards keeps later
    // fills from glowing.
    context.setShadow({0, 0}, 5, Canvas::white(1, 0.95));
    fill(context, lens, Canvas::white(1));
    context.restore();
}

void headLamp(Canvas::Context &context, const QRectF &rect, double radius)
{
    headLamp(context, rounded(rect, radius));
}

} // namespace ArtShapes

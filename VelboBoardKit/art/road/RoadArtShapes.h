#pragma once

// Small shapes the Iveco, SOR, Škoda and Solaris bus drawings share, on top
// of the SOR NB body's helpers. Internal to the bus drawings.

#include "Kit.h"
#include "art/road/BusSorNBBody.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <QColor>

namespace RoadArtShapes {

using BusSorNBBody::box;
using BusSorNBBody::fillBox;
using BusSorNBBody::fillRounded;
using BusSorNBBody::panelShading;
using BusSorNBBody::strokeLine;
using BusSorNBBody::wheelArch;

// A rounded rectangle whose corners are min(r, w/2) wide and min(r, h/2) high.
inline void fillRoundedPerAxis(const Kit &kit, double x0, double x1, double y0, double y1, double r,
                               const QColor &color)
{
    kit.context.setFillColor(color);
    kit.context.fillPath(Canvas::Path::roundedRect(box(x0, x1, y0, y1), r, Canvas::RadiusRule::PerAxis));
}

// Strokes the path with round joins and caps.
inline void strokePath(const Kit &kit, const Canvas::Path &path, double width, const QColor &color)
{
    kit.context.setStrokeColor(color);
    kit.context.setLineWidth(width);
    kit.context.setLineCap(Canvas::LineCap::Round);
    kit.context.setLineJoin(Canvas::LineJoin::Round);
    kit.context.strokePath(path);
}

inline void fillPath(const Kit &kit, const Canvas::Path &path, const QColor &color)
{
    kit.context.setFillColor(color);
    kit.context.fillPath(path);
}

// The head-lamp lens with its glow, a shadow in device pixels.
inline void headLampGlow(const Kit &kit, double x0, double x1, double y0, double y1, double r, bool perAxis)
{
    kit.context.save();
    kit.context.setShadow({0, 0}, 5, Canvas::white(1, 0.95));
    if (perAxis)
        fillRoundedPerAxis(kit, x0, x1, y0, y1, r, Canvas::white(1));
    else
        fillRounded(kit, x0, x1, y0, y1, r, Canvas::white(1));
    kit.context.restore();
}

// The body outline stroked over the clipped body.
inline void strokeOutline(const Kit &kit, const Canvas::Path &outline)
{
    strokePath(kit, outline, 0.025, Canvas::white(0, 0.5));
}

} // namespace RoadArtShapes

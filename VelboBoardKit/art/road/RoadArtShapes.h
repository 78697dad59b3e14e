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
using BusSorNBBody::wheelArch;

// A rounded rectangle whose corners are min(r, w/2) wide and min(r, h/2) high.
inline void fillRoundedPerAxis(const Kit &kit, double x0, double x1, double y0, double y1, double r,
                               const QColor &color)
{
    ArtShapes::fillRoundedPerAxis(kit, box(x0, x1, y0, y1), r, color);
}

// The head-lamp lens with its glow, its corners rounded uniformly or per axis.
inline void headLampGlow(const Kit &kit, double x0, double x1, double y0, double y1, double r, bool perAxis)
{
    const QRectF lens = box(x0, x1, y0, y1);
    ArtShapes::headLamp(kit.context,
                        perAxis ? Canvas::Path::roundedRect(lens, r, Canvas::RadiusRule::PerAxis)
                                : ArtShapes::rounded(lens, r));
}

using ArtShapes::strokeOutline;

} // namespace RoadArtShapes

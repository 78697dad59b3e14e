#pragma once

#include "canvas/Path.h"

#include <QPainterPath>

// Internal to the drawing layer: stroke outlines, kept for reuse. A stroke's
// coverage is kept for one placement on the picture; its outline serves the
// same stroke in every place and facing (outlining a curved stroke costs
// more than filling it).
namespace Canvas::StrokeCache {

struct Style
{
    double width = 0;
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    double miterLimit = 10;
    double curveThreshold = 0;

    friend bool operator==(const Style &, const Style &) = default;
};

struct Outline
{
    QPainterPath curved; // as the stroker made it
    QPainterPath flat;   // curves flattened (Flatten::tolerance), for a transform that keeps sizes
};

// The outline of path scaled by `scale` (about the origin) and stroked in
// style, non-zero winding. Safe to call from any thread.
Outline outline(const Path &path, double scale, const Style &style);
void clear();

} // namespace Canvas::StrokeCache

#pragma once

#include "canvas/Context.h"
#include "canvas/Coverage.h"
#include "canvas/Path.h"

#include <QRectF>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

// Internal to the drawing layer: the strokes that lie along the device axes
// (a straight line, a rectangle's outline), whose exact covered area per
// pixel is a sum of rectangles and pieces of discs. Computed directly they
// need no outline and no rasterizer, and they are the most frequent strokes
// of the drawings (panel seams, bellows folds, door frames).
namespace Canvas {

class StrokeRegion
{
public:
    // The region of path stroked halfWidth device pixels to each side
    // through the device transform dt, or nothing when it is not one of the
    // shapes above (the caller then outlines it).
    static std::optional<StrokeRegion> of(const Path &path, const QTransform &dt, double halfWidth, LineCap cap,
                                          LineJoin join, double miterLimit);

    // Its exact coverage within limit.
    std::shared_ptr<const Coverage> coverage(QRect limit) const;

private:
    // A quarter (or half) of the disc of radius r about centre, cut to box.
    struct DiscPiece
    {
        QPointF centre;
        double radius = 0;
        QRectF box;
    };

    void addBox(const QRectF &box);

    std::vector<QRectF> m_boxes;
    std::vector<DiscPiece> m_discs;
};

} // namespace Canvas

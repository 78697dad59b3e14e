/*
 * Paints one double door from back to front: first the view into the car, as horizontal bands
 * across the gap, then a leaf on either side of it. The opening fraction becomes a slide distance
 * t, and t alone sets both the gap's width and the leaves' positions, so they stay in step.
 */
#include "art/trams/Skoda15T.h"

#include "art/trams/Skoda15TPaint.h"
#include "canvas/Color.h"

#include <algorithm>

namespace Skoda15T {

namespace {

using Canvas::Path;
using namespace Paint;

// One leaf, from its meeting edge m outwards in direction d (-1 left, +1 right).
void leaf(const Kit &kit, double m, double d)
{
    Canvas::Context &context = kit.context;
    // A rectangle needs its left edge, which is the meeting edge only for d = +1; with m = 10 and
    // d = -1 the leaf starts at 9.225.
    const double x0 = std::min(m, m + leafWidth * d);
    const QRectF panel(x0, 0.3, leafWidth, 2.32);
    ArtShapes::fill(context, panel, QColor(14, 16, 20));
    ArtShapes::fill(context, {x0, 0.3, leafWidth, 0.48}, red);
    ArtShapes::fill(context, {x0, 0.3, leafWidth, 0.05}, redDark);
    // Glazed 0.105 m from the meeting edge and 0.04 m from the outer one.
    const QRectF glazing = between(m + 0.105 * d, m + (leafWidth - 0.04) * d, 0.81, 0.81 + 1.75);
    kit.glass(glazing.x(), glazing.y(), glazing.width(), glazing.height(), 0.03, QColor(22, 28, 36));
    ArtShapes::fill(context, between(m, m + 0.085 * d, 0.3, 2.62), red);
    stroke(context, Path::rect(panel), 0.018, Canvas::white(0, 0.5));
    disc(context, {m + 0.2 * d, 1.44}, 0.08, QColor(245, 196, 0));
    ArtShapes::fill(context, between(m + 0.5 * d, m + 0.57 * d, 1.38, 1.5), QColor(221, 230, 210));
}

} // namespace

void door(const Kit &kit, double center, double open)
{
    Canvas::Context &context = kit.context;
    const double c = center;
    const double t = leafTravel * DoorOpening::clamped(open);

    // Fully open, t is 0.65 and the bands span 1.3 m; up to 0.01 the slit is not painted at all.
    if (t > 0.01) {
        const auto band = [&](double bottom, double top, const QColor &color) {
            ArtShapes::fill(context, {c - t, bottom, 2 * t, top - bottom}, color);
        };
        band(0.3, 2.62, QColor(239, 226, 190));
        band(0.35, 1.1, QColor(201, 206, 211));
        band(1.22, 2.2, QColor(196, 219, 234));
        band(2.2, 2.26, QColor(58, 61, 66));
        band(2.48, 2.62, QColor(107, 90, 58));
        band(0.3, 0.35, QColor(68, 71, 76));
        band(0.32, 0.37, QColor(242, 194, 0));
        // The pole appears once open passes about 0.46, when the gap is wider than 0.6 m.
        if (t > 0.3) {
            stroke(context, Path::line({c, 0.35}, {c, 2.48}), 0.045, QColor(213, 217, 221));
            ArtShapes::fill(context, rounded({c - 0.07, 1.1, 0.14, 0.28}, 0.03), QColor(242, 194, 0));
        }
    }

    leaf(kit, c - t, -1);
    leaf(kit, c + t, +1);
}

} // namespace Skoda15T

/*
 * Draws vehicle parts from simple filled and stroked shapes, each placed by coordinates the caller
 * passes in. The door is the most involved: it clamps the opening, has leaves() work out where the
 * two leaves stand, paints the interior through the gap between them and then lays the leaves on
 * top. That geometry and the interior are separate functions, so another door can reuse them with
 * its own leaf drawing. Colours and line widths are set on the shared context before each shape,
 * so none of the parts depends on what was set before.
 */
#include "art/road/PID.h"

#include "Kit.h"
#include "art/ArtShapes.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <QRectF>

#include <cmath>
#include <numbers>

namespace PID {

namespace {

using ArtShapes::box;
using ArtShapes::fill;
using ArtShapes::fillRounded;

void stroke(const Kit &kit, QPointF from, QPointF to, const QColor &color, double width)
{
    kit.context.setStrokeColor(color);
    kit.context.setLineWidth(width);
    kit.context.strokeLine(from, to);
}

void fillCircle(const Kit &kit, QPointF centre, double radius, const QColor &color)
{
    kit.context.setFillColor(color);
    kit.context.fillEllipse(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
}

} // namespace

void markers(const Kit &kit, std::span<const double> xs, double y)
{
    // The lamps' own orange, a touch warmer than the display amber.
    const QColor lamp(245, 162, 26);
    for (const double x : xs)
        fillRounded(kit, box(x - 0.05, x + 0.05, y, y + 0.045), 0.02, lamp);
}

// Treats (x, y) as a reference point: the text itself is placed 0.62 m further forward and 0.2 m
// higher.
void crest(const Kit &kit, double x, double y, const std::optional<QString> &fleet)
{
    if (!fleet || fleet->isEmpty())
        return;
    kit.textFixedScale(*fleet, Canvas::FontWeight::Semibold, Canvas::white(1), {x + 0.62, y + 0.2}, 0.0085);
}

// The centre is one radius above the road, so the tyre touches y = 0. The discs are painted from
// the largest inwards, each leaving a ring of the last one visible. For a radius of 0.48 the inner
// discs have radii of about 0.298, 0.250 and 0.12, and the nuts sit on a ring of about 0.178.
void wheel(const Kit &kit, double x, double radius)
{
    const QPointF centre(x, radius);
    fillCircle(kit, centre, radius, QColor(24, 25, 27));
    fillCircle(kit, centre, 0.62 * radius, QColor(169, 174, 180));
    fillCircle(kit, centre, 0.52 * radius, QColor(125, 130, 138));
    fillCircle(kit, centre, 0.25 * radius, QColor(195, 199, 204));
    // The nuts keep their size on every wheel; only their ring scales.
    constexpr int nuts = 10;
    for (int i = 0; i < nuts; ++i) {
        const double angle = 2 * std::numbers::pi * i / nuts;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * (0.37 * radius);
        fillCircle(kit, at, 0.02, QColor(52, 55, 60));
    }
}

std::array<Leaf, 2> leaves(double a, double b, double open)
{
    // For an opening from 0 to 1.4, fully open, this is 0.16 * 0.7 = 0.112. The leaves then cover
    // 0 to 0.112 and 1.288 to 1.4, leaving a gap of 1.176, which is 84 % of the opening.
    const double width = (1 - 0.84 * open) * (b - a) / 2;
    // The handle ends are inset without regard to the width, so below 0.22 m hingeX and meetX
    // change sides. door() checks the width before using them.
    return {{
        {a, a + width, a + 0.11, a + width - 0.11},
        {b - width, b, b - 0.11, b - width + 0.11},
    }};
}

// The leaves passed in must belong to the same a, b and open, since the gap is taken from them
// while the thresholds use open.
void doorInterior(const Kit &kit, double a, double b, const std::array<Leaf, 2> &leaves, double bottom, double top,
                  double floor, double open, const QColor &poleColor)
{
    if (open <= 0.02)
        return;
    const double gap0 = leaves[0].x1;
    const double gap1 = leaves[1].x0;
    const QColor yellow(242, 194, 0);
    kit.context.save();
    // The layers below span the whole opening, and this clip keeps them between the leaves. They
    // are ordered from the back wall forwards; the step edge comes last and covers the line where
    // the lower wall meets the riser at floor + 0.03.
    kit.context.clipToRect(box(gap0, gap1, bottom, top));
    fill(kit, box(a, b, 0.25, top), QColor(239, 226, 190));         // back wall
    fill(kit, box(a, b, floor + 0.03, 1.1), QColor(201, 206, 211)); // lower wall
    fill(kit, box(a, b, 1.22, 2.2), QColor(196, 219, 234));         // far windows
    fill(kit, box(a, b, 2.2, 2.26), QColor(58, 61, 66));            // window head
    fill(kit, box(a, b, top - 0.14, top), QColor(107, 90, 58));     // ceiling band
    fill(kit, box(a, b, 0.25, floor + 0.03), QColor(68, 71, 76));   // step riser
    fill(kit, box(a, b, floor, floor + 0.05), yellow);              // step edge
    if (open > 0.45) {
        stroke(kit, {gap0 + 0.07, floor + 0.08}, {gap0 + 0.07, 2.0}, poleColor, 0.04);
        stroke(kit, {gap1 - 0.07, floor + 0.08}, {gap1 - 0.07, 2.0}, poleColor, 0.04);
    }
    kit.context.restore();
}

// Clamps the opening once and passes the result on, because leaves() and doorInterior() expect a
// value from 0 to 1. The black frame extends 0.03 m beyond the opening at the sides and top.
void door(const Kit &kit, double a, double b, double bottom, double top, double floor, double open)
{
    const double o = DoorOpening::clampedNaNOpen(open);
    const std::array<Leaf, 2> pair = leaves(a, b, o);
    const QColor yellow(242, 194, 0);

    fill(kit, box(a - 0.03, b + 0.03, bottom, top + 0.03), black);
    doorInterior(kit, a, b, pair, bottom, top, floor, o, yellow);

    for (const Leaf &leaf : pair) {
        fill(kit, box(leaf.x0, leaf.x1, bottom, top), QColor(17, 19, 22));
        // Above 0.22 m the two handle ends, each 0.11 m in from an edge, are still in the right
        // order, and the glass keeps at least 0.10 m of width. A narrower leaf gets neither.
        if (leaf.width() > 0.22) {
            const double gx0 = leaf.x0 + 0.06;
            const double gx1 = leaf.x1 - 0.06;
            kit.glass(gx0, bottom + 0.16, gx1 - gx0, (top - 0.07) - (bottom + 0.16), 0.04, QColor(30, 39, 48));
            stroke(kit, {leaf.hingeX, 1.45}, {leaf.meetX, 1.1}, Canvas::rgb255(226, 180, 0, 0.8), 0.03);
        }
        kit.context.setStrokeColor(QColor(59, 64, 70));
        kit.context.setLineWidth(0.02);
        kit.context.strokeRect(box(leaf.x0, leaf.x1, bottom, top));
    }

    // Drawn last so that the yellow sill lies over the lower edges of both leaves.
    fill(kit, box(a, b, bottom - 0.02, bottom + 0.025), yellow);
}

// The pole shifted 0.14 m forward is drawn first, so the nearer one overlaps it. The nearer pole
// ends at wire - 0.06, halfway up its head, and the head painted afterwards hides that end. The
// second head is shifted by the same 0.14 m as its pole.
void poles(const Kit &kit, QPointF base, double headX, double wire)
{
    const double bx = base.x();
    const double by = base.y();
    stroke(kit, {bx + 0.14, by - 0.03}, {headX + 0.14, wire - 0.14}, QColor(74, 78, 84), 0.055);
    stroke(kit, {bx, by}, {headX, wire - 0.06}, QColor(43, 46, 51), 0.06);
    stroke(kit, {bx + 0.3, by - 0.03}, {bx - 0.7, by + 0.2}, QColor(106, 110, 116), 0.03);
    const QColor head(27, 29, 32);
    fillRounded(kit, box(headX - 0.22, headX + 0.12, wire - 0.11, wire - 0.01), 0.03, head);
    fillRounded(kit, box(headX - 0.08, headX + 0.26, wire - 0.11, wire - 0.01), 0.03, head);
}

} // namespace PID

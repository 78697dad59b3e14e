/*
 * Paints the vehicle back to front from fixed coordinates in metres. draw lays down the roof gear
 * first, then the body side inside a clip to bodyOutline, then wheels and doors unclipped, and
 * finally the front glazing, the contour, the lamp and the mirror. Each layer hides the loose
 * edges of the ones before it, so the order of the calls is part of the picture. bodyOutline and
 * frontRoofCap are shared between steps, which keeps fills, clips and contour on the same curve.
 * Clips and the lamp's shadow are set between save and restore so that they don't reach later
 * shapes.
 */
#include "art/road/Skoda32Tr.h"

#include "Kit.h"
#include "art/ArtShapes.h"
#include "art/road/PID.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <QRectF>

#include <cmath>
#include <numbers>

namespace Skoda32Tr {

namespace {

using ArtShapes::box;
// Every rounded shape of this body limits its corners per axis.
using ArtShapes::fillRoundedPerAxis;
using ArtShapes::shade;

void fill(const Kit &kit, const Canvas::Path &path, const QColor &color)
{
    ArtShapes::fill(kit, path, color);
}

void fill(const Kit &kit, const QRectF &rect, const QColor &color)
{
    fill(kit, Canvas::Path::rect(rect), color);
}

// Colour comes before width here, the reverse of the stroke in ArtShapes that the articulated
// trolleybuses use. The colour and width stay set on the context afterwards, so each caller passes
// both.
void stroke(const Kit &kit, const Canvas::Path &path, const QColor &color, double width)
{
    kit.context.setStrokeColor(color);
    kit.context.setLineWidth(width);
    kit.context.strokePath(path);
}

void stroke(const Kit &kit, QPointF from, QPointF to, const QColor &color, double width)
{
    stroke(kit, Canvas::Path::line(from, to), color, width);
}

void fillCircle(const Kit &kit, QPointF centre, double radius, const QColor &color)
{
    fill(kit, Canvas::Path::ellipse(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius)), color);
}

// Outline B of the body: the body clip and the final contour.
const Canvas::Path &bodyOutline()
{
    // Built on the first call and kept for the life of the program; C++ guards the initialisation
    // of a local static, so drawing threads can share the reference. The path climbs the tail,
    // follows the roof and comes down the nose; close() adds the straight bottom edge at y 0.3.
    static const Canvas::Path path = [] {
        Canvas::Path p;
        p.moveTo(0.22, 0.3);
        p.quadTo({0.03, 0.3}, {0.03, 0.5});
        p.lineTo(0, 1.15);
        p.lineTo(0.27, 2.7);
        p.quadTo({0.31, 2.95}, {0.58, 2.95});
        p.lineTo(10.7, 2.95);
        p.quadTo({11.14, 2.93}, {11.3, 2.62});
        p.lineTo(11.9, 1.2);
        p.quadTo({11.99, 1.08}, {12.0, 0.92});
        p.lineTo(12.0, 0.54);
        p.quadTo({12.0, 0.3}, {11.76, 0.3});
        p.close();
        return p;
    }();
    return path;
}

// Front roof cap C, which the front glazing also covers.
const Canvas::Path &frontRoofCap()
{
    // The curve ends at (11.3, 2.62), the same point where the roof curve of bodyOutline ends, so
    // cap and body meet without a step. Move both together.
    static const Canvas::Path path = [] {
        Canvas::Path p;
        p.moveTo(10.25, 2.9);
        p.lineTo(10.25, 3.37);
        p.cubicTo({10.9, 3.36}, {11.2, 3.0}, {11.3, 2.62});
        p.lineTo(10.7, 2.9);
        p.close();
        return p;
    }();
    return path;
}

// Windscreen edge E, open: from the roof cap round the nose to the bumper.
Canvas::Path windscreenEdge()
{
    // Left unclosed because frontGlazing uses it twice: as a line to stroke, and as the rear
    // boundary of the dark front area.
    Canvas::Path p;
    p.moveTo(10.28, 3.4);
    p.cubicTo({10.7, 3.3}, {11.18, 2.95}, {11.38, 2.5});
    p.cubicTo({11.58, 2.1}, {11.8, 1.5}, {11.8, 0.9});
    p.lineTo(11.76, 0.3);
    return p;
}

// Each window is two panes, y 1.3 to 2.04 and y 2.08 to 2.36; the 0.04 between them lets the black
// band show as a bar.
void sideWindows(const Kit &kit, const QString &line, const QString &headsign)
{
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto [a, b] = windows[i];
        const double w = b - a;
        kit.glass(a, 1.3, w, 0.74, 0.05, paneTint);
        kit.glass(a, 2.08, w, 0.28, 0.05, paneTint);
        // For the window 7.21 to 8.76 the black box runs from 7.51 to 8.68. Its middle is 8.095,
        // which is the window's middle 7.985 plus 0.11, so the text sits centred in the box. The
        // limit w - 0.5 gives 1.05 in a box 1.17 wide, 0.06 spare on each side.
        if (i == 2) {
            fill(kit, box(a + 0.3, b - 0.08, 2.09, 2.34), QColor(5, 5, 5));
            kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, amber,
                     {(a + b) / 2 + 0.11, 2.21}, 0.0095, w - 0.5);
        }
    }
}

// The body side, drawn inside the body clip: livery, shading, arches, tail
// light, windows with the display, fleet number and marker lamps.
void bodySide(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet)
{
    // The rectangles overshoot both ends by 0.1 and the roof too; the clip set in draw cuts them
    // to the rounded outline.
    fill(kit, box(-0.1, 12.1, 0, 3.05), white);
    fill(kit, box(-0.1, 12.1, 1.17, 2.72), black);
    kit.poly({{2.18, 2.72}, {2.46, 2.84}, {12.0, 2.84}, {12.0, 2.72}}, red);
    kit.poly({{3.98, 1.08}, {4.27, 0.35}, {8.74, 0.35}, {8.74, 1.08}}, red);
    fill(kit, box(8.74, 12.1, 0, 1.17), black);

    // Stroked 0.09 wide around y 1.125, the line covers 1.08 to 1.17, exactly the white strip left
    // between the red panel and the window band. It carries that strip on into the black front, so
    // it has to follow the black fill.
    Canvas::Path sweep;
    sweep.moveTo(8.2, 1.125);
    sweep.lineTo(8.72, 1.125);
    sweep.cubicTo({9.55, 1.2}, {9.95, 1.0}, {10.0, 0.52});
    sweep.lineTo(10.07, 0.36);
    stroke(kit, sweep, white, 0.09);

    fill(kit, box(-0.1, 12.1, 0.30, 0.35), QColor(27, 29, 32));
    shade(kit, box(0, 12.0, 0.3, 1.17), 1.17, 0.3);
    shade(kit, box(0, 12.0, 2.72, 2.95), 2.95, 2.72);
    // Arches come after the shading so that they stay evenly dark. Their radius 0.57 leaves a gap
    // of 0.11 around the 0.46 tyre that draw adds later.
    for (const double x : axles)
        fillCircle(kit, {x, 0.46}, 0.57, QColor(16, 17, 19));
    // The slanted front edge runs roughly parallel to the tail, so the dark corner stays about
    // 0.15 wide over its height.
    kit.poly({{-0.1, 1.17}, {0.16, 1.17}, {0.42, 2.72}, {-0.1, 2.72}}, QColor(12, 13, 15));
    fillRoundedPerAxis(kit, box(0, 0.08, 0.78, 1.12), 0.03, QColor(200, 22, 22));

    sideWindows(kit, line, headsign);
    // The number is centred in the pillar between the last window (ends at 9.74) and the front
    // door (starts at 10.07): the middle is 9.905, and the limit 0.3 fits the 0.33 available.
    if (fleet && !fleet->isEmpty())
        kit.text(*fleet, Canvas::FontWeight::Bold, Canvas::white(1), {9.905, 1.72}, 0.0085, 0.3);
    // Left edges 0.65, 4.55 and 8.25: the shared marker lamps, placed by their centres.
    PID::markers(kit, {0.7, 4.6, 8.3}, 0.52);
}

// Runs after the doors, so the silver edge overlaps the upper front corner of the front door.
void frontGlazing(const Kit &kit)
{
    // The cap rises above bodyOutline, so the body alone as a clip would cut the glazing off at
    // the roof.
    Canvas::Path clip = bodyOutline();
    clip.addPath(frontRoofCap());
    const Canvas::Path edge = windscreenEdge();

    kit.context.save();
    kit.context.clip(clip);
    // Extends a copy of the edge to points beyond the nose and roof; only the clip gives the dark
    // area its front contour.
    Canvas::Path front = edge;
    front.lineTo(12.2, 0.2);
    front.lineTo(12.2, 3.6);
    front.lineTo(10.28, 3.6);
    front.close();
    fill(kit, front, QColor(15, 17, 19));
    kit.poly({{11.67, 0.98}, {11.95, 0.98}, {12.05, 0.6}, {12.05, 0.36}, {11.58, 0.36}}, silver);
    // The thin dark line follows the same path as the broad silver one and must come second, or
    // the silver would bury it.
    stroke(kit, edge, silver, 0.13);
    stroke(kit, edge, Canvas::white(0, 0.12), 0.012);
    kit.context.restore();
}

void headlight(const Kit &kit)
{
    // Without the save and restore the shadow would still be set when the mirror is drawn next.
    kit.context.save();
    // Device pixels: the glow keeps its size at every picture scale.
    kit.context.setShadow({0, 0}, 5, Canvas::white(1, 0.95));
    fillRoundedPerAxis(kit, box(11.91, 12.01, 0.66, 0.84), 0.04, Canvas::white(1));
    kit.context.restore();
}

// The arm ends at (12.2, 2.5), inside the head, which is painted afterwards and hides the joint.
// Both reach past the nose at x 12, so this must stay outside the body clip.
void mirror(const Kit &kit)
{
    Canvas::Path arm;
    arm.moveTo(11.05, 2.76);
    arm.quadTo({11.9, 2.86}, {12.2, 2.5});
    stroke(kit, arm, black, 0.09);
    fillRoundedPerAxis(kit, box(12.1, 12.32, 1.86, 2.56), 0.09, black);
}

} // namespace

// Must run before the body: hooks, box, fairing and ropes start below the roof edge at y 2.95, and
// the body painted over them hides their feet.
void roofEquipment(const Kit &kit)
{
    const QColor hookGrey(43, 46, 51);
    for (const double x : {0.75, 1.15}) {
        stroke(kit, {x, 2.93}, {x, 3.15}, hookGrey, 0.035);
        stroke(kit, {x - 0.08, 3.15}, {x + 0.08, 3.15}, hookGrey, 0.035);
    }

    fillRoundedPerAxis(kit, box(3.15, 5.45, 2.87, 3.15), 0.08, QColor(230, 232, 234));
    fill(kit, box(3.15, 5.45, 2.97, 2.985), Canvas::white(0, 0.1));

    Canvas::Path fairing;
    fairing.moveTo(5.5, 2.9);
    fairing.lineTo(5.85, 3.33);
    fairing.quadTo({5.88, 3.37}, {6.0, 3.37});
    fairing.lineTo(10.4, 3.37);
    fairing.lineTo(10.4, 2.9);
    fairing.close();
    fill(kit, fairing, white);
    // The shading rectangle reaches x 10.8, beyond the fairing, and ignores its sloping rear,
    // hence the clip. The outline is stroked after the restore because the clip would cut away its
    // outer half.
    kit.context.save();
    kit.context.clip(fairing);
    shade(kit, box(5.5, 10.8, 2.95, 3.37), 3.37, 2.95);
    kit.context.restore();
    stroke(kit, fairing, Canvas::white(0, 0.3), 0.02);

    fill(kit, frontRoofCap(), QColor(15, 17, 19));
    fillRoundedPerAxis(kit, box(5.95, 6.75, 3.03, 3.42), 0.05, hookGrey);

    // Retriever ropes run from the pole heads down to the rear of the roof.
    const QColor rope = Canvas::rgb255(58, 61, 66, 0.8);
    stroke(kit, {0.5, 4.99}, {0.3, 2.85}, rope, 0.015);
    stroke(kit, {0.62, 4.93}, {0.3, 2.85}, rope, 0.015);

    // The two poles run so close that their strokes overlap along the way; the thicker, darker one
    // is painted second and reads as the nearer. Both start within the base block, so they follow
    // it.
    stroke(kit, {6.49, 3.33}, {0.64, 4.91}, QColor(74, 78, 84), 0.055);
    stroke(kit, {6.35, 3.36}, {0.5, 4.99}, hookGrey, 0.06);
    stroke(kit, {6.6, 3.34}, {5.6, 3.56}, QColor(106, 110, 116), 0.03);
    const QColor head(27, 29, 32);
    fillRoundedPerAxis(kit, box(0.28, 0.62, 4.94, 5.04), 0.03, head);
    fillRoundedPerAxis(kit, box(0.42, 0.76, 4.94, 5.04), 0.03, head);
}

// The discs go from largest to smallest, each leaving a ring of the one before. The centre height
// equals the tyre radius, 0.46, so the wheel touches the road at y 0.
void wheel(const Kit &kit, double x)
{
    const QPointF centre(x, 0.46);
    fillCircle(kit, centre, 0.46, QColor(24, 25, 27));
    fillCircle(kit, centre, 0.30, QColor(185, 190, 196));
    fillCircle(kit, centre, 0.25, QColor(139, 144, 151));
    fillCircle(kit, centre, 0.12, QColor(201, 205, 210));
    constexpr int bolts = 10;
    for (int i = 0; i < bolts; ++i) {
        // Ten bolts stand 36 degrees apart on a circle of radius 0.18, between the hub (0.12) and
        // the edge of the inner disc (0.25).
        const double angle = 2 * std::numbers::pi * i / bolts;
        fillCircle(kit, centre + QPointF(std::cos(angle), std::sin(angle)) * 0.18, 0.02, QColor(58, 61, 66));
    }
}

void door(const Kit &kit, double x0, double x1, double open)
{
    // Leaves and interior both use this clamped value, so what shows through the door matches the
    // position of its leaves.
    const double t = DoorOpening::clamped(open);
    const std::array<PID::Leaf, 2> leaves = PID::leaves(x0, x1, t);

    fill(kit, box(x0, x1, 0.32, 2.42), black);
    // The same interior as the Prague livery doors, its floor edge at 0.34.
    PID::doorInterior(kit, x0, x1, leaves, 0.32, 2.42, 0.34, t, red);

    for (const PID::Leaf &leaf : leaves) {
        fill(kit, box(leaf.x0, leaf.x1, 0.32, 2.42), QColor(18, 20, 23));
        // Glass and panel keep 0.06 from each side of the leaf, so at 0.24 the glass would be 0.12
        // wide, and below 0.12 its width would turn negative. A narrower leaf, as on a door folded
        // open, gets only its fill and frame.
        if (leaf.width() > 0.24) {
            const double g0 = leaf.x0 + 0.06;
            const double g1 = leaf.x1 - 0.06;
            kit.glass(g0, 0.7, g1 - g0, 1.64, 0.04, QColor(30, 39, 48));
            fill(kit, box(g0, g1, 0.47, 0.62), QColor(233, 234, 235));
            stroke(kit, {leaf.hingeX, 1.5}, {leaf.meetX, 1.12}, Canvas::rgb255(215, 38, 30, 0.9), 0.03);
        }
        kit.context.setStrokeColor(QColor(59, 64, 70));
        kit.context.setLineWidth(0.02);
        kit.context.strokeRect(box(leaf.x0, leaf.x1, 0.32, 2.42));
    }

    // Painted last so that the yellow sill covers the lower edges of the leaves, which start at y
    // 0.32.
    fill(kit, box(x0, x1, 0.30, 0.345), QColor(242, 194, 0));
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    roofEquipment(kit);

    kit.context.save();
    kit.context.clip(bodyOutline());
    bodySide(kit, line, headsign, fleet);
    // The clip has to end here: wheels reach down to the road, below the outline's bottom edge at
    // y 0.3.
    kit.context.restore();

    for (const double x : axles)
        wheel(kit, x);
    for (const Span &d : doors)
        door(kit, d.start, d.end, doorsOpen);

    frontGlazing(kit);
    // Stroked outside the clip to keep its full width, and after the glazing, which would
    // otherwise cover it at the nose.
    stroke(kit, bodyOutline(), Canvas::white(0, 0.5), 0.025);
    headlight(kit);
    mirror(kit);
}

} // namespace Skoda32Tr

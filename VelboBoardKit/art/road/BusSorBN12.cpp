/*
 * Paints a two-door bus in side view from fixed metre coordinates, back to front: roof units, the
 * livery clipped to a stepped outline, then wheels, doors, head lamp and mirror. Later layers
 * cover parts of earlier ones, so the order of calls is part of the picture. The outline clip is
 * in force only around body(), which therefore lets its fills overrun and calls tailEnd and
 * noseFace itself. foldingDoor takes its heights from a FoldingDoor, so it can draw doors of
 * different proportions.
 */
#include "art/road/BusSorBN12.h"

#include "art/road/BusSorNB12.h"
#include "art/road/RoadArtShapes.h"
#include "canvas/Color.h"

#include <algorithm>

using namespace RoadArtShapes;

namespace BusSorBN12 {

namespace {

// Fills run 0.1 m past both ends of the outline (0 to 11.79), so the clip alone decides where the
// paint stops.
constexpr double full0 = -0.1;
constexpr double full1 = 11.89;
// The middle of the rear door, (4.44 + 5.82) / 2. The door is drawn later and hides the step in
// the band's lower edge, 1.72 behind and 1.58 ahead.
constexpr double sectionBoundary = 5.13;

constexpr std::array<std::pair<double, double>, 2> rearPanes{{{0.18, 2.2}, {2.26, 4.36}}};
constexpr std::array<std::pair<double, double>, 3> frontPanes{{{5.92, 7.36}, {7.42, 8.78}, {8.84, 10.0}}};
constexpr std::array<double, 5> markerPositions{0.7, 2.6, 6.4, 8.6, 11.5};

Canvas::Path outline()
{
    Canvas::Path p;
    p.moveTo(0.14, 0.3);
    p.quadTo({0, 0.3}, {0, 0.44});
    p.lineTo(0.01, 2.71);
    p.quadTo({0.02, 2.95}, {0.26, 2.95});
    p.lineTo(5.86, 2.95);
    p.cubicTo({6.06, 2.95}, {6.1, 2.8}, {6.3, 2.8});
    p.lineTo(10.84, 2.8);
    p.quadTo({11.17, 2.8}, {11.26, 2.66});
    p.lineTo(11.66, 1.08);
    p.lineTo(11.76, 0.98);
    p.lineTo(11.79, 0.5);
    p.quadTo({11.79, 0.3}, {11.61, 0.3});
    p.close();
    return p;
}

void body(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet)
{
    fillBox(kit, full0, full1, 0, 3.05, white);
    fillBox(kit, full0, full1, 0, 0.96, red);
    fillBox(kit, full0, full1, 0.3, 0.37, Canvas::rgb255(156, 13, 22));
    // Straddles the red band's edge at 0.96, so it has to follow the red and white fills.
    fillBox(kit, full0, full1, 0.945, 0.975, Canvas::rgb255(42, 45, 49));
    fillBox(kit, full0, sectionBoundary, 1.72, 2.74, black);
    fillBox(kit, sectionBoundary, full1, 1.58, 2.58, black);
    fillBox(kit, full0, sectionBoundary, 2.74, 3.05, blue);
    fillBox(kit, sectionBoundary, full1, 2.58, 3.05, blue);
    panelShading(kit, 0, length, 0.3, 1.58, 1.58, 0.3);
    panelShading(kit, 0, length, 2.58, 2.95, 2.95, 2.58);
    // Both ends paint over the bands laid down above, so they have to come after them.
    tailEnd(kit);
    noseFace(kit);
    for (const double x : axles)
        wheelArch(kit, x);
    for (const auto &[a, b] : rearPanes) {
        if (b - a > 0.05)
            kit.glass(a, 1.77, b - a, 0.92, 0.05, paneTint);
    }
    for (std::size_t i = 0; i < frontPanes.size(); ++i) {
        const auto [a, b] = frontPanes[i];
        if (b - a > 0.05)
            kit.glass(a, 1.63, b - a, 0.9, 0.05, paneTint);
        // The middle pane carries the destination: for 7.42 to 8.78 the box is 1.24 wide, and the
        // text, centred at 8.10, is given 1.18.
        if (i == 1) {
            fillBox(kit, a + 0.06, b - 0.06, 2.22, 2.5, Canvas::rgb255(5, 5, 5));
            kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, amber, {(a + b) / 2, 2.36},
                     0.0085, (b - a) - 0.18);
        }
    }
    if (fleet && !fleet->isEmpty())
        kit.text(*fleet, Canvas::FontWeight::Semibold, black, {9.7, 1.44}, 0.008, 0.6);
    BusSorNB12::sideMarkers(kit, markerPositions);
}

} // namespace

void foldingDoor(const Kit &kit, double a, double b, int leaves, double open, const FoldingDoor &d)
{
    Canvas::Context &c = kit.context;
    const double t = DoorOpening::clamped(open);
    // At open = 0.5 the scale is 0.58: a leaf of the door from 4.44 to 5.82 shrinks from 0.69 to
    // 0.40, and the gap runs from 4.84 to 5.42. With one leaf the gap runs on to b.
    const double s = 1 - 0.84 * t;
    const bool two = leaves > 1;
    const double w = (two ? (b - a) / 2 : b - a) * s;
    const double gapFrom = a + w;
    const double gapTo = two ? b - w : b;

    fillBox(kit, a, b, d.bottom, d.top, black);

    if (t > 0.02) {
        c.save();
        // The interior is painted over the whole opening and cut to the gap, so it stands still
        // while the leaves move across it.
        c.clipToRect(box(gapFrom, std::max(gapFrom, gapTo), d.bottom, d.top));
        fillBox(kit, a, b, 0.25, d.top, Canvas::rgb255(239, 226, 190));
        fillBox(kit, a, b, d.panelsFrom, 1.10, Canvas::rgb255(201, 206, 211));
        fillBox(kit, a, b, 1.22, 2.20, Canvas::rgb255(196, 219, 234));
        fillBox(kit, a, b, 2.20, 2.26, Canvas::rgb255(58, 61, 66));
        fillBox(kit, a, b, d.ceilingFrom, d.top, Canvas::rgb255(107, 90, 58));
        fillBox(kit, a, b, 0.25, d.floorTo, Canvas::rgb255(68, 71, 76));
        fillBox(kit, a, b, d.stepFrom, d.stepTo, Canvas::rgb255(242, 194, 0));
        // The poles stand 0.07 inside the gap's edges and move with them; in a narrower gap they
        // would crowd together.
        if (t > 0.45) {
            const QColor pole = Canvas::rgb255(242, 194, 0);
            ArtShapes::stroke(kit, {gapFrom + 0.07, d.polesFrom}, {gapFrom + 0.07, 2.00}, 0.04, pole);
            ArtShapes::stroke(kit, {gapTo - 0.07, d.polesFrom}, {gapTo - 0.07, 2.00}, 0.04, pole);
        }
        c.restore();
    }

    const std::array<std::pair<double, double>, 2> spans{{{a, a + w}, {b - w, b}}};
    for (int i = 0; i < (two ? 2 : 1); ++i) {
        const auto [p, q] = spans[std::size_t(i)];
        fillBox(kit, p, q, d.bottom, d.top, Canvas::rgb255(18, 20, 23));
        // A leaf folded to 0.24 or less shows only its dark frame. For the 0.69 leaf that happens
        // from an opening of about 0.78.
        if (q - p > 0.24) {
            fillBox(kit, p + 0.05, q - 0.05, d.lowerFrom, d.lowerTo, d.lowerColor);
            kit.glass(p + 0.05, d.glassFrom, q - p - 0.1, d.glassTo - d.glassFrom, 0.04, Canvas::rgb255(30, 39, 48));
        }
        c.setStrokeColor(Canvas::rgb255(59, 64, 70));
        c.setLineWidth(0.02);
        c.setLineCap(Canvas::LineCap::Round);
        c.setLineJoin(Canvas::LineJoin::Round);
        c.strokeRect(box(p, q, d.bottom, d.top));
    }

    if (d.threshold)
        fillBox(kit, a, b, 0.300, 0.345, Canvas::rgb255(242, 194, 0));
}

void tailEnd(const Kit &kit)
{
    fillBox(kit, -0.1, 0.14, 0.96, 1.72, white);
    fillRounded(kit, 0, 0.08, 1.02, 1.52, 0.03, Canvas::rgb255(200, 22, 22));
    // Lies on the upper part of the red lamp, so it must be drawn second.
    fillRounded(kit, 0, 0.08, 1.4, 1.5, 0.02, Canvas::rgb255(245, 162, 26));
    for (int k = 0; k < 8; ++k) {
        const double y = 1.12 + 0.055 * k;
        fillBox(kit, 0.28, 0.92, y, y + 0.025, Canvas::white(0, 0.32));
    }
}

void noseFace(const Kit &kit)
{
    // These fills are plain rectangles; the raked nose comes from the caller's body clip.
    fillBox(kit, 11.22, 11.89, 1.08, 2.62, black);
    fillBox(kit, 11.22, 11.89, 0.96, 1.08, white);
    fillBox(kit, 11.22, 11.89, 0.3, 0.96, red);
    fillRounded(kit, 11.59, 11.84, 0.62, 0.8, 0.04, Canvas::rgb255(221, 227, 234));
    fillBox(kit, 11.29, 11.89, 0.3, 0.36, Canvas::rgb255(156, 13, 22));
    const std::array<QPointF, 4> glass{{{11.65, 1.14}, {11.27, 2.62}, {11.15, 2.62}, {11.49, 1.14}}};
    kit.poly(glass, Canvas::rgb255(42, 55, 66));
    kit.context.save();
    kit.context.clip(Canvas::Path::polygon(glass));
    panelShading(kit, 11.09, 11.79, 1.1, 2.7, 2.7, 1.1);
    kit.context.restore();
}

void lights(const Kit &kit)
{
    headLampGlow(kit, 11.73, 11.8, 0.63, 0.79, 0.03, false);
    Canvas::Path arm;
    arm.moveTo(11.04, 2.68);
    arm.quadTo({11.69, 2.75}, {11.91, 2.38});
    ArtShapes::stroke(kit, arm, 0.05, black);
    // The mirror reaches x = 12.03, past the nose at 11.79, and would be cut off inside the body
    // clip.
    fillRounded(kit, 11.83, 12.03, 1.72, 2.42, 0.07, black);
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    // The roof units start below the roof line, so the body painted next hides their feet.
    fillRounded(kit, 6.55, 8.75, 2.74, 3.04, 0.1, blue);
    fillBox(kit, 6.75, 8.55, 2.92, 2.95, Canvas::white(1, 0.35));
    fillRounded(kit, 1.2, 2.0, 2.87, 3.04, 0.08, Canvas::rgb255(233, 234, 235));
    fillRounded(kit, 3.5, 4.3, 2.87, 3.04, 0.08, Canvas::rgb255(233, 234, 235));

    const Canvas::Path shape = outline();
    kit.context.save();
    kit.context.clip(shape);
    body(kit, line, headsign, fleet);
    kit.context.restore();
    strokeOutline(kit, shape);

    for (const double x : axles)
        BusSorNB12::wheel(kit, x);
    for (const auto &[a, b] : doors)
        foldingDoor(kit, a, b, 2, doorsOpen, door);
    lights(kit);
}

} // namespace BusSorBN12

/*
 * Paints the side view of an articulated trolleybus in metres, layering shapes from back to front.
 * draw() sets the order: roof parts and bellows, then each section inside a clip of its own
 * outline, then lettering, wheels and doors, and last the front face and lights. The section pass
 * and the front face build their silhouette with the same outline(), so the two line up. No state
 * is kept between calls.
 */
#include "art/road/TrolleySorTNS18.h"

#include "Kit.h"
#include "art/road/PID.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <QRectF>

namespace TrolleySorTNS18 {

namespace {

using Trolley::box;

constexpr double nose = 18.75;

constexpr Trolley::Body body{
    .paintTop = 3.05,
    .roofLine = 2.95,
    .bandBottom = 1.15,
    .topBandBottom = 2.43,
    .windowTop = 2.4,
    .rimRadius = 0.605,
    .archRadius = 0.57,
};

// The gap from 7.0 to 8.6 belongs to neither section; draw() fills it with the bellows. The rear
// section must start at exactly 0, because sectionBody() recognises it by that value.
constexpr std::array<Span, 2> sections{{{0, 7.0}, {8.6, nose}}};
constexpr std::array<double, 4> markerPositions{0.8, 6.4, 9.3, 14.3};

// A red roof panel leaning forward: its start x and length along the roof.
struct RoofPanel
{
    double x = 0;
    double length = 0;
};
constexpr std::array<RoofPanel, 2> roofPanels{{{11.0, 1.1}, {14.4, 1.6}}};

constexpr QColor capBlack{15, 17, 19};

// The rear with its slanted window, bottom up to the roof line.
void rearEdge(Canvas::Path &p)
{
    // Starts the subpath itself, while noseEdge() begins with a line and so needs a current point
    // already on the roof line.
    p.moveTo(0.22, 0.3);
    p.quadTo({0.03, 0.3}, {0.03, 0.5});
    p.lineTo(0, 1.15);
    p.lineTo(0.27, 2.7);
    p.quadTo({0.31, 2.95}, {0.58, 2.95});
}

// The nose, roof line down to the bottom.
void noseEdge(Canvas::Path &p)
{
    p.lineTo(17.45, 2.95);
    p.quadTo({17.89, 2.93}, {18.05, 2.62});
    p.lineTo(18.65, 1.2);
    p.quadTo({18.74, 1.08}, {18.75, 0.92});
    p.lineTo(18.75, 0.54);
    p.quadTo({18.75, 0.3}, {18.51, 0.3});
}

Canvas::Path outline(const Span &section)
{
    return Trolley::sectionOutline(section, nose, body.roofLine, rearEdge, noseEdge);
}

// Front roof cap C, which the front face also covers.
Canvas::Path frontRoofCap()
{
    Canvas::Path p;
    p.moveTo(17.0, 2.9);
    p.lineTo(17.0, 3.37);
    // Ends on the same point as the upper curve of noseEdge(), (18.05, 2.62), so the cap meets the
    // nose without a step.
    p.cubicTo({17.65, 3.36}, {17.95, 3.0}, {18.05, 2.62});
    p.lineTo(17.45, 2.9);
    p.close();
    return p;
}

// The section's body, drawn while clipped to its outline.
void sectionBody(const Kit &kit, const Span &section)
{
    const double x0 = section.start;
    const double x1 = section.end;
    const bool rear = x0 == 0;
    Trolley::sectionLivery(kit, x0, x1, body, hoods, axles);

    // A window belongs to the one section that holds it wholly.
    for (const Span &window : windows)
        if (x0 <= window.start && window.end <= x1)
            kit.glass(window.start, 1.22, window.end - window.start, body.windowTop - 1.22, 0.04, PID::paneTint);

    // tailEnd() paints out to x = -0.1 and relies on the section's clip to cut it at the slanted
    // rear.
    if (rear)
        tailEnd(kit);

    // One dark strip centred on the joint-facing end; the clip leaves the
    // 0.07 m on this section's side.
    const double joint = rear ? x1 : x0;
    Trolley::fill(kit, box(joint - 0.07, joint + 0.07, 0.3, 2.95), QColor(42, 45, 49));

    Trolley::markersBetween(kit, markerPositions, x0, x1);
}

} // namespace

void roofEquipment(const Kit &kit)
{
    const QColor iron(43, 46, 51);
    Trolley::fillRounded(kit, box(0.9, 3.9, 2.87, 3.11), 0.08, PID::roofWhite);
    Trolley::fillRounded(kit, box(4.2, 6.8, 2.87, 3.11), 0.08, PID::roofWhite);

    // Hooks that hold the poles when lowered.
    for (const double x : {4.5, 5.0}) {
        Trolley::stroke(kit, {x, 3.09}, {x, 3.31}, 0.035, iron);
        Trolley::stroke(kit, {x - 0.08, 3.31}, {x + 0.08, 3.31}, 0.035, iron);
    }

    Canvas::Path fairing;
    fairing.moveTo(8.7, 2.9);
    fairing.lineTo(9.05, 3.37);
    fairing.lineTo(17.05, 3.37);
    fairing.lineTo(17.05, 2.9);
    fairing.close();
    Trolley::fill(kit, fairing, PID::roofWhite);
    // The panels run from 2.85 to 3.4, past the fairing's 2.9 to 3.37, so the clip trims them
    // flush. It is lifted before the fairing's outline is stroked, whose outer half it would cut
    // off.
    kit.context.save();
    kit.context.clip(fairing);
    for (const RoofPanel &panel : roofPanels) {
        const double x = panel.x;
        kit.poly({{x, 2.85}, {x + 0.45, 3.4}, {x + panel.length + 0.45, 3.4}, {x + panel.length, 2.85}}, PID::red);
    }
    Trolley::shade(kit, box(8.6, nose, 2.95, 3.37), 3.37, 2.95);
    kit.context.restore();
    Trolley::stroke(kit, fairing, 0.02, Canvas::white(0, 0.3));

    Trolley::fill(kit, frontRoofCap(), capBlack);
    Trolley::fillRounded(kit, box(9.45, 10.35, 3.3, 3.45), 0.05, iron);
    PID::poles(kit, {9.9, 3.44}, 4.1, Trolley::wire);
}

void noseFace(const Kit &kit)
{
    const double n = nose;
    const Canvas::Path front = outline(sections.back());
    Canvas::Path area = front;
    area.addPath(frontRoofCap());
    kit.context.save();
    kit.context.clip(area);

    // The black mask's edge, from above the roof cap round the nose down to the bumper.
    Canvas::Path edge;
    edge.moveTo(n - 1.72, 3.4);
    edge.cubicTo({n - 1.3, 3.3}, {n - 0.82, 2.95}, {n - 0.62, 2.5});
    edge.cubicTo({n - 0.42, 2.1}, {n - 0.2, 1.5}, {n - 0.2, 0.9});
    edge.lineTo(n - 0.24, 0.3);
    // The edge is copied while still open: the copy is closed beyond the nose to be filled, and
    // the original is stroked later as a single line. Points such as n + 0.2 = 18.95 lie outside
    // the vehicle and are cut by the clip.
    Canvas::Path mask = edge;
    mask.lineTo(n + 0.2, 0.2);
    mask.lineTo(n + 0.2, 3.6);
    mask.lineTo(n - 1.72, 3.6);
    mask.close();
    Trolley::fill(kit, mask, capBlack);

    kit.glass(n - 0.5, 1.25, 0.6, 1.2, 0.05, QColor(38, 49, 59));
    kit.poly({{n - 0.36, 1.0}, {n + 0.1, 1.0}, {n + 0.1, 0.3}, {n - 0.45, 0.3}}, PID::white);
    Trolley::fill(kit, box(n - 0.5, n + 0.1, 0.25, 0.46), QColor(37, 40, 44));
    Trolley::fillRounded(kit, box(n - 0.2, n + 0.02, 0.68, 0.86), 0.06, QColor(221, 227, 234));
    // Half of the 0.16 width falls on the rear side of the edge, which passes x = 18.13 at y =
    // 2.5, so the stroke reaches over the front door ending at 18.15.
    Trolley::stroke(kit, edge, 0.16, QColor(213, 217, 221));
    Trolley::stroke(kit, edge, 0.012, Canvas::white(0, 0.12));
    kit.context.restore();
    // Outside the clip, so the stroke keeps its full width; it follows the section alone, leaving
    // the roof cap without an outline.
    Trolley::strokeOutline(kit, front);
}

void tailEnd(const Kit &kit)
{
    kit.poly({{-0.1, 1.15}, {0.16, 1.15}, {0.42, 2.75}, {-0.1, 2.75}}, QColor(12, 13, 15));
    Trolley::fillRounded(kit, box(0.02, 0.1, 0.6, 1.08), 0.03, QColor(200, 22, 22));
    Trolley::fillRounded(kit, box(0.02, 0.1, 0.9, 1.0), 0.02, QColor(245, 162, 26));
    Trolley::fill(kit, box(-0.1, 0.5, 0.3, 0.42), QColor(37, 40, 44));
}

void lights(const Kit &kit)
{
    // 18.76 and the mirror's 19.07 lie past the nose at 18.75, so a section clip would cut them.
    Trolley::headLamp(kit, box(18.66, 18.76, 0.7, 0.84), 0.04);
    Trolley::mirror(kit, {17.8, 2.78}, {18.65, 2.88}, {18.95, 2.5}, 0.09, box(18.85, 19.07, 1.86, 2.56), 0.09);
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    roofEquipment(kit);
    Trolley::bellows(kit, sections[0].end, sections[1].start, 3.0);

    for (const Span &section : sections)
        Trolley::clippedSection(kit, outline(section), [&] { sectionBody(kit, section); });

    Trolley::display(kit, 13.65, 1.35, 14.325, 1.27, line + QStringLiteral("  ") + headsign);
    PID::crest(kit, 15.35, 1.4, fleet);

    for (const double x : axles)
        Trolley::archedWheel(kit, x, 0.57, 0.48);
    for (const Span &door : doors)
        PID::door(kit, door.start, door.end, 0.33, 2.42, 0.33, doorsOpen);

    // Over the front door where the two meet.
    noseFace(kit);
    lights(kit);
}

} // namespace TrolleySorTNS18

/*
 * Draws the vehicle from the tables of sections, windows, doors, hoods and axles, which share one
 * coordinate frame. draw paints the roof gear and bellows first, then each section inside its own
 * clip through sectionBody, and then the displays, crest, wheels, doors and lights without a clip.
 * The sections therefore hide the lower edges of what came before, while the later parts may cross
 * a section's outline. sectionBody adds tailEnd or noseFace to the section that holds that end of
 * the vehicle.
 */
#include "art/road/TrolleySkodaSolaris24.h"

#include "Kit.h"
#include "art/road/PID.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <QRectF>

#include <initializer_list>

namespace TrolleySkodaSolaris24 {

namespace {

using Trolley::box;

// Must equal the end of the last section exactly: sectionOutline and sectionBody compare the two
// with == to find the front section.
constexpr double nose = 24.7;

// paintTop lies 0.1 above roofLine so that the paint fills the outline up to its edge; the section
// clip removes the surplus.
constexpr Trolley::Body body{
    .paintTop = 3.0,
    .roofLine = 2.9,
    .bandBottom = 1.1,
    .topBandBottom = 2.45,
    .windowTop = 2.43,
    .rimRadius = 0.615,
    .archRadius = 0.58,
};

// Each position lies strictly inside a section, two per section; one placed on a joint or a
// section's edge would not be drawn.
constexpr std::array<double, 6> markerPositions{0.9, 6.3, 8.6, 13.0, 15.2, 20.6};

// A destination display: its box and where its text sits.
struct Display
{
    double left = 0;
    double width = 0;
    double textX = 0;
    double greatest = 0;
};

constexpr std::array<Display, 3> displays{{{1.95, 1.2, 2.55, 1.12}, {8.3, 1.2, 8.9, 1.12}, {19.45, 1.5, 20.2, 1.42}}};

constexpr QColor poleIron{43, 46, 51};

// The rounded rear corner, bottom up to the roof line.
void rearEdge(Canvas::Path &p)
{
    // Starts the path, as sectionOutline expects, and must finish at body.roofLine (2.9), or the
    // roof line that follows would slope.
    p.moveTo(0.12, 0.3);
    p.quadTo({0, 0.3}, {0, 0.44});
    p.lineTo(0.02, 2.64);
    p.quadTo({0.03, 2.9}, {0.3, 2.9});
}

// The nose, roof line down to the bottom.
void noseEdge(Canvas::Path &p)
{
    // Opens with a lineTo because the path already stands on the roof; it stops at the bottom, and
    // sectionOutline's close() draws the underside.
    p.lineTo(24.15, 2.9);
    p.quadTo({24.57, 2.9}, {24.6, 2.58});
    p.lineTo(24.68, 1.0);
    p.lineTo(24.7, 0.9);
    p.lineTo(24.7, 0.46);
    p.quadTo({24.7, 0.3}, {24.54, 0.3});
}

// The section's body, drawn while clipped to its outline.
void sectionBody(const Kit &kit, const Span &section)
{
    const double x0 = section.start;
    const double x1 = section.end;
    const bool rear = x0 == 0;
    const bool front = x1 == nose;
    Trolley::sectionLivery(kit, x0, x1, body, hoods, axles);

    // A window belongs to the one section that holds it wholly.
    for (const Window &window : windows) {
        if (!(x0 <= window.start && window.end <= x1))
            continue;
        const double m = (window.start + window.end) / 2;
        const std::initializer_list<Span> single{{window.start, window.end}};
        // The window 1.72 to 3.42 has its middle at 2.57 and splits into 1.72 to 2.53 and 2.61 to
        // 3.42. Both lists are named variables so that their arrays outlive the loop that reads
        // them.
        const std::initializer_list<Span> split{{window.start, m - 0.04}, {m + 0.04, window.end}};
        for (const Span &pane : window.split ? split : single)
            kit.glass(pane.start, 1.12, pane.end - pane.start, body.windowTop - 1.12, 0.04, PID::paneTint);
    }

    // Tail and nose replace the general livery at their end, so they follow it, and both overshoot
    // the outline and need the clip that is active here.
    if (rear)
        tailEnd(kit);
    if (front)
        noseFace(kit);

    const QColor jointEdge(42, 45, 49);
    // A dark frame 0.08 wide marks each end that meets a bellows; the middle section gets two, the
    // outer ones one each.
    if (!rear)
        Trolley::fill(kit, box(x0, x0 + 0.08, 0.3, 2.9), jointEdge);
    if (!front)
        Trolley::fill(kit, box(x1 - 0.08, x1, 0.3, 2.9), jointEdge);

    Trolley::markersBetween(kit, markerPositions, x0, x1);
}

// A roof pod (p0, p1, top) with its red panels, shaded and outlined.
void pod(const Kit &kit, double p0, double p1, double top, std::initializer_list<QRectF> redPanels)
{
    // Both ends slope over 0.25, so a pod must be longer than 0.5 to keep a flat top. Its foot at
    // 2.85 is below the roof line, where the section painted later covers it.
    Canvas::Path shape;
    shape.moveTo(p0, 2.85);
    shape.lineTo(p0 + 0.25, top);
    shape.lineTo(p1 - 0.25, top);
    shape.lineTo(p1, 2.85);
    shape.close();

    Trolley::fill(kit, shape, PID::roofWhite);
    kit.context.save();
    kit.context.clip(shape);
    // The panels are passed taller than the pod, for instance up to 3.32 under a top of 3.22, and
    // the clip trims them to its shape.
    for (const QRectF &panel : redPanels)
        Trolley::fill(kit, panel, PID::red);
    Trolley::shade(kit, box(p0, p1, 2.85, top), top, 2.85);
    kit.context.restore();
    Trolley::stroke(kit, shape, 0.02, Canvas::white(0, 0.25));
}

} // namespace

// Each pod stays within the length of one section, so none bridges a joint. The second overlaps
// the first between 4.3 and 4.5 and covers its sloping end, so their order matters.
void roofEquipment(const Kit &kit)
{
    pod(kit, 0.25, 4.5, 3.06, {});
    pod(kit, 4.3, 6.72, 3.28, {});

    // The rest the poles lie on when lowered.
    for (const double x : {0.35, 1.1, 1.85})
        Trolley::stroke(kit, {x, 3.05}, {x, 3.32}, 0.035, poleIron);
    Trolley::stroke(kit, {0.2, 3.32}, {1.95, 3.32}, 0.035, poleIron);

    pod(kit, 8.0, 13.45, 3.22, {box(9.4, 11.5, 2.8, 3.32)});
    pod(kit, 14.75, 22.95, 3.24, {box(15.15, 17.2, 2.8, 3.34), box(20.9, 22.3, 2.8, 3.34)});

    Canvas::Path cap;
    cap.moveTo(22.9, 2.85);
    cap.lineTo(22.95, 3.1);
    cap.quadTo({23.95, 3.12}, {24.2, 2.88});
    cap.close();
    Trolley::fill(kit, cap, PID::roofWhite);
    Trolley::stroke(kit, cap, 0.02, Canvas::white(0, 0.25));

    // The block's foot sinks 0.06 into the pod below, whose top is 3.28. The poles start at (5.0,
    // 3.42), the middle of its upper edge; move both together.
    Trolley::fillRounded(kit, box(4.55, 5.45, 3.22, 3.42), 0.05, poleIron);
    PID::poles(kit, {5.0, 3.42}, -0.12, Trolley::wire);
}

void noseFace(const Kit &kit)
{
    Trolley::fill(kit, box(23.94, 24.8, 0.98, 3.0), PID::black);
    kit.glass(24.04, 1.02, 0.76, 1.7, 0.05, QColor(38, 49, 59));
    Trolley::fill(kit, box(23.94, 24.8, 0.3, 0.98), PID::white);
    kit.poly({{24.28, 0.52}, {24.8, 0.52}, {24.8, 0.8}, {24.5, 0.8}}, QColor(106, 111, 118));
    Trolley::fillRounded(kit, box(24.52, 24.75, 0.58, 0.74), 0.04, QColor(221, 227, 234));
    Trolley::fill(kit, box(23.94, 24.8, 0.3, 0.44), QColor(37, 40, 44));
    // Covers the seam at 0.98 between the black upper and white lower face, so it has to follow
    // both.
    Trolley::fill(kit, box(23.94, 24.8, 0.96, 1.0), QColor(42, 45, 49));
}

void lights(const Kit &kit)
{
    // The lamp reaches 0.01 past the nose, so a section clip would shave it off at the front.
    Trolley::headLamp(kit, box(24.64, 24.71, 0.6, 0.72), 0.03);
    Trolley::mirror(kit, {24.35, 2.82}, {24.82, 2.86}, {24.94, 2.62}, 0.06, box(24.83, 25.03, 1.96, 2.64), 0.08);
}

void tailEnd(const Kit &kit)
{
    Trolley::fill(kit, box(-0.1, 0.2, 1.1, 2.82), PID::black);
    Trolley::fillRounded(kit, box(0, 0.09, 0.52, 1.06), 0.03, QColor(200, 22, 22));
    // The amber strip lies within the red lamp and has to be painted after it.
    Trolley::fillRounded(kit, box(0, 0.09, 0.86, 0.96), 0.02, QColor(245, 162, 26));
    Trolley::fill(kit, box(-0.1, 0.5, 0.3, 0.44), QColor(37, 40, 44));
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    roofEquipment(kit);

    // Joint i lies between sections i and i + 1, so three sections give two bellows, 6.75 to 7.95
    // and 13.5 to 14.7.
    for (std::size_t i = 0; i + 1 < sections.size(); ++i)
        Trolley::bellows(kit, sections[i].end, sections[i + 1].start, 3.12);

    for (const Span &section : sections)
        Trolley::clippedSection(kit, Trolley::sectionOutline(section, nose, body.roofLine, rearEdge, noseEdge),
                                [&] { sectionBody(kit, section); });

    const QString text = line + QStringLiteral("  ") + headsign;
    for (const Display &d : displays)
        Trolley::display(kit, d.left, d.width, d.textX, d.greatest, text);

    PID::crest(kit, 21.55, 1.3, fleet);

    // The 0.58 repeats body.archRadius, so change the two together; otherwise the wheel's cut no
    // longer follows the painted arch. Wheels come after the sections because they reach below the
    // section outline.
    for (const double x : axles)
        Trolley::archedWheel(kit, x, 0.58, 0.5);

    for (const Span &door : doors)
        PID::door(kit, door.start, door.end, 0.32, 2.44, 0.32, doorsOpen);

    lights(kit);
}

} // namespace TrolleySkodaSolaris24

/*
 * Paints a three-section tram from the side, in metres with y rising from the rail, back to front.
 * Wheels, bellows, roof boxes and pantograph come first, then each section is clipped to
 * outline(i) and filled by sectionBody, which calls end for the two outer sections. Fleet numbers,
 * doors, display, lamps and mirror follow unclipped. The section index ties the steps together: it
 * picks the outline, the band heights and whether an end is drawn.
 */
#include "art/trams/Skoda03TBrno.h"

#include "TramArt.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <algorithm>
#include <cmath>

namespace Skoda03TBrno {

namespace {

using Canvas::Path;
using namespace LowFloorTram;

constexpr QColor hub{74, 77, 82};
constexpr QColor bellowsFill{85, 89, 94};
constexpr QColor bellowsFold{58, 61, 66};
constexpr QColor roofBoxColor{60, 63, 68};
constexpr QColor destinationText{200, 224, 58};

void pane(const Kit &kit, double x, double y, double w, double h)
{
    kit.glass(x, y, w, h, 0.05, glassTint);
}

// The band heights of the end sections and of the taller middle one.
struct Profile
{
    // Heights above the rail. The upper band has no top of its own: it is filled to 3.3, above
    // every roof line, and the clip ends it.
    double lowerBandBottom;
    double lowerBandTop;
    double windowBandBottom;
    double windowBandTop;
    double upperBandBottom;
    double paneBottom;
    double paneTop;
};

constexpr Profile endProfile{0.62, 1.25, 1.45, 2.68, 2.9, 1.51, 2.62};
constexpr Profile middleProfile{0.55, 1.1, 1.3, 2.55, 2.75, 1.36, 2.49};

Path outline(std::size_t index)
{
    // The index must lie within the table. The first section gets the rear end, the second two
    // upright ends and a roof at 3.2 instead of 3.08, and any other the front end.
    const auto [s, e] = sections[index];
    Path path;
    if (index == 0) {
        path.moveTo(s + 0.3, 0.22);
        path.lineTo(s, 0.48);
        path.lineTo(s, 0.74);
        path.lineTo(s + 0.06, 1.25);
        path.lineTo(s + 0.3, 2.88);
        path.quadTo({s + 0.33, 3.08}, {s + 0.7, 3.08});
        path.lineTo(e - 0.06, 3.08);
        path.quadTo({e, 3.08}, {e, 3.02});
        path.lineTo(e, 0.22);
    } else if (index == 1) {
        path.moveTo(s, 0.22);
        path.lineTo(s, 3.14);
        path.quadTo({s, 3.2}, {s + 0.06, 3.2});
        path.lineTo(e - 0.06, 3.2);
        path.quadTo({e, 3.2}, {e, 3.14});
        path.lineTo(e, 0.22);
    } else {
        path.moveTo(s, 0.22);
        path.lineTo(s, 3.02);
        path.quadTo({s, 3.08}, {s + 0.06, 3.08});
        path.lineTo(e - 0.85, 3.08);
        path.quadTo({e - 0.46, 3.08}, {e - 0.42, 2.88});
        path.lineTo(e - 0.08, 1.25);
        path.lineTo(e, 0.74);
        path.lineTo(e, 0.48);
        path.lineTo(e - 0.3, 0.22);
    }
    path.close();
    return path;
}

void sectionBody(const Kit &kit, std::size_t index)
{
    Canvas::Context &context = kit.context;
    const auto [s, e] = sections[index];
    const double w = e - s;
    const bool middle = index == 1;
    const Profile &p = middle ? middleProfile : endProfile;

    ArtShapes::fill(context, {s - 0.3, 0, w + 0.6, 3.3}, white);
    ArtShapes::fill(context, between(s - 0.3, e + 0.3, p.lowerBandBottom, p.lowerBandTop), red);
    ArtShapes::fill(context, between(s - 0.3, e + 0.3, p.windowBandBottom, p.windowBandTop), graphite);
    ArtShapes::fill(context, between(s - 0.3, e + 0.3, p.upperBandBottom, 3.3), red);

    if (middle) {
        // g points into the section from either edge, so one pair of triangles serves both. They
        // cut white corners out of the red bands, and they overlap the band edges by 0.01 (1.11
        // against 1.1, 2.74 against 2.75) so that no red hairline is left.
        for (const auto &[x, g] : {std::pair{s, 1.0}, std::pair{e, -1.0}}) {
            kit.poly({{x, 1.11}, {x + 0.42 * g, 1.11}, {x, 0.65}}, white);
            kit.poly({{x, 2.74}, {x + 0.5 * g, 2.74}, {x, 3.15}}, white);
        }
    }
    if (index == 0)
        end(kit, 0, +1, {0.62, 1.88});
    if (index == 2)
        end(kit, length, -1, {18.2, 19.35});

    ArtShapes::fill(context, {s, 0.22, w, 0.04}, Canvas::white(0, 0.22));
    shade(context, s, e, 0.22, p.windowBandBottom);
    shade(context, s, e, p.windowBandTop, 3.2);

    for (const auto &[a, b] : windows) {
        if (!(s < a && b < e))
            continue;
        const double m = (a + b) / 2;
        pane(kit, a + 0.03, p.paneBottom, (m - 0.04) - (a + 0.03), p.paneTop - p.paneBottom);
        pane(kit, m + 0.04, p.paneBottom, (b - 0.03) - (m + 0.04), p.paneTop - p.paneBottom);
    }

    // Tied to the band top, the markers sit at 1.05 to 1.11 on the end sections and 0.9 to 0.96 on
    // the middle one.
    for (const double x : {4.5, 10.05, 15.6})
        sideMarker(context, x, p.lowerBandTop - 0.2, p.lowerBandTop - 0.14, s, e);
}

} // namespace

void end(const Kit &kit, double x, double sign, Span window)
{
    const double g = sign;
    // Distances from the end instead of positions, so the same shapes serve both ends: the window
    // {0.62, 1.88} at x = 0 gives near 0.62 and far 1.88, while at the front the window's end is
    // the nearer side.
    const double near = std::min(std::abs(window.start - x), std::abs(window.end - x));
    const double far = std::max(std::abs(window.start - x), std::abs(window.end - x));

    // Wipes out the straight bands over the last 2 m before the shapes below redraw them. The red
    // piece after it shares the slanted edge from 2.9 to 3.3, where the roof band now stops.
    kit.poly({{x + 2 * g, 0}, {x - 0.3 * g, 0}, {x - 0.3 * g, 3.3}, {x + 1.55 * g, 3.3}, {x + 2 * g, 2.9}}, white);
    kit.poly({{x + 2 * g, 2.9}, {x + 1.55 * g, 3.3}, {x + 2.2 * g, 3.3}, {x + 2.2 * g, 2.9}}, red);

    // The lower band sweeps down to a narrow one at the very end.
    Path swoosh;
    // Starts at the full band height, 0.62 to 1.25, to join the straight band without a step, and
    // narrows to 0.5 to 0.72.
    swoosh.moveTo(x + 2 * g, 0.62);
    swoosh.lineTo(x + 2 * g, 1.25);
    swoosh.cubicTo({x + 1.4 * g, 1.25}, {x + 0.9 * g, 0.74}, {x + 0.2 * g, 0.72});
    swoosh.lineTo(x - 0.3 * g, 0.72);
    swoosh.lineTo(x - 0.3 * g, 0.5);
    swoosh.lineTo(x + 0.9 * g, 0.5);
    swoosh.lineTo(x + 1.2 * g, 0.62);
    swoosh.close();
    ArtShapes::fill(kit.context, swoosh, red);

    kit.poly({{x + (far + 0.07) * g, 1.45},
              {x + (far + 0.07) * g, 2.68},
              {x + (near + 0.12) * g, 2.68},
              {x + (near - 0.1) * g, 1.45}},
             graphite);
    // Flat glass whose leading edge leans with the raked end.
    kit.poly({{x + far * g, 1.51}, {x + far * g, 2.62}, {x + (near + 0.18) * g, 2.62}, {x + near * g, 1.51}},
             glassTint);
    kit.poly({{x + 0.22 * g, 1.28}, {x - 0.3 * g, 1.28}, {x - 0.3 * g, 2.86}, {x + 0.5 * g, 2.86}}, dark);
}

void singleDoor(const Kit &kit, Span doorway, double open)
{
    Canvas::Context &context = kit.context;
    const auto [a, b] = doorway;
    const double t = singleDoorTravel * DoorOpening::clamped(open);
    // Both leaves slide towards the middle of the tram.
    const double d = a < length / 2 ? 1 : -1;
    // Signed shift of the leaf: positive for a door in the rear half, negative in the front half.
    // The interior therefore shows from a to a + m in the first case and from b + m to b in the
    // second.
    const double m = d * t;

    ArtShapes::fill(context, {a - 0.04, 0.3, b - a + 0.08, 2.46}, dark);
    if (t > 0.01) {
        if (d > 0)
            interior(context, a, a + m, 0.3, 0.78, 2.73);
        else
            interior(context, b + m, b, 0.3, 0.78, 2.73);
    }
    const QRectF panel(a + m, 0.33, b - a, 2.4);
    ArtShapes::fill(context, panel, leafGrey);
    pane(kit, a + m + 0.14, 0.83, b - a - 0.28, 1.7);
    stroke(context, Path::rect(panel), 0.02, Canvas::white(0, 0.45));
    // The button rides on the edge that leads as the door opens, the one nearer the middle of the
    // tram.
    disc(context, {(d > 0 ? b - 0.08 : a + 0.08) + m, 1.2}, 0.08, doorButton);
}

void door(const Kit &kit, double center, double open)
{
    Canvas::Context &context = kit.context;
    const double c = center;
    const double t = leafTravel * DoorOpening::clamped(open);

    ArtShapes::fill(context, {c - 0.76, 0.27, 1.52, 2.39}, dark);
    if (t > 0.01) {
        interior(context, c - t, c + t, 0.27, 0.35, 2.63);
        if (t > 0.3)
            grabPole(context, c, 0.35, 2.49);
    }
    for (const double x0 : {c - leafWidth - t, c + t}) {
        // The comparison has to be strict: when shut, the right leaf starts exactly at c and must
        // not count as the left one.
        const bool left = x0 < c;
        const QRectF panel(x0, 0.3, leafWidth, 2.33);
        ArtShapes::fill(context, panel, leafGrey);
        pane(kit, x0 + 0.14, 0.8, 0.44, 1.63);
        stroke(context, Path::rect(panel), 0.02, Canvas::white(0, 0.45));
        disc(context, {left ? x0 + leafWidth - 0.08 : x0 + 0.08, 1.15}, 0.08, doorButton);
    }
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    Canvas::Context &context = kit.context;
    for (const double c : bogies)
        wheelPair(context, c, 0.9, 0.32, 0.26, hub);
    // Written as gap + 1 < size because size() is unsigned and subtracting from it would wrap
    // round for an empty table.
    for (std::size_t gap = 0; gap + 1 < sections.size(); ++gap) {
        const double e = sections[gap].end;
        const double s = sections[gap + 1].start;
        // Reaches 0.03 under both neighbours and stops at 3.06, below the lower roof line of 3.08.
        bellows(context, {{e - 0.03, 0.35, s - e + 0.06, 2.71}, bellowsFill, e, s + 0.02, bellowsFold});
    }

    ArtShapes::fill(context, rounded({1.2, 3.05, 4.4, 0.23}, 0.05), roofBoxColor);
    ArtShapes::fill(context, rounded({14.3, 3.05, 1.3, 0.23}, 0.05), roofBoxColor);
    ArtShapes::fill(context, rounded({17.75, 3.05, 1.4, 0.39}, 0.1), QColor(139, 143, 148));
    // Six slots from 17.95 to 19.0, inside the box that ends at 19.15.
    for (int k = 0; k < 6; ++k)
        ArtShapes::fill(context, {17.95 + 0.19 * k, 3.2, 0.1, 0.16}, QColor(84, 88, 93));
    kit.pantograph(16.6, 3.14, TramArt::wireHeightM, pantographYellow, pantographYellow);

    for (std::size_t i = 0; i < sections.size(); ++i)
        section(context, outline(i), [&] { sectionBody(kit, i); });

    if (fleet && !fleet->isEmpty()) {
        for (const double x : {4.0, 16.1})
            kit.text(*fleet, Canvas::FontWeight::Bold, red, {x, 1.35}, 0.007, 0.7);
    }

    for (const Span &doorway : singleDoors)
        singleDoor(kit, doorway, doorsOpen);
    for (const double c : doors)
        door(kit, c, doorsOpen);

    ArtShapes::fill(context, {4.55, 2.26, 1.31, 0.36}, displayBackground);
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, destinationText, {5.2, 2.44}, 0.0085,
             1.2);

    glowingLamp(context, rounded({19.97, 0.82, 0.09, 0.2}, 0.04), headlampFill, warmGlow());
    ArtShapes::fill(context, rounded({0.03, 0.82, 0.08, 0.2}, 0.03), tailLamp);
    // The housing is filled after the arm and covers its end at 20.07.
    LowFloorTram::mirror(context, {19.34, 2.7}, {20.07, 2.56}, 0.04, {19.97, 1.98, 0.17, 0.6}, 0.07, dark);
}

} // namespace Skoda03TBrno

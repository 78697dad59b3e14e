/*
 * Draws the tram from the back layer to the front: wheels, bellows and roof equipment, then the
 * three bodies, and over them the skirts, doors, display, number, lamps and mirrors. Each body is
 * painted larger than its shape and relies on being cut to the outline handed over with it. The
 * side windows are derived from the section and door tables, so moving a door moves the glass
 * around it.
 */
#include "art/trams/Skoda40T.h"

#include "TramArt.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <algorithm>
#include <cmath>

namespace Skoda40T {

namespace {

using Canvas::Path;
using namespace LowFloorTram;

constexpr QColor hub{74, 77, 82};
constexpr QColor bellowsFill{43, 46, 51};
constexpr QColor bellowsFold{21, 23, 26};
constexpr QColor roofBoxColor{58, 61, 66};
constexpr QColor pantographArms{232, 184, 28};
constexpr QColor pillar{42, 45, 50};
constexpr QColor handle{42, 44, 48};

void light(const Kit &kit, double x, double y, double w, double h)
{
    kit.glass(x, y, w, h, 0.04, glassTint);
}

// Runs from the rear bottom corner up, along the roof at 3.4 and down the front. Only the
// vehicle's two outer ends get the raked cab profile; ends at an articulation stay upright.
Path outline(std::size_t index)
{
    const auto [a, b] = sections[index];
    Path path;
    if (index == 0) {
        path.moveTo(a + 0.3, 0.2);
        path.quadTo({a, 0.2}, {a, 0.5});
        path.lineTo(a, 0.84);
        path.lineTo(a + 0.08, 1.0);
        path.lineTo(a + 0.4, 3.05);
        path.quadTo({a + 0.45, 3.4}, {a + 0.85, 3.4});
    } else {
        path.moveTo(a, 0.2);
        path.lineTo(a, 3.32);
        path.quadTo({a, 3.4}, {a + 0.08, 3.4});
    }
    if (index + 1 == sections.size()) {
        path.lineTo(b - 0.85, 3.4);
        path.quadTo({b - 0.45, 3.4}, {b - 0.4, 3.05});
        path.lineTo(b - 0.08, 1.0);
        path.lineTo(b, 0.84);
        path.lineTo(b, 0.5);
        path.quadTo({b, 0.2}, {b - 0.3, 0.2});
    } else {
        path.lineTo(b - 0.08, 3.4);
        path.quadTo({b, 3.4}, {b, 3.32});
        path.lineTo(b, 0.2);
    }
    path.close();
    return path;
}

void sectionBody(const Kit &kit, std::size_t index)
{
    Canvas::Context &context = kit.context;
    const auto [a, b] = sections[index];
    const double w = b - a;
    const bool rear = index == 0;
    const bool front = index + 1 == sections.size();

    ArtShapes::fill(context, {a - 0.2, 0, w + 0.4, 3.5}, yellow);
    ArtShapes::fill(context, {a, 0.2, w, 0.05}, Canvas::white(0, 0.2));
    // At a cab end the band overshoots by 0.2 m for the outline to trim; at an articulation it
    // stops 0.2 m short. The rear section 0...9.75 therefore gets -0.2...9.55.
    ArtShapes::fill(context, between(rear ? a - 0.2 : a + 0.2, front ? b + 0.2 : b - 0.2, 0.9, 2.88), dark);
    // Stops 2.7 m from a cab end, where the white strip in cabEnd takes over at the same height.
    ArtShapes::fill(context, between(rear ? a + 2.7 : a + 0.2, front ? b - 2.7 : b - 0.2, 0.84, 0.9), white);
    if (front)
        cabEnd(kit, b, -1);
    if (rear)
        cabEnd(kit, a, +1);

    shade(context, a, b, 0.2, 0.9);
    shade(context, rear ? a + 0.7 : a, front ? b - 0.7 : b, 2.88, 3.4);

    for (const auto &[x0, x1] : panes(index)) {
        light(kit, x0, 0.98, x1 - x0, 1.4);
        light(kit, x0, 2.43, x1 - x0, 0.39);
    }
}

void bogieSkirts(Canvas::Context &context)
{
    for (const double c : bogies) {
        const Path skirt = rounded({c - 1.3, 0.1, 2.6, 0.5}, 0.12);
        ArtShapes::fill(context, skirt, yellow);
        // The clip gives the shadow the skirt's rounded corners. It must be lifted before the
        // outline is stroked, or the outer half of that line would be cut off.
        context.save();
        context.clip(skirt);
        QColor shadow = yellowDark;
        shadow.setAlphaF(0.6f);
        ArtShapes::fill(context, {c - 1.3, 0.05, 2.6, 0.15}, shadow);
        context.restore();
        stroke(context, skirt, 0.018, yellowDark);
    }
}

} // namespace

std::vector<Span> panes(std::size_t section)
{
    std::vector<Span> result;
    if (section >= sections.size())
        return result;
    const auto [a, b] = sections[section];
    const bool rear = section == 0;
    const bool front = section + 1 == sections.size();

    // Edges are read in pairs, each bounding one stretch of glass between a cab or section end and
    // a door, or between two doors. This needs the doors table in ascending order. A door clears
    // 0.76 m on either side of its centre, slightly more than a closed leaf's 0.69.
    std::vector<double> edges{rear ? a + 1.75 : a + 0.35};
    for (const double d : doors) {
        if (a < d && d < b) {
            edges.push_back(d - 0.76);
            edges.push_back(d + 0.76);
        }
    }
    edges.push_back(front ? b - 1.75 : b - 0.35);

    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
        const double p = edges[i];
        const double q = edges[i + 1];
        const double run = q - p;
        // A door close to the section's end leaves a tiny or even negative run, such as 9.41 to
        // 9.4 in the rear section; these get no glass.
        if (run <= 0.5)
            continue;
        // Runs under 0.8 m round to zero, hence the minimum of one, which also keeps the division
        // valid. For 4.31...7.89 the run is 3.58, so n is 2 and part 1.79; trimmed by 0.04 m at
        // both sides, the panes are 4.35...6.06 and 6.14...7.85.
        const int n = std::max(1, int(std::lround(run / 1.6)));
        const double part = run / n;
        for (int j = 0; j < n; ++j)
            result.push_back({p + j * part + 0.04, p + j * part + 0.04 + (part - 0.08)});
    }
    return result;
}

// Offsets multiplied by the sign point into the vehicle at either end, so one set of numbers
// serves both; the negative ones reach 0.3 m past the end and are trimmed by the clip.
void cabEnd(const Kit &kit, double x, double sign)
{
    const double s = sign;
    kit.poly({{x - 0.3 * s, 0.8},
              {x + 0.5 * s, 0.84},
              {x + 0.72 * s, 0.9},
              {x + 0.6 * s, 2.88},
              {x + 0.78 * s, 3.5},
              {x - 0.3 * s, 3.5}},
             dark);
    kit.poly({{x + 2.7 * s, 0.9},
              {x + 2.7 * s, 0.84},
              {x + 0.76 * s, 0.84},
              {x + 0.52 * s, 0.78},
              {x - 0.3 * s, 0.74},
              {x - 0.3 * s, 0.8},
              {x + 0.5 * s, 0.84},
              {x + 0.72 * s, 0.9}},
             white);
    kit.poly({{x + 0.8 * s, 1.0}, {x + 1.68 * s, 1.0}, {x + 1.68 * s, 2.8}, {x + 0.98 * s, 2.8}}, glassTint);
    stroke(kit.context, Path::line({x + 0.6 * s, 0.95}, {x + 0.82 * s, 2.91}), 0.07, pillar);
    stroke(kit.context, Path::line({x + 2.7 * s, 0.2}, {x + 2.7 * s, 0.84}), 0.015, Canvas::white(0, 0.18));
}

void door(const Kit &kit, double center, double open)
{
    Canvas::Context &context = kit.context;
    const double c = center;
    const double t = leafTravel * DoorOpening::clamped(open);
    if (t > 0.01) {
        interior(context, c - t, c + t, 0.25, 0.4, 2.82);
        if (t > 0.3)
            grabPole(context, c, 0.4, 2.68);
    }
    // Left leaf then right, each with its handle near the meeting edge.
    for (const double x0 : {c - leafWidth - t, c + t}) {
        // The comparison is strict because the right leaf of a closed door starts exactly at c and
        // must still count as right.
        const bool left = x0 < c;
        const QRectF panel(x0, 0.34, leafWidth, 2.48);
        ArtShapes::fill(context, panel, yellow);
        light(kit, x0 + 0.17, 0.6, 0.35, 2.08);
        shade(context, x0, x0 + leafWidth, 0.34, 2.82);
        stroke(context, Path::rect(panel), 0.02, Canvas::white(0, 0.45));
        disc(context, {left ? x0 + leafWidth - 0.07 : x0 + 0.07, 1.3}, 0.08, handle);
    }
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    Canvas::Context &context = kit.context;
    for (const double c : bogies)
        wheelPair(context, c, 0.9, 0.3, 0.24, hub);
    for (std::size_t gap = 0; gap + 1 < sections.size(); ++gap) {
        const double b = sections[gap].end;
        const double a = sections[gap + 1].start;
        // Reaches 0.03 m into both neighbouring sections; their bodies are painted later and cover
        // the overlap, so no gap shows at the joint.
        bellows(context, {{b - 0.03, 0.4, a - b + 0.06, 2.92}, bellowsFill, b, a + 0.02, bellowsFold});
    }
    for (const QRectF &box :
         {QRectF(3.2, 3.35, 5.7, 0.23), QRectF(11.0, 3.35, 7.0, 0.23), QRectF(20.1, 3.35, 3.5, 0.23)})
        ArtShapes::fill(context, rounded(box, 0.05), roofBoxColor);
    kit.pantograph(25.6, 3.45, TramArt::wireHeightM, pantographArms, pantographArms);

    for (std::size_t i = 0; i < sections.size(); ++i)
        section(context, outline(i), [&] { sectionBody(kit, i); });

    bogieSkirts(context);
    for (const double c : doors)
        door(kit, c, doorsOpen);

    ArtShapes::fill(context, {22.2, 2.52, 1.4, 0.27}, displayBackground);
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, QColor(255, 176, 31), {22.9, 2.655},
             0.0085, 1.3);
    if (fleet && !fleet->isEmpty())
        kit.text(*fleet, Canvas::FontWeight::Bold, dark, {28.25, 0.52}, 0.0075, 0.5);

    glowingLamp(context, rounded({28.8, 0.86, 0.12, 0.12}, 0.04), Canvas::white(1), Canvas::white(1, 0.95));
    ArtShapes::fill(context, rounded({0.08, 0.86, 0.12, 0.12}, 0.04), tailLamp);

    LowFloorTram::mirror(context, {27.95, 2.98}, {28.26, 2.76}, 0.045, {28.18, 2.12, 0.16, 0.66}, 0.07, dark);
    LowFloorTram::mirror(context, {1.05, 2.98}, {0.74, 2.76}, 0.045, {0.66, 2.12, 0.16, 0.66}, 0.07, dark);
}

} // namespace Skoda40T

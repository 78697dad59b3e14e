/*
 * Supplies the outlines and painted parts of a five-section body and leaves colours, liveries and
 * paint order to the caller. One cab profile serves both ends: sectionOutline() walks it upwards
 * for the rear and backwards, mirrored, for the nose. Double and single doors are both composed
 * from leaf() and button(), with the lit interior painted before the leaves. Nothing is remembered
 * between calls except the constant profile table, so each part depends on its arguments and the
 * dimensions in the header.
 */
#include "art/trams/Skoda13T14TBody.h"

#include "canvas/Color.h"

#include <optional>
#include <vector>

namespace Skoda13T14TBody {

namespace {

using Canvas::Path;
using namespace LowFloorTram;

// A corner of the cab profile: its offset in from the end and its height,
// reached from the corner before it straight or by a quadratic curve.
struct Corner
{
    // Counted inwards, so the same value is added to x at the rear and subtracted at the nose.
    double offset = 0;
    double y = 0;
    std::optional<QPointF> control; // (offset, y) of the curve's control
};

// Corners run from the underside up to the roof, and sectionOutline() relies on that order. A
// control belongs to the segment arriving from the previous corner, so one on the first corner
// would not be read.
const std::array<Corner, 10> &endProfile()
{
    static const std::array<Corner, 10> profile{{
        {0.90, 0.25, {}},
        {0.72, 0.33, {}},
        {0.40, 0.62, {}},
        {0.06, 0.68, {}},
        {0, 0.76, {}},
        {0, 1.10, {}},
        {0.06, 1.18, QPointF(0, 1.18)},
        {0.33, 1.50, {}},
        {0.90, 2.90, {}},
        {1.70, 3.05, QPointF(1.00, 3.05)},
    }};
    return profile;
}

constexpr QColor wheelHub{74, 77, 82};
constexpr QColor bellowsFill{142, 146, 150};
constexpr QColor bellowsPleat{107, 111, 116};

} // namespace

// Goes up the rear end, along the roof and down the front end. The index is not checked and must
// be below sections.size().
Path sectionOutline(std::size_t index)
{
    // Named copies: older compilers cannot capture a structured binding in a lambda.
    const double s = sections[index].start;
    const double e = sections[index].end;
    const auto &profile = endProfile();
    Path path;
    if (index == 0) {
        const auto at = [s](double offset, double y) { return QPointF(s + offset, y); };
        path.moveTo(at(profile[0].offset, profile[0].y));
        for (std::size_t i = 1; i < profile.size(); ++i) {
            const Corner &c = profile[i];
            if (c.control)
                path.quadTo(at(c.control->x(), c.control->y()), at(c.offset, c.y));
            else
                path.lineTo(at(c.offset, c.y));
        }
    } else {
        // A square end next to a bellows, with its roof corner rounded by 0.06 m.
        path.moveTo(s, 0.25);
        path.lineTo(s, 2.99);
        path.quadTo({s, 3.05}, {s + 0.06, 3.05});
    }
    // Tested apart from the rear end, since every section needs one rear and one front shape.
    if (index + 1 == sections.size()) {
        // The nose: the profile walked backwards, each curve leading to the corner before it.
        const auto at = [e](double offset, double y) { return QPointF(e - offset, y); };
        // This line is the roof itself, ending at 30.25 - 1.70 = 28.55 where the nose begins to
        // fall.
        path.lineTo(at(profile.back().offset, profile.back().y));
        // Stops at 1, so i - 1 stays a valid index. The curve's control is on the corner being
        // left: the first step goes from (28.55, 3.05) by control (29.25, 3.05) to (29.35, 2.90).
        for (std::size_t i = profile.size() - 1; i > 0; --i) {
            const Corner &c = profile[i];
            const Corner &next = profile[i - 1];
            if (c.control)
                path.quadTo(at(c.control->x(), c.control->y()), at(next.offset, next.y));
            else
                path.lineTo(at(next.offset, next.y));
        }
    } else {
        path.lineTo(e - 0.06, 3.05);
        path.quadTo({e, 3.05}, {e, 2.99});
        path.lineTo(e, 0.25);
    }
    // Closing draws the straight underside, as both ends finish at y 0.25.
    path.close();
    return path;
}

void wheels(Canvas::Context &context)
{
    for (const double c : bogies)
        wheelPair(context, c, 0.9, 0.30, 0.24, wheelHub);
}

void bellows(Canvas::Context &context)
{
    // Five sections leave four gaps; comparing gap + 1 keeps sections[gap + 1] in range.
    for (std::size_t gap = 0; gap + 1 < sections.size(); ++gap) {
        const double e = sections[gap].end;
        const double s = sections[gap + 1].start;
        // The qualifier is needed: this function has the same name and would hide the one meant.
        // The first gap, 6.15 to 6.91, is filled from 6.12 to 6.94 so that no slit shows beside
        // the sections.
        LowFloorTram::bellows(context,
                              {between(e - 0.03, s + 0.03, 0.35, 3.01), bellowsFill, e, s + 0.02, bellowsPleat});
    }
}

void roofBoxes(Canvas::Context &context, double top, const QColor &color)
{
    static constexpr std::array<Span, 5> spans{{{1.5, 5.9}, {7.4, 12.1}, {13.6, 16.7}, {18.2, 22.9}, {24.4, 28.6}}};
    // The light edge stops 0.3 m short of both box ends and hangs from top, so it follows the
    // height the model chooses: 3.43 to 3.46 for a top of 3.50.
    for (const auto &[x0, x1] : spans)
        roofBox(context, between(x0, x1, 3.02, top), 0.08, between(x0 + 0.3, x1 - 0.3, top - 0.07, top - 0.04), color);
}

void endGlass(const Kit &kit, double x, double sign, const QColor &dark, const QColor &glassTint)
{
    const auto X = [x, sign](double k) { return x + k * sign; };
    // The larger dark shape must come first; what the glass leaves uncovered is the window's
    // frame.
    kit.poly({{X(1.77), 2.56}, {X(1.20), 2.86}, {X(0.94), 1.93}, {X(1.50), 1.47}}, dark);
    kit.poly({{X(1.70), 2.52}, {X(1.24), 2.77}, {X(1.02), 1.97}, {X(1.48), 1.58}}, glassTint);
    // Reaches past the end: the section's outline gives the windscreen its edge.
    kit.poly({{X(1.08), 2.97}, {X(-0.20), 2.97}, {X(-0.20), 1.52}, {X(0.72), 1.52}}, dark);
}

void leaf(const Kit &kit, double x0, double x1, const DoorLook &look)
{
    const QRectF panel = between(x0, x1, 0.30, 2.50);
    ArtShapes::fill(kit.context, panel, look.portal);
    // Glass keeps a 0.1 m border at both sides, giving 0.55 m on a 0.75 m leaf. A leaf of about
    // 0.25 m or less stays plain.
    if ((x1 - x0) - 0.2 > 0.05)
        kit.glass(x0 + 0.1, 0.60, (x1 - x0) - 0.2, 1.75, 0.05, look.glassTint);
    stroke(kit.context, Path::rect(panel), 0.02, Canvas::white(0, 0.4));
}

namespace {

void button(Canvas::Context &context, double x)
{
    disc(context, {x, 1.20}, 0.08, doorButton);
}

} // namespace

void door(const Kit &kit, double center, double open, const DoorLook &look)
{
    Canvas::Context &context = kit.context;
    const double c = center;
    // How far each leaf has moved from the centre, from 0 to 0.65 m; the visible opening is twice
    // this.
    const double t = doorTravel * DoorOpening::clampedNaNOpen(open);
    // The portal is 1.6 m wide and the closed leaves cover 1.5 m, leaving 0.05 m of it at either
    // side.
    ArtShapes::fill(context, between(c - 0.80, c + 0.80, 0.28, 2.55), look.portal);
    if (t > 0.01) {
        interior(context, c - t, c + t, look.interiorBase, 0.35, 2.50);
        // The pole appears once the opening is wider than 0.6 m, a little under halfway.
        if (t > 0.3)
            grabPole(context, c, 0.35, 2.36);
    }
    // Leaves go over the interior. Fully open, this one covers c - 1.40 to c - 0.65, and its
    // button travels with the edge facing the centre.
    leaf(kit, c - leafWidth - t, c - t, look);
    button(context, c - t - 0.08);
    leaf(kit, c + t, c + leafWidth + t, look);
    button(context, c + t + 0.08);
}

void singleDoor(const Kit &kit, Span doorway, double open, const DoorLook &look)
{
    Canvas::Context &context = kit.context;
    const auto [x0, x1] = doorway;
    const double u = singleDoorTravel * DoorOpening::clampedNaNOpen(open);
    // The half of the tram the doorway lies in sets the direction: the rear door at 1.8 slides
    // towards +x, the front one at 27.5 towards -x.
    const double d = x0 < length / 2 ? 1 : -1;
    const double shift = d * u;
    ArtShapes::fill(context, between(x0 - 0.07, x1 + 0.07, 0.28, 2.55), look.portal);
    if (u > 0.01) {
        // The opening appears on the side the leaf moves away from. For the rear door fully open
        // the interior spans 1.87 to 2.57 and the leaf starts at 2.50, so painting the leaf
        // afterwards hides the overlap.
        if (d > 0)
            interior(context, x0 + 0.07, x0 + 0.07 + u, look.interiorBase, 0.35, 2.50);
        else
            interior(context, x1 - 0.07 - u, x1 - 0.07, look.interiorBase, 0.35, 2.50);
    }
    leaf(kit, x0 + shift, x1 + shift, look);
    // On the leaf's leading edge.
    button(context, (d > 0 ? x1 - 0.08 : x0 + 0.08) + shift);
}

void lamps(Canvas::Context &context, double bottom, double top)
{
    // Both lamps lie 0.40 to 0.50 m in from their ends. The positions are absolute, so a change of
    // length would have to move this one too.
    glowingLamp(context, rounded(between(29.75, 29.85, bottom, top), 0.04), headlampFill, warmGlow());
    ArtShapes::fill(context, rounded(between(0.40, 0.50, bottom, top), 0.04), tailLamp);
}

void mirror(Canvas::Context &context, const QColor &dark)
{
    // Qualified because this function's own name hides the shared one. The positions are absolute
    // and lie at the nose.
    LowFloorTram::mirror(context, {28.9, 2.98}, {29.4, 2.70}, 0.045, between(29.30, 29.48, 2.10, 2.72), 0.08, dark);
}

} // namespace Skoda13T14TBody

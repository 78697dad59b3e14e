/*
 * Paints an articulated tram at fixed positions along the whole vehicle, in metres from its rear
 * end. draw lays down wheels, bellows and roof equipment, then hands outline and sectionBody to
 * LowFloorTram::sections for the bodies, and adds number, doors, sign and lamps over them. The
 * floor is low in the middle and high towards both ends, and stepOf gives sectionBody the place
 * and direction of that change, so the same code paints mirrored sections.
 */
#include "art/trams/VarioLF2Brno.h"

#include "TramArt.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

namespace VarioLF2Brno {

namespace {

using Canvas::Path;
using namespace LowFloorTram;

// hub, bogieFrame and displayText equal their namesakes in TatraParts but are separate constants,
// so a change there does not reach this tram.
constexpr QColor hub{84, 87, 92};
constexpr QColor bogieFrame{34, 35, 39};
constexpr QColor fairing{91, 95, 100};
constexpr QColor fairingVent{68, 71, 76};
constexpr QColor displayText{200, 224, 58};
constexpr QColor panelGlass{27, 35, 43};

// Where the floor steps between low and high, and which way the high end lies.
struct Step
{
    // Where the floor changes height, measured along the whole vehicle.
    double t = 0;
    // +1 when the high floor lies towards the nose, -1 when it lies towards the rear. Offsets from
    // t are multiplied by it, which mirrors the red band.
    double s = 0;
    // The articulation-side edge (N) and the end-side edge (F), each widened by 0.3.
    double near = 0;
    double far = 0;
};

// A section that is not the first is taken to have its high floor at the nose end; a middle
// section would need a case of its own.
Step stepOf(bool first, double x0, double x1)
{
    if (first)
        return {4.88, -1, x1 + 0.3, x0 - 0.3};
    return {17.16, +1, x0 - 0.3, x1 + 0.3};
}

// An end that is neither the tail nor the nose is cut straight, with small rounded roof corners,
// to meet the bellows. The points run up the rear, along the roof and down the front, so the rear
// half must be added first.
Path outline(double x0, double x1, bool first, bool last)
{
    Path path;
    if (first) {
        path.moveTo(x0 + 0.25, 0.2);
        path.quadTo({x0, 0.2}, {x0, 0.55});
        path.lineTo(x0, 1.4);
        path.lineTo(x0 + 0.14, 2.85);
        path.quadTo({x0 + 0.17, 3.18}, {x0 + 0.5, 3.18});
    } else {
        path.moveTo(x0, 0.2);
        path.lineTo(x0, 3.12);
        path.quadTo({x0, 3.18}, {x0 + 0.06, 3.18});
    }
    if (last) {
        path.lineTo(x1 - 1.1, 3.18);
        path.quadTo({x1 - 0.72, 3.18}, {x1 - 0.66, 2.86});
        path.lineTo(x1 - 0.13, 1.47);
        path.lineTo(x1 - 0.03, 1.2);
        path.lineTo(x1, 0.75);
        path.lineTo(x1, 0.42);
        path.quadTo({x1, 0.23}, {x1 - 0.22, 0.23});
        path.lineTo(x1 - 0.3, 0.2);
    } else {
        path.lineTo(x1 - 0.06, 3.18);
        path.quadTo({x1, 3.18}, {x1, 3.12});
        path.lineTo(x1, 0.2);
    }
    path.close();
    return path;
}

// The nose details, inside the nose section's clip.
void cab(const Kit &kit)
{
    // These are fixed positions, not offsets from the section's end, so they do not follow if the
    // section table changes.
    Canvas::Context &context = kit.context;
    ArtShapes::fill(context, between(22.06, 22.9, 1.41, 3.28), roofGrey);
    kit.poly({{21.36, 1.47}, {21.98, 1.47}, {21.86, 2.77}, {21.36, 2.77}}, glassTint);
    kit.poly({{22.22, 1.5}, {22.9, 1.5}, {22.9, 2.95}, {21.82, 2.95}}, dark);
    ArtShapes::fill(context, between(22.1, 22.9, 1.18, 1.45), white);
    ArtShapes::fill(context, between(22.0, 22.9, 0.2, 0.68), white);
}

// A window column: a lower pane from bottom and an upper pane, none when 0.05 m wide or narrower.
void column(const Kit &kit, double left, double right, double bottom)
{
    // The lower pane ends at 2.28 and the upper starts at 2.33, leaving a 0.05 bar of the dark
    // band between them.
    const double w = right - left;
    if (w <= 0.05)
        return;
    kit.glass(left, bottom, w, 2.28 - bottom, 0.05, glassTint);
    kit.glass(left, 2.33, w, 2.77 - 2.33, 0.05, glassTint);
}

void sectionBody(const Kit &kit, double x0, double x1, bool first, bool last)
{
    Canvas::Context &context = kit.context;
    const Step step = stepOf(first, x0, x1);
    const double t = step.t;
    const double s = step.s;

    ArtShapes::fill(context, between(x0 - 0.3, x1 + 0.3, 0, 3.28), white);
    // The red band climbs with the floor, from 0.43...0.83 on the low side to 0.68...1.18 on the
    // high side. In the nose section its lower edge rises between 17.06 and 17.66, its upper edge
    // between 17.18 and 17.78.
    kit.poly({{step.near, 0.43},
              {t - 0.1 * s, 0.43},
              {t + 0.5 * s, 0.68},
              {step.far, 0.68},
              {step.far, 1.18},
              {t + 0.62 * s, 1.18},
              {t + 0.02 * s, 0.83},
              {step.near, 0.83}},
             red);
    ArtShapes::fill(context, between(t, step.near, 1.08, 2.83), dark);
    ArtShapes::fill(context, between(step.far, t, 1.41, 2.83), dark);
    ArtShapes::fill(context, between(x0 - 0.3, x1 + 0.3, 2.83, 3.28), roofGrey);
    // Has to follow the dark band and the roof, since it paints over both at the nose.
    if (last)
        cab(kit);
    if (first)
        ArtShapes::fill(context, between(-0.3, 0.14, 1.53, 2.83), dark);
    ArtShapes::fill(context, between(x0, x1, 0.2, 0.24), Canvas::white(0, 0.22));
    shade(context, x0, x1, 0.2, 1.08);
    shade(context, x0, x1, 2.83, 3.18);

    for (const auto &[a, b] : highWindows) {
        // The loop runs once per section over the whole vehicle's table, so this picks the windows
        // lying wholly inside. One that touches or crosses a section end is not drawn.
        if (x0 < a && b < x1)
            column(kit, a + 0.03, b - 0.03, 1.47);
    }
    for (const DeepWindow &window : deepWindows) {
        const double a = window.start;
        const double b = window.end;
        if (!(x0 < a && b < x1))
            continue;
        if (window.columns == 2) {
            // Two columns leave a 0.14 post at the middle: a window 1.5 wide gives two panes of
            // 0.65 each.
            const double m = (a + b) / 2;
            column(kit, a + 0.03, m - 0.07, 1.14);
            column(kit, m + 0.07, b - 0.03, 1.14);
        } else {
            column(kit, a + 0.03, b - 0.03, 1.14);
        }
    }

    sideMarker(context, 2.3, 1.25, 1.31, x0, x1);
    sideMarker(context, 9.4, 0.9, 0.96, x0, x1);
    sideMarker(context, 13.1, 0.9, 0.96, x0, x1);
    sideMarker(context, 20.3, 1.25, 1.31, x0, x1);
}

// One folding door: the opening, the interior as the panels fold away, the
// four panels folded against the jambs, and the door button beside it.
void door(const Kit &kit, std::size_t index, double open)
{
    Canvas::Context &context = kit.context;
    const auto [a, b] = doors[index];
    const double fl = doorFloor(index);
    const double e = DoorOpening::clamped(open);

    // Wider than the clip that follows, so a dark frame stays visible around the panels.
    ArtShapes::fill(context, between(a - 0.02, b + 0.02, 0.27, 2.83), dark);
    context.save();
    context.clipToRect(between(a + 0.04, b - 0.04, 0.3, 2.77));

    const double innerLeft = a + 0.06;
    const double innerRight = b - 0.06;
    const double w = innerRight - innerLeft;
    const double m = (innerLeft + innerRight) / 2;
    // The lit part is a little wider than the gap between the panels, which are painted later and
    // cover its edges. For w = 1.2 and e = 0.5 it is 0.6 wide, while the panels leave 0.492 free.
    if (e > 0.02) {
        const double h = e * w / 2;
        interior(context, m - h, m + h, 0.25, fl, 2.77);
        if (e > 0.6)
            grabPole(context, m, fl, 2.63);
    }

    // Closed, four panels a quarter of the span each; fully open, folded to 18 % of that.
    const double d = (1 - 0.82 * e) * w / 4;
    // Two panels stack inwards from each jamb. Closed, the four exactly fill the inner width; for
    // w = 1.2 they shrink from 0.3 to 0.054, and lose their glass once d falls to 0.12.
    for (const double left : {innerLeft, innerLeft + d, innerRight - d, innerRight - 2 * d}) {
        const QRectF panel = between(left, left + d, 0.3, 2.77);
        ArtShapes::fill(context, panel, leafGrey);
        if (d > 0.12)
            kit.glass(left + 0.2 * d, 0.42, 0.6 * d, 2.67 - 0.42, 0.04, panelGlass);
        stroke(context, Path::rect(panel), 0.015, Canvas::white(0, 0.45));
    }
    context.restore();

    // Lies beyond the door's edge, so it must wait until the clip is removed.
    disc(context, {b + 0.1, 1.28}, 0.08, doorButton);
}

} // namespace

// Depends on the order of the doors table: entries 1 and 2 stand on the low floor, the others on
// the high one.
double doorFloor(std::size_t index)
{
    return (index == 1 || index == 2) ? 0.35 : 0.86;
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    Canvas::Context &context = kit.context;

    for (const double c : bogies) {
        wheelPair(context, c, 0.95, 0.35, 0.28, hub);
        ArtShapes::fill(context, between(c - 1.3, c + 1.3, 0.26, 0.5), bogieFrame);
    }
    // Goes before the sections, so the bodies cover it wherever they overlap.
    LowFloorTram::bellows(
        context, {between(10.87, 11.73, 0.4, 3.14), QColor(142, 146, 150), 10.9, 11.72, QColor(107, 111, 116)});
    // The boxes start at 3.15, below the roof line at 3.18, and the bodies painted later hide the
    // seam.
    roofBox(context, between(1.6, 9.9, 3.15, 3.4), 0.05, between(1.9, 9.6, 3.33, 3.36), roofBoxGrey);
    roofBox(context, between(12.3, 16.6, 3.15, 3.4), 0.05, between(12.6, 16.3, 3.33, 3.36), roofBoxGrey);
    kit.poly({{19.75, 3.15}, {19.75, 3.68}, {21.0, 3.68}, {21.75, 3.3}, {21.75, 3.15}}, fairing);
    ArtShapes::fill(context, between(19.85, 20.9, 3.48, 3.6), fairingVent);
    kit.pantograph(18.6, 3.26, TramArt::wireHeightM, pantographYellow, pantographYellow);

    LowFloorTram::sections(context, sections, outline,
                           [&](double x0, double x1, bool first, bool last) { sectionBody(kit, x0, x1, first, last); });

    if (fleet && !fleet->isEmpty())
        kit.text(*fleet, Canvas::FontWeight::Bold, red, {19.3, 1.295}, 0.0075, 0.7);

    // Doors follow the sections because they replace the window band painted there; door clamps
    // the opening itself.
    for (std::size_t i = 0; i < doors.size(); ++i)
        door(kit, i, doorsOpen);

    // Has the height of an upper window pane, 2.33...2.77, with the text centred on the box at
    // 16.53 and 2.55.
    ArtShapes::fill(context, between(15.98, 17.08, 2.33, 2.77), displayBackground);
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, displayText, {16.53, 2.55}, 0.0085,
             1.02);

    glowingLamp(context, rounded(between(22.4, 22.5, 1.22, 1.38), 0.04), headlampFill, warmGlow());
    ArtShapes::fill(context, rounded(between(0.02, 0.1, 1.2, 1.38), 0.03), tailLamp);
    mirror(context, {21.65, 2.86}, {22.3, 2.72}, 0.04, between(22.18, 22.35, 2.12, 2.74), 0.07, dark);
}

} // namespace VarioLF2Brno

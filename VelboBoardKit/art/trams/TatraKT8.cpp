/*
 * Paints a three-section tram side-on in one of two liveries. draw clamps the door opening once,
 * picks the livery's Style and then works from back to front: bogies, bellows and roof gear, the
 * clipped bodies, the doors, and last the display, fleet number, lamps and mirror. Colours and
 * positions that differ sit in Style, while sections and doors have a function for each livery.
 * Both liveries share the section outlines and the window table, so a change there moves both.
 */
#include "art/trams/TatraKT8.h"

#include "TramArt.h"
#include "art/trams/LowFloorTram.h"
#include "art/trams/TatraParts.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <cstddef>

namespace TatraKT8 {

namespace {

using Canvas::Path;
using LowFloorTram::between;
using namespace TatraParts;

// What differs between the liveries outside the sections and doors.
struct Style
{
    // styleOf fills the fields by position, so their order here must match both of its lists.
    // Neighbouring numbers such as fleetScale and fleetWidth would change places without a compile
    // error.
    QColor bellowsFill;
    QColor pleats;
    double roofBoxRadius = 0;
    std::array<QRectF, 3> roofBoxes;
    QColor roofBox;
    // Height of the pantograph's foot at 26.6 m. In the standard livery a roof box with its top at
    // 3.28 lies under it, hence 3.3; Brno's last box ends at 24.6, so the foot stands near the 3.0
    // roof, at 3.06.
    double pantographBase = 0;
    QColor pantograph;
    QRectF displayBox;
    QPointF displayCentre;
    double displayWidth = 0;
    QColor fleetColor;
    double fleetScale = 0;
    double fleetWidth = 0;
    QPointF fleetFront;
    QPointF fleetRear;
    double lampBottom = 0;
};

// Any value but brno gets the standard style. Both styles are static and built on the first call,
// so the returned reference stays good for the whole drawing.
const Style &styleOf(Livery livery)
{
    static const Style standard{
        QColor(42, 44, 48),
        QColor(85, 89, 94),
        0.06,
        {QRectF(1.6, 2.97, 8.0, 0.31), QRectF(12.4, 2.97, 5.5, 0.25), QRectF(20.7, 2.97, 8.0, 0.31)},
        QColor(218, 218, 214),
        3.3,
        yellow,
        QRectF(25.6, 2.42, 1.6, 0.22),
        {26.4, 2.53},
        1.5,
        yellow,
        0.012,
        0.7,
        {27.55, 1.2},
        {2.72, 1.2},
        0.95,
    };
    static const Style brno{
        QColor(142, 146, 150),
        QColor(107, 111, 116),
        0.05,
        {QRectF(2.0, 2.97, 7.4, 0.27), QRectF(12.6, 2.97, 5.1, 0.23), QRectF(20.9, 2.97, 3.7, 0.27)},
        QColor(60, 63, 68),
        3.06,
        QColor(226, 176, 30),
        QRectF(19.96, 2.42, 1.67, 0.28),
        {20.8, 2.56},
        1.55,
        white,
        0.01,
        0.55,
        {27.62, 2.42},
        {2.65, 2.42},
        0.86,
    };
    return livery == Livery::brno ? brno : standard;
}

// Index 0 has the slanted rear end, 1 is a plain box with a lower bottom edge (0.28 against 0.42),
// and anything else is the rear shape mirrored to the nose.
Path sectionPath(std::size_t i)
{
    const auto [a, b] = sections[i];
    Path path;
    if (i == 0) {
        path.moveTo(a + 0.15, 0.42);
        path.lineTo(a, 0.7);
        path.lineTo(a + 0.03, 1.5);
        path.lineTo(a + 0.3, 2.8);
        path.quadTo({a + 0.34, 3.0}, {a + 0.55, 3.0});
        path.lineTo(b, 3.0);
        path.lineTo(b, 0.42);
    } else if (i == 1) {
        path.moveTo(a, 0.28);
        path.lineTo(a, 3.0);
        path.lineTo(b, 3.0);
        path.lineTo(b, 0.28);
    } else {
        path.moveTo(a, 0.42);
        path.lineTo(a, 3.0);
        path.lineTo(b - 0.55, 3.0);
        path.quadTo({b - 0.34, 3.0}, {b - 0.3, 2.8});
        path.lineTo(b - 0.03, 1.5);
        path.lineTo(b, 0.7);
        path.lineTo(b - 0.15, 0.42);
    }
    path.close();
    return path;
}

// Four ventilation bars at x, in the section that holds it.
void grilles(Canvas::Context &context, double a, double b)
{
    // 9.0 falls in the rear section and 20.6 in the front one, so the middle gets none. Only the
    // left edge is tested; the bars are 0.5 m long and end well inside.
    for (const double x : {9.0, 20.6}) {
        if (!(a < x && x < b))
            continue;
        for (const double y : {0.95, 1.03, 1.11, 1.19})
            ArtShapes::fill(context, QRectF(x, y, 0.5, 0.03), Canvas::white(0, 0.28));
    }
}

void standardSection(const Kit &kit, std::size_t i)
{
    Canvas::Context &context = kit.context;
    const auto [a, b] = sections[i];
    ArtShapes::fill(context, between(a, b, 0, 3.1), white);
    ArtShapes::fill(context, between(a, b, 0.72, 1.36), red);
    if (i == 1)
        ArtShapes::fill(context, between(a, b, 0.3, 1.36), red);
    ArtShapes::fill(context, between(a, b, 1.5, 2.92), band);
    ArtShapes::fill(context, between(a, b, 1.355, 1.37), Canvas::white(0, 0.2));
    LowFloorTram::shade(context, a, b, 0.42, 1.5);
    LowFloorTram::shade(context, a, b, 2.92, 3.0);
    for (const auto &[ws, we] : windows) {
        if (!(a < ws && we < b))
            continue;
        kit.glass(ws, 1.55, we - ws, 1.13, 0.1, glassTint);
        ArtShapes::fill(context, between(ws, we, 2.3, 2.325), band);
    }
    // The cab blocks and windscreens run past the car end; the outline cuts them.
    // The nose pane takes the rear one's corner radius.
    if (i == 0) {
        ArtShapes::fill(context, QRectF(-0.1, 1.5, 1.1, 1.6), dark);
        kit.glass(-0.3, 1.55, 1.3, 1.17, 0.08, glassTint);
    } else if (i == 2) {
        ArtShapes::fill(context, QRectF(29.3, 1.5, 1.1, 1.6), dark);
        kit.glass(29.3, 1.55, 1.3, 1.17, 0.08, glassTint);
    }
    grilles(context, a, b);
}

// The dipped window band over the low floor, edged in white below.
void middleDip(const Kit &kit, double a, double b)
{
    // For the middle section p is 12.44 and q is 17.86, so the flat bottom of the dip runs from
    // 13.19 to 17.11. The white shape retraces the dip's lower edge and returns 0.16 m lower; the
    // two lists of points must change together.
    const double p = a + 0.55;
    const double q = b - 0.55;
    kit.poly({{p, 1.56}, {p + 0.75, 1.08}, {q - 0.75, 1.08}, {q, 1.56}}, band);
    kit.poly({{p - 0.2, 1.4},
              {p, 1.56},
              {p + 0.75, 1.08},
              {q - 0.75, 1.08},
              {q, 1.56},
              {q + 0.2, 1.4},
              {q - 0.8, 0.92},
              {p + 0.8, 0.92}},
             white);
}

// The Brno cab over the end at x; sign +1 at the rear end, -1 at the nose.
void brnoCab(const Kit &kit, double x, double sign)
{
    // Positive offsets times u point into the body, negative ones past the end: a and b are 1.12
    // and -0.3 at the rear, 29.18 and 30.6 at the nose. The stripes thus drop by 0.3 m towards
    // either end.
    const double u = sign;
    const double a = x + 1.12 * u;
    const double b = x - 0.3 * u;
    kit.poly({{a, 1.38}, {a, 1.57}, {b, 1.57}, {b, 1.1}}, band);
    kit.poly({{a, 1.4}, {a, 1.56}, {b, 1.26}, {b, 1.1}}, white);
    kit.poly({{a, 1.37}, {a, 1.4}, {b, 1.1}, {b, 1.07}}, brnoRed);
    ArtShapes::fill(kit.context, between(x - 0.3 * u, x + 0.45 * u, 0.42, 0.7), QColor(217, 218, 219));
    // At the nose the two bounds come as 30.02 and 29.3, larger first, so the left edge and width
    // for the glass are read back from the rectangle.
    const QRectF screen = between(x + 0.28 * u, x + u, 1.66, 1.66 + 1.08);
    kit.glass(screen.x(), screen.y(), screen.width(), screen.height(), 0.08, glassTint);
    kit.poly({{x + 0.16 * u, 1.62}, {b, 1.62}, {b, 2.8}, {x + 0.36 * u, 2.8}}, QColor(27, 29, 32));
}

void brnoSection(const Kit &kit, std::size_t i)
{
    Canvas::Context &context = kit.context;
    const auto [a, b] = sections[i];
    ArtShapes::fill(context, between(a - 0.2, b + 0.2, 0, 3.1), white);
    ArtShapes::fill(context, between(a - 0.2, b + 0.2, 0.7, 1.4), brnoRed);
    ArtShapes::fill(context, between(a - 0.2, b + 0.2, 1.56, 3.1), band);
    ArtShapes::fill(context, between(a - 0.2, b + 0.2, 2.93, 3.1), QColor(185, 189, 193));
    if (i == 1) {
        middleDip(kit, a, b);
    } else {
        brnoCab(kit, i == 0 ? 0 : length, i == 0 ? 1 : -1);
        ArtShapes::fill(context, between(a, b, 1.388, 1.4), Canvas::white(0, 0.18));
    }
    LowFloorTram::shade(context, a, b, 0.42, 1.4);
    LowFloorTram::shade(context, a, b, 2.8, 3.0);
    for (auto [ws, we] : windows) {
        if (!(a < ws && we < b))
            continue;
        if (i == 1) {
            // The low-floor windows are deeper and narrowed towards the doors.
            if (ws < 15)
                ws += 0.25;
            else
                we -= 0.25;
            // The cut is on the articulation side: 12.37 to 14.1 becomes 12.62 to 14.1, and 16.2
            // to 17.93 ends at 17.68.
            kit.glass(ws, 1.16, we - ws, 1.52, 0.1, glassTint);
            ArtShapes::fill(context, between(ws, we, 2.3, 2.325), band);
        } else {
            kit.glass(ws, 1.62, we - ws, 1.12, 0.1, glassTint);
            ArtShapes::fill(context, between(ws, we, 2.36, 2.385), band);
        }
    }
    grilles(context, a, b);
}

void standardDoor(const Kit &kit, std::size_t j, double o)
{
    Canvas::Context &context = kit.context;
    const Door &door = doors[j];
    const double w = door.end - door.start;
    const double c = (door.start + door.end) / 2;
    const bool middle = j == 2;
    // f is the foot of the leaves, y0 the floor seen inside and wb the foot of the pane. Door 2
    // sits in the low-floor section, so all three are lower there.
    const double f = middle ? 0.3 : 0.36;
    const double y0 = middle ? 0.36 : 0.9;
    const double wb = middle ? 0.6 : 0.75;
    const int perSide = door.leaves / 2;

    context.save();
    context.clipToRect(QRectF(door.start - 0.02, f, w + 0.04, 2.44 - f));
    doorInterior(context, c, w / 2, y0, 2.42, o);
    // The leaves shrink to 18% of their width when folded. Door 1 is 1.55 m wide with two leaves a
    // side: 0.3875 m each when shut, filling the opening, and 0.07 m when open.
    const double leafWidth = (w / 2) / perSide * (1 - 0.82 * o);
    foldingLeaves(kit, door.start, door.end, perSide, leafWidth, f, 2.42, QColor(185, 188, 192), {{wb, 2.3 - wb}});
    context.restore();
}

void brnoDoor(const Kit &kit, std::size_t j, double o)
{
    Canvas::Context &context = kit.context;
    const QColor leafColor(196, 199, 202);
    // The middle door keeps its own bounds here: 1.3 m with four leaves, not the table's 1.7 m
    // with two. Both are centred on 15.15.
    if (j == 2) {
        const double s = 14.5;
        const double e = 15.8;
        const double w = e - s;
        context.save();
        context.clipToRect(QRectF(s - 0.02, 0.3, w + 0.04, 2.5 - 0.3));
        doorInterior(context, 15.15, w / 2, 0.36, 2.48, o);
        foldingLeaves(kit, s, e, 2, w / 4 * (1 - 0.82 * o), 0.3, 0.3 + 2.18, leafColor, {{0.6, 1.76}});
        context.restore();
        return;
    }
    const Door &door = doors[j];
    const double w = door.end - door.start;
    const int perSide = door.leaves / 2;
    context.save();
    context.clipToRect(QRectF(door.start - 0.02, 0.36, w + 0.04, 2.5 - 0.36));
    doorInterior(context, (door.start + door.end) / 2, w / 2, 0.9, 2.48, o);
    foldingLeaves(kit, door.start, door.end, perSide, (w / 2) / perSide * (1 - 0.82 * o), 0.36, 0.36 + 2.12, leafColor,
                  {{0.72, 0.78}, {1.62, 0.74}});
    context.restore();
}

} // namespace

void draw(const Kit &kit, Livery livery, const QString &line, const QString &headsign,
          const std::optional<QString> &fleet, double doorsOpen)
{
    Canvas::Context &context = kit.context;
    const Style &style = styleOf(livery);
    const bool brno = livery == Livery::brno;
    const double o = DoorOpening::clamped(doorsOpen);

    for (const double c : bogies)
        bogie(context, c, {0.3, 0.5});
    // Each pair of neighbours gets one bellows, reaching 0.03 m under both bodies so that no gap
    // shows.
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        const double end = sections[i].end;
        const double next = sections[i + 1].start;
        LowFloorTram::bellows(
            context, {between(end - 0.03, next + 0.03, 0.5, 2.98), style.bellowsFill, end, next + 0.02, style.pleats});
    }
    for (const QRectF &box : style.roofBoxes)
        fillRounded(context, box, style.roofBoxRadius, style.roofBox);
    kit.pantograph(26.6, style.pantographBase, TramArt::wireHeightM, style.pantograph, style.pantograph);

    for (std::size_t i = 0; i < sections.size(); ++i) {
        clippedBody(context, sectionPath(i), [&] {
            if (brno)
                brnoSection(kit, i);
            else
                standardSection(kit, i);
        });
    }
    for (std::size_t j = 0; j < doors.size(); ++j) {
        if (brno)
            brnoDoor(kit, j, o);
        else
            standardDoor(kit, j, o);
    }

    // The box lies over a window, so it must come after the bodies: the standard one starts at
    // 25.6, in the pane from 25.53 to 27.27.
    ArtShapes::fill(context, style.displayBox, displayBox);
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, displayText, style.displayCentre,
             0.0085, style.displayWidth);
    if (fleet && !fleet->isEmpty()) {
        for (const QPointF centre : {style.fleetFront, style.fleetRear})
            kit.text(*fleet, Canvas::FontWeight::Bold, style.fleetColor, centre, style.fleetScale, style.fleetWidth);
    }

    // Lamps and mirror are painted outside the clip since they stick out: the headlamp reaches
    // 30.32 and the mirror head 30.58, past the nose at 30.3.
    headlamp(context, QRectF(30.23, style.lampBottom, 0.09, 0.22), 0.04);
    fillRounded(context, QRectF(-0.01, style.lampBottom, 0.08, 0.2), 0.03, LowFloorTram::tailLamp);
    LowFloorTram::stroke(context, Path::line({29.8, 2.82}, {30.52, 2.86}), 0.035, wiperGrey);
    fillRounded(context, QRectF(30.4, 2.25, 0.18, 0.61), 0.07, mirrorHead);
}

} // namespace TatraKT8

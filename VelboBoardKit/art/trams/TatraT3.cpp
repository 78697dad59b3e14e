/*
 * Paints a consist of one or two cars from the rear forwards, each placed by its index times the
 * car pitch. draw decides which car leads and which number it shows; drawCar then layers bogies,
 * roof equipment, clipped body, doors, texts and lamps. Shapes and tables follow the variant of
 * the single car, not of the consist, so the rear car of a plf pair is drawn as an rp with the
 * standard windows and doors.
 */
#include "art/trams/TatraT3.h"

#include "TramArt.h"
#include "art/trams/LowFloorTram.h"
#include "art/trams/TatraKT8.h"
#include "art/trams/TatraParts.h"
#include "canvas/Color.h"

#include <array>
#include <cstddef>
#include <utility>

namespace TatraT3 {

namespace {

using Canvas::Path;
using LowFloorTram::between;
using namespace TatraParts;

// These panes leave 0.2 m to the standard doors, as at 2.42...2.62 and 7.07...7.27, so moving a
// door there means moving its neighbours here.
constexpr std::array<Window, 5> standardWindows{{
    {2.62, 3.97, 1.68},
    {4.17, 5.52, 1.68},
    {5.72, 7.07, 1.68},
    {8.77, 10.09, 1.68},
    {10.28, 11.6, 1.68},
}};
// The third and fourth sit lower, over the low floor.
constexpr std::array<Window, 6> plfWindows{{
    {2.62, 3.78, 1.68},
    {3.9, 4.9, 1.68},
    {5.25, 6.3, 1.45},
    {8.07, 9.0, 1.45},
    {9.4, 10.45, 1.68},
    {10.57, 11.7, 1.68},
}};
// The plf's middle door is the 1.5 m low-floor door.
constexpr std::array<Span, 3> plfDoors{{{1.12, 2.42}, {6.45, 7.95}, {11.8, 13.05}}};
constexpr std::array<Span, 3> standardDoors{{{1.12, 2.42}, {7.27, 8.57}, {11.8, 13.05}}};

constexpr QColor roofGrey{142, 145, 149};
constexpr QColor brnoWhite{241, 240, 236};
constexpr QColor brnoDark{69, 73, 78};

// The boxes start at 3.04, just under the roof line at 3.06, and the body painted later hides that
// seam. The dvc box carries seven ribs 0.21 apart, the last ending at x1 - 11.11, still inside the
// box. Classic and brno cars get nothing here.
void roofEquipment(Canvas::Context &context, double x1, Variant v)
{
    if (v == Variant::dvc) {
        fillRounded(context, between(x1 - 12.5, x1 - 10.9, 3.04, 3.36), 0.05, roofGrey);
        for (int k = 0; k < 7; ++k) {
            const double x = x1 - 12.4 + 0.21 * k;
            ArtShapes::fill(context, between(x, x + 0.03, 3.14, 3.32), QColor(94, 97, 102));
        }
    } else if (v == Variant::rp || v == Variant::plf) {
        fillRounded(context, between(x1 - 1.7, x1 - 0.5, 3.04, 3.36), 0.08, QColor(236, 236, 234));
        ArtShapes::fill(context, between(x1 - 1.7, x1 - 0.5, 3.08, 3.15), red);
    }
}

// Must run inside the clip to bodyPath, which cuts the plain rectangles to the rounded ends and
// the bogie recesses. The brno red stops at 1.48 and the dark starts at 1.63, leaving a white
// strip between them for the fleet number.
void paintBody(const Kit &kit, double x0, double x1, Variant v)
{
    Canvas::Context &context = kit.context;
    const bool brno = v == Variant::brno;
    if (brno) {
        ArtShapes::fill(context, between(x0, x1, 0, 3.16), brnoWhite);
        ArtShapes::fill(context, between(x0, x1, 0.8, 1.48), TatraKT8::brnoRed);
        ArtShapes::fill(context, between(x0, x1, 1.63, 3.16), brnoDark);
    } else {
        ArtShapes::fill(context, between(x0, x1, 0, 3.16), cream);
        ArtShapes::fill(context, between(x0, x1, 0.8, 1.6), red);
        if (v == Variant::plf)
            ArtShapes::fill(context, between(x1 - 9.2, x1 - 5.0, 0.34, 1.6), red);
    }
    ArtShapes::fill(context, between(x0, x1, 2.92, 3.16), brno ? QColor(185, 189, 193) : QColor(154, 157, 161));
    if (!brno)
        ArtShapes::fill(context, between(x0, x1, 1.585, 1.6), Canvas::white(0, 0.25));
    LowFloorTram::shade(context, x0, x1, 0.42, 1.6);
    LowFloorTram::shade(context, x0, x1, 2.6, 3.06);

    const QColor bumper(74, 46, 40);
    ArtShapes::fill(context, between(x1 - 0.9, x1 + 0.1, 0.52, 0.74), bumper);
    ArtShapes::fill(context, between(x0 - 0.1, x0 + 0.7, 0.52, 0.74), bumper);

    const QColor transom = brno ? brnoDark : Canvas::blended(cream, 0.35, Qt::black);
    // The top edge stays at 2.54, so a lower sill makes a taller pane: 0.86 from 1.68, 1.09 from
    // 1.45.
    for (const Window &window : windows(v)) {
        kit.glass(x1 - window.b, window.sill, window.b - window.a, 2.54 - window.sill, 0.09, glassTint);
        ArtShapes::fill(context, between(x1 - window.b, x1 - window.a, 2.17, 2.195), transom);
    }
    kit.glass(x1 - 1.02, 1.68, 0.7, 0.88, 0.12, glassTint);
    // The outline rounds the rear window off.
    kit.glass(x0 - 0.3, 1.7, 1.1, 0.82, 0.1, glassTint);
    kit.poly({{x1 - 0.22, 1.66}, {x1 + 0.1, 1.6}, {x1 + 0.1, 2.75}, {x1 - 0.3, 2.7}}, glassTint);
    // This larger, darker pane covers the windscreen just painted, so it has to come second.
    if (v == Variant::plf)
        kit.poly({{x1 - 0.3, 1.62}, {x1 + 0.1, 1.5}, {x1 + 0.1, 2.95}, {x1 - 0.42, 2.9}}, QColor(21, 23, 26));

    for (int k = 0; k < 5; ++k) {
        const double y = 1.02 + 0.07 * k;
        ArtShapes::fill(context, between(x1 - 9.7, x1 - 9.2, y, y + 0.03), Canvas::white(0, 0.28));
    }
    fillRounded(context, between(x1 - 2.6, x1 - 2.5, 1.2, 1.36), 0.03, markerAmber);
}

// Both kinds of door end at 2.5: the low-floor one rises 2.2 from 0.3, the others 2.1 from 0.4. A
// 1.3 m door has leaves of 0.325 when closed and 0.0585 when open. They lose their glass at an
// opening of about 0.77, where they shrink to 0.12. The opening o must already be clamped.
void door(const Kit &kit, double x1, const Span &span, bool lowFloor, bool brno, double o)
{
    Canvas::Context &context = kit.context;
    const double xl = x1 - span.b;
    const double xr = x1 - span.a;
    const double w = span.b - span.a;
    const double z = lowFloor ? 0.3 : 0.4;

    context.save();
    context.clipToRect(between(xl - 0.02, xr + 0.02, z, 2.52));
    doorInterior(context, (xl + xr) / 2, w / 2, lowFloor ? 0.36 : 0.9, 2.5, o);
    const double leafWidth = w / 4 * (1 - 0.82 * o);
    if (lowFloor)
        foldingLeaves(kit, xl, xr, 2, leafWidth, z, z + 2.2, cream, {{0.95, 1.43}});
    else
        foldingLeaves(kit, xl, xr, 2, leafWidth, z, z + 2.1, brno ? QColor(185, 188, 192) : cream,
                      {{0.74, 0.8}, {1.65, 0.75}});
    context.restore();
}

void texts(const Kit &kit, double x1, Variant v, bool lead, const QString &line, const QString &headsign,
           const std::optional<QString> &fleet)
{
    Canvas::Context &context = kit.context;
    if (lead && v != Variant::brno) {
        // The display sits in the top of the second window from the nose.
        const bool plf = v == Variant::plf;
        // The box stays just inside the second pane: 4.22...5.47 within 4.17...5.52, or
        // 3.94...4.86 within 3.9...4.9 on the plf. Text centres are the box middles, so change
        // them together.
        const double p = plf ? 4.86 : 5.47;
        const double q = plf ? 3.94 : 4.22;
        ArtShapes::fill(context, between(x1 - p, x1 - q, 2.28, 2.52), displayBox);
        kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, displayText,
                 {x1 - (plf ? 4.4 : 4.845), 2.4}, 0.0085, plf ? 0.84 : 1.17);
    }
    // On brno cars the height 1.555 is the middle of the white strip, 1.48...1.63.
    if (fleet && !fleet->isEmpty()) {
        if (v == Variant::brno)
            kit.textFixedScale(*fleet, Canvas::FontWeight::Bold, TatraKT8::brnoRed, {x1 - 3.0, 1.555}, 0.007);
        else
            kit.textFixedScale(*fleet, Canvas::FontWeight::Bold, yellow, {x1 - 3.3, 1.4}, 0.012);
    }
}

// The mirror and headlamp reach past x1, so this runs after the body's clip is gone. A car that
// does not lead gets an unlit lamp and no mirror; the tail lamp is painted on every car.
void lamps(Canvas::Context &context, double x0, double x1, bool lead)
{
    if (lead) {
        headlamp(context, between(x1 - 0.07, x1 + 0.02, 1.0, 1.22), 0.04);
        LowFloorTram::stroke(context, Path::line({x1 - 0.5, 2.86}, {x1 + 0.25, 2.9}), 0.035, wiperGrey);
        fillRounded(context, between(x1 + 0.12, x1 + 0.3, 2.3, 2.9), 0.07, mirrorHead);
    } else {
        fillRounded(context, between(x1 - 0.06, x1 + 0.01, 1.0, 1.2), 0.03, unlitLamp);
    }
    fillRounded(context, between(x0 - 0.01, x0 + 0.07, 0.95, 1.15), 0.03, LowFloorTram::tailLamp);
}

void drawCar(const Kit &kit, double x0, Variant v, bool lead, const QString &line, const QString &headsign,
             const std::optional<QString> &fleet, double doorsOpen)
{
    Canvas::Context &context = kit.context;
    const double x1 = x0 + carLength;
    const bool brno = v == Variant::brno;

    // The centres match the recesses in bodyPath: 2.48...5.12 is centred on 3.8 and 8.88...11.52
    // on 10.2, each 0.02 wider per side than the 2.6 m frame. Change both together.
    for (const double c : {x1 - 3.8, x1 - 10.2})
        bogie(context, c, {0.28, 0.56, 0.45, 0.5, 0.78});
    roofEquipment(context, x1, v);
    fillRounded(context, between(x1 - 11.5, x1 - 5.2, 3.02, 3.16), 0.05, roofGrey);
    kit.diamondPantograph(x1 - 3.3, 3.12, TramArt::wireHeightM, v == Variant::classic ? QColor(74, 77, 82) : yellow);
    // Takes the place of the window display that texts leaves out for brno; with an empty line the
    // box stays, unlit.
    if (brno && lead) {
        fillRounded(context, between(x1 - 1.75, x1 - 0.85, 3.02, 3.42), 0.05, QColor(217, 218, 219));
        ArtShapes::fill(context, between(x1 - 1.68, x1 - 0.92, 3.09, 3.37), displayBox);
        if (!line.isEmpty())
            kit.text(line, Canvas::FontWeight::Heavy, displayText, {x1 - 1.3, 3.23}, 0.012, 0.66);
    }

    clippedBody(context, bodyPath(x0, x1, v == Variant::plf), [&] { paintBody(kit, x0, x1, v); });

    const double o = DoorOpening::clamped(doorsOpen);
    const std::span<const Span> spans = doors(v);
    // Index 1 is the middle door only because the tables list the front door first.
    for (std::size_t i = 0; i < spans.size(); ++i)
        door(kit, x1, spans[i], v == Variant::plf && i == 1, brno, o);

    texts(kit, x1, v, lead, line, headsign, fleet);
    lamps(context, x0, x1, lead);
}

} // namespace

Canvas::Path bodyPath(double x0, double x1, bool plf)
{
    Path path;
    path.moveTo(x0 + 0.3, 0.42);
    path.quadTo({x0, 0.42}, {x0, 0.95});
    path.lineTo(x0 + 0.06, 1.7);
    path.cubicTo({x0 + 0.14, 2.7}, {x0 + 0.4, 3.06}, {x0 + 0.95, 3.06});
    if (plf) {
        path.lineTo(x1 - 0.7, 3.06);
        path.cubicTo({x1 - 0.35, 3.06}, {x1 - 0.18, 2.9}, {x1 - 0.12, 2.6});
        path.lineTo(x1, 1.5);
    } else {
        path.lineTo(x1 - 1.0, 3.06);
        path.cubicTo({x1 - 0.45, 3.06}, {x1 - 0.2, 2.7}, {x1 - 0.1, 1.7});
    }
    path.lineTo(x1, 0.95);
    path.quadTo({x1, 0.42}, {x1 - 0.3, 0.42});
    // The recesses over the front and the rear bogie.
    for (const auto &[near, far] : {std::pair{2.48, 5.12}, std::pair{8.88, 11.52}}) {
        // The path is heading from nose to rear here, so the front recess must come first or the
        // outline would cross back over itself. With x1 = 14 it cuts out 11.52...8.88, then
        // 5.12...2.48.
        path.lineTo(x1 - near, 0.42);
        path.lineTo(x1 - near, 0.76);
        path.lineTo(x1 - far, 0.76);
        path.lineTo(x1 - far, 0.42);
    }
    path.close();
    return path;
}

// The returned span views a constant table that lives as long as the program, so callers may keep
// it.
std::span<const Window> windows(Variant variant)
{
    if (variant == Variant::plf)
        return plfWindows;
    return standardWindows;
}

std::span<const Span> doors(Variant variant)
{
    if (variant == Variant::plf)
        return plfDoors;
    return standardDoors;
}

void draw(const Kit &kit, Variant variant, const QString &line, const QString &headsign,
          const std::optional<QString> &fleet, double doorsOpen)
{
    const QList<Variant> consist = cars(variant);
    // A fleet of "101" gives "102" for the rear car. A fleet that is not a whole number gives
    // none, and that car stays unnumbered while the lead car still shows the text as it came.
    const std::optional<QString> otherFleet = followingFleet(fleet);
    for (qsizetype i = 0; i < consist.size(); ++i) {
        const double x0 = carPitch * double(i);
        const bool lead = i + 1 == consist.size();
        if (i > 0) {
            // The coupling in the gap behind this car.
            ArtShapes::fill(kit.context, between(x0 - 1.1, x0, 0.5, 0.6), bolsterGrey);
            // Centred in the gap: with x0 = 15.1 it covers 14.418...14.682, around 14.55.
            ArtShapes::fill(kit.context, between(x0 - 0.682, x0 - 0.418, 0.44, 0.66), couplerHead);
        }
        drawCar(kit, x0, consist[i], lead, line, headsign, lead ? fleet : otherFleet, doorsOpen);
    }
}

} // namespace TatraT3

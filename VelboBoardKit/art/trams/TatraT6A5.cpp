/*
 * Paints a fixed pair of cars with the same routine, the rear one at 0 and the front one at
 * frontCarX0, with the coupling between them. In drawCar the running gear and roof boxes go first,
 * the clipped body covers their inner edges, and doors, display, number and lamps follow
 * unclipped. The livery changes colours, the door glass and the number's place; the lead flag
 * decides the display, the lit headlamp and the mirror.
 */
#include "art/trams/TatraT6A5.h"

#include "TramArt.h"
#include "art/trams/LowFloorTram.h"
#include "art/trams/TatraKT8.h"
#include "art/trams/TatraParts.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <array>
#include <utility>

namespace TatraT6A5 {

namespace {

using Canvas::Path;
using LowFloorTram::between;
using namespace TatraParts;

// The door-leaf window's bottom edge, by whether the livery is Brno's.
constexpr std::array<double, 2> leafWindowBottom{1.18, 0.98};

// Darker than glassTint, and used for the panes at the two ends of a car.
constexpr QColor edgeOnGlass{29, 36, 43};

// The underside is traced from nose to rear, so the front recess comes first. The recesses are
// centred on the entries of bogies, 2.68...5.32 on 4.0 and 9.38...12.02 on 10.7; moving a bogie
// means changing these numbers too.
Path bodyPath(double x0, double x1)
{
    Path path;
    path.moveTo(x0 + 0.12, 0.38);
    path.lineTo(x0, 0.56);
    path.lineTo(x0, 1.7);
    path.lineTo(x0 + 0.1, 2.94);
    path.quadTo({x0 + 0.12, 3.1}, {x0 + 0.3, 3.1});
    path.lineTo(x1 - 0.42, 3.1);
    path.quadTo({x1 - 0.22, 3.1}, {x1 - 0.2, 2.94});
    path.lineTo(x1, 1.7);
    path.lineTo(x1, 0.56);
    path.lineTo(x1 - 0.12, 0.38);
    // The recesses over the front and the rear bogie.
    for (const auto &[near, far] : {std::pair{2.68, 5.32}, std::pair{9.38, 12.02}}) {
        path.lineTo(x1 - near, 0.38);
        path.lineTo(x1 - near, 0.72);
        path.lineTo(x1 - far, 0.72);
        path.lineTo(x1 - far, 0.38);
    }
    path.close();
    return path;
}

// A side window with its bar, the bar drawn even where the pane is too narrow.
void sideWindow(const Kit &kit, double left, double width, double barBottom)
{
    // The pane spans 1.75...2.92 for every caller; just the bar moves, at 2.64 in the windows of
    // the table and 2.2 in the one by the nose.
    kit.glass(left, 1.75, width, 2.92 - 1.75, 0.07, glassTint);
    ArtShapes::fill(kit.context, QRectF(left, barBottom, width, 0.03), graphite);
}

// Graphite covers the whole body first and stays visible between 1.65 and 3.02, behind the
// windows; the bands are laid over it. The fills overrun the ends by 0.2 and need the clip to the
// outline.
void paintBody(const Kit &kit, double x0, double x1, Livery livery)
{
    Canvas::Context &context = kit.context;
    const bool brno = livery == Livery::brno;
    ArtShapes::fill(context, between(x0 - 0.2, x1 + 0.2, 0, 3.2), graphite);
    ArtShapes::fill(context, between(x0 - 0.2, x1 + 0.2, 0, 0.72), brno ? white : skirt);
    ArtShapes::fill(context, between(x0 - 0.2, x1 + 0.2, 0.72, 1.5), brno ? TatraKT8::brnoRed : red);
    ArtShapes::fill(context, between(x0 - 0.2, x1 + 0.2, 1.5, 1.65), white);
    ArtShapes::fill(context, between(x0 - 0.2, x1 + 0.2, 3.02, 3.2), brno ? QColor(185, 189, 193) : white);
    ArtShapes::fill(context, between(x0, x1, 0.708, 0.72), Canvas::white(0, 0.22));
    LowFloorTram::shade(context, x0, x1, 0.38, 1.65);
    LowFloorTram::shade(context, x0, x1, 3.02, 3.1);
    const QColor buffer(154, 157, 161);
    ArtShapes::fill(context, between(x1 - 0.75, x1 + 0.2, 0.5, 0.72), buffer);
    ArtShapes::fill(context, between(x0 - 0.2, x0 + 0.4, 0.5, 0.72), buffer);

    // Offsets count back from the nose, so b gives the left edge: with x1 = 14.7, the entry
    // 3.25...4.97 runs from 9.73 to 11.45.
    for (const auto &[a, b] : windows)
        sideWindow(kit, x1 - b, b - a, 2.64);
    sideWindow(kit, x1 - 1.3, 1.3 - 0.38, 2.2);
    kit.poly({{x1 - 0.2, 1.76}, {x1 + 0.2, 1.76}, {x1 + 0.2, 2.94}, {x1 - 0.28, 2.94}}, edgeOnGlass);
    kit.poly({{x0 - 0.2, 1.78}, {x0 + 0.15, 1.78}, {x0 + 0.19, 2.9}, {x0 - 0.2, 2.9}}, edgeOnGlass);
    for (int k = 0; k < 5; ++k)
        ArtShapes::fill(context, between(x1 - 6.6, x1 - 6.2, 0.92 + 0.07 * k, 0.95 + 0.07 * k), Canvas::white(0, 0.3));
    fillRounded(context, between(x1 - 1.2, x1 - 1.1, 1.0, 1.28), 0.03, markerAmber);
    fillRounded(context, between(x0 + 0.12, x0 + 0.22, 1.0, 1.28), 0.03, QColor(200, 24, 24));
}

void door(const Kit &kit, double x1, const Span &span, Livery livery, double o)
{
    Canvas::Context &context = kit.context;
    const double left = x1 - span.b;
    const double right = x1 - span.a;
    const double w = span.b - span.a;
    ArtShapes::fill(context, between(left - 0.04, right + 0.04, 0.27, 2.68), graphite);
    context.save();
    context.clipToRect(between(left - 0.02, right + 0.02, 0.27, 2.65));
    doorInterior(context, (left + right) / 2, w / 2, 0.92, 2.63, o);
    // The glass always ends at 2.44, so the lower edge sets its height: 1.26 from 1.18, or 1.46
    // from 0.98 for brno.
    const double bottom = leafWindowBottom[livery == Livery::brno ? 1 : 0];
    foldingLeaves(kit, left, right, 1, (1 - 0.82 * o) * w / 2, 0.27, 2.63, doorGrey, {{bottom, 2.44 - bottom}});
    context.restore();
}

void drawCar(const Kit &kit, double x0, Livery livery, bool lead, const QString &line, const QString &headsign,
             const std::optional<QString> &fleet, double doorsOpen)
{
    Canvas::Context &context = kit.context;
    const double x1 = x0 + carLength;

    for (const double c : bogies)
        bogie(context, x1 - c, {0.26, 0.56, 0.5, 0.5, 0.74});
    // Painted before the body, which hides the inner part and leaves the stub showing beyond each
    // end.
    ArtShapes::fill(context, between(x1 - 0.1, x1 + 0.22, 0.42, 0.56), bolsterGrey);
    ArtShapes::fill(context, between(x0 - 0.22, x0 + 0.1, 0.42, 0.56), bolsterGrey);
    fillRounded(context, between(x1 - 8.6, x1 - 5.4, 3.06, 3.30), 0.04, QColor(60, 63, 68));
    fillRounded(context, between(x1 - 12.2, x1 - 9.2, 3.06, 3.24), 0.04, QColor(85, 89, 94));
    kit.pantograph(x1 - 3.3, 3.14, TramArt::wireHeightM, yellow, QColor(85, 89, 94));

    clippedBody(context, bodyPath(x0, x1), [&] { paintBody(kit, x0, x1, livery); });

    const double o = DoorOpening::clamped(doorsOpen);
    for (const Span &span : doors)
        door(kit, x1, span, livery, o);

    // Sits inside the foremost window of the table, 3.25...4.97, above its bar, which ends at
    // 2.67. The text centre is the middle of the box.
    if (lead) {
        ArtShapes::fill(context, between(x1 - 4.9, x1 - 3.32, 2.68, 2.9), displayBox);
        kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, displayText, {x1 - 4.11, 2.79},
                 0.0085, 1.48);
    }
    // The brno number is centred in the white band, 1.5...1.65; the other goes on the red.
    if (fleet && !fleet->isEmpty()) {
        if (livery == Livery::brno)
            kit.textFixedScale(*fleet, Canvas::FontWeight::Bold, TatraKT8::brnoRed, {x1 - 3.6, 1.575}, 0.007);
        else
            kit.textFixedScale(*fleet, Canvas::FontWeight::Bold, yellow, {x1 - 3.75, 1.27}, 0.011);
    }

    // Lamp and mirror stick out past the nose, so they are painted after the body's clip has
    // ended.
    if (lead) {
        headlamp(context, between(x1 - 0.07, x1 + 0.02, 0.98, 1.22), 0.04);
        LowFloorTram::stroke(context, Path::line({x1 - 0.45, 2.95}, {x1 + 0.22, 2.9}), 0.035, wiperGrey);
        fillRounded(context, between(x1 + 0.1, x1 + 0.28, 2.25, 2.9), 0.06, mirrorHead);
    } else {
        fillRounded(context, between(x1 - 0.06, x1 + 0.01, 0.98, 1.2), 0.03, unlitLamp);
    }
    fillRounded(context, between(x0 - 0.01, x0 + 0.07, 0.98, 1.2), 0.03, LowFloorTram::tailLamp);
}

} // namespace

void draw(const Kit &kit, Livery livery, const QString &line, const QString &headsign,
          const std::optional<QString> &fleet, double doorsOpen)
{
    // The rear car takes the fleet plus one, so "101" gives "102" here and "101" in front; without
    // a whole number it stays unnumbered.
    drawCar(kit, 0, livery, false, line, headsign, followingFleet(fleet), doorsOpen);
    ArtShapes::fill(kit.context, between(carLength, frontCarX0, 0.5, 0.6), bolsterGrey);
    // Centred in the 0.94 m gap, around 15.17.
    ArtShapes::fill(kit.context, between(frontCarX0 - 0.5828, frontCarX0 - 0.3572, 0.44, 0.66), couplerHead);
    drawCar(kit, frontCarX0, livery, true, line, headsign, fleet, doorsOpen);
}

} // namespace TatraT6A5

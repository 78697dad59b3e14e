/*
 * Paints the side view of the tram back to front in one draw() call. The body geometry and shared
 * parts come from Skoda13T14TBody, and this code adds the colours, the livery heights and the red
 * sweep. Running gear, bellows and roof boxes go down first, then the sections, each painted in
 * layers by sectionBody() within its outline. Fleet numbers, doors, the display and the lamps
 * follow, because the section fills would cover them. Positions are metres along the whole tram,
 * so a section picks its windows and markers by comparing x ranges.
 */
#include "art/trams/Skoda13T.h"

#include "TramArt.h"
#include "art/trams/LowFloorTram.h"
#include "canvas/Color.h"

#include <span>

namespace Skoda13T {

namespace {

using Canvas::Path;
using namespace LowFloorTram;
namespace Body = Skoda13T14TBody;

// Built on the first call and then shared, so leaf(), singleDoor() and door() paint with the same
// colours.
const Body::DoorLook &doorLook()
{
    static const Body::DoorLook look{portal, glassTint, 0.25};
    return look;
}

// The livery's heights: the sections on bogies (even index) sit higher than
// the low-floor ones between them.
struct Heights
{
    // The white skirt ends and the dark window band begins at this height, so the two fills meet
    // without a gap.
    double skirtTop;
    double stripeBottom;
    double stripeTop;
    double bandTop;
    double paneBottom;
    // The bar between the panes: the lower one stops 0.03 below this height and the upper one
    // starts 0.02 above it.
    double paneSplit;
    double paneTop;
};

// Values follow the field order of Heights. The panes must stay within skirtTop to bandTop to lie
// on the dark band: here 1.43 to 2.45 within 1.38 to 2.50.
constexpr Heights evenHeights{1.38, 0.75, 1.20, 2.50, 1.43, 2.12, 2.45};
constexpr Heights oddHeights{1.16, 0.60, 0.93, 2.32, 1.22, 1.97, 2.27};

void glazeWindow(const Kit &kit, Span window, const Heights &h)
{
    const auto [a, b] = window;
    // Two halves with a 0.06 m bar between them: the window 2.97 to 5.78 has its middle at 4.375
    // and gives panes 3.00 to 4.345 and 4.405 to 5.75.
    const double m = (a + b) / 2;
    for (const auto &[x0, x1] : {Span{a + 0.03, m - 0.03}, Span{m + 0.03, b - 0.03}}) {
        // A half is 0.06 m narrower than half the window, so a window of about 0.22 m or less gets
        // no glass.
        if (x1 - x0 <= 0.05)
            continue;
        kit.glass(x0, h.paneBottom, x1 - x0, (h.paneSplit - 0.03) - h.paneBottom, 0.04, glassTint);
        kit.glass(x0, h.paneSplit + 0.02, x1 - x0, h.paneTop - (h.paneSplit + 0.02), 0.04, glassTint);
    }
}

void sectionBody(const Kit &kit, std::size_t index)
{
    Canvas::Context &context = kit.context;
    const auto [s, e] = sections[index];
    const bool rear = index == 0;
    const bool nose = index + 1 == sections.size();
    const Heights &h = index % 2 == 0 ? evenHeights : oddHeights;
    // The cab fronts keep the silver base below their windows too.
    const double left = rear ? 1.73 : s;
    // The silver front is 1.83 m deep here (30.25 - 28.42), against 1.73 m at the rear.
    const double right = nose ? 28.42 : e;

    // Silver covers the full section first; it stays visible above the window band and at the cab
    // fronts, where the next fills do not reach.
    ArtShapes::fill(context, between(s, e, 0, 3.15), silver);
    ArtShapes::fill(context, between(left, right, 0, h.skirtTop), white);
    ArtShapes::fill(context, between(left, right, h.stripeBottom, h.stripeTop), red);
    ArtShapes::fill(context, between(left, right, h.skirtTop, h.bandTop), dark);

    // White notches in the stripe wherever the section meets a bellows.
    const double d = h.stripeTop;
    // A triangle that tapers the red stripe over half a metre. It starts 0.01 above the stripe, so
    // no red line is left along the top edge.
    if (!rear)
        kit.poly({{s, d + 0.01}, {s + 0.5, d + 0.01}, {s, d - 0.25}}, white);
    if (!nose)
        kit.poly({{e, d + 0.01}, {e - 0.5, d + 0.01}, {e, d - 0.25}}, white);

    ArtShapes::fill(context, between(s, e, 0.25, 0.30), Canvas::white(0, 0.25));
    shade(context, s, e, 0.25, h.skirtTop);
    shade(context, s, e, h.bandTop, 3.05);

    // The tables differ in length and so in type; spans let one loop walk both. The range test
    // below gives section 1 (6.91 to 12.58) just the low window 8.86 to 10.59.
    for (const auto &table : {std::span<const Span>(windows), std::span<const Span>(lowWindows)}) {
        for (const Span &window : table) {
            if (window.start > s && window.end < e)
                glazeWindow(kit, window, h);
        }
    }

    if (rear) {
        endGlass(kit, s, +1);
        sweep(kit, s, +1);
    }
    if (nose) {
        endGlass(kit, e, -1);
        sweep(kit, e, -1);
    }

    // Markers sit 0.06 above the stripe, so their height follows the section: 1.26 on the even
    // ones, 0.99 on the odd ones.
    for (const double x : Body::markers) {
        if (s < x && x < e)
            ArtShapes::fill(context, rounded(between(x - 0.06, x + 0.06, d + 0.06, d + 0.12), 0.03), markerAmber);
    }
}

} // namespace

void endGlass(const Kit &kit, double x, double sign)
{
    Body::endGlass(kit, x, sign, dark, glassTint);
}

void sweep(const Kit &kit, double x, double sign)
{
    // Offsets count inwards from the end, whichever way the cab faces. Negative ones lie beyond
    // the body, so the sweep runs off its edge: at the nose X(0.75) is 29.50 and X(-0.20) is
    // 30.45.
    const auto X = [x, sign](double k) { return x + k * sign; };
    Path path;
    path.moveTo(X(-0.20), 1.30);
    path.lineTo(X(0.75), 1.36);
    path.cubicTo({X(1.25), 1.40}, {X(1.52), 1.30}, {X(1.50), 1.00});
    path.quadTo({X(1.46), 0.55}, {X(1.02), 0.15});
    stroke(kit.context, path, 0.2, red);
    ArtShapes::fill(kit.context, between(X(-0.10), X(0.42), 0.66, 0.84), red);
}

void leaf(const Kit &kit, double x0, double x1)
{
    Body::leaf(kit, x0, x1, doorLook());
}

void singleDoor(const Kit &kit, Span doorway, double open)
{
    Body::singleDoor(kit, doorway, open, doorLook());
}

void door(const Kit &kit, double center, double open)
{
    Body::door(kit, center, open, doorLook());
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    Canvas::Context &context = kit.context;
    // These overlap the body slightly, the bellows by 0.03 m at either side and the boxes from
    // 3.02 under a roof at 3.05. The sections painted later hide the joins.
    Body::wheels(context);
    Body::bellows(context);
    Body::roofBoxes(context, 3.50, roofBoxGrey);
    kit.pantograph(26.6, 3.5, TramArt::wireHeightM, pantographYellow, pantographYellow);

    // The lambda holds i by reference, so it is valid just for this turn of the loop.
    for (std::size_t i = 0; i < sections.size(); ++i)
        section(context, Body::sectionOutline(i), [&] { sectionBody(kit, i); });

    if (fleet && !fleet->isEmpty()) {
        for (const double x : {3.45, 26.8})
            kit.text(*fleet, Canvas::FontWeight::Bold, red, {x, 1.29}, 0.008, 0.9);
    }

    // Doors are painted outside the section() calls because open leaves pass the section's edge:
    // the door at 8.04 slides its rear leaf back to 6.64, while its section starts at 6.91.
    singleDoor(kit, Body::rearSingleDoor, doorsOpen);
    singleDoor(kit, Body::frontSingleDoor, doorsOpen);
    for (const double c : doors)
        door(kit, c, doorsOpen);

    // Covers the upper pane at the rear half of the front window, which spans the same 2.14 to
    // 2.45. The text is centred on it, with 1.2 of its 1.3 m width.
    ArtShapes::fill(context, between(24.56, 25.86, 2.14, 2.45), displayBackground);
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, QColor(233, 217, 74), {25.21, 2.295},
             0.0085, 1.2);

    Body::lamps(context, 0.90, 1.16);
    Body::mirror(context, dark);
}

} // namespace Skoda13T

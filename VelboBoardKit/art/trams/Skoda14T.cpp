/*
 * Paints the side view of the tram in one draw() call, using the body geometry and parts of
 * Skoda13T14TBody with its own colours. Wheels, bellows, roof boxes and pantograph come first,
 * then sectionBody() fills each section within its outline, from red base to cab glass. Fleet
 * numbers, the moving doors, two displays and the lamps go on top. The front single door is the
 * exception among the doors: it is painted closed as part of the last section, and draw() does not
 * paint it again.
 */
#include "art/trams/Skoda14T.h"

#include "TramArt.h"
#include "art/trams/LowFloorTram.h"
#include "canvas/Color.h"

namespace Skoda14T {

namespace {

using Canvas::Path;
using namespace LowFloorTram;
namespace Body = Skoda13T14TBody;

// One shared instance, so the fixed front door and the moving doors look alike.
const Body::DoorLook &doorLook()
{
    // The interior's back wall starts at the floor, above the portal's foot.
    static const Body::DoorLook look{portal, glassTint, 0.30};
    return look;
}

// A window on its own dark surround, split in two halves of lower and upper panes.
struct WindowLook
{
    double margin; // the surround reaches this far past the window
    double inset;  // the outer edges of the halves lie this far inside it
    double bottom; // surround bottom and top
    double top;
    double lowerBottom; // panes
    double lowerTop;
    double upperBottom;
    double upperTop;
};

// Here the surround grows past the window, while in the low look the panes shrink inside it; both
// leave 0.05 m of dark at the outer edges. The window 2.97 to 5.78 gets a surround from 2.92 to
// 5.83.
constexpr WindowLook tall{0.05, 0, 1.38, 2.50, 1.43, 2.10, 2.15, 2.45};
constexpr WindowLook low{0, 0.05, 1.18, 2.32, 1.23, 1.95, 2.00, 2.27};

void window(const Kit &kit, Span window, const WindowLook &look)
{
    const auto [a, b] = window;
    const double m = (a + b) / 2;
    // The surround is one piece under both halves, so it also shows as the bars between the four
    // panes.
    ArtShapes::fill(kit.context, between(a - look.margin, b + look.margin, look.bottom, look.top), dark);
    // For the low window 8.86 to 10.59 the middle is 9.725, and the halves become 8.91 to 9.695
    // and 9.755 to 10.54.
    for (const auto &[x0, x1] : {Span{a + look.inset, m - 0.03}, Span{m + 0.03, b - look.inset}}) {
        if (x1 - x0 <= 0.05)
            continue;
        kit.glass(x0, look.lowerBottom, x1 - x0, look.lowerTop - look.lowerBottom, 0.04, glassTint);
        kit.glass(x0, look.upperBottom, x1 - x0, look.upperTop - look.upperBottom, 0.04, glassTint);
    }
}

void roundel(Canvas::Context &context, double x)
{
    disc(context, {x, 0.82}, 0.20, QColor(242, 242, 240));
    // The ring's box is 0.14 m square from y 0.75, which centres it on the disc at 0.82.
    stroke(context, Path::ellipse({x - 0.07, 0.75, 0.14, 0.14}), 0.02, red);
}

void sectionBody(const Kit &kit, std::size_t index)
{
    Canvas::Context &context = kit.context;
    const auto [s, e] = sections[index];
    const bool rear = index == 0;
    const bool nose = index + 1 == sections.size();

    // Red goes under everything, then the silver roof band. The cab fronts come after both, as
    // they replace the red over the full height.
    ArtShapes::fill(context, between(s, e, 0, 3.15), red);
    ArtShapes::fill(context, between(s, e, 2.55, 3.15), silver);
    // The silver cab fronts; the nose's reaches 0.1 m deeper than the rear's.
    if (nose)
        ArtShapes::fill(context, between(27.36, e + 0.10, 0, 3.15), silver);
    if (rear)
        ArtShapes::fill(context, between(s - 0.10, 2.79, 0, 3.15), silver);

    ArtShapes::fill(context, between(s, e, 0.25, 0.30), Canvas::white(0, 0.25));
    shade(context, s, e, 0.25, 1.40);
    shade(context, s, e, 2.55, 3.05);

    // The tables cover the whole tram; a window is painted just by the section that fully contains
    // it. The tall ones fall in sections 0, 2 and 4, the low ones in 1 and 3.
    for (const Span &w : windows) {
        if (w.start > s && w.end < e)
            window(kit, w, tall);
    }
    for (const Span &w : lowWindows) {
        if (w.start > s && w.end < e) {
            window(kit, w, low);
            // Centred under the window just painted, at 9.725 for section 1 and 20.485 for section
            // 3.
            roundel(context, (w.start + w.end) / 2);
        }
    }

    // Must follow the silver front, which starts at 27.36 and would cover the door, whose portal
    // starts at 27.43.
    if (nose) {
        // This door belongs to the cab and never opens.
        singleDoor(kit, Body::frontSingleDoor, 0);
        endGlass(kit, e, -1);
        // A thin dark line across the tip of the nose, carried 0.1 m past the end so that the
        // outline decides where it stops.
        ArtShapes::fill(context, between(e - 0.42, e + 0.10, 0.66, 0.70), Canvas::white(0, 0.18));
    }
    if (rear)
        endGlass(kit, s, +1);

    // Unlike the windows these keep one height in all sections, and each of the five positions
    // falls inside a different section.
    for (const double x : Body::markers) {
        if (s < x && x < e)
            ArtShapes::fill(context, rounded(between(x - 0.06, x + 0.06, 1.00, 1.06), 0.03), markerAmber);
    }
}

} // namespace

void endGlass(const Kit &kit, double x, double sign)
{
    Body::endGlass(kit, x, sign, dark, glassTint);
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
    // Painted before the sections, whose fills then cover the feet of the roof boxes and the edges
    // of the bellows.
    Body::wheels(context);
    Body::bellows(context);
    Body::roofBoxes(context, 3.40, QColor(124, 128, 133));
    // Stands at the roof boxes' top, so this 3.4 and the 3.40 above have to change together. Its x
    // of 26.6 is over the last box.
    kit.pantograph(26.6, 3.4, TramArt::wireHeightM, pantographYellow, pantographYellow);

    // sectionBody() paints past the section's ends and roof, to y 3.15 and 0.1 m beyond the cabs,
    // and relies on the outline to trim it.
    for (std::size_t i = 0; i < sections.size(); ++i)
        section(context, Body::sectionOutline(i), [&] { sectionBody(kit, i); });

    // The optional is tested before it is read, so an absent number and an empty one both skip the
    // text.
    if (fleet && !fleet->isEmpty()) {
        for (const double x : {3.5, 26.72})
            kit.text(*fleet, Canvas::FontWeight::Bold, QColor(26, 26, 26), {x, 1.13}, 0.01, 0.95);
    }

    // The front single door is part of the nose and stays shut.
    singleDoor(kit, Body::rearSingleDoor, doorsOpen);
    // Painted after all sections, since an open leaf can reach over the neighbouring bellows gap.
    for (const double c : doors)
        door(kit, c, doorsOpen);

    const QString destination = line + QStringLiteral("  ") + headsign;
    // Each display covers the upper pane of one window half, at the front and at the rear. The
    // text width follows the box less 0.1 m: 1.20 for the first and 1.22 for the second.
    for (const auto &[a, b] : {Span{24.56, 25.86}, Span{4.42, 5.74}}) {
        ArtShapes::fill(context, between(a, b, 2.15, 2.45), displayBackground);
        kit.text(destination, Canvas::FontWeight::Heavy, QColor(155, 224, 74), {(a + b) / 2, 2.30}, 0.0085,
                 (b - a) - 0.1);
    }

    // Comes after the sections, whose silver cab fronts would otherwise cover the lamps.
    Body::lamps(context, 0.78, 1.12);
    Body::mirror(context, dark);
}

} // namespace Skoda14T

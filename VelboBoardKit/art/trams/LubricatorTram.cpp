/*
 * Paints a single works car from the side, in metres with y rising from the rail. draw puts down
 * the bogies, the deck load and the roof gear first, then the body through clippedBody, whose
 * outline comes from bodyPath and whose inside comes from paintBody; the body thus hides the lower
 * edges of what stands on it. Door leaves, fleet number, lamps, wiper and mirror go on top,
 * outside that clip.
 */
#include "art/trams/LubricatorTram.h"

#include "TramArt.h"
#include "art/trams/LowFloorTram.h"
#include "art/trams/TatraParts.h"
#include "canvas/Color.h"

#include <array>
#include <utility>

namespace LubricatorTram {

namespace {

using Canvas::Path;
using LowFloorTram::between;
using namespace TatraParts;

constexpr QColor amber{245, 154, 26};
constexpr QColor plateGrey{142, 145, 149};

// The cab's side windows, measured back from the nose.
constexpr std::array<std::pair<double, double>, 2> cabWindows{{{2.62, 3.92}, {4.09, 5.39}}};

// Trim shades are mixed from the body orange, so the ladder, the window bars and the deck edge
// follow when orange changes.
QColor darkened(double fraction)
{
    return Canvas::blended(orange, fraction, Qt::black);
}

void tank(const Kit &kit)
{
    Canvas::Context &context = kit.context;
    const QRectF bounds = between(2.15, 5.9, 1.42, 2.62);
    const Path shape = Path::roundedRect(bounds, 0.32, 0.5);
    ArtShapes::fill(context, shape, orange);
    context.save();
    // The straps are drawn from 1.4 to 2.7, taller than the tank's 1.42 to 2.62, and this clip
    // cuts them to its rounded shape. The shading comes after them so that it tones them too.
    context.clip(shape);
    ArtShapes::fill(context, between(2.15, 5.9, 1.92, 2.10), cream);
    const QColor strap(217, 201, 74);
    ArtShapes::fill(context, between(2.55, 2.80, 1.4, 2.7), strap);
    ArtShapes::fill(context, between(5.40, 5.62, 1.4, 2.7), strap);
    LowFloorTram::shade(context, 2.15, 5.9, 1.42, 2.62);
    context.restore();
    // Stroked after the restore, since the clip would cut away the outer half of the line.
    LowFloorTram::stroke(context, shape, 0.02, Canvas::white(0, 0.5));
}

void ladder(Canvas::Context &context)
{
    const QColor color = darkened(0.3);
    for (const auto &[from, to] :
         {std::pair{QPointF(5.0, 1.76), QPointF(5.0, 2.78)}, std::pair{QPointF(4.6, 1.76), QPointF(4.6, 2.78)},
          std::pair{QPointF(4.6, 2.78), QPointF(5.0, 2.78)}})
        LowFloorTram::stroke(context, Path::line(from, to), 0.035, color);
    // Rungs at 1.95, 2.17, 2.39 and 2.61, between the deck at 1.76 and the top bar at 2.78.
    for (int k = 0; k < 4; ++k) {
        const double y = 1.95 + 0.22 * k;
        LowFloorTram::stroke(context, Path::line({4.6, y}, {5.0, y}), 0.025, color);
    }
}

void paintBody(const Kit &kit, double l)
{
    Canvas::Context &context = kit.context;
    // Fills overshoot both ends by 0.2 and leave the shape to the clip. Parts given as l minus
    // something keep their distance from the nose if the length changes.
    ArtShapes::fill(context, between(-0.2, l + 0.2, 0, 3.15), orange);
    ArtShapes::fill(context, between(-0.2, l + 0.2, 1.23, 1.43), cream);
    ArtShapes::fill(context, between(-0.2, l + 0.2, 0.70, 0.92), cream);
    ArtShapes::fill(context, between(l - 6.9, l - 1.15, 2.63, 3.15), QColor(154, 157, 161));
    ArtShapes::fill(context, between(l - 6.9, l - 1.15, 2.63, 2.655), Canvas::white(0, 0.18));
    LowFloorTram::shade(context, 0, l, 0.46, 1.76);
    LowFloorTram::shade(context, l - 6.9, l, 2.63, 3.05);
    ArtShapes::fill(context, between(l - 0.9, l + 0.2, 0.56, 0.70), plateGrey);
    ArtShapes::fill(context, between(-0.2, 0.9, 0.62, 0.76), plateGrey);

    const QColor bar = darkened(0.4);
    for (const auto &[a, b] : cabWindows) {
        // The pairs count backwards from the nose, so the larger number gives the left edge: with
        // l = 14, {2.62, 3.92} becomes a pane from 10.08 to 11.38. The bar must follow the glass
        // to show on it.
        kit.glass(l - b, 1.68, b - a, 2.54 - 1.68, 0.09, glassTint);
        ArtShapes::fill(context, between(l - b, l - a, 2.17, 2.195), bar);
    }
    kit.glass(l - 2.42, 1.68, 0.45, 2.50 - 1.68, 0.07, glassTint);
    kit.glass(l - 1.02, 1.68, 0.7, 2.56 - 1.68, 0.12, glassTint);
    kit.poly({{l - 0.22, 1.66}, {l + 0.1, 1.6}, {l + 0.1, 2.75}, {l - 0.3, 2.7}}, glassTint);

    const QColor seam = Canvas::white(0, 0.18);
    for (const double x : {l - 5.6, l - 6.25})
        ArtShapes::fill(context, between(x, x + 0.015, 1.0, 2.6), seam);
    for (const double x : {l - 7.9, l - 9.3, l - 10.7, l - 12.1})
        ArtShapes::fill(context, between(x, x + 0.015, 0.46, 1.76), seam);
    ArtShapes::fill(context, between(-0.2, l - 6.9, 1.71, 1.76), darkened(0.2));
    ArtShapes::fill(context, between(l - 13, l - 12.55, 0.5, 0.86), QColor(58, 42, 34));
}

} // namespace

// Runs clockwise from the lower rear corner over the deck at 1.76, up the cab's back wall and
// round the nose. The rear is measured from x0 and everything from the cab forward from x1, so a
// longer car only gets a longer deck. The span must exceed 7.06, or the deck line would run
// backwards.
Canvas::Path bodyPath(double x0, double x1)
{
    Path path;
    path.moveTo(x0 + 0.3, 0.46);
    path.quadTo({x0, 0.46}, {x0, 0.95});
    path.lineTo(x0 + 0.03, 1.64);
    path.quadTo({x0 + 0.04, 1.76}, {x0 + 0.16, 1.76});
    path.lineTo(x1 - 6.9, 1.76);
    path.lineTo(x1 - 6.9, 2.95);
    path.quadTo({x1 - 6.9, 3.05}, {x1 - 6.78, 3.05});
    path.lineTo(x1 - 1, 3.05);
    path.cubicTo({x1 - 0.45, 3.05}, {x1 - 0.2, 2.7}, {x1 - 0.1, 1.7});
    path.lineTo(x1, 0.95);
    path.quadTo({x1, 0.46}, {x1 - 0.3, 0.46});
    // The cut-out for the front bogie: with x1 = 14 it spans 8.88 to 11.52, centred on the bogie
    // at 10.2, and lifts the lower edge from 0.46 to 0.66.
    path.lineTo(x1 - 2.48, 0.46);
    path.lineTo(x1 - 2.48, 0.66);
    path.lineTo(x1 - 5.12, 0.66);
    path.lineTo(x1 - 5.12, 0.46);
    path.close();
    return path;
}

void draw(const Kit &kit, const std::optional<QString> &fleet)
{
    Canvas::Context &context = kit.context;
    for (const double c : {10.2, 3.8})
        bogie(context, c, {0.28, 0.56, 0.45, 0.5, 0.7});
    ArtShapes::fill(context, between(13.9, 14.22, 0.46, 0.56), bolsterGrey);
    ArtShapes::fill(context, between(-0.22, 0.10, 0.46, 0.56), bolsterGrey);

    tank(kit);
    ladder(context);
    ArtShapes::fill(context, between(1.3, 1.85, 1.76, 2.06), orange);
    ArtShapes::fill(context, between(1.0, 1.3, 1.76, 2.09), QColor(185, 188, 192));
    LowFloorTram::stroke(context, Path::rect(between(1.0, 1.85, 1.76, 2.06)), 0.015, Canvas::white(0, 0.35));
    fillRounded(context, between(0.28, 0.44, 1.76, 1.96), 0.06, amber);
    // The roof gear starts at 3.02 or 3.03, just under the roof line at 3.05, so the body painted
    // later closes the joint.
    fillRounded(context, between(13.0, 13.38, 3.03, 3.31), 0.03, QColor(44, 111, 181));
    fillRounded(context, between(12.65, 12.80, 3.03, 3.21), 0.05, amber);
    ArtShapes::fill(context, between(7.05, 8.4, 3.03, 3.39), QColor(119, 115, 107));
    ArtShapes::fill(context, between(7.05, 8.4, 3.33, 3.39), QColor(91, 88, 82));
    fillRounded(context, between(8.7, 9.4, 3.02, 3.15), 0.04, plateGrey);
    kit.diamondPantograph(10.6, 3.11, TramArt::wireHeightM, yellow);

    clippedBody(context, bodyPath(0, length), [&] { paintBody(kit, length); });

    // The door is always drawn shut: a works car has no passengers to let on.
    for (const double k : {12.17, 12.495})
        leaf(kit, k, 0.325, 0.4, 2.5, orange, {{0.78, 0.72}, {1.62, 0.78}});

    if (fleet && !fleet->isEmpty())
        kit.textFixedScale(*fleet, Canvas::FontWeight::Bold, yellow, {11, 1.55}, 0.01);

    headlamp(context, between(13.93, 14.02, 1.0, 1.2), 0.04);
    fillRounded(context, between(-0.01, 0.07, 0.98, 1.18), 0.03, LowFloorTram::tailLamp);
    LowFloorTram::stroke(context, Path::line({13.5, 2.86}, {14.25, 2.9}), 0.035, wiperGrey);
    // Lies beyond the nose at 14, so it cannot be part of the clipped body. Drawn after the arm,
    // it covers the arm's end at 14.25.
    fillRounded(context, between(14.12, 14.30, 2.3, 2.9), 0.07, mirrorHead);
}

} // namespace LubricatorTram

/*
 * Paints a two-section tram from the side, in metres with y rising from the rail, back to front.
 * Wheels, bellows, roof boxes and pantograph go down first; LowFloorTram::sections then gets each
 * section's shape from outline and runs sectionBody inside that clip, which covers the edges of
 * what lies behind. Number, doors, display, tail lamp and mirror follow unclipped, because open
 * leaves and the mirror must reach outside or across what the sections painted.
 */
#include "art/trams/Evo2Brno.h"

#include "TramArt.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

namespace Evo2Brno {

namespace {

using Canvas::Path;
using namespace LowFloorTram;

constexpr QColor hub{74, 77, 82};
constexpr QColor displayText{111, 227, 106};

// Runs clockwise from the lower rear corner: up the rear edge, along the roof, down the front
// edge. The first choice ends on the roof line and the second goes on from there with a lineTo, so
// the branches can be paired freely. close draws the straight lower edge at 0.22.
Path outline(double x0, double x1, bool first, bool last)
{
    Path path;
    if (first) {
        path.moveTo(x0 + 0.35, 0.22);
        path.quadTo({x0 + 0.05, 0.22}, {x0 + 0.05, 0.6});
        path.lineTo(x0 + 0.05, 1.25);
        path.lineTo(x0 + 0.16, 2.85);
        path.quadTo({x0 + 0.2, 3.2}, {x0 + 0.6, 3.2});
    } else {
        path.moveTo(x0, 0.22);
        path.lineTo(x0, 3.14);
        path.quadTo({x0, 3.2}, {x0 + 0.06, 3.2});
    }
    if (last) {
        path.lineTo(x1 - 0.95, 3.2);
        path.quadTo({x1 - 0.4, 3.2}, {x1 - 0.3, 2.8});
        path.lineTo(x1 - 0.1, 1.3);
        path.quadTo({x1 - 0.02, 1.2}, {x1, 1.05});
        path.lineTo(x1, 0.7);
        path.quadTo({x1, 0.56}, {x1 - 0.12, 0.56});
        path.lineTo(x1 - 0.7, 0.5);
        path.quadTo({x1 - 0.95, 0.45}, {x1 - 1.05, 0.22});
    } else {
        path.lineTo(x1 - 0.06, 3.2);
        path.quadTo({x1, 3.2}, {x1, 3.14});
        path.lineTo(x1, 0.22);
    }
    path.close();
    return path;
}

// A red fillet in the corner between the frame's inner edge and a band
// edge at y: from the frame at yFrom, curving into the band out to tipX.
void fillet(Canvas::Context &context, double inner, double yFrom, double y, double tipX)
{
    Path path;
    path.moveTo(inner, yFrom);
    path.quadTo({inner, y}, {tipX, y});
    path.lineTo(inner, y);
    path.close();
    ArtShapes::fill(context, path, red);
}

// The red frame at a section's articulation end at x `edge`; `inward` (+1 or
// -1) points into the section.
void endFrame(const Kit &kit, double edge, double inward)
{
    Canvas::Context &context = kit.context;
    // The rear section's edge 9.6 with inward -1 gives 9.34, the nose section's 10.4 with +1 gives
    // 10.66. The fillet tips lie further in, at 9.18 and 9.3 on the rear section.
    const double inner = edge + 0.26 * inward;
    ArtShapes::fill(context, between(edge, inner, 0, 3.3), red);
    fillet(context, inner, 1.0, 0.58, edge + 0.42 * inward);
    fillet(context, inner, 2.6, 2.9, edge + 0.3 * inward);
}

// The nose details, inside the nose section's clip.
void cab(const Kit &kit)
{
    Canvas::Context &context = kit.context;

    // The shapes here run to 22.2, past the nose at 21.65, and need the clip to trim them. The
    // bands must already be there: this cap whitens the front of the red roof band.
    Path windscreenCap;
    windscreenCap.moveTo(20.2, 3.3);
    windscreenCap.cubicTo({21.0, 3.3}, {21.28, 3.0}, {21.28, 2.55});
    windscreenCap.lineTo(22.2, 2.55);
    windscreenCap.lineTo(22.2, 3.3);
    windscreenCap.close();
    ArtShapes::fill(context, windscreenCap, white);

    Path sweep;
    sweep.moveTo(19.8, 2.9);
    sweep.cubicTo({20.6, 2.9}, {20.98, 2.82}, {20.98, 2.55});
    sweep.lineTo(21.28, 2.55);
    // The cap's curve walked backwards with the same control points, so red and white share one
    // edge without a gap.
    sweep.cubicTo({21.28, 3.0}, {21.0, 3.3}, {20.2, 3.3});
    sweep.lineTo(19.8, 3.3);
    sweep.close();
    ArtShapes::fill(context, sweep, red);

    // Whitens the skirt from 19.6 forward; skirtSweep then brings the red back as far as 20.7 with
    // a curved end.
    ArtShapes::fill(context, between(19.6, 22.2, 0, 0.58), white);

    Path skirtSweep;
    skirtSweep.moveTo(19.5, 0);
    skirtSweep.lineTo(19.5, 0.58);
    skirtSweep.lineTo(19.75, 0.58);
    skirtSweep.quadTo({20.45, 0.6}, {20.7, 0.17});
    skirtSweep.lineTo(20.7, 0);
    skirtSweep.close();
    ArtShapes::fill(context, skirtSweep, red);

    ArtShapes::fill(context, rounded(between(21.22, 21.52, 0.6, 1.24), 0.08), red);
    ArtShapes::fill(context, between(21.5, 22.2, 0.6, 0.66), red);
    disc(context, {21.37, 1.08}, 0.09, QColor(232, 74, 58));
    glowingLamp(context, Path::ellipse({21.37 - 0.055, 0.92 - 0.055, 0.11, 0.11}), headlampFill, warmGlow());
    disc(context, {21.37, 0.76}, 0.09, markerAmber);
}

void sectionBody(const Kit &kit, double x0, double x1, bool first, bool last)
{
    Canvas::Context &context = kit.context;
    ArtShapes::fill(context, between(x0, x1, 0, 3.3), white);
    ArtShapes::fill(context, between(x0, x1, 0, 0.58), red);
    ArtShapes::fill(context, between(x0, x1, 1.24, 2.55), dark);
    ArtShapes::fill(context, between(x0, x1, 2.9, 3.3), red);
    if (first)
        endFrame(kit, x1, -1);
    if (last) {
        endFrame(kit, x0, +1);
        cab(kit);
    }
    if (first)
        ArtShapes::fill(context, between(-0.2, 0.4, 1.24, 2.55), dark);
    ArtShapes::fill(context, between(x0, x1, 0.22, 0.27), Canvas::white(0, 0.25));
    shade(context, x0, x1, 0.22, 1.24);
    shade(context, x0, x1, 2.55, 3.2);

    for (const auto &[a, b] : windows) {
        if (!(x0 < a && b < x1))
            continue;
        // For the window from 1.42 to 4.24 m is 2.83, giving panes 1.45 to 2.79 and 2.87 to 4.21:
        // a margin of 0.03 outside and a post of 0.08 between.
        const double m = (a + b) / 2;
        kit.glass(a + 0.03, 1.3, (m - 0.04) - (a + 0.03), 2.49 - 1.3, 0.05, glassTint);
        kit.glass(m + 0.04, 1.3, (b - 0.03) - (m + 0.04), 2.49 - 1.3, 0.05, glassTint);
    }
    if (last) {
        kit.glass(10.72, 1.3, 12.3 - 10.72, 2.49 - 1.3, 0.05, glassTint);
        kit.poly({{19.72, 2.49}, {21.0, 2.49}, {21.08, 1.32}, {19.72, 1.3}}, glassTint);
    }

    // Each section offers all five and sideMarker drops those outside it: 2.6 and 7.6 stay on the
    // rear section, the others on the nose section.
    for (const double c : {2.6, 7.6, 11.5, 15.9, 20.2})
        sideMarker(context, c, 0.98, 1.04, x0, x1);
}

// One door leaf from a to b, glazed 0.17 m in from both edges.
void leaf(const Kit &kit, double a, double b)
{
    Canvas::Context &context = kit.context;
    const QRectF panel = between(a, b, 0.3, 2.55);
    ArtShapes::fill(context, panel, leafWhite);
    kit.glass(a + 0.17, 0.94, (b - 0.17) - (a + 0.17), 2.37 - 0.94, 0.04, glassTint);
    stroke(context, Path::rect(panel), 0.025, Canvas::white(0, 0.55));
}

// The interior behind a sliding door, left...right.
void doorway(Canvas::Context &context, double left, double right)
{
    interior(context, left, right, 0.27, 0.35, 2.55);
}

// A double sliding door centred on c; its leaves slide outwards over the
// body beside the opening, unclipped.
void door(const Kit &kit, double c, double open)
{
    Canvas::Context &context = kit.context;
    // Half the width of the opening. Fully open, t is 0.66: the door at 5.15 then shows the
    // interior from 4.49 to 5.81 and its left leaf covers 3.64 to 4.49. Below 0.01 the interior is
    // left out, and the pole appears once open passes about 0.45.
    const double t = doorTravel * DoorOpening::clamped(open);
    ArtShapes::fill(context, between(c - 0.88, c + 0.88, 0.27, 2.58), dark);
    if (t > 0.01) {
        doorway(context, c - t, c + t);
        if (t > 0.3)
            grabPole(context, c, 0.35, 2.41);
    }
    leaf(kit, c - leafWidth - t, c - t);
    disc(context, {c - t - 0.08, 1.15}, 0.08, doorButton);
    leaf(kit, c + t, c + leafWidth + t);
    disc(context, {c + t + 0.08, 1.15}, 0.08, doorButton);
}

// The single door over span: one leaf sliding towards the nose, no grab pole.
void singleDoor(const Kit &kit, Span span, double open)
{
    Canvas::Context &context = kit.context;
    const auto [a, b] = span;
    // Fully open, the leaf moves 0.7 from 0.47...1.27 to 1.17...1.97, so its last 0.1 still covers
    // the front of the opening.
    const double t = singleDoorTravel * DoorOpening::clamped(open);
    ArtShapes::fill(context, between(a - 0.03, b + 0.03, 0.27, 2.58), dark);
    if (t > 0.01)
        doorway(context, a, a + t);
    leaf(kit, a + t, b + t);
    disc(context, {b + t - 0.08, 1.15}, 0.08, doorButton);
}

} // namespace

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    Canvas::Context &context = kit.context;

    for (const double c : bogies)
        wheelPair(context, c, 0.85, 0.3, 0.24, hub);
    // The gap is 9.6 to 10.4; the body reaches 0.03 under both sections so that no slit shows. The
    // pleats number 19, the last at 9.6 + 18 * 0.045 = 10.41, just below the limit 10.42.
    LowFloorTram::bellows(context,
                          {between(9.57, 10.43, 0.3, 3.15), QColor(157, 161, 165), 9.6, 10.42, QColor(119, 123, 128)});
    roofBox(context, between(1.0, 6.6, 3.17, 3.45), 0.06, between(1.3, 6.3, 3.38, 3.41), roofBoxGrey);
    roofBox(context, between(11.2, 19.6, 3.17, 3.45), 0.06, between(11.5, 19.3, 3.38, 3.41), roofBoxGrey);
    kit.pantograph(8.3, 3.2, TramArt::wireHeightM, pantographYellow, pantographYellow);

    LowFloorTram::sections(context, sections, outline,
                           [&](double x0, double x1, bool first, bool last) { sectionBody(kit, x0, x1, first, last); });

    if (fleet && !fleet->isEmpty())
        kit.text(*fleet, Canvas::FontWeight::Bold, red, {2.6, 0.92}, 0.007, 0.7);

    for (const double c : doors)
        door(kit, c, doorsOpen);
    singleDoor(kit, singleDoorSpan, doorsOpen);

    // Must come after the doors: fully open, the left leaf of the door at 18.71 reaches back to
    // 17.2 and would hide part of this panel.
    ArtShapes::fill(context, between(16.45, 17.74, 2.14, 2.49), displayBackground);
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, displayText, {17.1, 2.315}, 0.0085,
             1.2);

    ArtShapes::fill(context, rounded(between(0.1, 0.2, 0.78, 1.06), 0.04), tailLamp);
    mirror(context, {21.1, 2.62}, {21.58, 2.5}, 0.045, between(21.48, 21.64, 1.95, 2.52), 0.07, dark);
}

} // namespace Evo2Brno

/*
 * Paints a two-section tram side-on in metres, x running from the rear end to the nose and y up
 * from the ground. draw works from back to front: wheels, bellows and roof gear, then the two
 * bodies clipped to their outlines, then fairings, doors, display, plate, lamps and mirror. Later
 * shapes hide the edges of earlier ones, so the order of the calls is part of the picture. The
 * window runs are worked out from the same door centres that place the doors.
 */
#include "art/trams/StadlerNova.h"

#include "TramArt.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace StadlerNova {

namespace {

using Canvas::Path;
using namespace LowFloorTram;

constexpr QColor hub{74, 77, 82};
constexpr QColor bellowsBody{43, 46, 51};
constexpr QColor bellowsPleat{21, 23, 26};
constexpr QColor roofBoxes{46, 49, 54};
constexpr QColor pantographArm{226, 162, 30};
constexpr QColor fairingBacking{21, 24, 28};
constexpr QColor leafColor{228, 232, 235};
constexpr QColor displayText{255, 138, 31};
constexpr QColor plate{27, 47, 85};
constexpr QColor mirrorColor{21, 23, 26};

// Both cab ends are the same raked profile mirrored; at the articulation
// the ends are straight with a rounded top corner.
Path outline(double a, double b, bool rearCab, bool nose)
{
    // The path climbs the rear end, follows the roof and comes down the front. Both rear branches
    // stop at height 3.28, so either front branch can carry on from there.
    Path path;
    if (rearCab) {
        path.moveTo(a + 0.3, 0.15);
        path.quadTo({a + 0.02, 0.2}, {a, 0.42});
        path.lineTo(a + 0.3, 1.03);
        path.lineTo(a + 0.72, 2.8);
        path.quadTo({a + 0.84, 3.26}, {a + 1.35, 3.28});
    } else {
        path.moveTo(a, 0.2);
        path.lineTo(a, 3.2);
        path.quadTo({a, 3.28}, {a + 0.08, 3.28});
    }
    if (nose) {
        path.lineTo(b - 1.35, 3.28);
        path.quadTo({b - 0.84, 3.26}, {b - 0.72, 2.8});
        path.lineTo(b - 0.3, 1.03);
        path.lineTo(b, 0.42);
        path.quadTo({b - 0.02, 0.2}, {b - 0.3, 0.15});
    } else {
        path.lineTo(b - 0.08, 3.28);
        path.quadTo({b, 3.28}, {b, 3.2});
        path.lineTo(b, 0.2);
    }
    path.close();
    return path;
}

// One window pane from left to right: a lower light and a top light.
void pane(const Kit &kit, double left, double right)
{
    const double w = right - left;
    kit.glass(left, 1.16, w, 2.2 - 1.16, 0.04, glassTint);
    kit.glass(left, 2.25, w, 2.56 - 2.25, 0.04, glassTint);
}

// A window run from start to end, glazed in equal panes of about 1.5 m;
// runs of 0.5 m or less (or negative) stay bare.
void windowRun(const Kit &kit, double start, double end)
{
    const double d = end - start;
    // Written as a negation so that a NaN length is turned away too.
    if (!(d > 0.5))
        return;
    // A run of 4.07 m gives 2.71, so three panes at a pitch of 1.36 m. Runs under 0.75 m round to
    // zero, and the lower limit of one keeps the divisions below valid.
    const int n = std::max(1, int(std::round(d / 1.5)));
    for (int j = 0; j < n; ++j) {
        const double left = start + j * d / n + 0.04;
        const double right = start + (j + 1) * d / n - 0.04;
        if (right - left > 0.05)
            pane(kit, left, right);
    }
}

// The window runs of a section: between its ends and the doors inside it,
// wider clear of a cab than of the articulation.
void windows(const Kit &kit, double x0, double x1, bool rearCab, bool nose)
{
    // A flat list of start, end, start, end. The rear section gives 1.5, 1.9, 3.48, 7.58, 9.16,
    // 10.15: a 0.4 m run that stays bare, then runs of 4.1 m and 0.99 m. The door centres must be
    // in rising order for the pairs to hold.
    std::vector<double> edges{rearCab ? x0 + 1.5 : x0 + 0.4};
    for (const double c : doors) {
        if (x0 < c && c < x1) {
            edges.push_back(c - 0.79);
            edges.push_back(c + 0.79);
        }
    }
    edges.push_back(nose ? x1 - 2.0 : x1 - 0.4);
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2)
        windowRun(kit, edges[i], edges[i + 1]);
}

// The fills run 0.2 m past the section and count on the caller's clip to cut them to the outline.
// The dark band goes over the blue, and glass and windows go over the band, so they must follow
// it.
void sectionBody(const Kit &kit, double x0, double x1, bool rearCab, bool nose)
{
    Canvas::Context &context = kit.context;
    ArtShapes::fill(context, between(x0 - 0.2, x1 + 0.2, 0, 3.38), blue);
    ArtShapes::fill(context, between(x0, x1, 0.2, 0.25), Canvas::white(0, 0.2));
    const double bandStart = rearCab ? x0 - 0.2 : x0 + 0.25;
    const double bandEnd = nose ? x1 + 0.2 : x1 - 0.25;
    ArtShapes::fill(context, between(bandStart, bandEnd, 1.1, 2.62), dark);
    ArtShapes::fill(context, between(bandStart, bandEnd, 1.02, 1.10), white);
    if (nose)
        endGlass(kit, x1, -1);
    if (rearCab)
        endGlass(kit, x0, +1);
    shade(context, x0, x1, 0.2, 1.1);
    shade(context, x0, x1, 2.62, 3.28);
    ArtShapes::fill(context, between(x0, x1, 2.92, 2.935), Canvas::white(0, 0.12));
    windows(kit, x0, x1, rearCab, nose);
}

// A bogie's skirted fairing over its wheels, which show only below it.
void fairing(Canvas::Context &context, double g)
{
    // The backing is 0.08 m larger at the sides and top, so it shows as a dark rim round the skirt
    // painted over it.
    ArtShapes::fill(context, rounded(between(g - 1.33, g + 1.33, 0.1, 0.78), 0.2), fairingBacking);
    const Path skirt = rounded(between(g - 1.25, g + 1.25, 0.08, 0.70), 0.16);
    ArtShapes::fill(context, skirt, blue);
    // The clip makes the dark lower band follow the skirt's rounded corners. It is lifted before
    // the outline is stroked, or the outer half of the line would be lost.
    context.save();
    context.clip(skirt);
    QColor band = blueDark;
    band.setAlphaF(0.6f);
    ArtShapes::fill(context, between(g - 1.3, g + 1.3, 0.05, 0.2), band);
    context.restore();
    stroke(context, skirt, 0.018, blueDark);
}

// One leaf from left, 0.75 m wide, with its door button at buttonX.
void leaf(const Kit &kit, double left, double buttonX)
{
    Canvas::Context &context = kit.context;
    const double right = left + leafWidth;
    ArtShapes::fill(context, between(left, right, 0.3, 2.62), leafColor);
    kit.glass(left + 0.08, 0.52, (right - 0.08) - (left + 0.08), 2.52 - 0.52, 0.04, glassTint);
    stroke(context, Path::rect({left, 0.3, leafWidth, 2.32}), 0.02, Canvas::white(0, 0.4));
    disc(context, {buttonX, 1.30}, 0.08, doorButton);
}

} // namespace

// Offsets along the tram are multiplied by the sign, so one set of numbers serves both ends: the
// side pane's foot spans 0.62 to 1.42 at the rear and 23.48 to 24.28 at the nose.
void endGlass(const Kit &kit, double x, double sign)
{
    Canvas::Context &context = kit.context;
    const double s = sign;
    kit.poly({{x + 0.62 * s, 1.16}, {x + 1.42 * s, 1.16}, {x + 1.42 * s, 2.56}, {x + 1.02 * s, 2.56}}, glassTint);
    // Reaches beyond the end; the section's clip cuts it to the raked profile.
    kit.poly({{x - 0.2 * s, 1.14}, {x + 0.5 * s, 1.14}, {x + 0.9 * s, 2.58}, {x - 0.2 * s, 2.58}}, QColor(26, 35, 44));
    ArtShapes::fill(context, rounded(between(x + 0.9 * s, x + 1.04 * s, 0.56, 0.61), 0.02), markerAmber);
    const double joint = x + 1.46 * s;
    stroke(context, Path::line({joint, 0.2}, {joint, 1.02}), 0.015, Canvas::white(0, 0.18));
    stroke(context, Path::line({joint, 1.1}, {joint, 2.62}), 0.05, QColor(10, 13, 16));
}

void door(const Kit &kit, double center, double open)
{
    Canvas::Context &context = kit.context;
    const double c = center;
    // Half open gives 0.325 m: the interior shows 0.65 m wide and the left leaf starts 1.075 m
    // left of the centre. The pole appears once the doors are about 46% open.
    const double p = doorTravel * DoorOpening::clamped(open);
    if (p > 0.01) {
        interior(context, c - p, c + p, 0.25, 0.36, 2.62);
        if (p > 0.3)
            grabPole(context, c, 0.36, 2.48);
    }
    leaf(kit, c - leafWidth - p, c - p - 0.08);
    leaf(kit, c + p, c + p + 0.08);
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    Canvas::Context &context = kit.context;

    for (const double g : bogies)
        wheelPair(context, g, 0.9, 0.3, 0.24, hub);
    LowFloorTram::bellows(context, {between(10.52, 11.38, 0.4, 3.18), bellowsBody, 10.55, 11.37, bellowsPleat});
    for (const Span box : {Span{5.9, 7.8}, Span{8.1, 9.2}, Span{12.6, 14.6}, Span{15.8, 18.6}})
        ArtShapes::fill(context, rounded(between(box.start, box.end, 3.23, 3.54), 0.05), roofBoxes);
    // Based 0.05 m above the roof line.
    kit.pantograph(20.5, 3.33, TramArt::wireHeightM, pantographArm, pantographArm);

    LowFloorTram::sections(context, sections, outline,
                           [&](double x0, double x1, bool first, bool last) { sectionBody(kit, x0, x1, first, last); });

    for (const double g : bogies)
        fairing(context, g);
    // Doors follow the fairings because an open leaf slides across them: the right leaf of the
    // door at 2.69 reaches 4.09, and the fairing there starts at 3.67.
    for (const double c : doors)
        door(kit, c, doorsOpen);

    ArtShapes::fill(context, between(19.95, 21.35, 2.27, 2.54), displayBackground);
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, displayText, {20.65, 2.405}, 0.0085,
             1.3);

    // The plate is there for any fleet text, the number only for a non-empty one.
    if (fleet) {
        ArtShapes::fill(context, rounded(between(18.05, 18.65, 0.76, 0.96), 0.02), plate);
        if (!fleet->isEmpty())
            kit.text(*fleet, Canvas::FontWeight::Bold, Canvas::white(1), {18.35, 0.86}, 0.0075, 0.52);
    }

    // Headlamp and tail lamp both lie 0.24 to 0.36 m in from their own end.
    glowingLamp(context, rounded(between(24.54, 24.66, 0.80, 0.94), 0.04), Canvas::white(1), Canvas::white(1, 0.95));
    ArtShapes::fill(context, rounded(between(0.24, 0.36, 0.80, 0.94), 0.04), tailLamp);
    mirror(context, {23.2, 2.7}, {23.4, 2.56}, 0.045, between(23.33, 23.49, 1.98, 2.6), 0.07, mirrorColor);
}

} // namespace StadlerNova

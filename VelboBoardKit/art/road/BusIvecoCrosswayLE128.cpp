/*
 * Draws a low-entry bus body of any given length, measuring the front parts back from the nose and
 * the rear parts from x = 0. Roof gear is painted first so that the body hides its foot. The
 * livery, wheel arches, panes and both ends follow inside the outline's clip, and wheels, doors,
 * lamp and mirror go on top without it. Axles, doors, panes and red blocks come in as tables from
 * the caller.
 */
#include "art/road/BusIvecoCrosswayLE128.h"

#include "art/road/BusSorNB12.h"
#include "art/road/RoadArtShapes.h"
#include "canvas/Color.h"

#include <algorithm>

using namespace RoadArtShapes;

namespace BusIvecoCrosswayLE128 {

namespace {

constexpr PIDBusLivery::Heights heights{1.53, 2.88, 3.06};
constexpr PIDBusLivery::Section paneBand{1.60, 2.62};

// Runs from the rear underside up the tail, along the roof at 3.06 and down the raked nose. The
// front corners are tied to L, so a longer body stretches only in its straight parts.
Canvas::Path outline(double L)
{
    Canvas::Path p;
    p.moveTo(0.24, 0.37);
    p.quadTo({0.05, 0.37}, {0.04, 0.59});
    p.lineTo(0, 2.74);
    p.quadTo({0, 3.06}, {0.32, 3.06});
    p.lineTo(L - 0.55, 3.06);
    p.quadTo({L - 0.33, 3.06}, {L - 0.30, 2.84});
    p.lineTo(L - 0.07, 1.18);
    p.quadTo({L - 0.03, 1.06}, {L - 0.02, 0.96});
    p.quadTo({L + 0.01, 0.80}, {L, 0.62});
    p.quadTo({L, 0.39}, {L - 0.18, 0.37});
    p.close();
    return p;
}

void roofHatch(const Kit &kit, double c, std::span<const PIDBusLivery::Range> reds)
{
    const bool red = std::any_of(reds.begin(), reds.end(), [c](const PIDBusLivery::Range &r) { return r.contains(c); });
    fillRoundedPerAxis(kit, c - 0.5, c + 0.5, 3.01, 3.11, 0.04,
                       red ? PIDBusLivery::darkRed : Canvas::rgb255(185, 187, 181));
}

} // namespace

void tailEnd(const Kit &kit)
{
    fillBox(kit, -0.10, 0.14, 1.53, 2.88, PIDBusLivery::grey);
    fillRoundedPerAxis(kit, 0.37, 1.29, 0.48, 1.26, 0.08, Canvas::rgb255(189, 191, 185));
    // Nine slats, the last from 1.16 to 1.19, fit within the panel that ends at 1.26.
    for (int k = 0; k < 9; ++k) {
        const double y = 0.56 + 0.075 * k;
        fillBox(kit, 0.42, 1.24, y, y + 0.03, Canvas::white(0, 0.3));
    }
    fillBox(kit, 1.33, 1.35, 0.37, 1.53, Canvas::white(0, 0.15));
    fillRoundedPerAxis(kit, 0, 0.08, 0.70, 1.20, 0.03, Canvas::rgb255(184, 20, 26));
    fillRoundedPerAxis(kit, 0, 0.08, 0.78, 0.86, 0.02, Canvas::rgb255(245, 162, 26));
}

// Shapes run to n + 0.10 and are trimmed to the sloping front by the caller's clip; each layer
// leaves a rim of the one below.
void noseFace(const Kit &kit, double n)
{
    fillBox(kit, n - 0.50, n + 0.10, 0.37, 3.16, PIDBusLivery::grey);
    kit.poly({{n - 0.40, 1.18}, {n + 0.10, 1.18}, {n - 0.18, 2.94}, {n - 0.44, 2.94}}, PIDBusLivery::black);
    kit.poly({{n - 0.30, 1.30}, {n + 0.10, 1.30}, {n - 0.14, 2.60}, {n - 0.36, 2.60}}, Canvas::rgb255(39, 50, 60));
    fillBox(kit, n - 0.38, n, 2.64, 2.86, Canvas::rgb255(10, 10, 10));
    fillRoundedPerAxis(kit, n - 0.20, n + 0.05, 0.62, 0.84, 0.07, Canvas::rgb255(221, 227, 234));
    fillRoundedPerAxis(kit, n - 0.15, n + 0.03, 0.44, 0.51, 0.03, Canvas::rgb255(237, 237, 237));
    fillBox(kit, n - 0.50, n + 0.10, 0.98, 1.00, Canvas::white(0, 0.18));
}

// The mirror hangs as far as n + 0.32, ahead of the outline, so a clip to the body would remove
// it.
void lights(const Kit &kit, double n)
{
    headLampGlow(kit, n - 0.04, n + 0.02, 0.66, 0.80, 0.03, true);
    Canvas::Path arm;
    arm.moveTo(n - 0.36, 2.76);
    arm.quadTo({n + 0.20, 2.78}, {n + 0.24, 2.41});
    ArtShapes::stroke(kit, arm, 0.045, PIDBusLivery::black);
    fillRoundedPerAxis(kit, n + 0.12, n + 0.32, 1.94, 2.36, 0.07, PIDBusLivery::black);
}

// The parameters hide the 12.8 tables of the same names, but the length is called L here: writing
// length in this body would silently give 12.76 for every bus.
void drawBody(const Kit &kit, double L, std::span<const double> axles, double door2, double door1,
              std::span<const PIDBusLivery::Pane> panes, std::span<const PIDBusLivery::Range> reds, const QString &line,
              const QString &headsign, const std::optional<QString> &fleet, double doorsOpen)
{
    // Reference point for the roof gear, fixed to the nose: 10.035 on the 12.8, which puts the
    // roof unit at 6.915 to 9.215.
    const double l = L - 2.725;
    fillRoundedPerAxis(kit, l - 3.12, l - 0.82, 2.96, 3.21, 0.125, PIDBusLivery::roofWhite);
    fillBox(kit, l - 3.07, l - 0.87, 3.06, 3.08, Canvas::white(0, 0.08));
    if (!axles.empty())
        roofHatch(kit, axles.front() - 0.1, reds);
    roofHatch(kit, l, reds);

    const Canvas::Path body = outline(L);
    kit.context.save();
    kit.context.clip(body);
    PIDBusLivery::paint(kit, 0, L, heights, reds, reds, 0.37);
    for (const double x : axles)
        wheelArch(kit, x);
    PIDBusLivery::panes(kit, panes, paneBand, line, headsign, fleet);
    // The ends come after paint and panes because their grey and black faces must cover the livery
    // there.
    tailEnd(kit);
    noseFace(kit, L);
    PIDBusLivery::markers(kit, {0.25, 3.70, L - 5.425, L - 4.175, L - 1.725}, 0.60);
    kit.context.restore();
    strokeOutline(kit, body);

    for (const double x : axles)
        BusSorNB12::wheel(kit, x);
    // Doors are placed by their rear edge: 4.64 plus 1.36 ends at 6.00, just short of the pane
    // that starts at 6.06. Changing a width means moving the neighbouring panes.
    PIDBusLivery::door(kit, door2, 1.36, 2, doorsOpen, 0.33, 2.48, 0.36);
    PIDBusLivery::door(kit, door1, 0.96, 1, doorsOpen, 0.33, 2.48, 0.35);
    lights(kit, L);
}

} // namespace BusIvecoCrosswayLE128

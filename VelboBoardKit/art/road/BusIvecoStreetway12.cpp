/*
 * Draws the bus in layers: roof pods, then livery, wheel arches, panes and both ends within the
 * body outline, then the outline's stroke, wheels, doors and lights. The pods precede the body so
 * that its roof covers their lower edge. The end faces overshoot the body and depend on the clip,
 * whereas the lights reach past the nose and need it gone.
 */
#include "art/road/BusIvecoStreetway12.h"

#include "art/road/BusIvecoStreetwayBody.h"
#include "art/road/BusSorNB12.h"
#include "art/road/RoadArtShapes.h"
#include "canvas/Color.h"

using namespace RoadArtShapes;

namespace BusIvecoStreetway12 {

namespace {

// Fixed distances from the rear end, so they do not follow a change of the body length.
constexpr std::array<double, 6> markerPositions{0.55, 2.55, 4.6, 7.6, 8.6, 11.75};

} // namespace

// The seam is a faint line lying on the roof top, drawn 0.05 in from each end of a pod that asks
// for one.
void roofPods(const Kit &kit, std::span<const Pod> list, double roofTop)
{
    for (const Pod &p : list) {
        fillRounded(kit, p.x0, p.x1, p.y0, p.y1, p.radius, PIDBusLivery::roofWhite);
        if (p.seam)
            fillBox(kit, p.x0 + 0.05, p.x1 - 0.05, roofTop, roofTop + 0.02, Canvas::white(0, 0.08));
    }
}

// Needs the body clip, since these boxes begin behind x = 0. The amber strip sits inside the red
// lamp and so has to follow it.
void tailEnd(const Kit &kit)
{
    fillBox(kit, -0.10, 0.13, 1.40, 2.76, PIDBusLivery::black);
    fillBox(kit, -0.10, 0.13, 0.30, 1.40, PIDBusLivery::grey);
    fillRounded(kit, -0.02, 0.07, 0.78, 1.52, 0.03, Canvas::rgb255(184, 20, 26));
    fillRounded(kit, -0.02, 0.07, 1.18, 1.30, 0.02, Canvas::rgb255(245, 162, 26));
    for (int k = 0; k < 5; ++k) {
        const double y = 0.48 + 0.05 * k;
        fillBox(kit, 0.25, 0.82, y, y + 0.02, Canvas::white(0, 0.28));
    }
}

// Painted from back to front: grey face, black mask, glass, display and lamp housing. Everything
// up to n + 0.10 is cut to the nose by the clip.
void noseFace(const Kit &kit, double nose)
{
    const double n = nose;
    fillBox(kit, n - 0.48, n + 0.10, 0.30, 3.12, PIDBusLivery::grey);
    kit.poly({{n - 0.33, 1.18}, {n + 0.10, 1.18}, {n + 0.10, 2.88}, {n - 0.40, 2.88}}, PIDBusLivery::black);
    kit.glass(n - 0.30, 1.42, 0.40, 1.12, 0.05, Canvas::rgb255(39, 50, 60));
    fillBox(kit, n - 0.36, n + 0.10, 2.58, 2.82, Canvas::rgb255(10, 10, 10));
    fillRounded(kit, n - 0.30, n + 0.10, 0.74, 0.94, 0.05, PIDBusLivery::black);
    fillRounded(kit, n - 0.17, n + 0.04, 0.79, 0.89, 0.04, Canvas::rgb255(221, 227, 234));
    fillRounded(kit, n - 0.12, n + 0.03, 0.45, 0.52, 0.03, Canvas::rgb255(237, 237, 237));
}

// The glow lies within the pale lamp that noseFace paints at 0.79 to 0.89, so the two heights must
// be changed together.
void lights(const Kit &kit, double nose)
{
    const double n = nose;
    headLampGlow(kit, n - 0.05, n + 0.01, 0.80, 0.88, 0.03, false);
    Canvas::Path arm;
    arm.moveTo(n - 0.30, 2.78);
    arm.quadTo({n + 0.20, 2.80}, {n + 0.24, 2.67});
    ArtShapes::stroke(kit, arm, 0.045, PIDBusLivery::black);
    fillRounded(kit, n + 0.12, n + 0.32, 1.90, 2.62, 0.07, PIDBusLivery::black);
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    roofPods(kit, pods, heights.roofTop);

    const Canvas::Path outline = BusIvecoStreetwayBody::outline(0, length, length);
    kit.context.save();
    kit.context.clip(outline);
    PIDBusLivery::paint(kit, 0, length, heights, reds, reds);
    for (const double x : axles)
        wheelArch(kit, x);
    PIDBusLivery::panes(kit, panes, section, line, headsign, fleet);
    // Both ends cover livery and panes already painted beneath them, so they cannot move ahead of
    // those calls.
    tailEnd(kit);
    noseFace(kit, length);
    PIDBusLivery::markers(kit, markerPositions, 0.52);
    kit.context.restore();
    strokeOutline(kit, outline);

    // Wheels wait until the clip is lifted and land on top of the arches painted at the same x.
    for (const double x : axles)
        BusSorNB12::wheel(kit, x);
    for (const double x : doors)
        PIDBusLivery::door(kit, x, doorWidth, 2, doorsOpen, 0.33, 2.48, 0.36);
    lights(kit, length);
}

} // namespace BusIvecoStreetway12

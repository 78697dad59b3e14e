/*
 * Draws the Urbanway by feeding its own measures, outline and ends to the section painter and
 * bellows of the Streetway. Pods and bellows go down first, the two clipped sections cover their
 * edges, and wheels, doors and lamps follow on top without a clip.
 */
#include "art/road/BusIvecoUrbanway18.h"

#include "art/road/BusIvecoStreetway18.h"
#include "art/road/BusIvecoStreetwayBody.h"
#include "art/road/BusSorNB12.h"
#include "art/road/RoadArtShapes.h"
#include "canvas/Color.h"

using namespace RoadArtShapes;

namespace BusIvecoUrbanway18 {

namespace {

constexpr std::array<double, 7> markerPositions{0.6, 2.55, 6.6, 9.3, 12.2, 13.7, 17.75};

// Walks up the rear edge, along the roof and down the front edge. Only the square joint ends are
// borrowed, at this bus's roof height of 2.98, which repeats heights.roofTop; the nose figures are
// absolute and tied to length = 18.0.
Canvas::Path outline(double a, double b)
{
    Canvas::Path p;
    if (a == 0) {
        p.moveTo(0.14, 0.30);
        p.quadTo({0, 0.30}, {0, 0.46});
        p.lineTo(0.02, 2.68);
        p.quadTo({0.03, 2.98}, {0.34, 2.98});
    } else {
        BusIvecoStreetwayBody::articulationStart(p, a, 2.98);
    }
    if (b == length) {
        p.lineTo(17.48, 2.98);
        p.quadTo({17.82, 2.98}, {17.86, 2.66});
        p.lineTo(17.96, 1.12);
        p.quadTo({18.0, 1.05}, {18.0, 0.92});
        p.lineTo(18.0, 0.52);
        p.quadTo({18.0, 0.30}, {17.80, 0.30});
        p.close();
    } else {
        BusIvecoStreetwayBody::articulationEnd(p, b, 2.98);
    }
    return p;
}

} // namespace

// The boxes start at -0.10, behind the bus, and rely on the section clip to trim them to the
// curved rear edge.
void tailEnd(const Kit &kit)
{
    fillBox(kit, -0.10, 0.16, 1.28, 2.70, PIDBusLivery::grey);
    fillRounded(kit, -0.02, 0.075, 0.86, 2.28, 0.03, Canvas::rgb255(184, 20, 26));
    fillRounded(kit, -0.02, 0.075, 1.62, 1.78, 0.02, Canvas::rgb255(245, 162, 26));
    fillBox(kit, -0.10, 0.50, 0.30, 0.66, Canvas::rgb255(191, 193, 187));
}

// Runs to x = 18.10 and leaves the nose curve to the clip. The order counts: the glass and the
// dark strip above it lie on the black mask, the lamps on the grey panel.
void noseFace(const Kit &kit)
{
    kit.poly({{17.64, 1.28}, {17.70, 1.12}, {18.10, 1.12}, {18.10, 2.82}, {17.64, 2.82}}, PIDBusLivery::black);
    kit.glass(17.74, 1.20, 0.36, 1.36, 0.05, Canvas::rgb255(39, 50, 60));
    fillBox(kit, 17.74, 18.10, 2.58, 2.78, Canvas::rgb255(10, 10, 10));
    fillBox(kit, 17.64, 18.10, 0.30, 1.12, PIDBusLivery::grey);
    fillRounded(kit, 17.78, 18.05, 0.80, 0.98, 0.06, Canvas::rgb255(221, 227, 234));
    fillRounded(kit, 17.83, 18.05, 0.50, 0.58, 0.03, Canvas::rgb255(242, 242, 242));
    fillBox(kit, 17.64, 18.10, 0.66, 0.68, Canvas::white(0, 0.2));
}

// The mirror spans 18.12 to 18.32, wholly beyond the nose, so a section clip would hide it.
void lights(const Kit &kit)
{
    headLampGlow(kit, 17.94, 18.01, 0.83, 0.96, 0.03, false);
    Canvas::Path arm;
    arm.moveTo(17.75, 2.76);
    arm.quadTo({18.20, 2.78}, {18.24, 2.61});
    ArtShapes::stroke(kit, arm, 0.045, PIDBusLivery::black);
    fillRounded(kit, 18.12, 18.32, 1.86, 2.56, 0.07, PIDBusLivery::black);
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    BusIvecoStreetway12::roofPods(kit, pods, heights.roofTop);
    // Forty pleats from 7.39 end at 7.39 + 0.045 * 39 = 9.145. That is past the front section's
    // edge at 9.12, whose dark joint strip then covers the last one.
    BusIvecoStreetway18::bellows(kit, 7.36, 9.16, 2.94, 7.39, 40);

    for (const auto &[a, b] : {std::pair{0.0, 7.4}, std::pair{9.12, length}}) {
        BusIvecoStreetwayBody::Section s;
        s.a = a;
        s.b = b;
        s.outline = outline(a, b);
        s.heights = heights;
        // The plain name means this bus's window heights, not the painting function called below.
        s.panes = section;
        s.reds = reds;
        s.axles = axles;
        s.paneList = panes;
        s.markers = markerPositions;
        if (a == 0)
            s.tailEnd = tailEnd;
        if (b == length)
            s.noseFace = noseFace;
        // The spans in s point at namespace-scope arrays, so they stay valid through the call.
        BusIvecoStreetwayBody::section(kit, s, line, headsign, fleet);
    }

    for (const double x : axles)
        BusSorNB12::wheel(kit, x);
    for (const double x : doors)
        PIDBusLivery::door(kit, x, doorWidth, 2, doorsOpen, 0.33, 2.46, 0.36);
    lights(kit);
}

} // namespace BusIvecoUrbanway18

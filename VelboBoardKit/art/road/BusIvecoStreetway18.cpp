/*
 * Paints the long bus from back to front: roof pods and bellows first, then the two body sections
 * that overlap them, then the wheels, doors and lamps outside the section clips. One loop fills
 * both sections from the same tables, and the shared section painter picks out what lies in each.
 */
#include "art/road/BusIvecoStreetway18.h"

#include "art/road/BusIvecoStreetwayBody.h"
#include "art/road/BusSorNB12.h"
#include "art/road/RoadArtShapes.h"
#include "canvas/Color.h"
#include "canvas/Gradient.h"

using namespace RoadArtShapes;

namespace BusIvecoStreetway18 {

namespace {

constexpr std::array<double, 8> markerPositions{0.55, 2.5, 5.0, 7.2, 9.3, 12.0, 14.0, 18.5};

// Fixes the nose position, so that the 12 m bus's face fits the one-argument pointer in Section.
void noseFace(const Kit &kit)
{
    BusIvecoStreetway12::noseFace(kit, length);
}

} // namespace

void bellows(const Kit &kit, double x0, double x1, double top, double firstPleat, int pleats)
{
    fillBox(kit, x0, x1, 0.36, top, Canvas::rgb255(108, 113, 119));
    // The last of 38 pleats from 7.44 falls at 7.44 + 0.045 * 37 = 9.105, just short of the front
    // section at 9.12.
    for (int k = 0; k < pleats; ++k) {
        const double x = firstPleat + 0.045 * k;
        ArtShapes::stroke(kit, {x, 0.36}, {x, top}, 0.012, Canvas::rgb255(62, 66, 71));
    }
    fillBox(kit, x0, x1, 0.27, 0.37, Canvas::rgb255(27, 29, 32));
    panelShading(kit, x0, x1, 0.36, top, top, 0.36);
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    using BusIvecoStreetway12::heights;
    BusIvecoStreetway12::roofPods(kit, pods, heights.roofTop);
    // Reaches 0.04 m under each section (7.41 against 7.45, 9.16 against 9.12), so the joints show
    // no gap; it has to be painted before them.
    bellows(kit, 7.41, 9.16, 2.97, 7.44, 38);

    for (const auto &[a, b] : {std::pair{0.0, 7.45}, std::pair{9.12, length}}) {
        BusIvecoStreetwayBody::Section s;
        s.a = a;
        s.b = b;
        s.outline = BusIvecoStreetwayBody::outline(a, b, length);
        s.heights = heights;
        s.panes = BusIvecoStreetway12::section;
        s.reds = reds;
        s.axles = axles;
        s.paneList = panes;
        s.markers = markerPositions;
        // Exact comparison holds here because a and b are the very constants listed in the loop.
        if (a == 0)
            s.tailEnd = BusIvecoStreetway12::tailEnd;
        if (b == length)
            s.noseFace = noseFace;
        BusIvecoStreetwayBody::section(kit, s, line, headsign, fleet);
    }

    for (const double x : axles)
        BusSorNB12::wheel(kit, x);
    for (const double x : doors)
        PIDBusLivery::door(kit, x, BusIvecoStreetway12::doorWidth, 2, doorsOpen, 0.33, 2.48, 0.36);
    BusIvecoStreetway12::lights(kit, length);
}

} // namespace BusIvecoStreetway18

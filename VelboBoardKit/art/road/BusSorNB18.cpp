/*
 * Draws the articulated bus from back to front in one context: roof fittings, bellows, the two
 * body sections, then wheels, doors and lights. The bellows must come before the sections, whose
 * ends cover its edges. Both sections get the same full tables, and BusSorNBBody::section picks
 * out what lies within each.
 */
#include "art/road/BusSorNB18.h"

#include "art/road/BusSorNBBody.h"
#include "canvas/Color.h"

using BusSorNBBody::fillBox;

namespace BusSorNB18 {

namespace {

// The articulation bellows between the cars, reaching 0.04 m under each
// car's end.
void bellows(const Kit &kit)
{
    const double x0 = 6.82;
    const double x1 = 8.58;
    fillBox(kit, x0, x1, 0.34, 2.87, Canvas::rgb255(111, 116, 122));
    const QColor pleat = Canvas::rgb255(63, 67, 72);
    constexpr int pleats = 39; // 6.85, 6.895, ... 8.56
    for (int i = 0; i < pleats; ++i) {
        const double x = 6.85 + 0.045 * i;
        ArtShapes::stroke(kit, {x, 0.34}, {x, 2.87}, 0.012, pleat);
    }
    fillBox(kit, x0, x1, 0.26, 0.36, Canvas::rgb255(27, 29, 32));
    BusSorNBBody::panelShading(kit, x0, x1, 0.34, 2.87, 2.87, 0.34);
}

} // namespace

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    static constexpr std::array<double, 7> markers{0.75, 3.0, 6.3, 9.0, 12.9, 15.5, 18.5};
    struct Car
    {
        double x0, x1;
    };
    // The outer ends must equal 0 and length exactly, because the section code compares them for
    // equality to choose the rear and nose shapes. The inner ends at 6.86 and 8.54 get joint
    // frames.
    static constexpr std::array<Car, 2> cars{{{0, 6.86}, {8.54, length}}};

    BusSorNBBody::roof(kit, hatches, length);
    bellows(kit);
    for (const Car &car : cars)
        BusSorNBBody::section(kit, {car.x0, car.x1, length, axles, windows, markers}, line, headsign, fleet);
    BusSorNBBody::wheelsDoorsLights(kit, axles, doors, length, doorsOpen);
}

} // namespace BusSorNB18

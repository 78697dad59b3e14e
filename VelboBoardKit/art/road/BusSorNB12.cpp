/*
 * Draws the bus as one section spanning its full length: roof first, then the body, then wheels,
 * doors and lights, using the header's geometry tables.
 */
#include "art/road/BusSorNB12.h"

#include "art/road/BusSorNBBody.h"

namespace BusSorNB12 {

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    static constexpr std::array<double, 5> markers{0.75, 3.0, 6.6, 8.95, 11.95};

    BusSorNBBody::roof(kit, hatches, length);
    BusSorNBBody::section(kit, {0, length, length, axles, windows, markers}, line, headsign, fleet);
    BusSorNBBody::wheelsDoorsLights(kit, axles, doors, length, doorsOpen);
}

} // namespace BusSorNB12

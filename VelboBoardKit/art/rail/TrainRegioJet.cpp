/*
 * Places the coaches from x = 0 and the locomotive straight after them.
 */
#include "art/rail/TrainRegioJet.h"

#include "art/rail/LocoTraxx388.h"
#include "art/rail/TrainCoach.h"

#include <algorithm>

namespace TrainRegioJet {

void draw(const Kit &kit, int cars, const QString &, const QString &, double doorsOpen)
{
    // Both the coaches and the locomotive's offset use this clamped count, so they stay joined.
    const int n = std::max(cars, 1);
    TrainCoach::hauledCoaches(kit, n, TrainCoach::Style::regioJet, doorsOpen);
    LocoTraxx388::draw(kit, TrainCoach::length(TrainCoach::Style::regioJet) * n);
    TrainCoach::rearTailLamp(kit);
}

} // namespace TrainRegioJet

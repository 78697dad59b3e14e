/*
 * Composes the train from shared coach and locomotive drawing; the tail lamp comes last because
 * the rear coach's body would otherwise cover most of it.
 */
#include "art/rail/TrainCDExpress.h"

#include "art/rail/Loco362.h"
#include "art/rail/TrainCoach.h"

#include <algorithm>

namespace TrainCDExpress {

void draw(const Kit &kit, int cars, const QString &line, const QString &, double doorsOpen)
{
    const int n = std::max(cars, 1);
    TrainCoach::hauledCoaches(kit, n, TrainCoach::Style::cdExpress, doorsOpen);
    Loco362::draw(kit, TrainCoach::length(TrainCoach::Style::cdExpress) * n, line);
    TrainCoach::rearTailLamp(kit);
}

} // namespace TrainCDExpress

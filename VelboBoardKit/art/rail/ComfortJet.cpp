#include "art/rail/ComfortJet.h"

#include "Kit.h"
#include "art/rail/ControlCar.h"
#include "art/rail/LocoVectron384.h"
#include "art/rail/TrainCoach.h"
#include "art/rail/TrainParts.h"

#include <QString>

#include <algorithm>

namespace TramArt {

void comfortJet(const Kit &kit, int cars, double doors)
{
    const TrainCoach::Style style = TrainCoach::Style::comfortJet;
    const int coaches = std::max(cars, 1) - 1;
    auto joint = [&](int i) { return ControlCar::length + TrainCoach::length(style) * i; };

    // No gangway in front of the locomotive.
    for (int i = 0; i <= coaches; ++i) {
        TrainParts::coupling(kit, joint(i));
        if (i < coaches)
            TrainParts::bellows(kit, joint(i), 1.15, 3.6);
    }
    for (int j = 0; j < coaches; ++j)
        TrainCoach::draw(kit, joint(j), style, QStringLiteral("2"), doors);

    // The trailer is drawn turned round with its own kit, so its mark still reads left to right.
    kit.context.save();
    kit.context.translate(ControlCar::length, 0);
    kit.context.scale(-1, 1);
    ControlCar::draw(Kit{kit.context, !kit.mirrored, std::nullopt, 0}, 0, doors);
    kit.context.restore();

    LocoVectron384::draw(kit, joint(coaches));
}

} // namespace TramArt

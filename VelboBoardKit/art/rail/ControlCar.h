#pragma once

#include "art/rail/TrainCoach.h"

#include <QColor>

struct Kit;

// The driving trailer of the comfortJet composition: a 26.85 m car in the
// comfortJet coach livery with a driver's cab at one end, a light-blue sweep,
// a nose patch in the locomotive's white and navy, two doors, ten saloon
// windows and the first-class mark "1". Drawn in its own frame, cab towards
// +x; the composition turns it round. Metres, y up from the rail.
namespace ControlCar {

// Buffer face to buffer face.
inline constexpr double length = 26.85;

// The comfortJet coach paint set.
const TrainCoach::Paint &paint();
const QColor &lightBlue();

// The cab's inset from the cab end face at height y: 0 up to 1.45, 1.06 at
// the roof line 4.05.
double noseInset(double y);

// The car from the buffer face at its coach end x0, cab towards +x, both
// doors opened by `open`.
void draw(const Kit &kit, double x0, double open);

} // namespace ControlCar

#pragma once

struct Kit;

namespace TramArt {

// The comfortJet push-pull train, composed by the family table: the driving
// trailer turned round at the rear (its cab at x = 0), max(cars, 1) - 1
// comfortJet coaches, couplings at every joint, gangways between the cars and
// the Vectron 384 at the front; 26.85 + 26.5 * (cars - 1) + 18.98 m long.
void comfortJet(const Kit &kit, int cars, double doors);

} // namespace TramArt

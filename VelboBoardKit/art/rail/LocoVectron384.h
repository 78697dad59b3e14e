#pragma once

#include <QColor>

#include <array>

struct Kit;

// The class 384 Vectron electric locomotive at the head of the comfortJet
// composition: an 18.98 m double-cab white body with curved noses, a navy
// band under the roof line, navy cab masks, eleven navy stripes running back
// from the front nose, a dark roof fairing, two bogies and two pantographs
// (the rear one raised). Metres along the train, y up from the rail.
namespace LocoVectron384 {

// Buffer face to buffer face.
inline constexpr double length = 18.98;
// The stripes' lengths back from the front end face, bottom to top.
inline constexpr std::array<double, 11> stripes{7.6, 8.9, 9.6, 8.2, 10.3, 9.1, 7.9, 9.8, 8.6, 7.2, 6.4};

const QColor &white();
const QColor &navy();
const QColor &frame();
const QColor &fairing();
const QColor &pane();

// The nose's inset from the end face at height y: 0 up to 1.52, 1.06 at the
// roof line 3.94.
double noseInset(double y);

// The locomotive from its rear buffer face x0, nose towards +x.
void draw(const Kit &kit, double x0);

// The door side of one cab at the body end face `nose`: s = +1 for the
// front, -1 for the rear. Drawn inside the body clip.
void cab(const Kit &kit, double nose, double s);

} // namespace LocoVectron384

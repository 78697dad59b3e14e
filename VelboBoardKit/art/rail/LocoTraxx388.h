#pragma once

#include <QColor>

struct Kit;

// The Traxx class 388 electric locomotive of the RegioJet train: a yellow
// body with sloped white cab ends, two bogies, buffers, yellow pilots and two
// pantographs (the rear one raised). Metres along the train, y up from the rail.
namespace LocoTraxx388 {

// Buffer head to buffer head.
inline constexpr double length = 18.9;

const QColor &yellow();
const QColor &red();
const QColor &white();
const QColor &frame();
const QColor &roofGrey();
const QColor &pane();

// The locomotive from its rear end x0, facing +x.
void draw(const Kit &kit, double x0);

// The details of one cab at the body face `nose`: s = +1 for the cab facing
// +x, -1 for the one facing -x. Drawn inside the body clip.
void cab(const Kit &kit, double nose, double s);

} // namespace LocoTraxx388

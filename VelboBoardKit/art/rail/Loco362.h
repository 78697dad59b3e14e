#pragma once

#include <QColor>
#include <QString>

struct Kit;

// The class 362 electric locomotive: a 16.74 m double-cab body in blue with
// white cab ends, ribbed sides, four round side windows, two bogies and two
// pantographs (the rear one raised). Metres along the train, y up from the rail.
namespace Loco362 {

// Buffer face to buffer face.
inline constexpr double length = 16.74;

const QColor &white();
const QColor &lightBlue();
const QColor &blue();
const QColor &navy();
const QColor &frame();
const QColor &roofGrey();
const QColor &pane();

// The locomotive from its rear buffer face x0, nose towards +x; line is not drawn.
void draw(const Kit &kit, double x0, const QString &line);

// One cab end at the body end face `nose`: s = +1 for the front, -1 for the
// rear. Drawn inside the body clip.
void cab(const Kit &kit, double nose, double s);

} // namespace Loco362

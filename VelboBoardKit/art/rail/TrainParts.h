#pragma once

#include "art/ArtShapes.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

struct Kit;

namespace Canvas {
class Path;
}

// Running gear and roof equipment of the locomotive-hauled trains: rail
// wheels, the coach and locomotive bogies, side buffers, the coupler between
// two vehicles and the single-arm pantograph, with the few painting steps the
// coaches, locomotives and compositions share. Metres along the train from its
// rear end, y up from the rail.
namespace TrainParts {

// Palette of the running gear.
const QColor &steel();     // side frame of the coach bogie
const QColor &darkSteel(); // centre bolster of the coach bogie
const QColor &tyre();      // wheel tyre
const QColor &disc();      // wheel centre disc

// A rail wheel of radius r standing on the rail, centred on (x, r).
void wheel(const Kit &kit, double x, double r);
// A coach bogie with two wheels of radius 0.46.
void coachBogie(const Kit &kit, double centre, double wheelbase);
// A locomotive bogie with two wheels of radius r and its frame in `frame`.
void locoBogie(const Kit &kit, double centre, double wheelbase, double r, const QColor &frame);
// A side buffer standing on the body end face x, reaching length towards
// dir (+1 towards +x, -1 towards -x).
void buffer(const Kit &kit, double x, double dir, double length);
// Coupler bar, two brake hoses and a link at the joint x.
void coupling(const Kit &kit, double x);
// Two roof insulators and a single-arm pantograph on the roof at baseX:
// raised to the contact wire or folded onto its base, its knee towards -x
// (knee +1) or +x (knee -1).
void pantograph(const Kit &kit, double baseX, double roof, bool raised, double knee);

// ---- Painting steps the rail drawings share.

// The rectangle x0...x1, y0...y1 (y up), whichever end is larger.
QRectF box(double x0, double x1, double y0, double y1);
using ArtShapes::fill;
using ArtShapes::fillRounded;
using ArtShapes::headLamp;
using ArtShapes::shade;
using ArtShapes::stroke;
// A red tail lamp, without glow.
void tailLamp(const Kit &kit, const QRectF &rect, double corner);
// Gangway bellows over the joint x, y bottom...top: a dark block with eight
// pleat lines.
void bellows(const Kit &kit, double x, double bottom, double top);

} // namespace TrainParts

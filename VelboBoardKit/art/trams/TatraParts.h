#pragma once

#include "Kit.h"
#include "art/ArtShapes.h"
#include "canvas/Path.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <initializer_list>
#include <optional>

// What the Tatra trams (KT8, T3, T6A5, T2R) and the works tram built on the
// T3 draw alike: running gear, folding door leaves, the lit interior behind a
// door, lamps, the clipped body with its outline, and the fleet number of the
// second car of a pair.
namespace TatraParts {

inline constexpr QColor hub{84, 87, 92};
inline constexpr QColor bogieFrame{34, 35, 39};
inline constexpr QColor bolsterGrey{43, 45, 49};
inline constexpr QColor couplerHead{28, 29, 32};
inline constexpr QColor leafGlass{27, 35, 43};
inline constexpr QColor wiperGrey{42, 44, 48};
inline constexpr QColor mirrorHead{21, 23, 26};
inline constexpr QColor displayBox{5, 5, 5};
inline constexpr QColor displayText{200, 224, 58};
inline constexpr QColor unlitLamp{216, 210, 184};
inline constexpr QColor markerAmber{245, 138, 26};

// A bogie's frame, and the bolster over it when bolsterHalfWidth > 0.
struct Bogie
{
    double frameBottom = 0;
    double frameTop = 0;
    double bolsterHalfWidth = 0;
    double bolsterBottom = 0;
    double bolsterTop = 0;
};

// Two wheels 0.7 m across at centre -/+ 0.95 with their hubs (rear first), the
// frame 2.6 m long, then the bolster.
void bogie(Canvas::Context &context, double centre, const Bogie &bogie);

// The lit interior of a folding door opened to `open` (already clamped),
// centred on centre with halfWidth at full opening: nothing up to 0.02, the
// grab pole and stop button above 0.6. The floor is the step's top, top the
// interior's upper edge; the pole ends at the panel 0.14 m below it.
void doorInterior(Canvas::Context &context, double centre, double halfWidth, double floor, double top, double open);

// A glazed pane of a leaf: its bottom and height.
struct LeafPane
{
    double bottom = 0;
    double height = 0;
};

// One folding leaf from x, width wide, bottom...top: filled, glazed with the
// panes (0.2 to 0.8 of its width) while wider than 0.12 m, and outlined.
void leaf(const Kit &kit, double x, double width, double bottom, double top, const QColor &color,
          std::initializer_list<LeafPane> panes);

// The folding leaves of a door over left...right, perSide at each jamb, each
// leafWidth wide: the left side first from its jamb inwards, then the right.
void foldingLeaves(const Kit &kit, double left, double right, int perSide, double leafWidth, double bottom, double top,
                   const QColor &color, std::initializer_list<LeafPane> panes);

// A headlamp lit with its warm glow.
void headlamp(Canvas::Context &context, const QRectF &rect, double radius);
using ArtShapes::fillRounded;

// The outline stroked 0.025 m wide in black at alpha 0.55.
void strokeOutline(Canvas::Context &context, const Canvas::Path &outline);

// A body painted inside a clip to its outline, the outline stroked afterwards.
template<typename Paint>
void clippedBody(Canvas::Context &context, const Canvas::Path &outline, Paint &&paint)
{
    context.save();
    context.clip(outline);
    paint();
    context.restore();
    strokeOutline(context, outline);
}

// The number the other car of a pair shows: the fleet read as a whole decimal
// number (an optional sign, then ASCII digits only, within 64 bits) plus one.
// None for an absent, empty or malformed fleet, and at the largest 64-bit
// value, which has no successor.
std::optional<QString> followingFleet(const std::optional<QString> &fleet);

} // namespace TatraParts

#pragma once

#include "Kit.h"
#include "art/ArtShapes.h"
#include "canvas/Color.h"
#include "canvas/Context.h"
#include "canvas/Path.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <cstddef>

// The parts that the VarioLF2R, the EVO2 and the Stadler Nova draw alike,
// each with the numbers its model gives: running gear, bellows, roof boxes,
// the lit interior behind a door, lamps, mirrors and body sections. Every
// step sets its own colour and line, so none depends on what the one before
// it left in the context.
namespace LowFloorTram {

// A stretch along the vehicle, in metres from the rear end.
struct Span
{
    double start = 0;
    double end = 0;

    friend bool operator==(const Span &, const Span &) = default;
};

// Shared colours.
inline constexpr QColor wheelColor{23, 24, 27};
inline constexpr QColor markerAmber{245, 138, 26};
inline constexpr QColor doorButton{245, 196, 0};
inline constexpr QColor displayBackground{5, 5, 5};
inline constexpr QColor headlampFill{255, 246, 207};
inline constexpr QColor tailLamp{224, 21, 21};
// The roof boxes and pantograph arms of the Brno trams.
inline constexpr QColor roofBoxGrey{143, 147, 151};
inline constexpr QColor pantographYellow{226, 176, 30};

// The rectangle between two x, whichever way round, from bottom to top.
QRectF between(double x1, double x2, double bottom, double top);
using ArtShapes::disc;
using ArtShapes::rounded;
using ArtShapes::stroke;

// The panel shading over x0...x1 from top (light) down to bottom (dark).
void shade(Canvas::Context &context, double x0, double x1, double bottom, double top);

// A bogie's two wheels at centre -/+ spread, rear one first, each standing on
// the rail with its axle axleHeight high (its radius) and its hub.
void wheelPair(Canvas::Context &context, double centre, double spread, double axleHeight, double hubDiameter,
               const QColor &hub);

// The bellows between two sections: the body rectangle, then upright pleat
// lines from firstPleat every 0.045 m while below pleatLimit, over the body's height.
struct Bellows
{
    QRectF body;
    QColor fill;
    double firstPleat = 0;
    double pleatLimit = 0;
    QColor pleat;
};
void bellows(Canvas::Context &context, const Bellows &bellows);

// How many of first, first + step, ... lie below limit; counted, not
// accumulated, so rounding never adds or drops a line.
int countBelow(double first, double limit, double step);

// A roof box with its thin light edge along the top.
void roofBox(Canvas::Context &context, const QRectF &box, double radius, const QRectF &highlight, const QColor &color);

// An amber side marker 0.14 m wide centred on x, only when the section
// x0...x1 holds it.
void sideMarker(Canvas::Context &context, double x, double bottom, double top, double x0, double x1);

// The lit interior seen through a door, over left...right: back wall from
// base to top, lower panel above the floor, far-side window with its rail,
// the top band 0.14 m under top, the floor and its yellow edge.
void interior(Canvas::Context &context, double left, double right, double base, double floor, double top);
// The grab pole from the floor to poleTop at x, with its yellow handle.
void grabPole(Canvas::Context &context, double x, double floor, double poleTop);

// Fills path in colour with the headlamp's warm glow round it.
void glowingLamp(Canvas::Context &context, const Canvas::Path &path, const QColor &fill, const QColor &glow);
// The lamp glow of the Brno trams.
QColor warmGlow();

// The rear-view mirror: its arm stroked from `from` to `to`, then its housing.
void mirror(Canvas::Context &context, QPointF from, QPointF to, double armWidth, const QRectF &housing, double radius,
            const QColor &color);

// A body section: painted inside a clip to its outline by paintBody, then
// the outline stroked in black at alpha 0.5.
template<typename PaintBody>
void section(Canvas::Context &context, const Canvas::Path &outline, PaintBody &&paintBody)
{
    context.save();
    context.clip(outline);
    paintBody();
    context.restore();
    ArtShapes::strokeOutline(context, outline);
}

// Every section of the table, rear first: outlineOf(x0, x1, first, last)
// gives its outline, paintBody(x0, x1, first, last) paints it inside.
template<typename Sections, typename OutlineOf, typename PaintBody>
void sections(Canvas::Context &context, const Sections &table, OutlineOf &&outlineOf, PaintBody &&paintBody)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Named copies: older compilers cannot capture a structured binding in a lambda.
        const double x0 = table[i].start;
        const double x1 = table[i].end;
        const bool first = i == 0;
        const bool last = i + 1 == table.size();
        section(context, outlineOf(x0, x1, first, last), [&] { paintBody(x0, x1, first, last); });
    }
}

} // namespace LowFloorTram

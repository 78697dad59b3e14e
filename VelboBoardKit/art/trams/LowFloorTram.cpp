/*
 * Turns the measurements of a low-floor tram model into fills and strokes on the canvas. The parts
 * build on between for their rectangles, and bellows takes its number of pleats from countBelow.
 * No state is kept here, so a caller decides what covers what purely by the order of its calls.
 */
#include "art/trams/LowFloorTram.h"

#include <algorithm>
#include <cmath>

namespace LowFloorTram {

QRectF between(double x1, double x2, double bottom, double top)
{
    // Taking the smaller x and the absolute width lets callers pass mirrored ends; normalized does
    // the same for a bottom above the top.
    return QRectF(std::min(x1, x2), bottom, std::abs(x2 - x1), top - bottom).normalized();
}

void shade(Canvas::Context &context, double x0, double x1, double bottom, double top)
{
    ArtShapes::shade(context, between(x0, x1, bottom, top), top, bottom);
}

void wheelPair(Canvas::Context &context, double centre, double spread, double axleHeight, double hubDiameter,
               const QColor &hub)
{
    for (const double x : {centre - spread, centre + spread}) {
        disc(context, {x, axleHeight}, 2 * axleHeight, wheelColor);
        disc(context, {x, axleHeight}, hubDiameter, hub);
    }
}

int countBelow(double first, double limit, double step)
{
    // A zero step would never reach the limit and loop forever; written this way round, the test
    // also turns away NaN.
    if (!(step > 0))
        return 0;
    int count = 0;
    while (first + count * step < limit)
        ++count;
    return count;
}

void bellows(Canvas::Context &context, const Bellows &b)
{
    ArtShapes::fill(context, b.body, b.fill);
    const int pleats = countBelow(b.firstPleat, b.pleatLimit, 0.045);
    for (int i = 0; i < pleats; ++i) {
        const double x = b.firstPleat + 0.045 * i;
        // y rises here, so QRectF's bottom(), its larger y, is the upper edge of the bellows and
        // top() the lower one.
        stroke(context, Canvas::Path::line({x, b.body.bottom()}, {x, b.body.top()}), 0.012, b.pleat);
    }
}

void roofBox(Canvas::Context &context, const QRectF &box, double radius, const QRectF &highlight, const QColor &color)
{
    ArtShapes::fill(context, rounded(box, radius), color);
    ArtShapes::fill(context, highlight, Canvas::white(1, 0.18));
}

void sideMarker(Canvas::Context &context, double x, double bottom, double top, double x0, double x1)
{
    if (x0 < x && x < x1)
        ArtShapes::fill(context, rounded(between(x - 0.07, x + 0.07, bottom, top), 0.03), markerAmber);
}

void interior(Canvas::Context &context, double left, double right, double base, double floor, double top)
{
    const auto band = [&](double bottom, double upTo, const QColor &color) {
        ArtShapes::fill(context, between(left, right, bottom, upTo), color);
    };
    // Later bands cover earlier ones, so the order matters: the yellow edge comes last to lie
    // across the floor line, at 0.32 to 0.37 for a floor of 0.35. The heights 1.1 to 2.26 are
    // fixed, so floor has to stay below 1.1.
    band(base, top, QColor(239, 226, 190));
    band(floor, 1.1, QColor(201, 206, 211));
    band(1.22, 2.2, QColor(196, 219, 234));
    band(2.2, 2.26, QColor(58, 61, 66));
    band(top - 0.14, top, QColor(107, 90, 58));
    band(base, floor, QColor(68, 71, 76));
    band(floor - 0.03, floor + 0.02, QColor(242, 194, 0));
}

void grabPole(Canvas::Context &context, double x, double floor, double poleTop)
{
    stroke(context, Canvas::Path::line({x, floor}, {x, poleTop}), 0.045, QColor(213, 217, 221));
    ArtShapes::fill(context, rounded(between(x - 0.07, x + 0.07, 1.1, 1.38), 0.03), QColor(242, 194, 0));
}

void glowingLamp(Canvas::Context &context, const Canvas::Path &path, const QColor &fill, const QColor &glow)
{
    // The glow is a device-space shadow: 5 pixels whatever the picture's scale.
    context.save();
    // Set between save and restore, or the shadow would stay on for every later fill.
    context.setShadow({0, 0}, 5, glow);
    ArtShapes::fill(context, path, fill);
    context.restore();
}

QColor warmGlow()
{
    return Canvas::srgb(1.0, 0.93, 0.6, 0.95);
}

void mirror(Canvas::Context &context, QPointF from, QPointF to, double armWidth, const QRectF &housing, double radius,
            const QColor &color)
{
    stroke(context, Canvas::Path::line(from, to), armWidth, color);
    ArtShapes::fill(context, rounded(housing, radius), color);
}

} // namespace LowFloorTram

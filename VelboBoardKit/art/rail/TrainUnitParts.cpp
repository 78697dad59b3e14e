/*
 * Draws running gear, roof gear, lamps and gangways from plain measurements, so that each unit
 * passes its own sizes and positions. Nothing is kept between calls; apart from the pleat count,
 * each routine paints straight into the Kit's context, later shapes covering earlier ones. Callers
 * therefore decide what lies behind what by the order of their calls.
 */
#include "art/rail/TrainUnitParts.h"

#include "Kit.h"
#include "art/ArtShapes.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

namespace TrainUnitParts {

namespace {

using namespace ArtShapes;

constexpr double pleatPitch = 0.045;

// Half the shorter side as radius gives round ends; normalizing first keeps that radius from going
// negative for a rectangle given backwards.
void pill(const Kit &kit, const QRectF &rect, const QColor &color)
{
    const QRectF r = rect.normalized();
    fillRounded(kit, r, std::min(r.width(), r.height()) / 2, color);
}

} // namespace

// R is the wheel radius, so wheels centred at y = R touch the rail at 0. The frame reaches 0.75 *
// R past each axle: wheelbase 2.5 and wheel 0.85 give a half length of about 1.57.
void bogie(const Kit &kit, double centre, double wheelbase, double wheel, double frameTop, bool motor,
           const QColor &frame)
{
    const double R = wheel / 2;
    const double h = wheelbase / 2;
    const double xa = centre - h;
    const double xb = centre + h;
    const double L = h + 0.75 * R;

    // The motor goes down first and ends up behind the wheels and the frame.
    if (motor)
        fillRounded(kit, QRectF(xa + 0.7 * R, R - 0.22, wheelbase - 1.4 * R, 0.48), 0.08, Canvas::rgb255(51, 54, 59));

    for (const double x : {xa, xb}) {
        kit.context.setFillColor(Canvas::rgb255(22, 23, 26));
        kit.context.fillEllipse(circle(x, R, R));
        kit.context.setFillColor(Canvas::rgb255(69, 73, 79));
        kit.context.fillEllipse(circle(x, R, 0.8 * R));
        kit.context.setStrokeColor(Canvas::rgb255(122, 127, 134));
        kit.context.setLineWidth(0.02);
        kit.context.strokeEllipse(circle(x, R, 0.8 * R));
        kit.context.setFillColor(Canvas::rgb255(38, 40, 44));
        kit.context.fillEllipse(circle(x, R, 0.28 * R));
    }

    // The frame covers the upper part of the wheels and dips to R - 0.08 between them.
    kit.poly({{centre - L, R + 0.05},
              {centre - L, frameTop},
              {centre + L, frameTop},
              {centre + L, R + 0.05},
              {xb - 0.9 * R, R + 0.05},
              {xb - 1.15 * R, R - 0.08},
              {xa + 1.15 * R, R - 0.08},
              {xa + 0.9 * R, R + 0.05}},
             frame);

    for (const double x : {xa, xb}) {
        fillRounded(kit, QRectF(x - 0.17, R - 0.12, 0.34, 0.24), 0.04, Canvas::rgb255(58, 62, 68));
        // Ordering the two heights keeps the box upright even if frameTop lies below R + 0.12.
        fill(kit, box(x - 0.07, x + 0.07, std::min(R + 0.12, frameTop), std::max(R + 0.12, frameTop)),
             Canvas::rgb255(85, 89, 95));
    }

    fillRounded(kit, QRectF(centre - 0.32, frameTop - 0.02, 0.64, 0.18), 0.07, Canvas::rgb255(30, 32, 35));
}

void insulators(const Kit &kit, std::span<const double> at, double roof)
{
    for (const double x : at) {
        fill(kit, box(x - 0.05, x + 0.05, roof, roof + 0.18), Canvas::rgb255(138, 58, 42));
        for (const double shed : {0.03, 0.08, 0.13})
            fill(kit, box(x - 0.09, x + 0.09, roof + shed, roof + shed + 0.02), Canvas::rgb255(160, 74, 54));
    }
}

void headLamp(const Kit &kit, const QRectF &rect)
{
    // The save and restore confine the glow to this lamp; otherwise the shadow would stick to
    // whatever is drawn next.
    kit.context.save();
    kit.context.setShadow({0, 0}, 5, Canvas::white(1, 0.95));
    pill(kit, rect, Canvas::white(1));
    kit.context.restore();
}

void tailLamp(const Kit &kit, const QRectF &rect)
{
    pill(kit, rect, Canvas::rgb255(224, 21, 21));
}

void loweredPantograph(const Kit &kit, double baseX, double roof, bool kneeLeft)
{
    // s mirrors the arms and the head about baseX; the base plate keeps its place, 0.55 behind and
    // 0.45 ahead.
    const double s = kneeLeft ? -1 : 1;
    fill(kit, box(baseX - 0.55, baseX + 0.45, roof - 0.02, roof + 0.07), Canvas::rgb255(58, 61, 66));
    const QPointF knee(baseX + 1.5 * s, roof + 0.20);
    stroke(kit, {baseX - 0.25 * s, roof + 0.10}, knee, 0.07, Canvas::rgb255(138, 143, 150));
    stroke(kit, knee, {baseX - 0.2 * s, roof + 0.30}, 0.05, Canvas::rgb255(157, 162, 168));
    stroke(kit, {baseX - 0.85 * s, roof + 0.32}, {baseX + 0.45 * s, roof + 0.32}, 0.045, Canvas::rgb255(42, 44, 48));
}

// From 26.18 to 26.74 this gives 13, as the last pleat, at 26.72, is still left of the limit. A
// start at or past the limit gives 0.
int pleatCount(double start, double limit)
{
    // Counted on whole steps so that no rounding piles up along the run.
    int n = 0;
    while (start + pleatPitch * n < limit)
        ++n;
    return n;
}

void bellows(const Kit &kit, double x0, double x1, double y0, double y1, double pleatStart, double pleatLimit)
{
    fill(kit, box(x0, x1, y0, y1), Canvas::rgb255(30, 31, 34));
    const int pleats = pleatCount(pleatStart, pleatLimit);
    for (int k = 0; k < pleats; ++k) {
        // Computed the same way as in pleatCount, so that count and positions agree.
        const double x = pleatStart + pleatPitch * k;
        stroke(kit, {x, y0}, {x, y1}, 0.012, Canvas::rgb255(58, 60, 64));
    }
}

} // namespace TrainUnitParts

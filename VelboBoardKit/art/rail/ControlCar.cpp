/*
 * Paints one driving trailer with its cab at the high-x end. Running gear, underfloor boxes and
 * buffers go down first, then the body is painted inside a clip of its outline, and doors and tail
 * lamp follow outside that clip. The nose curve is one function of height, used by both the
 * outline and the windscreen, so the two stay in step. Colours come mostly from the comfortJet
 * coach paint, so the trailer matches the coaches.
 */
#include "art/rail/ControlCar.h"

#include "Kit.h"
#include "art/rail/TrainParts.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>

namespace ControlCar {

using TrainParts::box;

const TrainCoach::Paint &paint()
{
    static const TrainCoach::Paint p = TrainCoach::paint(TrainCoach::Style::comfortJet);
    return p;
}

const QColor &lightBlue()
{
    static const QColor c = Canvas::rgb255(93, 169, 233);
    return c;
}

// How far the front edge lies behind the foremost x at height y: 0 up to 1.45, then growing ever
// faster to 1.06 m at 4.05. At y = 2.75, c is 0.5 and the inset about 0.22 m. The clamp also keeps
// a negative base out of pow, which would return NaN.
double noseInset(double y)
{
    const double c = std::clamp((y - 1.45) / (4.05 - 1.45), 0.0, 1.0);
    return 1.06 * std::pow(c, 2.3);
}

namespace {

constexpr double top = 4.05;
constexpr double bottom = 0.92;

const QColor &glassSurround()
{
    static const QColor c = Canvas::rgb255(17, 20, 24);
    return c;
}

Canvas::Path outline(double a, double b)
{
    Canvas::Path p;
    p.moveTo(a, bottom);
    p.lineTo(a, top);
    p.lineTo(b - 1.06, top);
    // 52 steps of 0.05 m lead from 4.05 down to 1.45, where the inset reaches zero; changing top
    // means changing the count as well.
    for (int i = 0; i <= 52; ++i) {
        const double y = top - 0.05 * i;
        p.lineTo(b - noseInset(y), y);
    }
    p.lineTo(b, 1.45);
    p.lineTo(b, bottom);
    p.close();
    return p;
}

// Must run inside the outline's clip, because the fills reach 0.2 m past the nose and above the
// roof.
void body(const Kit &kit, double a, double b)
{
    const TrainCoach::Paint &pt = paint();
    const double x1 = b + 0.2;
    TrainParts::fill(kit, box(a, x1, 0, top + 0.1), pt.upper);
    TrainParts::fill(kit, box(a, x1, bottom, pt.split), pt.lower);
    TrainParts::fill(kit, box(a, x1, bottom, 1.08), Canvas::rgb255(185, 190, 196));
    if (pt.stripe)
        TrainParts::fill(kit, box(a, x1, pt.stripeBottom, pt.split), *pt.stripe);
    TrainParts::fill(kit, box(a, x1, 3.70, top + 0.1), pt.roof);
    TrainParts::fill(kit, box(a, b - 2.6, 3.62, 3.67), Canvas::rgb255(242, 195, 24));

    // A light blue area that covers the nose and tapers backwards to a tip 0.05 m high, just below
    // the stripe's lower edge.
    Canvas::Path sweep;
    sweep.moveTo(b + 0.2, 4.15);
    sweep.lineTo(b - 2.9, 4.15);
    sweep.quadTo({b - 3.4, 2.0}, {b - 6.4, pt.stripeBottom});
    sweep.lineTo(b - 6.4, pt.stripeBottom - 0.05);
    sweep.quadTo({b - 3.6, 1.5}, {b - 2.4, 1.45});
    sweep.lineTo(b + 0.2, 1.45);
    sweep.close();
    TrainParts::fill(kit, sweep, lightBlue());
    TrainParts::fill(kit, box(b - 1.1, b + 0.2, 1.45, 1.90), Canvas::rgb255(238, 240, 242));
    TrainParts::fill(kit, box(b - 0.6, b + 0.2, 1.45, 1.62), Canvas::rgb255(31, 45, 107));
    // Comes after the paintwork and before the windows, so the glass is not shaded.
    TrainParts::shade(kit, box(a, b + 0.2, bottom, top), top, bottom);

    TrainParts::fillRounded(kit, box(b - 2.95, b - 1.45, 2.20, 3.20), 0.18, glassSurround());
    kit.glass(b - 2.9, 2.25, 1.4, 0.9, 0.15, pt.pane);

    // Its outer edge lies 0.02 outside the nose profile; the body clip trims it.
    Canvas::Path windscreen;
    windscreen.moveTo(b - noseInset(2.35) + 0.02, 2.35);
    for (int i = 0; i <= 27; ++i) {
        const double y = 2.35 + 0.05 * i;
        windscreen.lineTo(b - noseInset(y) + 0.02, y);
    }
    windscreen.lineTo(b - noseInset(3.7) - 0.2, 3.7);
    windscreen.lineTo(b - noseInset(2.35) - 0.14, 2.35);
    windscreen.close();
    TrainParts::fill(kit, windscreen, Canvas::rgb255(21, 24, 28));

    TrainParts::fillRounded(kit, box(b - 4.95, b - 4.5, 2.30, 2.85), 0.06, glassSurround());
    kit.glass(b - 4.93, 2.32, 0.41, 0.51, 0.05, pt.pane);

    const double m = a + 2.45;
    // Ten equal pitches fill the space from a + 2.45 to b - 7.3. With the body 26.3 m long, that
    // is 16.55 / 10 = 1.655 m each, leaving panes of 1.475 m.
    const double p = (b - 7.3 - m) / 10;
    for (int k = 0; k < 10; ++k) {
        const double s = m + k * p;
        TrainParts::fillRounded(kit, box(s + 0.07, s + p - 0.07, 2.06, 2.98), 0.12, pt.frame);
        kit.glass(s + 0.09, 2.09, p - 0.18, 2.95 - 2.09, 0.1, pt.pane);
    }

    kit.textFixedScale(QStringLiteral("1"), Canvas::FontWeight::Bold, Canvas::white(1), {b - 7, 2.8}, 0.014);
}

} // namespace

void draw(const Kit &kit, double x0, double open)
{
    const double a = x0 + 0.15;
    const double b = x0 + 26.45;

    TrainParts::coachBogie(kit, a + 3.4, 2.5);
    TrainParts::coachBogie(kit, a + 22.4, 2.5);
    constexpr std::array<std::pair<double, double>, 5> boxes{
        {{6.15, 7.95}, {8.30, 10.90}, {11.25, 12.65}, {13.00, 15.60}, {15.95, 17.95}}};
    // The tops at 0.94 tuck 0.02 m under the body, whose lower edge is at 0.92, so no gap shows.
    for (const auto &[start, end] : boxes)
        TrainParts::fillRounded(kit, box(x0 + start, x0 + end, 0.45, 0.94), 0.05, Canvas::rgb255(36, 39, 43));
    TrainParts::buffer(kit, a, -1, 0.17);
    TrainParts::buffer(kit, b - 0.2, +1, 0.6);
    kit.poly({{b - 1.3, 0.15}, {b + 0.05, 0.15}, {b + 0.15, 0.45}, {b + 0.15, 1.45}, {b - 1.3, 1.45}},
             Canvas::rgb255(42, 45, 49));
    TrainParts::fill(kit, box(b - 1.2, b + 0.05, 0.18, 0.26), Canvas::rgb255(232, 178, 20));

    const Canvas::Path shape = outline(a, b);
    kit.context.save();
    kit.context.clip(shape);
    body(kit, a, b);
    kit.context.restore();
    TrainParts::stroke(kit, shape, 0.025, Canvas::white(0, 0.45));

    TrainCoach::door(kit, b - 5.85, false, TrainCoach::Style::comfortJet, paint(), open);
    TrainCoach::door(kit, a + 0.95, true, TrainCoach::Style::comfortJet, paint(), open);
    // Sticks out 0.03 m beyond the nose, so the body clip would cut it off.
    TrainParts::tailLamp(kit, box(b - 0.08, b + 0.03, 1.61, 1.75), 0.03);
}

} // namespace ControlCar

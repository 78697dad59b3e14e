/*
 * Paints a locomotive with sloped ends in side view, from the running gear up to the lamps. draw
 * first puts down the parts below and above the body, then clips to the outline while livery
 * paints the colour bands and both cabs, and leaves the clip before the edge line and lamps. cab
 * measures from the body face and multiplies by s, so one set of numbers gives both ends.
 */
#include "art/rail/LocoTraxx388.h"

#include "Kit.h"
#include "art/rail/TrainParts.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <QString>

namespace LocoTraxx388 {

using TrainParts::box;

const QColor &yellow()
{
    static const QColor c = Canvas::rgb255(246, 184, 26);
    return c;
}

const QColor &red()
{
    static const QColor c = Canvas::rgb255(200, 38, 46);
    return c;
}

const QColor &white()
{
    static const QColor c = Canvas::rgb255(241, 242, 243);
    return c;
}

const QColor &frame()
{
    static const QColor c = Canvas::rgb255(52, 56, 61);
    return c;
}

const QColor &roofGrey()
{
    static const QColor c = Canvas::rgb255(142, 147, 153);
    return c;
}

const QColor &pane()
{
    static const QColor c = Canvas::rgb255(34, 42, 50);
    return c;
}

namespace {

const QColor &cabBlack()
{
    static const QColor c = Canvas::rgb255(21, 24, 28);
    return c;
}

Canvas::Path outline(double a, double e)
{
    Canvas::Path p;
    p.moveTo(a + 0.05, 0.85);
    p.lineTo(a, 1.95);
    p.lineTo(a + 0.62, 3.5);
    p.quadTo({a + 0.72, 3.92}, {a + 1.15, 3.92});
    p.lineTo(e - 1.15, 3.92);
    p.quadTo({e - 0.72, 3.92}, {e - 0.62, 3.5});
    p.lineTo(e, 1.95);
    p.lineTo(e - 0.05, 0.85);
    p.close();
    return p;
}

// Pilot and brake hose at the body face A, w = -1 at the rear, +1 at the front.
void pilot(const Kit &kit, double A, double w)
{
    kit.poly({{A - 0.7 * w, 0.14}, {A + 0.12 * w, 0.14}, {A + 0.3 * w, 0.42}, {A + 0.3 * w, 0.85}, {A - 0.7 * w, 0.85}},
             Canvas::rgb255(240, 160, 16));
    TrainParts::stroke(kit, {A + 0.15 * w, 0.98}, {A + 0.35 * w, 0.66}, 0.06, Canvas::rgb255(138, 31, 26));
}

void livery(const Kit &kit, double a, double e)
{
    const double m = (a + e) / 2;
    TrainParts::fill(kit, box(a - 0.1, e + 0.1, 0, 4.02), yellow());
    TrainParts::fill(kit, box(a + 2.55, e - 2.55, 3.62, 4.02), roofGrey());
    TrainParts::fill(kit, box(a + 2.55, e - 2.55, 3.62, 3.65), Canvas::white(0, 0.25));
    // The panels are 1.5 wide and start 1.9 apart, leaving gaps of 0.4. The sixth ends at a +
    // 14.2, short of the roof band's end at a + 15.35.
    for (int k = 0; k < 6; ++k) {
        const double x = a + 3.2 + 1.9 * k;
        TrainParts::fillRounded(kit, box(x, x + 1.5, 3.68, 3.88), 0.03, Canvas::rgb255(124, 129, 135));
    }
    cab(kit, e, +1);
    cab(kit, a, -1);
    TrainParts::fill(kit, box(a - 0.1, e + 0.1, 0, 1.3), frame());
    TrainParts::fill(kit, box(a - 0.1, e + 0.1, 1.27, 1.30), Canvas::white(0, 0.3));
    TrainParts::shade(kit, box(a - 0.1, e + 0.1, 0.85, 3.92), 3.92, 0.85);
    for (const double x : {a + 6.5, e - 6.5})
        TrainParts::stroke(kit, {x, 1.3}, {x, 3.62}, 0.015, Canvas::white(0, 0.12));
    kit.textFixedScale(QStringLiteral("91 54 7 388 212-0"), Canvas::FontWeight::Medium, Canvas::white(1, 0.75),
                       {m, 1.12}, 0.006);
}

} // namespace

void cab(const Kit &kit, double nose, double s)
{
    const double n = nose;
    kit.poly({{n - 2.5 * s, 4.02},
              {n - 2.4 * s, 3.72},
              {n - 1.45 * s, 3.62},
              {n - 0.95 * s, 3.35},
              {n - 0.55 * s, 2.7},
              {n - 0.3 * s, 2.05},
              {n - 0.18 * s, 1.6},
              {n + 0.2 * s, 1.6},
              {n + 0.2 * s, 4.02}},
             white());

    // The red line meets the edge of the white panel at 3.72, 3.35 and 1.6 and curves past its
    // corners in between, so these points have to move in both shapes together.
    Canvas::Path contour;
    contour.moveTo(n - 2.4 * s, 3.72);
    contour.quadTo({n - 1.45 * s, 3.62}, {n - 0.95 * s, 3.35});
    contour.quadTo({n - 0.35 * s, 2.4}, {n - 0.18 * s, 1.6});
    TrainParts::stroke(kit, contour, 0.05, red());

    // The front edge lies 0.1 beyond the sloped body end, for example 0.02 back from the nose at
    // height 2.25 where the body is 0.12 back, so the body clip trims it to the slope.
    kit.poly({{n - 0.28 * s, 2.25}, {n - 0.8 * s, 3.4}, {n - 0.48 * s, 3.4}, {n - 0.02 * s, 2.25}}, cabBlack());

    const QPointF sideWindow[] = {{n - s, 2.55}, {n - 1.45 * s, 2.55}, {n - 1.45 * s, 3.3}, {n - 1.12 * s, 3.3}};
    kit.poly(sideWindow, cabBlack());
    // The glass rectangle reaches 0.05 past the window on every side, so this clip alone shapes it
    // and no gap opens along the slanted edge.
    kit.context.save();
    kit.context.clip(Canvas::Path::polygon(sideWindow));
    const QRectF sidePane = box(n - 1.5 * s, n - 0.95 * s, 2.5, 3.35);
    kit.glass(sidePane.left(), sidePane.top(), sidePane.width(), sidePane.height(), 0, pane());
    kit.context.restore();

    const QRectF door = box(n - 2.28 * s, n - 1.62 * s, 1.36, 3.48);
    // The edges are read back from the box so that d0 is the smaller x at both cabs; the window
    // and rails are symmetric about the door and need no sign.
    const double d0 = door.left();
    const double d1 = door.right();
    TrainParts::stroke(kit, Canvas::Path::roundedRect(door, 0.05, Canvas::RadiusRule::Uniform), 0.02,
                       Canvas::white(0, 0.45));
    TrainParts::fillRounded(kit, box(d0 + 0.14, d1 - 0.14, 2.65, 3.30), 0.05, cabBlack());
    kit.glass(d0 + 0.17, 2.68, (d1 - 0.17) - (d0 + 0.17), 3.27 - 2.68, 0.04, pane());
    for (const double x : {d0 - 0.05, d1 + 0.05})
        TrainParts::stroke(kit, {x, 1.4}, {x, 2.9}, 0.035, Canvas::rgb255(42, 45, 49));
}

void draw(const Kit &kit, double x0)
{
    // The buffers start 0.12 inside the body faces and reach 0.62, so with x0 = 0 the front one
    // ends at 18.28 + 0.62 = 18.9, the value of length.
    const double a = x0 + 0.5;
    const double e = x0 + 18.4;
    const double m = (a + e) / 2;

    const QColor bogieFrame = Canvas::rgb255(35, 38, 42);
    TrainParts::locoBogie(kit, m - 5.22, 2.6, 0.625, bogieFrame);
    TrainParts::locoBogie(kit, m + 5.22, 2.6, 0.625, bogieFrame);
    TrainParts::fillRounded(kit, box(m - 2.4, m + 2.4, 0.40, 0.90), 0.15, Canvas::rgb255(42, 45, 49));
    for (const auto &[x0Box, x1Box] : {std::pair{m - 1.9, m - 0.4}, std::pair{m + 0.4, m + 1.9}})
        TrainParts::fillRounded(kit, box(x0Box, x1Box, 0.50, 0.68), 0.08, Canvas::rgb255(68, 72, 78));
    TrainParts::buffer(kit, a + 0.12, -1, 0.62);
    TrainParts::buffer(kit, e - 0.12, +1, 0.62);
    pilot(kit, a, -1);
    pilot(kit, e, +1);
    TrainParts::pantograph(kit, a + 4, 3.92, true, +1);
    TrainParts::pantograph(kit, e - 4, 3.92, false, -1);

    const Canvas::Path shape = outline(a, e);
    kit.context.save();
    kit.context.clip(shape);
    livery(kit, a, e);
    kit.context.restore();
    TrainParts::stroke(kit, shape, 0.025, Canvas::white(0, 0.5));

    TrainParts::headLamp(kit, box(e - 0.08, e + 0.01, 1.55, 1.69), 0.03);
    // At height 3.3 the end has sloped back 0.54, so a lamp from 0.61 to 0.53 back sits on the
    // slope.
    TrainParts::headLamp(kit, box(e - 0.61, e - 0.53, 3.25, 3.35), 0.03);
    TrainParts::tailLamp(kit, box(a - 0.01, a + 0.08, 1.55, 1.69), 0.03);
}

} // namespace LocoTraxx388

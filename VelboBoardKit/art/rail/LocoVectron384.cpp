/*
 * Paints a locomotive whose curved ends follow one formula, noseInset: the outline, the navy
 * masks, the windscreens and the upper headlamp take their x from it. draw lays down the running
 * gear, clips to the outline while body paints the livery and calls cab for both ends, then leaves
 * the clip for the edge line and lamps.
 */
#include "art/rail/LocoVectron384.h"

#include "Kit.h"
#include "art/rail/TrainParts.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace LocoVectron384 {

using TrainParts::box;

const QColor &white()
{
    static const QColor c = Canvas::rgb255(238, 240, 242);
    return c;
}

const QColor &navy()
{
    static const QColor c = Canvas::rgb255(31, 45, 107);
    return c;
}

const QColor &frame()
{
    static const QColor c = Canvas::rgb255(51, 54, 59);
    return c;
}

const QColor &fairing()
{
    static const QColor c = Canvas::rgb255(43, 46, 51);
    return c;
}

const QColor &pane()
{
    static const QColor c = Canvas::rgb255(34, 42, 50);
    return c;
}

// The height is scaled to 0..1 over the 2.42 between 1.52 and 3.94, and the power makes the face
// lean gently at first: at 2.73, halfway up, the inset is only about 0.22. The clamp also keeps
// lower heights from giving NaN, which pow returns for a negative base with this exponent.
double noseInset(double y)
{
    const double c = std::clamp((y - 1.52) / 2.42, 0.0, 1.0);
    return 1.06 * std::pow(c, 2.3);
}

namespace {

const QColor &cabBlack()
{
    static const QColor c = Canvas::rgb255(21, 24, 28);
    return c;
}

Canvas::Path outline(double a, double b, double e)
{
    Canvas::Path p;
    p.moveTo(e, 0.91);
    p.lineTo(a, 0.91);
    p.lineTo(a, 1.52);
    // Steps of 0.05 end at 3.92, so the roof corner at 3.94 is added by hand; on the way down they
    // end at 1.54 and the point at 1.52 is added likewise. The 1.06 and 3.94 must match noseInset.
    for (int i = 0; i <= 48; ++i) {
        const double y = 1.52 + 0.05 * i;
        p.lineTo(a + noseInset(y), y);
    }
    p.lineTo(a + 1.06, 3.94);
    p.lineTo(b - 1.06, 3.94);
    for (int i = 0; i <= 48; ++i) {
        const double y = 3.94 - 0.05 * i;
        p.lineTo(b - noseInset(y), y);
    }
    p.lineTo(b, 1.52);
    p.lineTo(b, 0.91);
    p.close();
    return p;
}

void endGear(const Kit &kit, double A, double w)
{
    kit.poly(
        {{A - 0.75 * w, 0.13}, {A + 0.05 * w, 0.13}, {A + 0.2 * w, 0.45}, {A + 0.2 * w, 0.91}, {A - 0.75 * w, 0.91}},
        Canvas::rgb255(42, 45, 49));
    TrainParts::fill(kit, box(A - 0.7 * w, A + 0.05 * w, 0.16, 0.24), Canvas::rgb255(232, 178, 20));
    TrainParts::stroke(kit, {A + 0.1 * w, 0.98}, {A + 0.3 * w, 0.66}, 0.06, Canvas::rgb255(138, 31, 26));
}

// The navy mask over one nose, from 2.25 up to the roof, its inner edge 0.2
// inside the nose profile.
void mask(const Kit &kit, double N, double s)
{
    Canvas::Path p;
    // At 3.23 the edge jumps from about 1.22 to 0.68 inside the end face, which gives the mask a
    // flat underside level with the navy band that body paints from 3.23 to 3.43.
    const double top = N - (noseInset(3.43) + 0.6) * s;
    p.moveTo(top, 3.43);
    p.lineTo(top, 3.23);
    for (int i = 0; i < 20; ++i) {
        const double y = 3.23 - 0.05 * i;
        p.lineTo(N - (noseInset(y) + 0.2) * s, y);
    }
    p.lineTo(N + 0.1 * s, 2.25);
    p.lineTo(N + 0.1 * s, 4.04);
    p.lineTo(N - 1.2 * s, 4.04);
    p.close();
    TrainParts::fill(kit, p, navy());
}

void body(const Kit &kit, double a, double b)
{
    const double e = (a + b) / 2;
    TrainParts::fill(kit, box(a, b, 0, 4.04), white());
    TrainParts::fill(kit, box(a + 3.06, b - 3.06, 3.43, 4.04), fairing());
    // These are left edges, so mirroring takes the width into account: b - 4.96 + 1.6 is b - 3.36,
    // the counterpart of a + 3.36.
    for (const double x : {a + 3.36, a + 5.36, b - 6.96, b - 4.96})
        TrainParts::fillRounded(kit, box(x, x + 1.6, 3.53, 3.86), 0.03, Canvas::rgb255(26, 28, 31));
    TrainParts::fill(kit, box(a, b, 3.23, 3.43), navy());
    mask(kit, b, +1);
    mask(kit, a, -1);

    // A stripe narrows to a point over its rear 0.6, so a length below 0.6 would fold the shape.
    // The topmost, k = 10, runs from 3.01 to 3.085 and stays below the navy band at 3.23.
    for (int k = 0; k < int(stripes.size()); ++k) {
        const double L = stripes[size_t(k)];
        const double y = 1.66 + 0.135 * k;
        kit.poly({{b - L, y + 0.035}, {b - L + 0.6, y}, {b, y}, {b, y + 0.075}, {b - L + 0.6, y + 0.075}}, navy());
    }

    TrainParts::fill(kit, box(a, b, 0, 1.52), frame());
    TrainParts::fill(kit, box(a, b, 1.49, 1.52), Canvas::white(0, 0.3));
    TrainParts::shade(kit, box(a, b, 0.91, 3.94), 3.94, 0.91);
    // The cabs must come after the frame band here, because their yellow steps at 1.00 and 1.26
    // lie on it and would be painted over.
    cab(kit, b, +1);
    cab(kit, a, -1);
    kit.textFixedScale(QStringLiteral("91 54 7384 022-0"), Canvas::FontWeight::Medium, Canvas::white(1, 0.75),
                       {e, 1.32}, 0.006);
}

} // namespace

void cab(const Kit &kit, double nose, double s)
{
    auto X = [nose, s](double k) { return nose + k * s; };

    TrainParts::stroke(kit, {X(-0.96), 1.52}, {X(-0.96), 3.94}, 0.015, Canvas::white(0, 0.25));

    // Its outer edge lies 0.02 outside the nose profile; the body clip trims it.
    Canvas::Path windscreen;
    windscreen.moveTo(X(-(noseInset(2.5) - 0.02)), 2.5);
    // The samples end at 2.5 + 21 * 0.05 = 3.55, the height where the straight inner edge starts;
    // the count and that height belong together.
    for (int i = 0; i <= 21; ++i) {
        const double y = 2.5 + 0.05 * i;
        windscreen.lineTo(X(-(noseInset(y) - 0.02)), y);
    }
    windscreen.lineTo(X(-(noseInset(3.55) + 0.14)), 3.55);
    windscreen.lineTo(X(-(noseInset(2.5) + 0.1)), 2.5);
    windscreen.close();
    TrainParts::fill(kit, windscreen, cabBlack());

    const QRectF door = box(X(-2.62), X(-1.92), 1.54, 3.39);
    const double d0 = door.left();
    const double d1 = door.right();
    TrainParts::stroke(kit, Canvas::Path::roundedRect(door, 0.05, Canvas::RadiusRule::Uniform), 0.02,
                       Canvas::white(0, 0.45));
    TrainParts::fillRounded(kit, box(d0 + 0.1, d1 - 0.1, 2.63, 3.32), 0.06, cabBlack());
    kit.glass(d0 + 0.13, 2.66, (d1 - 0.13) - (d0 + 0.13), 3.29 - 2.66, 0.05, pane());
    for (const double x : {d0 - 0.06, d1 + 0.06})
        TrainParts::stroke(kit, {x, 1.7}, {x, 3.1}, 0.035, Canvas::rgb255(184, 188, 193));
    const QColor step = Canvas::rgb255(232, 178, 20);
    TrainParts::fill(kit, box(d0 + 0.08, d1 - 0.08, 1.00, 1.04), step);
    TrainParts::fill(kit, box(d0 + 0.08, d1 - 0.08, 1.26, 1.30), step);
}

void draw(const Kit &kit, double x0)
{
    // The buffers start 0.25 inside the body faces and reach 0.6, so with x0 = 0 the front one
    // ends at 18.38 + 0.6 = 18.98, the value of length.
    const double a = x0 + 0.35;
    const double b = x0 + 18.63;
    const double e = (a + b) / 2;

    const QColor bogieFrame = Canvas::rgb255(35, 38, 42);
    TrainParts::locoBogie(kit, e - 4.75, 3.0, 0.625, bogieFrame);
    TrainParts::locoBogie(kit, e + 4.75, 3.0, 0.625, bogieFrame);
    TrainParts::fillRounded(kit, box(e - 2.2, e + 2.2, 0.42, 0.96), 0.15, Canvas::rgb255(42, 45, 49));
    TrainParts::fillRounded(kit, box(e - 1.7, e + 1.7, 0.52, 0.70), 0.08, Canvas::rgb255(68, 72, 78));
    TrainParts::buffer(kit, a + 0.25, -1, 0.6);
    TrainParts::buffer(kit, b - 0.25, +1, 0.6);
    endGear(kit, a, -1);
    endGear(kit, b, +1);
    TrainParts::pantograph(kit, a + 4.6, 3.94, true, +1);
    TrainParts::pantograph(kit, b - 4.6, 3.94, false, -1);

    const Canvas::Path shape = outline(a, b, e);
    kit.context.save();
    kit.context.clip(shape);
    body(kit, a, b);
    kit.context.restore();
    TrainParts::stroke(kit, shape, 0.025, Canvas::white(0, 0.5));

    TrainParts::headLamp(kit, box(b - 0.1, b + 0.01, 1.83, 1.97), 0.03);
    // The lamp is centred on height 3.5, so its x follows the nose there, about 0.67 back from the
    // end face.
    const double p = b - noseInset(3.5);
    TrainParts::headLamp(kit, box(p - 0.06, p + 0.02, 3.455, 3.545), 0.03);
    TrainParts::tailLamp(kit, box(a - 0.01, a + 0.1, 1.83, 1.97), 0.03);
}

} // namespace LocoVectron384

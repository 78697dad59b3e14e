/*
 * Paints one electric locomotive in side view as stacked flat fills, in metres. draw places the
 * bogies, buffers, end gear and pantographs first, then clips to the outline while body and cab
 * paint shapes that overshoot it, and adds the edge line, door strips and lamps unclipped. Later
 * layers cover earlier ones, so the order of calls is part of the picture. Both ends share one set
 * of offsets, multiplied by +1 or -1.
 */
#include "art/rail/Loco362.h"

#include "Kit.h"
#include "art/rail/TrainParts.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

namespace Loco362 {

using TrainParts::box;

// The function-local static is built on the first call and lives until the program ends, so
// callers may keep the reference; the other paints here work the same way.
const QColor &white()
{
    static const QColor c = Canvas::rgb255(237, 239, 241);
    return c;
}

const QColor &lightBlue()
{
    static const QColor c = Canvas::rgb255(90, 166, 230);
    return c;
}

const QColor &blue()
{
    static const QColor c = Canvas::rgb255(59, 128, 210);
    return c;
}

const QColor &navy()
{
    static const QColor c = Canvas::rgb255(30, 47, 110);
    return c;
}

const QColor &frame()
{
    static const QColor c = Canvas::rgb255(58, 61, 66);
    return c;
}

const QColor &roofGrey()
{
    static const QColor c = Canvas::rgb255(157, 162, 168);
    return c;
}

const QColor &pane()
{
    static const QColor c = Canvas::rgb255(38, 48, 58);
    return c;
}

namespace {

const QColor &yellow()
{
    static const QColor c = Canvas::rgb255(232, 178, 20);
    return c;
}

// Serves both as the clip for the livery and as the edge line, so the two cannot drift apart. The
// end faces stand upright to 2.9, then lean in 0.15 up to the rounded roof edge at 4.22.
Canvas::Path outline(double a, double b)
{
    Canvas::Path p;
    p.moveTo(a, 0.8);
    p.lineTo(a, 2.9);
    p.lineTo(a + 0.15, 3.98);
    p.quadTo({a + 0.2, 4.22}, {a + 0.6, 4.22});
    p.lineTo(b - 0.6, 4.22);
    p.quadTo({b - 0.2, 4.22}, {b - 0.15, 3.98});
    p.lineTo(b, 2.9);
    p.lineTo(b, 0.8);
    p.close();
    return p;
}

// The offsets point outwards from the body face A once multiplied by w: at the rear, w = -1 puts
// the tip of the yellow plate at A - 0.36.
void endGear(const Kit &kit, double A, double w)
{
    kit.poly(
        {{A - 0.5 * w, 0.14}, {A + 0.22 * w, 0.14}, {A + 0.36 * w, 0.50}, {A + 0.36 * w, 0.82}, {A - 0.5 * w, 0.82}},
        yellow());
    TrainParts::fill(kit, box(A - 0.5 * w, A + 0.36 * w, 0.42, 0.46), Canvas::white(0, 0.25));
    TrainParts::fill(kit, box(A, A + 0.38 * w, 0.95, 1.02), Canvas::rgb255(85, 89, 95));
    TrainParts::stroke(kit, {A + 0.1 * w, 1.0}, {A + 0.3 * w, 0.7}, 0.06, Canvas::rgb255(138, 31, 26));
}

void body(const Kit &kit, double a, double b)
{
    const double e = (a + b) / 2;
    TrainParts::fill(kit, box(a, b, 0, 4.32), blue());
    // Sixteen ribs, a dark line with a light one right above it, from 1.45 to 3.74. They come
    // before the cabs, whose panels hide the rib ends.
    for (int i = 0; i < 16; ++i) {
        const double y = 1.45 + 0.15 * i;
        TrainParts::fill(kit, box(a, b, y, y + 0.025), Canvas::white(0, 0.13));
        TrainParts::fill(kit, box(a, b, y + 0.025, y + 0.04), Canvas::white(1, 0.1));
    }
    TrainParts::fill(kit, box(a, b, 3.88, 4.32), roofGrey());
    TrainParts::fill(kit, box(a, b, 3.88, 3.91), Canvas::white(0, 0.25));

    for (const double u : {3.36, 4.59})
        for (const double x : {a + u, b - u}) {
            kit.context.setFillColor(Canvas::rgb255(23, 25, 28));
            kit.context.fillEllipse(box(x - 0.33, x + 0.33, 3.2 - 0.33, 3.2 + 0.33));
            kit.context.save();
            kit.context.clip(Canvas::Path::ellipse(box(x - 0.28, x + 0.28, 3.2 - 0.28, 3.2 + 0.28)));
            kit.glass(x - 0.28, 2.92, 0.56, 0.56, 0, pane());
            kit.context.restore();
        }

    cab(kit, b, +1);
    cab(kit, a, -1);

    // Comes after the cabs because their white and navy panels run down to 0; this band cuts them
    // off at 1.31.
    TrainParts::fill(kit, box(a, b, 0, 1.31), frame());
    TrainParts::fill(kit, box(a, b, 1.27, 1.31), Canvas::white(0, 0.3));
    TrainParts::shade(kit, box(a, b, 0.8, 4.22), 4.22, 0.8);
    kit.textFixedScale(QStringLiteral("362 113-3"), Canvas::FontWeight::Medium, Canvas::white(1, 0.75), {e, 1.11},
                       0.0065);
}

} // namespace

void cab(const Kit &kit, double nose, double s)
{
    // Negative k runs into the body for either sign of s. With s = -1, box receives its x bounds
    // in descending order, so it has to accept both orders.
    auto X = [nose, s](double k) { return nose + k * s; };

    kit.poly({{X(0.3), 0}, {X(-0.95), 0}, {X(-0.95), 1.31}, {X(-1.48), 3.88}, {X(-1.6), 4.32}, {X(0.3), 4.32}},
             white());
    kit.poly({{X(-0.95), 0}, {X(-2.5), 0}, {X(-2.5), 1.31}, {X(-2.99), 3.88}, {X(-1.48), 3.88}, {X(-0.95), 1.31}},
             navy());
    // The white panel has just covered the roof band that body starts at 3.88. This puts grey back
    // from 4.02 up, so the cab stays white 0.14 higher than the sides.
    kit.poly({{X(0.3), 4.02}, {X(-1.6), 4.02}, {X(-1.75), 4.32}, {X(0.3), 4.32}}, roofGrey());
    TrainParts::fill(kit, box(X(-1.6), X(0.3), 4.0, 4.03), Canvas::white(0, 0.2));

    TrainParts::fill(kit, box(X(-0.1), X(0), 2.55, 4.0), lightBlue());
    TrainParts::stroke(kit, {X(-0.1), 1.31}, {X(-0.1), 4.0}, 0.015, Canvas::white(0, 0.18));

    TrainParts::fill(kit, box(X(-0.93), X(-0.16), 1.38, 2.74), Canvas::rgb255(211, 215, 219));
    for (int i = 0; i < 13; ++i) {
        const double y = 1.44 + 0.1 * i;
        TrainParts::fill(kit, box(X(-0.93), X(-0.16), y, y + 0.03), Canvas::rgb255(175, 180, 186));
    }

    TrainParts::fillRounded(kit, box(X(-0.82), X(-0.27), 2.88, 3.76), 0.1, Canvas::rgb255(23, 25, 28));
    const QRectF cabPane = box(X(-0.78), X(-0.31), 2.92, 3.72);
    kit.glass(cabPane.left(), cabPane.top(), cabPane.width(), cabPane.height(), 0.08, pane());

    // The door window keeps its picture-x offsets at both ends.
    const QRectF door = box(X(-1.9), X(-1.15), 1.39, 3.77);
    const double d0 = door.left();
    const double d1 = door.right();
    TrainParts::fill(kit, door, Canvas::rgb255(27, 43, 102));
    TrainParts::stroke(kit, Canvas::Path::rect(door), 0.02, Canvas::white(0, 0.45));
    TrainParts::fillRounded(kit, box(d0 + 0.09, d1 - 0.22, 2.90, 3.70), 0.06, Canvas::rgb255(23, 25, 28));
    kit.glass(d0 + 0.12, 2.93, (d1 - 0.25) - (d0 + 0.12), 3.67 - 2.93, 0.05, pane());
    TrainParts::fill(kit, box(d0 + 0.2, d1 - 0.2, 1.40, 1.50), yellow());

    TrainParts::stroke(kit, {X(-2.5), 1.31}, {X(-2.99), 3.88}, 0.015, Canvas::white(0, 0.12));
}

void draw(const Kit &kit, double x0, const QString &)
{
    // The buffers take 0.62 at either end: with x0 = 0 the body spans 0.62 to 16.12, and 16.12 +
    // 0.62 gives the 16.74 of length.
    const double a = x0 + 0.62;
    const double b = x0 + 16.12;
    const double e = (a + b) / 2;

    const QColor bogieFrame = Canvas::rgb255(36, 39, 43);
    TrainParts::locoBogie(kit, e - 4.15, 3.2, 0.625, bogieFrame);
    TrainParts::locoBogie(kit, e + 4.15, 3.2, 0.625, bogieFrame);
    TrainParts::fillRounded(kit, box(e - 2, e + 2, 0.42, 0.85), 0.2, Canvas::rgb255(42, 45, 49));
    TrainParts::fillRounded(kit, box(e - 1.5, e + 1.5, 0.50, 0.66), 0.08, Canvas::rgb255(68, 72, 78));
    TrainParts::buffer(kit, a, -1, 0.62);
    TrainParts::buffer(kit, b, +1, 0.62);
    endGear(kit, a, -1);
    endGear(kit, b, +1);
    TrainParts::pantograph(kit, a + 3.9, 4.2, true, +1);
    TrainParts::pantograph(kit, b - 3.9, 4.2, false, -1);

    const Canvas::Path shape = outline(a, b);
    kit.context.save();
    kit.context.clip(shape);
    body(kit, a, b);
    kit.context.restore();
    TrainParts::stroke(kit, shape, 0.025, Canvas::white(0, 0.5));

    const QColor seam = Canvas::rgb255(228, 230, 232);
    for (const double x : {b - 1.12, b - 1.92, a + 1.12, a + 1.92})
        TrainParts::stroke(kit, {x, 1.45}, {x, 3.72}, 0.04, seam);

    // The lamps stick out 0.02 past the end faces, so they are drawn after the body clip is gone.
    TrainParts::headLamp(kit, box(b - 0.07, b + 0.02, 1.57, 1.71), 0.03);
    TrainParts::headLamp(kit, box(b - 0.07, b + 0.02, 2.73, 2.83), 0.03);
    TrainParts::tailLamp(kit, box(a - 0.02, a + 0.07, 1.57, 1.71), 0.03);
}

} // namespace Loco362

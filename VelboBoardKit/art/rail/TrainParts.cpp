/*
 * Draws running gear and roof parts from plain shapes, each painter working back to front so that
 * later shapes cover earlier ones. The bogie painters call wheel first and then lay frame, axle
 * boxes and springs over it. Positions are absolute metres in the caller's coordinates, and box
 * accepts its corners in any order, which lets buffer reach either way with a signed direction.
 * The pantograph has one drawing, flipped about its base when the knee must point the other way.
 */
#include "art/rail/TrainParts.h"

#include "Kit.h"
#include "TramArt.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <algorithm>

namespace TrainParts {

const QColor &steel()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the other palette functions work alike.
    static const QColor c = Canvas::rgb255(43, 46, 51);
    return c;
}

const QColor &darkSteel()
{
    static const QColor c = Canvas::rgb255(26, 28, 31);
    return c;
}

const QColor &tyre()
{
    static const QColor c = Canvas::rgb255(20, 21, 23);
    return c;
}

const QColor &disc()
{
    static const QColor c = Canvas::rgb255(74, 78, 84);
    return c;
}

QRectF box(double x0, double x1, double y0, double y1)
{
    // Sorting both pairs keeps width and height from going negative. As y points up, the
    // rectangle's top() is its lower edge on the train.
    return QRectF(QPointF(std::min(x0, x1), std::min(y0, y1)), QPointF(std::max(x0, x1), std::max(y0, y1)));
}

void tailLamp(const Kit &kit, const QRectF &rect, double corner)
{
    fillRounded(kit, rect, corner, Canvas::rgb255(224, 21, 21));
}

void bellows(const Kit &kit, double x, double bottom, double top)
{
    fill(kit, box(x - 0.19, x + 0.19, bottom, top), Canvas::rgb255(24, 25, 27));
    // Pleats every 0.045 m from 0.16 behind the joint while short of 0.18 ahead of it.
    const QColor pleat = Canvas::rgb255(60, 63, 68);
    for (int k = 0; k < 8; ++k) {
        // The last line, k = 7, falls at x + 0.155, inside the block's half width of 0.19; a ninth
        // would land at x + 0.2, outside it.
        const double px = x - 0.16 + 0.045 * k;
        stroke(kit, {px, bottom}, {px, top}, 0.012, pleat);
    }
}

void wheel(const Kit &kit, double x, double r)
{
    // Circles share the centre (x, r), so the tyre touches the rail at y = 0. The disc at 0.8 * r
    // leaves a tyre ring of 0.2 * r, 0.092 for a radius of 0.46.
    auto circle = [&](double radius) { return box(x - radius, x + radius, r - radius, r + radius); };
    kit.context.setFillColor(tyre());
    kit.context.fillEllipse(circle(r));
    kit.context.setFillColor(disc());
    kit.context.fillEllipse(circle(0.8 * r));
    stroke(kit, Canvas::Path::ellipse(circle(0.55 * r)), 0.08 * r, Canvas::rgb255(58, 61, 66));
    kit.context.setFillColor(Canvas::rgb255(42, 44, 48));
    kit.context.fillEllipse(circle(0.22 * r));
}

void coachBogie(const Kit &kit, double centre, double wheelbase)
{
    const double c = centre;
    const double h = wheelbase / 2;
    // The fixed heights below belong to this radius: the axle boxes from 0.32 to 0.60 and their
    // caps are centred on 0.46. Another wheel size would need them all moved.
    wheel(kit, c - h, 0.46);
    wheel(kit, c + h, 0.46);
    fillRounded(kit, box(c - h - 0.4, c + h + 0.4, 0.50, 0.72), 0.08, steel());
    fillRounded(kit, box(c - 0.5, c + 0.5, 0.44, 0.88), 0.06, darkSteel());
    for (const double xw : {c - h, c + h}) {
        fillRounded(kit, box(xw - 0.17, xw + 0.17, 0.32, 0.60), 0.04, Canvas::rgb255(62, 66, 72));
        kit.context.setFillColor(Canvas::rgb255(90, 94, 100));
        kit.context.fillEllipse(box(xw - 0.07, xw + 0.07, 0.39, 0.53));
    }
    for (const double xs : {c - 0.75, c + 0.75})
        fillRounded(kit, box(xs - 0.22, xs + 0.22, 0.72, 0.90), 0.08, Canvas::rgb255(30, 32, 35));
    // Only the rod on the -x side shows.
    stroke(kit, {c - h - 0.3, 0.82}, {c - 0.9, 0.76}, 0.05, Canvas::rgb255(106, 110, 116));
}

void locoBogie(const Kit &kit, double centre, double wheelbase, double r, const QColor &frame)
{
    const double c = centre;
    const double h = wheelbase / 2;
    wheel(kit, c - h, r);
    wheel(kit, c + h, r);
    // Heights are counted from the axle, so the frame rises with larger wheels. Its lower edge
    // drops from r + 0.10 near the wheels to r - 0.12 in the middle.
    kit.poly({{c - h - 0.55, r + 0.10},
              {c - h - 0.55, r + 0.42},
              {c + h + 0.55, r + 0.42},
              {c + h + 0.55, r + 0.10},
              {c + h - 0.35, r + 0.10},
              {c + 0.45, r - 0.12},
              {c - 0.45, r - 0.12},
              {c - h + 0.35, r + 0.10}},
             frame);
    for (const double xw : {c - h, c + h}) {
        fillRounded(kit, box(xw - 0.2, xw + 0.2, r - 0.17, r + 0.20), 0.04, Canvas::rgb255(62, 66, 72));
        kit.context.setFillColor(Canvas::rgb255(85, 89, 95));
        kit.context.fillEllipse(box(xw - 0.09, xw + 0.09, r + 0.01 - 0.09, r + 0.01 + 0.09));
    }
    // Four coil-spring bars over each wheel, 0.08 apart.
    for (const double xw : {c - h, c + h})
        for (int i = 0; i < 4; ++i) {
            const double y = r + 0.45 + 0.08 * i;
            fillRounded(kit, box(xw - 0.16, xw + 0.16, y, y + 0.05), 0.02, Canvas::rgb255(58, 61, 66));
        }
    fillRounded(kit, box(c - 0.55, c + 0.55, r + 0.02, r + 0.42), 0.1, Canvas::rgb255(36, 39, 43));
}

void buffer(const Kit &kit, double x, double dir, double length)
{
    // dir scales the plate thicknesses as well as the reach, so it must be exactly 1 or -1. With x
    // = 0, dir = -1 and length 0.6, the tip is at -0.6 and the stem ends at -0.48.
    const double tip = x + dir * length;
    fill(kit, box(x, tip - 0.12 * dir, 0.93, 1.19), Canvas::rgb255(46, 49, 53));
    fill(kit, box(x, x + 0.22 * dir, 0.89, 1.23), Canvas::rgb255(37, 40, 44));
    fillRounded(kit, box(tip - 0.08 * dir, tip, 0.84, 1.28), 0.03, Canvas::rgb255(142, 146, 150));
}

void coupling(const Kit &kit, double x)
{
    const QColor hose = Canvas::rgb255(138, 31, 26);
    stroke(kit, {x - 0.45, 1.04}, {x + 0.45, 1.04}, 0.05, Canvas::rgb255(90, 94, 100));
    stroke(kit, {x - 0.35, 0.85}, {x - 0.05, 0.62}, 0.06, hose);
    stroke(kit, {x + 0.35, 0.85}, {x + 0.05, 0.62}, 0.06, hose);
    stroke(kit, {x - 0.25, 0.98}, {x + 0.25, 0.98}, 0.04, Canvas::rgb255(26, 26, 26));
}

namespace {

void pantographBody(const Kit &kit, double baseX, double roof, bool raised)
{
    const QColor insulator = Canvas::rgb255(201, 87, 46);
    fillRounded(kit, box(baseX - 0.5, baseX - 0.4, roof, roof + 0.2), 0.02, insulator);
    fillRounded(kit, box(baseX + 0.3, baseX + 0.4, roof, roof + 0.2), 0.02, insulator);
    // The raised height is the wire's, counted from the rail and independent of roof; folded, the
    // head stays 0.3 above the insulator tops.
    kit.pantograph(baseX, roof + 0.2, raised ? TramArt::wireHeightM : roof + 0.5, Canvas::rgb255(106, 110, 116),
                   Canvas::rgb255(74, 78, 84));
}

} // namespace

void pantograph(const Kit &kit, double baseX, double roof, bool raised, double knee)
{
    // Just the sign of knee counts, and zero is drawn like +1.
    if (knee >= 0) {
        pantographBody(kit, baseX, roof, raised);
        return;
    }
    // Mirrored about its base so the knee points towards +x.
    kit.context.save();
    // Together with the scale this maps x to 2 * baseX - x: for a base at 10, 9.5 becomes 10.5 and
    // 10 stays put. Scaling before translating would throw the drawing to the negative side.
    kit.context.translate(2 * baseX, 0);
    kit.context.scale(-1, 1);
    pantographBody(Kit{kit.context, !kit.mirrored, std::nullopt, 0}, baseX, roof, raised);
    kit.context.restore();
}

} // namespace TrainParts

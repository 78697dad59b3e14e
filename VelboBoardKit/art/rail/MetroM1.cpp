/*
 * Paints the train from back to front: running gear, joints and couplers, one body per car, then
 * the end lamps. carSpan and doorCentres turn the car count and index into positions, and the
 * outline, panes and doors are all built from them. Body colours, cab faces and the display are
 * painted under a clip to the car outline, which is lifted before the outline stroke and the
 * doors.
 */
#include "art/rail/MetroM1.h"

#include "Kit.h"
#include "art/ArtShapes.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <vector>

namespace MetroM1 {

namespace {

using namespace ArtShapes;

double runningStart(int k)
{
    return nose + pitch * k;
}

// Runs from the lower rear corner over the roof to the lower front corner. Both rear variants
// start at y 0.98 and both front variants end there, so close() adds a level bottom edge for any
// mix of cabs.
Canvas::Path outline(const CarSpan &span, bool rearCab, bool frontCab)
{
    const double s = span.start;
    const double e = span.end;
    Canvas::Path p;
    if (rearCab) {
        p.moveTo(s + 2.05, 0.98);
        p.lineTo(s + 1.15, 0.56);
        p.lineTo(s + 0.3, 0.56);
        p.quadTo({s, 0.56}, {s, 0.9});
        p.lineTo(s, 1.45);
        p.lineTo(s + 0.42, 3.3);
        p.quadTo({s + 0.5, 3.67}, {s + 0.92, 3.67});
    } else {
        p.moveTo(s, 0.98);
        p.lineTo(s, 3.42);
        p.quadTo({s, 3.67}, {s + 0.25, 3.67});
    }
    if (frontCab) {
        p.lineTo(e - 0.92, 3.67);
        p.quadTo({e - 0.5, 3.67}, {e - 0.42, 3.3});
        p.lineTo(e, 1.45);
        p.lineTo(e, 0.9);
        p.quadTo({e, 0.56}, {e - 0.3, 0.56});
        p.lineTo(e - 1.15, 0.56);
        p.lineTo(e - 2.05, 0.98);
    } else {
        p.lineTo(e - 0.25, 3.67);
        p.quadTo({e, 3.67}, {e, 3.42});
        p.lineTo(e, 0.98);
    }
    p.close();
    return p;
}

void runningGear(const Kit &kit, double A)
{
    // The bogies sit 3.1 m from each end of the 18.76 m body, as 18.76 - 3.1 = 15.66.
    for (const double b : {A + 3.1, A + 15.66}) {
        fillRounded(kit, box(b - 1.75, b + 1.75, 0.28, 0.80), 0.1, Canvas::rgb255(27, 29, 32));
        for (const double x : {b - 1.05, b + 1.05}) {
            kit.context.setFillColor(Canvas::rgb255(20, 21, 23));
            kit.context.fillEllipse(circle(x, 0.42, 0.42));
            kit.context.setFillColor(Canvas::rgb255(63, 67, 72));
            kit.context.fillEllipse(circle(x, 0.42, 0.27));
            kit.context.setFillColor(Canvas::rgb255(27, 29, 32));
            kit.context.fillEllipse(circle(x, 0.42, 0.09));
        }
    }
    const double h = A + 5.5;
    const std::array<std::array<double, 2>, 4> boxes{
        {{h, h + 2.1}, {h + 2.32, h + 3.62}, {h + 3.84, h + 6.14}, {h + 6.36, h + 7.76}}};
    for (const auto &[a, b] : boxes) {
        fillRounded(kit, box(a, b, 0.22, 1.0), 0.05, under);
        fill(kit, box(a + 0.1, b - 0.1, 0.46, 0.49), Canvas::rgb255(74, 78, 84));
    }
}

void windows(const Kit &kit, double bandStart, double bandEnd, const std::array<double, 4> &c)
{
    // Consecutive pairs bound the five stretches beside and between the doorways; stepping by two
    // skips the doorways.
    const std::array<double, 10> breaks{bandStart,   c[0] - 0.68, c[0] + 0.68, c[1] - 0.68, c[1] + 0.68,
                                        c[2] - 0.68, c[2] + 0.68, c[3] - 0.68, c[3] + 0.68, bandEnd};
    for (std::size_t i = 0; i < breaks.size(); i += 2) {
        const double a = breaks[i] + 0.16;
        const double b = breaks[i + 1] - 0.16;
        // In a car without cabs, a 3.44 m stretch between doors loses 0.32 to its margins and gets
        // two panes of 1.52 with a 0.08 bar. The end stretches keep 1.06 and get one pane. Beside
        // a cab only 0.03 is left, so nothing is drawn.
        const double w = b - a;
        if (w <= 0.6)
            continue;
        if (w <= 1.8) {
            kit.glass(a, 1.92, w, 0.96, 0.07, paneTint);
        } else {
            const double mid = (a + b) / 2;
            kit.glass(a, 1.92, mid - 0.04 - a, 0.96, 0.07, paneTint);
            kit.glass(mid + 0.04, 1.92, b - mid - 0.04, 0.96, 0.07, paneTint);
        }
    }
}

void carBody(const Kit &kit, int n, int k, const QString &label, double doorsOpen)
{
    const CarSpan span = carSpan(n, k);
    const double s = span.start;
    const double e = span.end;
    const bool rearCab = k == 0;
    const bool frontCab = k == n - 1;
    const Canvas::Path P = outline(span, rearCab, frontCab);
    const std::array<double, 4> c = doorCentres(n, k);

    // The fills are plain rectangles that reach past the body; this clip gives them the sloped cab
    // faces and rounded roof corners.
    kit.context.save();
    kit.context.clip(P);
    fill(kit, box(s, e, 0, 3.77), silver);
    fill(kit, box(s, e, 3.37, 3.77), roofEdge);
    fill(kit, box(s, e, 0.98, 1.08), Canvas::rgb255(139, 144, 151));
    shade(kit, box(s, e, 0.56, 3.67), 3.67, 0.56);
    fill(kit, box(s, e, 3.34, 3.37), Canvas::white(1, 0.35));

    fill(kit, box(rearCab ? s + 1.7 : s, frontCab ? e - 1.7 : e, 1.5, 1.76), stripe);
    const double bandStart = rearCab ? s + 1.72 : s + 0.12;
    const double bandEnd = frontCab ? e - 1.72 : e - 0.12;
    fill(kit, box(bandStart, bandEnd, 1.76, 3.06), black);

    // A single car passes both tests and gets a face at each end.
    if (frontCab)
        cabEnd(kit, length(n), -1);
    if (rearCab)
        cabEnd(kit, 0, 1);

    windows(kit, bandStart, bandEnd, c);

    // Centred over the bar between the two middle panes, so it must be painted after them. The box
    // runs from -0.66 to +0.58, whose middle is the -0.04 used for the text.
    const double display = (c[1] + c[2]) / 2;
    fill(kit, box(display - 0.66, display + 0.58, 2.58, 2.84), Canvas::rgb255(5, 5, 5));
    kit.text(label, Canvas::FontWeight::Heavy, amber, {display - 0.04, 2.71}, 0.01, 1.14);
    kit.context.restore();

    // Stroked outside the clip, which would cut off the outer half of the line. The doors follow
    // so that open leaves cover the panes they slide across.
    stroke(kit, P, 0.025, Canvas::white(0, 0.5));
    for (const double centre : c)
        door(kit, centre, doorsOpen);
}

} // namespace

// Only the outer end of the first and last car gains the nose. Two cars span 0 to 19.075 and
// 19.521 to 38.596, which equals length(2).
CarSpan carSpan(int cars, int k)
{
    const double A = runningStart(k);
    return {k == 0 ? A - nose : A, k == cars - 1 ? A + bodyLength + nose : A + bodyLength};
}

// The outer doors keep a fixed distance from the car ends, larger beside a cab, and the inner two
// divide the rest evenly. For the rear car of several the spacing is (19.075 - 2.75 - 2.18) / 3 =
// 4.715.
std::array<double, 4> doorCentres(int cars, int k)
{
    const CarSpan span = carSpan(cars, k);
    const double first = span.start + (k == 0 ? 2.75 : 2.18);
    const double last = span.end - (k == cars - 1 ? 2.75 : 2.18);
    const double spacing = (last - first) / 3;
    return {first, first + spacing, first + 2 * spacing, last};
}

void draw(const Kit &kit, int cars, const QString &line, const QString &headsign, double doorsOpen)
{
    const int n = std::max(cars, 1);
    const double T = length(n);

    for (int k = 0; k < n; ++k)
        runningGear(kit, runningStart(k));

    for (int k = 0; k + 1 < n; ++k) {
        const double e = carSpan(n, k).end;
        const double next = carSpan(n, k + 1).start;
        const double m = (e + next) / 2;
        fill(kit, box(e - 0.1, next + 0.1, 0.72, 0.86), Canvas::rgb255(74, 78, 84));
        fill(kit, box(m - 0.09, m + 0.09, 0.66, 0.92), Canvas::rgb255(51, 54, 59));
        fill(kit, box(e, e + 0.1, 1.2, 3.2), Canvas::rgb255(29, 31, 34));
        fill(kit, box(next - 0.1, next, 1.2, 3.2), Canvas::rgb255(29, 31, 34));
    }

    fill(kit, box(T - 0.5, T + 0.12, 0.68, 0.82), Canvas::rgb255(90, 94, 100));
    fillRounded(kit, box(T + 0.04, T + 0.3, 0.62, 0.90), 0.08, Canvas::rgb255(142, 146, 150));
    fill(kit, box(-0.12, 0.5, 0.68, 0.82), Canvas::rgb255(90, 94, 100));
    fillRounded(kit, box(-0.3, -0.04, 0.62, 0.90), 0.08, Canvas::rgb255(142, 146, 150));

    const QString label = line + QStringLiteral("  ") + headsign;
    for (int k = 0; k < n; ++k)
        carBody(kit, n, k, label, doorsOpen);

    // The glow is a white shadow without offset; save and restore keep it off the red rear lamp
    // painted next.
    kit.context.save();
    kit.context.setShadow({0, 0}, 5, Canvas::white(1, 0.95));
    fillRounded(kit, box(T - 0.12, T + 0.01, 1.22, 1.42), 0.03, Canvas::white(1));
    kit.context.restore();
    fillRounded(kit, box(-0.01, 0.12, 1.22, 1.42), 0.03, Canvas::rgb255(224, 21, 21));
}

// Offsets times sign point from the train end into the car, so one set of numbers serves both
// cabs. The slanted edges repeat the lean in outline, 0.42 per 1.85 m: from y 1.45 to 3.5 that is
// 0.4654, and 0.34 + 0.4654 gives 0.8054. Changing the lean there means recalculating these
// corners.
void cabEnd(const Kit &kit, double x, double sign)
{
    const double o = sign;
    kit.poly({{x - 0.2 * o, 1.52}, {x + 0.34 * o, 1.52}, {x + 0.8054054 * o, 3.5}, {x - 0.2 * o, 3.5}}, black);
    kit.poly({{x + 0.36 * o, 1.5}, {x + 0.66 * o, 1.5}, {x + 1.0981622 * o, 3.38}, {x + 0.7981622 * o, 3.38}}, stripe);

    // Picks the left edge for either sign: x + 1.02 at the rear cab, x - 1.63 at the front.
    const double a = std::min(x + 1.02 * o, x + 1.63 * o);
    fillRounded(kit, box(a, a + 0.61, 1.86, 3.0), 0.06, black);
    kit.glass(std::min(x + 1.07 * o, x + 1.58 * o), 1.92, 0.51, 1.02, 0.05, paneTint);

    kit.poly({{x + 1.7 * o, 1.5}, {x + 1.7 * o, 1.76}, {x + 1.5 * o, 1.76}, {x + 0.97 * o, 1.55}, {x + 1.25 * o, 1.5}},
             stripe);
    stroke(kit, {x + 1.42 * o, 1.48}, {x + 0.99 * o, 1.52}, 0.035, black);

    const QColor outline = Canvas::white(0, 0.35);
    stroke(kit, {x + 0.95 * o, 1.04}, {x + 0.95 * o, 3.06}, 0.02, outline);
    stroke(kit, {x + 1.7 * o, 1.04}, {x + 1.7 * o, 3.06}, 0.02, outline);
    stroke(kit, {x + 0.95 * o, 3.06}, {x + 1.7 * o, 3.06}, 0.02, outline);
    stroke(kit, {x + 1.8 * o, 1.55}, {x + 1.8 * o, 2.5}, 0.035, Canvas::rgb255(218, 221, 224));
    const double step = std::min(x + 0.12 * o, x + 0.55 * o);
    fillRounded(kit, box(step, step + 0.43, 0.74, 0.88), 0.04, Canvas::rgb255(58, 61, 66));
}

void interior(const Kit &kit, double x0, double x1, double top, std::optional<double> poleAt)
{
    fill(kit, box(x0, x1, 1.02, top), Canvas::rgb255(241, 231, 200));
    fill(kit, box(x0, x1, 1.10, 1.95), Canvas::rgb255(218, 221, 224));
    fill(kit, box(x0, x1, 2.00, 2.80), Canvas::rgb255(74, 86, 95));
    fill(kit, box(x0, x1, 1.40, 1.88), Canvas::rgb255(181, 48, 31));
    fill(kit, box(x0, x1, top - 0.14, top), Canvas::rgb255(107, 90, 58));
    fill(kit, box(x0, x1, 1.02, 1.10), Canvas::rgb255(74, 77, 82));
    fill(kit, box(x0, x1, 1.07, 1.12), Canvas::rgb255(242, 194, 0));
    if (poleAt)
        stroke(kit, {*poleAt, 1.1}, {*poleAt, top - 0.14}, 0.05, Canvas::rgb255(224, 106, 43));
}

void door(const Kit &kit, double center, double open)
{
    const double c = center;
    // Full travel is 0.68 * 0.98 = 0.6664, so a sliver of each leaf stays in the doorway. The pole
    // appears once d passes 0.4, at about 0.6 open.
    const double d = 0.68 * 0.98 * DoorOpening::clamped(open);
    if (d > 0.01)
        interior(kit, c - d, c + d, 3.06, d > 0.4 ? std::optional<double>(c) : std::nullopt);

    for (const double l0 : {c - 0.68 - d, c + d}) {
        const double l1 = l0 + 0.68;
        fill(kit, box(l0, l1, 1.02, 3.06), leafGrey);
        fill(kit, box(l0, l1, 1.5, 1.76), stripe);
        fill(kit, box(l0, l1, 1.76, 3.06), black);
        kit.glass(l0 + 0.1, 1.92, 0.48, 0.96, 0.05, paneTint);
        kit.context.setStrokeColor(Canvas::white(0, 0.45));
        kit.context.setLineWidth(0.02);
        kit.context.strokeRect(box(l0, l1, 1.02, 3.06));
    }

    if (d < 0.05) {
        stroke(kit, {c, 1.76}, {c, 3.03}, 0.04, stripe);
        kit.context.setFillColor(Canvas::rgb255(30, 155, 75));
        kit.context.fillEllipse(circle(c + 0.16, 1.63, 0.045));
    }
}

} // namespace MetroM1

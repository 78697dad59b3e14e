/*
 * Paints a metro train of two or more cars in side view, with a cab at either end of the train.
 * draw places the links between the cars first, then the cars, then the head and tail lamps; the
 * first car is drawn mirrored, so car only has to know a cab at its high x end. car paints the
 * underfloor parts, then the body inside the bodyPath clip, then the doors on top without that
 * clip. The opening value passes unchanged from draw through car to door, which limits it.
 */
#include "art/rail/Metro8171M.h"

#include "Kit.h"
#include "art/ArtShapes.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

namespace Metro8171M {

namespace {

using namespace ArtShapes;

void pane(const Kit &kit, double x, double y, double w, double h, double r)
{
    kit.glass(x, y, w, h, r, paneTint);
}

// A side window: outer and inner frame around `panes`, centred at c, half
// widths given for the outer frame.
void frames(const Kit &kit, double c, double outerHalf)
{
    fillRounded(kit, box(c - outerHalf, c + outerHalf, 1.955, 2.995), 0.13, Canvas::rgb255(26, 28, 31));
    const double inner = outerHalf - 0.045;
    fillRounded(kit, box(c - inner, c + inner, 2.00, 2.95), 0.1, Canvas::rgb255(201, 204, 207));
}

void endWindow(const Kit &kit, double c)
{
    frames(kit, c, 0.285);
    pane(kit, c - 0.205, 2.035, 0.41, 0.88, 0.07);
}

// Parts that run to x + 0.2 count on the body clip set by car to trim them at the curved front.
void cabEnd(const Kit &kit, double x)
{
    // Leads the red side band from 1.39..1.56 down to 1.06..1.23 towards the front. car stops its
    // own band at x1 - 2.0, so the two overlap by 0.02.
    kit.poly({{x - 2.02, 1.39},
              {x - 2.02, 1.56},
              {x - 1.86, 1.56},
              {x - 1.5, 1.23},
              {x - 0.5, 1.23},
              {x - 0.5, 1.06},
              {x - 1.56, 1.06},
              {x - 1.92, 1.39}},
             red);

    fill(kit, box(x - 0.5, x + 0.2, 1.47, 3.76), silver);
    fill(kit, box(x - 0.5, x + 0.2, 0, 1.47), white);
    // The silver and white just painted hide the shading that car applied, so this strip is shaded
    // again with the same limits.
    shade(kit, box(x - 0.5, x + 0.2, 0.8, 3.66), 3.66, 0.8);

    kit.poly({{x - 0.38, 3.76}, {x - 0.3, 3.36}, {x - 0.1, 3.2}, {x + 0.2, 3.2}, {x + 0.2, 3.76}}, mask);
    fill(kit, box(x - 0.1, x + 0.2, 1.5, 3.25), mask);
    fill(kit, box(x - 0.1, x + 0.2, 1.94, 3.0), Canvas::rgb255(26, 32, 40));

    stroke(kit, {x - 0.5, 0.8}, {x - 0.5, 3.66}, 0.02, Canvas::white(0, 0.28));
    stroke(kit, {x - 0.1, 1.5}, {x - 0.1, 3.25}, 0.02, Canvas::white(0, 0.4));

    fillRounded(kit, box(x - 1.07, x - 0.63, 1.80, 2.93), 0.06, Canvas::rgb255(22, 24, 27));
    pane(kit, x - 1.04, 1.83, 0.38, 0.57, 0.04);
    pane(kit, x - 1.04, 2.46, 0.38, 0.44, 0.04);
    const QColor outline = Canvas::white(0, 0.4);
    stroke(kit, {x - 1.16, 1.03}, {x - 1.16, 3.0}, 0.02, outline);
    stroke(kit, {x - 0.54, 1.03}, {x - 0.54, 3.0}, 0.02, outline);
    stroke(kit, {x - 1.16, 3.0}, {x - 0.54, 3.0}, 0.02, outline);
    fill(kit, box(x - 0.66, x - 0.57, 1.66, 1.70), Canvas::rgb255(58, 61, 66));

    stroke(kit, {x - 0.43, 1.5}, {x - 0.43, 2.4}, 0.035, Canvas::rgb255(226, 228, 230));
    stroke(kit, {x - 0.43, 1.5}, {x - 0.43, 2.4}, 0.008, Canvas::white(0, 0.25));
}

void door(const Kit &kit, double c, double open)
{
    // How far each leaf has moved from the middle. Fully open it is 0.586 of the leaf's 0.604, so
    // 0.018 of each leaf still shows; half open gives 0.293 and a gap of 0.586.
    const double s = 0.58588 * DoorOpening::clamped(open);
    const QRectF opening = box(c - 0.604, c + 0.604, 1.03, 3.0);

    kit.context.save();
    kit.context.clipToRect(opening);
    fill(kit, opening, mask);

    if (s > 0.01) {
        fill(kit, box(c - s, c + s, 1.0, 3.0), Canvas::rgb255(240, 232, 207));
        const double m = std::min(s, 0.5);
        fill(kit, box(c - m, c + m, 1.72, 2.88), Canvas::rgb255(196, 58, 48));
        // The two windows are m - 0.15 wide, so their boxes would turn inside out below m = 0.15;
        // the limit of 0.2 keeps them wider than 0.05.
        if (m > 0.2) {
            fillRounded(kit, box(c - m + 0.1, c - 0.05, 1.82, 2.80), 0.08, Canvas::rgb255(57, 68, 76));
            fillRounded(kit, box(c + 0.05, c + m - 0.1, 1.82, 2.80), 0.08, Canvas::rgb255(57, 68, 76));
        }
        fill(kit, box(c - s, c + s, 2.88, 3.0), Canvas::rgb255(107, 90, 58));
        fill(kit, box(c - s, c + s, 1.0, 1.46), Canvas::rgb255(167, 154, 128));
        fill(kit, box(c - s, c + s, 1.06, 1.11), Canvas::rgb255(242, 194, 0));
        if (s > 0.4) {
            stroke(kit, {c, 1.10}, {c, 2.88}, 0.05, red);
            stroke(kit, {c - s + 0.08, 2.0}, {c - s + 0.08, 2.88}, 0.04, red);
            stroke(kit, {c + s - 0.08, 2.0}, {c + s - 0.08, 2.88}, 0.04, red);
        }
    }

    // l is a leaf's left edge: the left leaf ends at c - s, the right one starts at c + s. They
    // come after the interior to cover it, and the clip to the opening hides the part that has
    // slid past its edge.
    for (const double l : {c - 0.604 - s, c + s}) {
        const double r = l + 0.604;
        fill(kit, box(l, r, 1.03, 3.0), red);
        fill(kit, box(l, r, 1.03, 1.67), white);
        fill(kit, box(l, r, 1.39, 1.56), red);
        fillRounded(kit, box(l + 0.13, r - 0.13, 1.76, 2.86), 0.12, Canvas::rgb255(22, 24, 27));
        pane(kit, l + 0.16, 1.79, 0.284, 1.04, 0.1);
        shade(kit, box(l, r, 1.03, 3.0), 3.0, 1.03);
        kit.context.setStrokeColor(Canvas::white(0, 0.45));
        kit.context.setLineWidth(0.02);
        kit.context.strokeRect(box(l, r, 1.03, 3.0));
    }

    if (s < 0.05)
        stroke(kit, {c, 1.03}, {c, 3.0}, 0.035, Canvas::rgb255(22, 24, 27));
    // Leaving the clip first lets the frame line below show at full width; inside it the outer
    // half would be cut off.
    kit.context.restore();

    kit.context.setStrokeColor(Canvas::white(0, 0.5));
    kit.context.setLineWidth(0.02);
    kit.context.strokeRect(opening);
    fill(kit, box(c - 0.604, c + 0.604, 1.0, 1.03), Canvas::rgb255(111, 116, 121));
    fillRounded(kit, box(c - 0.07, c + 0.07, 3.10, 3.19), 0.02,
                s > 0.05 ? Canvas::rgb255(255, 90, 58) : Canvas::rgb255(122, 26, 20));
}

void bogie(const Kit &kit, double b)
{
    fillRounded(kit, box(b - 1.7, b + 1.7, 0.30, 0.86), 0.1, Canvas::rgb255(27, 29, 32));
    // Centre height and radius are both 0.39, so the wheels touch the rail at 0.
    for (const double x : {b - 1.05, b + 1.05}) {
        kit.context.setFillColor(Canvas::rgb255(20, 21, 23));
        kit.context.fillEllipse(circle(x, 0.39, 0.39));
        kit.context.setFillColor(Canvas::rgb255(63, 67, 72));
        kit.context.fillEllipse(circle(x, 0.39, 0.25));
        kit.context.setFillColor(Canvas::rgb255(27, 29, 32));
        kit.context.fillEllipse(circle(x, 0.39, 0.08));
    }
    fill(kit, box(b - 0.75, b + 0.75, 0.20, 0.30), Canvas::rgb255(106, 74, 42));
}

// A box under the floor, its start measured from the car's x0. The width has to exceed 0.2,
// because car insets a line by 0.1 at both sides.
struct UnderBox
{
    double start = 0;
    double width = 0;
};
constexpr std::array<UnderBox, 4> underBoxes{{{5.5, 1.9}, {7.65, 1.2}, {9.1, 2.3}, {11.65, 1.4}}};

void car(const Kit &kit, double x0, bool cab, double open)
{
    const double x1 = x0 + carLength + (cab ? noseLength : 0);
    // Where the ribs and upper side bands stop: 0.5 short of x1 in a cab car, since the panel of
    // cabEnd begins there.
    const double e = cab ? x1 - 0.5 : x1;

    bogie(kit, x0 + 3.105);
    bogie(kit, x1 - 3.105);

    for (const UnderBox &u : underBoxes) {
        const double a = x0 + u.start;
        fillRounded(kit, box(a, a + u.width, 0.28, 1.02), 0.05, under);
        fill(kit, box(a + 0.1, a + u.width - 0.1, 0.50, 0.53), Canvas::rgb255(74, 78, 84));
    }

    if (cab) {
        fill(kit, box(x1 - 0.5, x1 + 0.12, 0.74, 0.90), Canvas::rgb255(90, 94, 100));
        fillRounded(kit, box(x1 + 0.02, x1 + 0.30, 0.66, 0.98), 0.08, Canvas::rgb255(142, 146, 150));
        fillRounded(kit, box(x1 - 1.6, x1 - 0.95, 0.50, 1.00), 0.05, under);
    }

    const Canvas::Path body = bodyPath(x0, x1, cab);
    kit.context.save();
    kit.context.clip(body);
    fill(kit, box(x0, x1 + 0.2, 0, 3.76), silver);
    for (const double y0 : {1.74, 1.94, 2.24, 2.48, 2.72}) {
        fill(kit, box(x0, e, y0, y0 + 0.02), rib);
        fill(kit, box(x0, e, y0 + 0.02, y0 + 0.035), Canvas::white(1, 0.25));
    }
    fill(kit, box(x0, x1 + 0.2, 0, 1.67), white);
    fill(kit, box(x0, e, 1.27, 1.285), Canvas::white(0, 0.1));
    fill(kit, box(x0, cab ? x1 - 2.0 : x1, 1.39, 1.56), red);
    fill(kit, box(x0, x1 + 0.2, 3.31, 3.76), roof);
    fill(kit, box(x0, e, 3.03, 3.07), white);
    fill(kit, box(x0, e, 3.07, 3.31), red);
    fill(kit, box(x0, x1, 3.31, 3.33), Canvas::white(0, 0.3));
    shade(kit, box(x0, x1 + 0.2, 0.8, 3.66), 3.66, 0.8);
    if (cab)
        cabEnd(kit, x1);

    // One window goes midway between two neighbouring doors. Comparing i + 1 with the size avoids
    // the unsigned wrap that size() - 1 would give for an empty list.
    for (std::size_t i = 0; i + 1 < doors.size(); ++i) {
        const double c = x0 + (doors[i] + doors[i + 1]) / 2;
        frames(kit, c, 0.895);
        pane(kit, c - 0.815, 2.035, 1.63, 0.595, 0.07);
        pane(kit, c - 0.815, 2.67, 0.795, 0.245, 0.05);
        pane(kit, c + 0.02, 2.67, 0.795, 0.245, 0.05);
    }
    endWindow(kit, x0 + 0.82);
    // In a cab car this place is taken by the cab door that cabEnd paints.
    if (!cab)
        endWindow(kit, x1 - 0.82);
    kit.context.restore();

    stroke(kit, body, 0.025, Canvas::white(0, 0.5));

    for (const double d : doors)
        door(kit, x0 + d, open);

    if (cab)
        fillRounded(kit, box(x1 - 0.27, x1 - 0.15, 2.30, 2.97), 0.05, Canvas::rgb255(21, 23, 26));
}

} // namespace

// The x0 end is the same in both cases. With a cab the front bulges about 0.06 past x1 and drops
// to 0.8, which is why the fills in car run on to x1 + 0.2.
Canvas::Path bodyPath(double x0, double x1, bool cab)
{
    Canvas::Path p;
    p.moveTo(x0, 1.0);
    p.lineTo(x0, 3.44);
    p.quadTo({x0, 3.66}, {x0 + 0.3, 3.66});
    if (cab) {
        p.lineTo(x1 - 0.45, 3.66);
        p.quadTo({x1 - 0.02, 3.64}, {x1 + 0.02, 3.24});
        p.quadTo({x1 + 0.1, 2.3}, {x1 + 0.03, 1.5});
        p.lineTo(x1 + 0.01, 1.0);
        p.quadTo({x1, 0.8}, {x1 - 0.16, 0.8});
        p.lineTo(x1 - 0.82, 0.8);
        p.lineTo(x1 - 0.92, 1.0);
    } else {
        p.lineTo(x1 - 0.3, 3.66);
        p.quadTo({x1, 3.66}, {x1, 3.44});
        p.lineTo(x1, 1.0);
    }
    p.close();
    return p;
}

void draw(const Kit &kit, int cars, const QString &, const QString &, double doorsOpen)
{
    // The family table passes two to five cars; fewer than two still makes a
    // train with both cabs.
    const int n = std::max(cars, 2);

    for (int i = 0; i <= n - 2; ++i) {
        // The end of car i. The next car starts at pitch * (i + 1) + noseLength, so the gap to
        // bridge is pitch - carLength.
        const double a = pitch * i + carLength + noseLength;
        fill(kit, box(a - 0.1, a + 0.5, 0.78, 0.92), Canvas::rgb255(74, 78, 84));
        fill(kit, box(a + 0.11, a + 0.29, 0.72, 0.98), Canvas::rgb255(51, 54, 59));
        fill(kit, box(a, a + 0.1, 1.3, 3.0), Canvas::rgb255(29, 31, 34));
        fill(kit, box(a + 0.3, a + 0.4, 1.3, 3.0), Canvas::rgb255(29, 31, 34));
    }

    kit.context.save();
    // Local x becomes carLength + noseLength - x: the car's plain end lands at the first gap and
    // its cab end at 0.
    kit.context.translate(carLength + noseLength, 0);
    kit.context.scale(-1, 1);
    car(kit, 0, true, doorsOpen);
    kit.context.restore();

    for (int i = 1; i <= n - 1; ++i)
        car(kit, pitch * i + noseLength, i == n - 1, doorsOpen);

    const double L = length(n);
    kit.context.save();
    // The shadow is set between save and restore so that the glow stays on the headlamp and does
    // not reach the tail lamp drawn next.
    kit.context.setShadow({0, 0}, 5, Canvas::white(1, 0.95));
    fillRounded(kit, box(L - 0.03, L + 0.07, 1.56, 1.74), 0.03, Canvas::white(1));
    kit.context.restore();
    fillRounded(kit, box(-0.07, 0.03, 1.56, 1.74), 0.03, Canvas::rgb255(224, 21, 21));
}

} // namespace Metro8171M

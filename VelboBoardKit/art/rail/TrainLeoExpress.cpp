/*
 * Paints the unit in layers, with x running from the rear end to the front nose. draw clamps the
 * car count, sets the joints 17.4 m apart from x = 19 and lays bogies and bellows first, so that
 * the bodies cover their edges. The rear car is the front-car drawing flipped, which is why
 * endCarBody knows just one direction, nose at x1. Body paint and windows are clipped to the
 * outline; roof gear, door leaf and lamp follow once that clip is dropped.
 */
#include "art/rail/TrainLeoExpress.h"

#include "Kit.h"
#include "art/rail/TrainUnitParts.h"
#include "art/ArtShapes.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <vector>

namespace TrainLeoExpress {

namespace {

using namespace ArtShapes;

// Bodies stop 0.2 short of a joint, so the first joint lies at 18.8 + 0.2 = 19 and a middle car is
// 17.4 - 0.4 = 17 m long. draw spells out the 19, so it must change together with this length.
constexpr double endCarLength = 18.8;
constexpr double jointPitch = 17.4;

int clampedCars(int cars)
{
    return std::clamp(cars, 2, 5);
}

QColor frameColour()
{
    return Canvas::rgb255(42, 45, 49);
}

// The ends may come in either order. The fills reach above and below the body, so the caller must
// have its outline set as the clip; shade comes last to tone all the bands alike.
void sidePaint(const Kit &kit, double a, double b)
{
    const double xl = std::min(a, b);
    const double xr = std::max(a, b);
    fill(kit, box(xl, xr, 0, 4.07), black);
    fill(kit, box(xl, xr, 3.52, 4.07), roofColour);
    fill(kit, box(xl, xr, 3.1, 3.34), gold);
    fill(kit, box(xl, xr, 3.02, 3.08), Canvas::rgb255(242, 242, 240));
    shade(kit, box(xl, xr, 0.5, 3.87), 3.87, 0.5);
}

void windows(const Kit &kit, double from, double to)
{
    // Panes are 1.55 wide with 0.65 between them, so n of them take 2.2 * n - 0.65. A run of 16.2
    // gives n = 7, which takes 14.75 and leaves 0.725 at either end. A run too short for one pane
    // paints nothing.
    const double s = to - from;
    const int n = static_cast<int>((s + 0.65) / 2.2);
    if (n < 1)
        return;
    const double first = from + (s - (2.2 * n - 0.65)) / 2;
    for (int k = 0; k < n; ++k) {
        const double x = first + 2.2 * k;
        fillRounded(kit, QRectF(x - 0.05, 1.93, 1.65, 0.84), 0.12, Canvas::rgb255(94, 98, 102));
        kit.glass(x, 1.98, 1.55, 0.74, 0.1, paneTint);
    }
}

void doorLeaf(const Kit &kit, double c, double open, bool slideRight)
{
    const double b = DoorOpening::clamped(open);
    if (b > 0.02) {
        const double w = 0.9 * b;
        // The gap opens on the side the leaf leaves. Half open to the right, w is 0.45 and the gap
        // runs from c - 0.45 to c, while the leaf has moved 0.47 and starts at c + 0.02.
        const double lo = slideRight ? c - 0.45 : c + 0.45 - w;
        const double hi = lo + w;
        if (w > 0.02) {
            fill(kit, box(lo, hi, 0.6, 2.62), Canvas::rgb255(218, 214, 204));
            const double mo = (lo + hi) / 2;
            const double f = std::min(w / 2, 0.42);
            fill(kit, box(mo - f, mo + f, 0.6, 2.52), Canvas::rgb255(42, 44, 48));
            // Below this width the inset pane, 0.16 narrower than the dark area, would shrink to a
            // sliver and then turn inside out.
            if (f > 0.15)
                fillRounded(kit, box(mo - f + 0.08, mo + f - 0.08, 1.55, 2.32), 0.05, Canvas::rgb255(93, 108, 120));
            fill(kit, box(lo, hi, 2.52, 2.62), Canvas::rgb255(142, 138, 128));
            fill(kit, box(lo, hi, 0.58, 0.63), Canvas::rgb255(90, 93, 97));
            if (w > 0.3) {
                stroke(kit, {lo + 0.06, 1.2}, {lo + 0.06, 2.2}, 0.035, Canvas::rgb255(201, 205, 209));
                stroke(kit, {hi - 0.06, 1.2}, {hi - 0.06, 2.2}, 0.035, Canvas::rgb255(201, 205, 209));
            }
        }
    }

    const double s = 0.94 * b * (slideRight ? 1 : -1);
    const QRectF leafRect = box(c - 0.45 + s, c + 0.45 + s, 0.6, 2.62);
    const Canvas::Path leaf = Canvas::Path::roundedRect(leafRect, 0.05, Canvas::RadiusRule::Uniform);
    kit.context.setFillColor(Canvas::rgb255(30, 32, 36));
    kit.context.fillPath(leaf);
    kit.glass(leafRect.left() + 0.17, 1.1, 0.56, 1.35, 0.08, paneTint);
    stroke(kit, leaf, 0.04, gold);
    fill(kit, box(c - 0.45, c + 0.45, 0.56, 0.6), Canvas::rgb255(242, 194, 0));
}

void endCarBody(const Kit &kit, double x0, double x1, double open, bool tail)
{
    // The door position is counted back from the nose. Its leaf slides away from the nose and,
    // fully open, reaches d - 1.39, over the window run ending at d - 0.95, so it has to be
    // painted after the windows.
    const double d = x1 - 6.7;
    const Canvas::Path outline = noseOutline(x0, x1);
    kit.context.save();
    kit.context.clip(outline);
    sidePaint(kit, x0, x1 + 0.2);
    windows(kit, x0 + 0.4, d - 0.95);
    windows(kit, d + 0.85, x1 - 3.3);

    Canvas::Path swoosh;
    swoosh.moveTo(x1 - 6.5, 3.34);
    swoosh.cubicTo({x1 - 3.6, 3.3}, {x1 - 2.0, 2.2}, {x1 - 1.0, 1.55});
    swoosh.lineTo(x1 - 0.75, 1.35);
    swoosh.cubicTo({x1 - 2.1, 1.95}, {x1 - 3.7, 3.02}, {x1 - 6.5, 3.02});
    swoosh.close();
    kit.context.setFillColor(gold);
    kit.context.fillPath(swoosh);
    stroke(kit, swoosh, 0.03, Canvas::rgb255(242, 242, 240));

    // Covers the straight gold and white bands that sidePaint ran on to the nose. Its curve keeps
    // 0.02 to 0.03 above that of the swoosh, so the swoosh keeps its upper edge; move both curves
    // together.
    Canvas::Path top;
    top.moveTo(x1 - 6.5, 3.36);
    top.cubicTo({x1 - 3.6, 3.32}, {x1 - 2.0, 2.22}, {x1 - 1.0, 1.58});
    top.lineTo(x1 + 0.3, 1.4);
    top.lineTo(x1 + 0.3, 3.52);
    top.lineTo(x1 - 6.5, 3.52);
    top.close();
    kit.context.setFillColor(black);
    kit.context.fillPath(top);

    Canvas::Path noseLine;
    noseLine.moveTo(x1 - 2.1, 3.87);
    noseLine.quadTo({x1 - 1.2, 3.82}, {x1 - 0.6, 3.08});
    noseLine.quadTo({x1 - 0.12, 2.55}, {x1 - 0.05, 1.9});
    // The first curve follows the outline itself, so the clip removes the outer half of the 0.16
    // stroke there.
    stroke(kit, noseLine, 0.16, gold);

    Canvas::Path screen;
    screen.moveTo(x1 - 0.9, 1.98);
    screen.lineTo(x1 - 0.95, 3.05);
    screen.quadTo({x1 - 0.45, 2.8}, {x1 - 0.25, 2.3});
    screen.lineTo(x1 - 0.1, 1.9);
    screen.close();
    kit.context.setFillColor(Canvas::rgb255(34, 40, 46));
    kit.context.fillPath(screen);
    kit.context.save();
    kit.context.clip(screen);
    kit.glass(x1 - 1.0, 1.8, 1.0, 1.4, 0, Canvas::rgb255(70, 82, 92));
    kit.context.restore();

    fillRounded(kit, QRectF(x1 - 1.5, 1.92, 0.48, 0.88), 0.08, Canvas::rgb255(94, 98, 102));
    kit.glass(x1 - 1.46, 1.96, 0.4, 0.8, 0.06, Canvas::rgb255(90, 108, 122));

    fillRounded(kit, QRectF(x1 - 0.42, 1.48, 0.47, 0.14), 0.06, Canvas::rgb255(232, 232, 232));
    stroke(kit, {x1 - 2.3, 1.25}, {x1, 1.25}, 0.02, Canvas::white(1, 0.12));
    // From here on parts may stand outside the outline, such as the roof box up to 4.07 and the
    // coupler head to x1 + 0.45.
    kit.context.restore();
    stroke(kit, outline, 0.025, Canvas::white(0, 0.5));

    fillRounded(kit, QRectF(x1 - 5.6, 3.77, 3.0, 0.3), 0.1, Canvas::rgb255(58, 69, 86));
    fill(kit, box(x1 - 0.6, x1 + 0.38, 0.9, 1.08), Canvas::rgb255(62, 66, 72));
    fillRounded(kit, QRectF(x1 + 0.2, 0.84, 0.25, 0.3), 0.05, Canvas::rgb255(94, 98, 104));
    doorLeaf(kit, d, open, false);

    const QRectF lamp(x1 - 0.35, 1.5, 0.38, 0.1);
    if (tail)
        TrainUnitParts::tailLamp(kit, lamp);
    else
        TrainUnitParts::headLamp(kit, lamp);
}

void midCarBody(const Kit &kit, double x0, double x1, Car car, double open)
{
    const Canvas::Path body = Canvas::Path::roundedRect(box(x0, x1, 0.5, 3.87), 0.35, Canvas::RadiusRule::Uniform);
    // An empty value means a car without a door, whose windows then run through in one row. Kinds
    // four and two have the door near opposite ends, and both leaves slide towards the middle of
    // the car.
    std::optional<double> d;
    if (car == Car::four)
        d = x0 + 3.6;
    else if (car == Car::two)
        d = x1 - 3.6;

    kit.context.save();
    kit.context.clip(body);
    sidePaint(kit, x0, x1);
    if (d) {
        windows(kit, x0 + 0.4, *d - 0.95);
        windows(kit, *d + 0.95, x1 - 0.4);
    } else {
        windows(kit, x0 + 0.4, x1 - 0.4);
    }
    kit.context.restore();
    stroke(kit, body, 0.025, Canvas::white(0, 0.5));

    const double c = (x0 + x1) / 2;
    fillRounded(kit, QRectF(c - 2.6, 3.77, 5.2, 0.32), 0.1, Canvas::rgb255(58, 69, 86));
    if (car == Car::three) {
        TrainUnitParts::insulators(kit, {x0 + 3.2, x0 + 5.6}, 3.87);
        kit.pantograph(x0 + 4.2, 3.97, 5.05, Canvas::rgb255(138, 143, 150), Canvas::rgb255(157, 162, 168));
    }
    if (d)
        doorLeaf(kit, *d, open, car == Car::four);
}

} // namespace

std::optional<Car> carFromRawValue(int rawValue)
{
    // The check comes before the cast, so no Car without a named enumerator can arise.
    if (rawValue < 1 || rawValue > 5)
        return std::nullopt;
    return static_cast<Car>(rawValue);
}

double length(int cars)
{
    // Two cars give 37.6 + 0.4 = 38 m; each further car adds one joint pitch, up to 90.2 m for
    // five.
    return 2 * endCarLength + 0.4 + jointPitch * (clampedCars(cars) - 2);
}

Canvas::Path noseOutline(double x0, double x1)
{
    Canvas::Path p;
    p.moveTo(x0, 0.5);
    p.lineTo(x0, 3.52);
    p.quadTo({x0, 3.87}, {x0 + 0.35, 3.87});
    p.lineTo(x1 - 2.1, 3.87);
    p.quadTo({x1 - 1.2, 3.82}, {x1 - 0.6, 3.08});
    p.quadTo({x1 - 0.05, 2.3}, {x1, 1.65});
    // The control point ahead of x1 makes the nose bulge about 0.01 past x1, so fills meant to
    // reach the tip must run beyond x1.
    p.quadTo({x1 + 0.04, 1.0}, {x1 - 0.08, 0.5});
    p.lineTo(x1 - 0.2, 0.36);
    p.lineTo(x1 - 1.9, 0.36);
    p.lineTo(x1 - 2.05, 0.62);
    p.lineTo(x1 - 5.6, 0.62);
    p.lineTo(x1 - 5.75, 0.5);
    p.close();
    return p;
}

void draw(const Kit &kit, int cars, const QString &, const QString &, double doorsOpen)
{
    const int m = clampedCars(cars);
    const std::vector<Car> middles = TrainUnitParts::middle(middleCarList, m - 2);
    std::vector<double> joints;
    // One joint more than there are middle cars, so joints[i + 1] below stays in range and
    // joints.back() exists even for two cars.
    for (int k = 0; k <= static_cast<int>(middles.size()); ++k)
        joints.push_back(19 + jointPitch * k);
    const double L = length(m);
    const QColor frame = frameColour();

    TrainUnitParts::bogie(kit, 4.1, 2.7, 0.86, 0.92, true, frame);
    TrainUnitParts::bogie(kit, L - 4.1, 2.7, 0.86, 0.92, true, frame);
    for (const double j : joints) {
        TrainUnitParts::bogie(kit, j, 2.7, 0.8, 0.9, false, frame);
        TrainUnitParts::bellows(kit, j - 0.25, j + 0.25, 0.95, 3.55, j - 0.22, j + 0.24);
    }

    kit.context.save();
    // Maps x to 18.8 - x, putting the nose at 0 and the plain end at 18.8. The copied Kit has its
    // mirrored flag inverted to match the flipped context.
    kit.context.translate(endCarLength, 0);
    kit.context.scale(-1, 1);
    endCarBody(Kit{kit.context, !kit.mirrored, std::nullopt, 0}, 0, endCarLength, doorsOpen, true);
    kit.context.restore();

    for (std::size_t i = 0; i < middles.size(); ++i)
        midCarBody(kit, joints[i] + 0.2, joints[i + 1] - 0.2, middles[i], doorsOpen);

    endCarBody(kit, joints.back() + 0.2, L, doorsOpen, false);
}

} // namespace TrainLeoExpress

/*
 * Builds a unit as a list of car types and paints the bellows first, then each car through
 * drawCar, which lays out all types from one set of offsets. Car types differ mainly at the x1
 * end, where a cab, roof equipment and lamps may be added. The motor car is drawn by the same code
 * under a horizontal flip, which puts its cab at the rear of the unit. Within a car, the clip to
 * bodyPath shapes the paintwork, while doors, roof units and couplers are added after it is
 * lifted.
 */
#include "art/rail/TrainCityElefant.h"

#include "Kit.h"
#include "art/rail/TrainUnitParts.h"
#include "art/ArtShapes.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <vector>

namespace TrainCityElefant {

namespace {

using namespace ArtShapes;

void window(const Kit &kit, double x, double y, double w, double h, double r, bool framed)
{
    if (framed)
        fillRounded(kit, QRectF(x - 0.04, y - 0.04, w + 0.08, h + 0.08), 0.1, Canvas::rgb255(26, 29, 33));
    kit.glass(x, y, w, h, r, paneTint);
}

// A row of framed windows centred between a and b.
void deck(const Kit &kit, double a, double b, double w, double g, double y, double h)
{
    const double s = b - a;
    // The largest n whose windows and gaps, n * (w + g) - g, fit into s. For the lower deck s is
    // 12.1, and (12.1 + 0.55) / 2.0 = 6.3 gives six windows that take 11.45, leaving 0.325 free on
    // each side. A stretch narrower than one window gets none.
    const int n = static_cast<int>((s + g) / (w + g));
    const double first = a + (s - (n * (w + g) - g)) / 2;
    for (int k = 0; k < n; ++k)
        window(kit, first + (w + g) * k, y, w, h, 0.08, true);
}

// A framed end window with its five-slat grille above.
void endWindow(const Kit &kit, double a, double b, double grilleA, double grilleB)
{
    window(kit, a, 2.48, b - a, 0.98, 0.08, true);
    for (int k = 0; k < 5; ++k) {
        const double y = 4.0 + 0.06 * k;
        fill(kit, box(grilleA, grilleB, y, y + 0.025), Canvas::rgb255(169, 174, 180));
    }
}

void door(const Kit &kit, double c, double open)
{
    // Travel stops at 0.672 of the 0.7 m half opening, so 0.028 of each leaf remains visible when
    // fully open.
    const double t = 0.672 * DoorOpening::clamped(open);
    const QRectF O = box(c - 0.7, c + 0.7, 0.6, 2.62);

    // Confines the leaves to the opening, so they vanish behind the body side as they slide
    // instead of covering it.
    kit.context.save();
    kit.context.clipToRect(O);
    fill(kit, O, Canvas::rgb255(42, 44, 48));
    if (t > 0.01) {
        fill(kit, box(c - t, c + t, 0.6, 2.62), Canvas::rgb255(233, 230, 221));
        // The inner door behind the gap widens with the leaves but stops at 0.42 either side of
        // the centre. Its pane loses 0.08 on both sides, so it waits until j exceeds 0.15.
        const double j = std::min(t, 0.42);
        fill(kit, box(c - j, c + j, 0.6, 2.52), Canvas::rgb255(154, 163, 171));
        if (j > 0.15)
            fillRounded(kit, box(c - j + 0.08, c + j - 0.08, 1.55, 2.32), 0.05, Canvas::rgb255(93, 108, 120));
        fill(kit, box(c - t, c + t, 2.52, 2.62), Canvas::rgb255(142, 138, 128));
        fill(kit, box(c - t, c + t, 0.58, 0.63), Canvas::rgb255(90, 93, 97));
        if (t > 0.15) {
            stroke(kit, {c - t + 0.06, 1.2}, {c - t + 0.06, 2.2}, 0.035, Canvas::rgb255(201, 205, 209));
            stroke(kit, {c + t - 0.06, 1.2}, {c + t - 0.06, 2.2}, 0.035, Canvas::rgb255(201, 205, 209));
        }
    }
    for (const double l : {c - 0.7 - t, c + t}) {
        const QRectF leaf = box(l, l + 0.7, 0.6, 2.62);
        fill(kit, leaf, navy);
        window(kit, l + 0.12, 1.05, 0.46, 1.39, 0.06, false);
        shade(kit, leaf, 2.62, 0.6);
        kit.context.setStrokeColor(Canvas::white(0, 0.45));
        kit.context.setLineWidth(0.02);
        kit.context.strokeRect(leaf);
    }
    if (t < 0.05)
        stroke(kit, {c, 0.6}, {c, 2.62}, 0.035, Canvas::rgb255(22, 24, 27));
    // The frame and the yellow sill come after the clip: the sill lies below the opening, from
    // 0.56 to 0.6, and would be cut away entirely.
    kit.context.restore();

    kit.context.setStrokeColor(Canvas::white(0, 0.5));
    kit.context.setLineWidth(0.02);
    kit.context.strokeRect(O);
    fill(kit, box(c - 0.7, c + 0.7, 0.56, 0.6), Canvas::rgb255(242, 194, 0));
}

void drawCar(const Kit &kit, double x0, Car type, const QString &label, double open)
{
    const double x1 = x0 + carLength;
    const bool cab = type != Car::trailer;
    // The cab nose bulges 0.2 past x1, so fills run to xn. On a trailer the clip trims them back
    // to x1.
    const double xn = x1 + 0.2;
    const bool motor = type == Car::motor;
    const double wheelbase = motor ? 2.6 : 2.4;
    const QColor frame = Canvas::rgb255(42, 45, 49);

    TrainUnitParts::bogie(kit, x0 + 3.5, wheelbase, 0.92, 0.98, motor, frame);
    TrainUnitParts::bogie(kit, x1 - 3.5, wheelbase, 0.92, 0.98, motor, frame);

    const Canvas::Path body = bodyPath(x0, x1, cab);
    kit.context.save();
    kit.context.clip(body);
    fill(kit, box(x0, xn, 0, 4.8), white);
    fill(kit, box(x0, xn, 4.32, 4.8), roofGrey);
    fill(kit, box(x0, xn, 0, 2.15), lightGrey);
    fill(kit, box(x0 + 5.3, x1 - 5.3, 0, 0.62), skirt);
    fill(kit, box(x0, x0 + 5.3, 0, 1.3), skirt);
    fill(kit, box(x1 - 5.3, xn, 0, 1.3), skirt);

    // The nested clip limits the gradient to the band between y 2.2 and 3.0. Both its ends are
    // navy, so it meets the navy blocks over the car ends without a visible edge.
    kit.context.save();
    kit.context.clipToRect(box(x0 + 5.3, x1 - 5.3, 2.2, 3.0));
    kit.context.drawLinearGradient(Canvas::Gradient{{0, navy}, {0.3, blue}, {0.7, blue}, {1, navy}}, {x0 + 5.3, 0},
                                   {x1 - 5.3, 0});
    kit.context.restore();
    fill(kit, box(x0, x0 + 5.3, 2.2, 3.72), navy);
    fill(kit, box(x1 - 5.3, xn, 2.2, 3.72), navy);
    shade(kit, box(x0, xn, 0.38, 4.6), 4.6, 0.38);

    // The lower row starts at 6.95 to clear the doorway, which ends at 6.7. The upper row can
    // start at 5.55 because it sits above the door top.
    deck(kit, x0 + 6.95, x1 - 6.95, 1.45, 0.55, 1.12, 0.93);
    deck(kit, x0 + 5.55, x1 - 5.55, 1.25, 0.47, 3.08, 0.90);
    endWindow(kit, x0 + 2.0, x0 + 3.45, x0 + 2.1, x0 + 3.35);

    if (!cab) {
        endWindow(kit, x1 - 3.45, x1 - 2.0, x1 - 3.35, x1 - 2.1);
    } else {
        fill(kit, box(x1 - 0.42, xn, 2.2, 4.22), blue);
        fill(kit, box(x1 - 0.5, x1 - 0.42, 2.2, 4.22), navy);
        fill(kit, box(x1 - 0.42, xn, 1.08, 2.2), white);

        fillRounded(kit, box(x1 - 1.62, x1 - 0.62, 2.52, 3.58), 0.08, Canvas::rgb255(240, 242, 244));
        window(kit, x1 - 1.56, 2.58, 0.42, 0.94, 0.05, false);
        window(kit, x1 - 1.1, 2.58, 0.42, 0.94, 0.05, false);

        stroke(kit, Canvas::Path::roundedRect(box(x1 - 2.55, x1 - 1.95, 1.2, 3.58), 0.05, Canvas::RadiusRule::Uniform),
               0.02, Canvas::white(0, 0.4));
        window(kit, x1 - 2.45, 2.58, 0.4, 0.87, 0.05, false);
        stroke(kit, {x1 - 2.63, 1.45}, {x1 - 2.63, 2.7}, 0.035, Canvas::rgb255(228, 230, 232));
        stroke(kit, {x1 - 1.87, 1.45}, {x1 - 1.87, 2.7}, 0.035, Canvas::rgb255(228, 230, 232));

        // Behind the cab door the driving car has a window and grille, while the motor car has a
        // panel of eight slats in that place.
        if (type == Car::driving) {
            endWindow(kit, x1 - 4.2, x1 - 2.9, x1 - 4.1, x1 - 3.0);
        } else {
            fillRounded(kit, box(x1 - 4.2, x1 - 2.9, 2.5, 3.45), 0.06, Canvas::rgb255(58, 64, 72));
            for (int k = 0; k < 8; ++k) {
                const double y = 2.58 + 0.11 * k;
                fill(kit, box(x1 - 4.12, x1 - 2.98, y, y + 0.04), Canvas::rgb255(88, 96, 106));
            }
        }
        fillRounded(kit, box(x1 - 0.5, x1 - 0.12, 1.15, 1.30), 0.04, Canvas::rgb255(42, 46, 51));
    }

    // Painted after the upper deck because it covers the top of the two middle windows.
    const double m = x0 + 13;
    fill(kit, box(m - 0.75, m + 0.75, 3.7, 3.93), Canvas::rgb255(11, 11, 11));
    kit.text(label, Canvas::FontWeight::Heavy, amber, {m, 3.815}, 0.0085, 1.4);
    kit.context.restore();
    stroke(kit, body, 0.025, Canvas::white(0, 0.45));

    door(kit, x0 + 6.0, open);
    door(kit, x1 - 6.0, open);

    const QColor roofUnit = Canvas::rgb255(165, 171, 177);
    // Roof units rise to 4.72, above the body top of 4.6, so they have to be drawn outside the
    // clip.
    fillRounded(kit, box(x0 + 0.8, x0 + 3.6, 4.5, 4.72), 0.08, roofUnit);
    switch (type) {
    case Car::trailer:
        fillRounded(kit, box(x1 - 3.6, x1 - 0.8, 4.5, 4.72), 0.08, roofUnit);
        // Leaves before the coupler below, which belongs to cab ends only.
        return;
    case Car::driving:
        fillRounded(kit, box(x1 - 4.4, x1 - 2.6, 4.5, 4.7), 0.08, roofUnit);
        TrainUnitParts::headLamp(kit, QRectF(x1 - 0.06, 1.55, 0.1, 0.2));
        break;
    case Car::motor:
        fill(kit, box(x1 - 5.9, x1 - 3.2, 4.22, 4.61), Canvas::rgb255(142, 148, 154));
        fill(kit, box(x1 - 5.9, x1 - 3.2, 4.22, 4.26), Canvas::rgb255(94, 100, 106));
        TrainUnitParts::insulators(kit, {x1 - 5.6, x1 - 3.5}, 4.22);
        kit.pantograph(x1 - 4.4, 4.22, 5.05, Canvas::rgb255(138, 143, 150), Canvas::rgb255(157, 162, 168));
        TrainUnitParts::tailLamp(kit, QRectF(x1 - 0.06, 1.55, 0.1, 0.2));
        break;
    }

    fill(kit, box(x1 - 0.4, x1 + 0.35, 0.62, 0.82), Canvas::rgb255(74, 78, 84));
    fillRounded(kit, box(xn, x1 + 0.42, 0.55, 0.9), 0.05, Canvas::rgb255(106, 110, 116));
}

} // namespace

// The underside drops from 1.05 to 0.38 between the bogies, 5.3 m in from either end. The doors at
// 6.0 m open onto that low part, so moving one means checking the other.
Canvas::Path bodyPath(double x0, double x1, bool cab)
{
    Canvas::Path p;
    p.moveTo(x0, 1.05);
    p.lineTo(x0, 4.1);
    p.quadTo({x0, 4.6}, {x0 + 0.5, 4.6});
    if (cab) {
        p.lineTo(x1 - 0.7, 4.6);
        p.quadTo({x1 + 0.08, 4.58}, {x1 + 0.12, 3.85});
        p.lineTo(x1 + 0.2, 1.08);
        p.lineTo(x1 + 0.1, 0.95);
        p.lineTo(x1 + 0.1, 1.05);
    } else {
        p.lineTo(x1 - 0.5, 4.6);
        p.quadTo({x1, 4.6}, {x1, 4.1});
        p.lineTo(x1, 1.05);
    }
    p.lineTo(x1 - 5.05, 1.05);
    p.lineTo(x1 - 5.3, 0.38);
    p.lineTo(x0 + 5.3, 0.38);
    p.lineTo(x0 + 5.05, 1.05);
    p.close();
    return p;
}

void draw(const Kit &kit, int cars, const QString &line, const QString &headsign, double doorsOpen)
{
    std::vector<Car> list{Car::motor};
    if (cars >= 3)
        list.push_back(Car::trailer);
    list.push_back(Car::driving);

    const int joints = static_cast<int>(list.size()) - 1;
    for (int c = 0; c < joints; ++c) {
        // Each joint spans the 0.4 m between bodies, 26.0 to 26.4 for the first. The bellows reach
        // 0.05 further both ways, and the cars painted later hide that overlap.
        const double d = carPitch * c + carLength;
        const double e = d + 0.4;
        TrainUnitParts::bellows(kit, d - 0.05, e + 0.05, 1.15, 3.9, d - 0.02, e + 0.04);
    }

    const QString label = line + QStringLiteral("  ") + headsign;
    for (std::size_t j = 0; j < list.size(); ++j) {
        const double x0 = carPitch * static_cast<double>(j);
        if (list[j] == Car::motor) {
            kit.context.save();
            // Moves the origin to the car's far end and flips x, so local 26.2, the nose tip,
            // lands at -0.2 and the plain end at 26.0. The car is then drawn at x0 = 0 because its
            // position is already in the transform.
            kit.context.translate(x0 + carLength, 0);
            kit.context.scale(-1, 1);
            // The mirrored flag is toggled, not set, so a Kit that arrives mirrored counts as
            // unmirrored after this second flip.
            drawCar(Kit{kit.context, !kit.mirrored, std::nullopt, 0}, 0, Car::motor, label, doorsOpen);
            kit.context.restore();
        } else {
            drawCar(kit, x0, list[j], label, doorsOpen);
        }
    }
}

} // namespace TrainCityElefant

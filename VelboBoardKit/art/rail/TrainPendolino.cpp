/*
 * Draws the train from one end-car and one middle-car painter, placed by the spans that draw works
 * out from rear to front. Bellows come first, then the flipped rear car, the middle cars and the
 * front car. Each car paints bogies, underframe and roof gear before its body, which hides their
 * inner edges, and its passenger door last. The livery is filled in oversized shapes, so endBody
 * relies on the clip that endCar sets from endPath. length, middleCars and the spans must agree on
 * the number of cars.
 */
#include "art/rail/TrainPendolino.h"

#include "Kit.h"
#include "art/rail/TrainUnitParts.h"
#include "art/ArtShapes.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

namespace TrainPendolino {

namespace {

using namespace ArtShapes;

constexpr std::array<double, 7> boxWidths{2.4, 1.6, 3.0, 1.8, 2.6, 1.5, 2.2};

const QColor &bogieFrame()
{
    static const QColor c = Canvas::rgb255(42, 45, 49);
    return c;
}

void underframe(const Kit &kit, double from, double to)
{
    // Boxes are laid from `from` with gaps of 0.3, the last one cut off at `to`. Over the 14.6 m
    // under an end car they end at 2.4, 4.3, 7.6, 9.7, 12.6 and 14.4; the next would start at
    // 14.7, so the loop stops after six. A remnant of 0.3 or less is left out, and space beyond
    // the seventh box stays bare.
    if (from >= to)
        return;
    double x = from;
    for (const double w : boxWidths) {
        const double e = std::min(x + w, to);
        if (e - x > 0.3)
            fillRounded(kit, box(x, e, 0.4, 0.77), 0.06, under);
        x = e + 0.3;
        if (x >= to)
            break;
    }
}

void roofBox(const Kit &kit, double x0, double x1)
{
    fillRounded(kit, box(x0, x1, 3.86, 4.16), 0.12, Canvas::rgb255(142, 148, 154));
    fill(kit, box(x0 + 0.4, x1 - 0.4, 4.02, 4.06), Canvas::rgb255(106, 112, 118));
}

// The door-end panel measured from E in direction s.
void doorEndPanel(const Kit &kit, double E, double s)
{
    // s is +1 at the rear end and -1 at the front, so the same distances serve both ends. The band
    // dips towards the door, and the free stretch from 0.34 to 1.42 holds the door, which spans
    // 0.42 to 1.34 from the end face.
    kit.poly({{E + 2.59 * s, 2.16}, {E + 1.42 * s, 1.78}, {E + 1.42 * s, 3.16}, {E + 2.59 * s, 3.16}}, darkBand);
    kit.poly(
        {{E + 2.59 * s, 2.16}, {E + 2.71 * s, 2.16}, {E + 2.71 * s, 2.21}, {E + 1.42 * s, 1.84}, {E + 1.42 * s, 1.72}},
        yellow);
    fill(kit, box(std::min(E, E + 0.34 * s), std::max(E, E + 0.34 * s), 1.72, 3.16), darkBand);
}

// A pane filled inside the closed shape, with its sheen over the rectangle.
void shapedPane(const Kit &kit, const Canvas::Path &shape, const QColor &dark, const QRectF &glass, const QColor &tint)
{
    kit.context.setFillColor(dark);
    kit.context.fillPath(shape);
    // The glass is a plain rectangle larger than the shape, so the clip gives it its outline. The
    // restore brings back the wider body clip for the paint that follows.
    kit.context.save();
    kit.context.clip(shape);
    kit.glass(glass.x(), glass.y(), glass.width(), glass.height(), 0, tint);
    kit.context.restore();
}

void endBody(const Kit &kit, double x0, double x1)
{
    // Needs the body outline as clip: fills start at 0, end at 4.26 and run 0.3 past the nose. The
    // order matters, as the shade tones the base colours while the bands, cap and panes laid later
    // keep their full colour.
    fill(kit, box(x0, x1 + 0.3, 0, 4.26), silver);
    fill(kit, box(x0, x1, 3.6, 4.26), roofGrey);
    kit.poly({{x0, 0}, {x0, 1.38}, {x1 - 3, 1.38}, {x1 - 0.6, 1.2}, {x1 + 0.3, 1.15}, {x1 + 0.3, 0}}, turquoise);
    fill(kit, box(x0, x1 - 3, 1.38, 1.41), Canvas::white(1, 0.5));
    shade(kit, box(x0, x1 + 0.3, 0.3, 3.96), 3.96, 0.3);

    fill(kit, box(x0 + 0.25, x1 - 6.1, 2.21, 3.16), darkBand);
    fill(kit, box(x0 + 0.25, x1 - 6.1, 2.16, 2.21), yellow);
    doorEndPanel(kit, x0, 1);
    fill(kit, box(x1 - 6.1, x1 - 6.04, 2.16, 3.16), yellow);
    fill(kit, box(x1 - 6.4, x1 - 6.04, 2.16, 2.21), yellow);
    windows(kit, x0 + 2.6, x1 - 6.45);

    kit.poly({{x0, 3.38}, {x0, 3.6}, {x1 - 7.8, 3.6}, {x1 - 3.12, 2.92}, {x1 - 3.12, 2.7}, {x1 - 7.8, 3.38}},
             turquoise);
    // The cap shares the sloping edge from (x1 - 7.8, 3.6) to (x1 - 3.12, 2.92) with the turquoise
    // stripe above, and hides the grey roof ahead of it. Move both shapes together, or silver
    // shows between them.
    kit.poly({{x1 - 7.8, 3.6},
              {x1 - 3.12, 2.92},
              {x1 - 3.05, 2.66},
              {x1 - 0.4, 2.1},
              {x1 + 0.3, 2.0},
              {x1 + 0.3, 4.26},
              {x1 - 7.8, 4.26}},
             cap);

    Canvas::Path side;
    side.moveTo(x1 - 3, 2.76);
    side.lineTo(x1 - 3, 3.55);
    side.lineTo(x1 - 2.35, 3.55);
    side.quadTo({x1 - 1.75, 3.3}, {x1 - 1.95, 2.62});
    side.close();
    shapedPane(kit, side, Canvas::rgb255(34, 42, 49), box(x1 - 3, x1 - 1.7, 2.5, 3.6), Canvas::rgb255(77, 101, 114));

    Canvas::Path screen;
    screen.moveTo(x1 - 1.95, 2.44);
    screen.lineTo(x1 - 1.95, 3.14);
    screen.lineTo(x1 - 0.74, 2.5);
    screen.quadTo({x1 - 0.5, 2.36}, {x1 - 0.42, 2.14});
    screen.close();
    shapedPane(kit, screen, Canvas::rgb255(28, 36, 44), box(x1 - 2, x1 - 0.3, 2.1, 3.3), Canvas::rgb255(88, 113, 126));

    // Its upper edge reuses the cap's points at x1 - 3.05 and x1 - 0.4, so the two colours meet
    // without a gap.
    kit.poly({{x1 - 3.6, 4.26},
              {x1 - 3.4, 4.26},
              {x1 - 3.0, 2.68},
              {x1 - 3.05, 2.66},
              {x1 - 0.4, 2.1},
              {x1 + 0.3, 2.02},
              {x1 + 0.3, 1.6},
              {x1 - 0.9, 1.66},
              {x1 - 2.2, 2.0},
              {x1 - 3.2, 2.5}},
             yellow);
    // Dark surround of the lamp, which endCar adds on top after the clip is gone.
    fillRounded(kit, box(x1 - 0.72, x1 - 0.1, 1.74, 1.98), 0.1, Canvas::rgb255(42, 46, 51));
    stroke(kit, {x1 - 3.12, 0.72}, {x1 - 3.12, 1.38}, 0.015, Canvas::white(0, 0.12));
    stroke(kit, {x1 - 1.55, 1.5}, {x1 - 1.75, 0.45}, 0.02, Canvas::white(0, 0.3));
    stroke(kit, {x1 - 1.55, 1.5}, {x1 - 0.3, 1.52}, 0.015, Canvas::white(0, 0.18));
}

void endCar(const Kit &kit, double x0, double x1, double open, bool tail)
{
    // Everything is placed from the nose at x1; the two bogies stand 19 m apart.
    TrainUnitParts::bogie(kit, x1 - 23.6, 2.7, 0.89, 0.86, true, bogieFrame());
    TrainUnitParts::bogie(kit, x1 - 4.6, 2.7, 0.89, 0.86, true, bogieFrame());
    underframe(kit, x1 - 21.4, x1 - 6.8);
    // The box starts at 3.86, below the roof line of 3.96, and the underframe reaches 0.05 into
    // the body. The body painted afterwards hides both overlaps, so these calls must stay ahead of
    // it.
    roofBox(kit, x1 - 13.2, x1 - 8.2);

    const Canvas::Path outline = endPath(x0, x1);
    kit.context.save();
    kit.context.clip(outline);
    endBody(kit, x0, x1);
    kit.context.restore();
    stroke(kit, outline, 0.025, Canvas::white(0, 0.45));

    // This outlined panel, its two upright bars and the plate beneath stay fixed; `open` moves
    // just the door at x0 + 0.88.
    stroke(kit, Canvas::Path::roundedRect(box(x1 - 4.5, x1 - 3.72, 1.32, 2.84), 0.06, Canvas::RadiusRule::Uniform),
           0.02, Canvas::white(0, 0.45));
    for (const double x : {x1 - 4.56, x1 - 3.66}) {
        stroke(kit, {x, 1.5}, {x, 2.75}, 0.035, Canvas::rgb255(228, 230, 232));
        stroke(kit, {x + 0.012, 1.5}, {x + 0.012, 2.75}, 0.01, Canvas::white(0, 0.25));
    }
    fill(kit, box(x1 - 3.88, x1 - 3.80, 2.1, 2.24), Canvas::rgb255(90, 94, 100));
    fill(kit, box(x1 - 4.45, x1 - 3.77, 0.55, 0.60), Canvas::rgb255(58, 62, 68));
    door(kit, x0 + 0.88, true, open);

    const QRectF lamp = box(x1 - 0.58, x1 - 0.18, 1.8, 1.94);
    if (tail)
        TrainUnitParts::tailLamp(kit, lamp);
    else
        TrainUnitParts::headLamp(kit, lamp);
}

void midCar(const Kit &kit, double x0, double x1, const MidCar &mid, double open)
{
    const bool tailDoor = mid.doorEnd == DoorEnd::tail;
    // E is the end face with the door and s points from it into the car, so what follows is
    // written once for both orientations. With a tail door and x0 = 0, D is 0.88 and the
    // pantographs stand at 3.28 and 7.08; at the other end they count back from x1.
    const double E = tailDoor ? x0 : x1;
    const double s = tailDoor ? 1 : -1;
    const double D = E + 0.88 * s;
    const double c = (x0 + x1) / 2;

    const bool motor = mid.kind == Mid::motor;
    TrainUnitParts::bogie(kit, x0 + 3.15, 2.7, 0.89, 0.86, motor, bogieFrame());
    TrainUnitParts::bogie(kit, x1 - 3.15, 2.7, 0.89, 0.86, motor, bogieFrame());
    underframe(kit, x0 + 5.35, x1 - 5.35);
    roofBox(kit, c - 3, c + 2.2);

    if (mid.kind == Mid::transformer) {
        const double P1 = D + 2.4 * s;
        const double P2 = D + 6.2 * s;
        // With s = -1, P2 lies behind P1, hence the min and max.
        fill(kit, box(std::min(P1, P2) - 1, std::max(P1, P2) + 1, 3.91, 4.08), Canvas::rgb255(74, 79, 85));
        TrainUnitParts::insulators(kit, {P1 - 0.6, P2 + 0.6}, 4.06);
        TrainUnitParts::loweredPantograph(kit, P1, 4.08, s < 0);
        kit.pantograph(P2, 4.08, 5.05, Canvas::rgb255(138, 143, 150), Canvas::rgb255(157, 162, 168));
    }

    Canvas::Path outline;
    outline.moveTo(x0, 0.72);
    outline.lineTo(x0, 3.51);
    outline.quadTo({x0, 3.96}, {x0 + 0.45, 3.96});
    outline.lineTo(x1 - 0.45, 3.96);
    outline.quadTo({x1, 3.96}, {x1, 3.51});
    outline.lineTo(x1, 0.72);
    outline.close();

    kit.context.save();
    kit.context.clip(outline);
    fill(kit, box(x0, x1, 0, 4.26), silver);
    fill(kit, box(x0, x1, 3.6, 4.26), roofGrey);
    fill(kit, box(x0, x1, 0, 1.38), turquoise);
    fill(kit, box(x0, x1, 1.38, 1.41), Canvas::white(1, 0.5));
    fill(kit, box(x0, x1, 3.38, 3.6), turquoise);
    shade(kit, box(x0, x1, 0.3, 3.96), 3.96, 0.3);
    fill(kit, box(x0 + 0.25, x1 - 0.25, 2.21, 3.16), darkBand);
    fill(kit, box(x0 + 0.25, x1 - 0.25, 2.16, 2.21), yellow);
    doorEndPanel(kit, E, s);
    // The run keeps 2.6 clear at the door end and 0.9 at the other.
    if (tailDoor)
        windows(kit, x0 + 2.6, x1 - 0.9);
    else
        windows(kit, x0 + 0.9, x1 - 2.6);
    // Pale end strips go over the coloured bands and over the outer 0.22 of the door-end panel,
    // leaving 0.12 of its dark edge visible.
    fill(kit, box(x0, x0 + 0.22, 0.72, 3.38), Canvas::rgb255(210, 213, 216));
    fill(kit, box(x1 - 0.22, x1, 0.72, 3.38), Canvas::rgb255(210, 213, 216));
    kit.context.restore();
    stroke(kit, outline, 0.025, Canvas::white(0, 0.45));

    door(kit, D, tailDoor, open);
}

} // namespace

double length(int cars)
{
    // Fewer than two cars count as two, without an upper limit. Four cars give two end cars, two
    // middle cars and three gaps.
    const int n = std::max(cars, 2);
    return 2 * endCarLength + midCarLength * (n - 2) + gap * (n - 1);
}

std::vector<MidCar> middleCars(int cars)
{
    std::vector<MidCar> run = TrainUnitParts::middle(mids, std::max(cars - 2, 0));
    const bool hasTransformer =
        std::any_of(run.begin(), run.end(), [](const MidCar &m) { return m.kind == Mid::transformer; });
    // A run with middle cars but no transformer would have no pantograph, so its first car is
    // replaced by one with the door at the tail. A two-car train has an empty run and stays
    // without.
    if (!run.empty() && !hasTransformer)
        run.front() = {Mid::transformer, DoorEnd::tail};
    return run;
}

void draw(const Kit &kit, int cars, const QString &, const QString &, double doorsOpen)
{
    const int n = std::max(cars, 2);
    const std::vector<MidCar> m = middleCars(n);
    const double L = length(n);

    // Car spans rear to front; bellows go under every joint first.
    std::vector<std::pair<double, double>> spans{{0, endCarLength}};
    for (std::size_t k = 0; k < m.size(); ++k) {
        const double x0 = endCarLength + gap + (midCarLength + gap) * static_cast<double>(k);
        spans.emplace_back(x0, x0 + midCarLength);
    }
    // Measured back from the total length. It leaves exactly one gap after the last middle car as
    // long as middleCars returns n - 2 entries.
    spans.emplace_back(L - endCarLength, L);
    for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
        const double e = spans[i].second;
        const double f = spans[i + 1].first;
        // The bellows reach 0.05 into both cars, and the bodies painted later cover that overlap.
        TrainUnitParts::bellows(kit, e - 0.05, f + 0.05, 1.0, 3.55, e - 0.02, f - 0.01);
    }

    kit.context.save();
    // Maps x to endCarLength - x, so the nose comes to 0. The inverted mirrored flag tells the kit
    // that the context is flipped.
    kit.context.translate(endCarLength, 0);
    kit.context.scale(-1, 1);
    endCar(Kit{kit.context, !kit.mirrored, std::nullopt, 0}, 0, endCarLength, doorsOpen, true);
    kit.context.restore();

    for (std::size_t k = 0; k < m.size(); ++k)
        midCar(kit, spans[k + 1].first, spans[k + 1].second, m[k], doorsOpen);

    endCar(kit, L - endCarLength, L, doorsOpen, false);
}

Canvas::Path endPath(double x0, double x1)
{
    Canvas::Path p;
    p.moveTo(x0, 0.72);
    p.lineTo(x0, 3.51);
    p.quadTo({x0, 3.96}, {x0 + 0.45, 3.96});
    p.lineTo(x1 - 3.75, 3.96);
    p.quadTo({x1 - 3.15, 3.96}, {x1 - 2.75, 3.66});
    p.lineTo(x1 - 0.62, 2.5);
    // The control point just ahead of x1 lets the nose swell a few millimetres past it. The result
    // serves endCar both as clip and as outline stroke.
    p.quadTo({x1 - 0.1, 2.26}, {x1, 1.8});
    p.quadTo({x1 + 0.03, 1.3}, {x1 - 0.22, 1.0});
    p.lineTo(x1 - 0.75, 0.32);
    p.lineTo(x1 - 2.55, 0.32);
    p.lineTo(x1 - 2.7, 0.72);
    p.close();
    return p;
}

void windows(const Kit &kit, double from, double to)
{
    // Panes of 1.33 repeat every 2 m, so n of them take 2 * n - 0.67. A stretch of 16 gives n = 8,
    // which takes 15.33 and leaves 0.335 at each end.
    const int n = static_cast<int>((to - from + 0.67) / 2);
    if (n < 1)
        return;
    const double a = from + ((to - from) - (2 * n - 0.67)) / 2;
    for (int k = 0; k < n; ++k) {
        const double x = a + 2 * k;
        fillRounded(kit, box(x - 0.03, x + 1.36, 2.33, 3.06), 0.13, Canvas::rgb255(21, 25, 29));
        kit.glass(x, 2.36, 1.33, 0.67, 0.11, paneTint);
    }
}

void door(const Kit &kit, double centre, bool slideRight, double open)
{
    const double D = centre;
    const double l = DoorOpening::clamped(open);
    const double o = 0.96 * l * (slideRight ? 1 : -1);

    if (l > 0.02) {
        const double w = 0.92 * l;
        // The doorway is uncovered from the side the leaf leaves. At half opening to the right, w
        // is 0.46 and the gap runs from D - 0.46 to D, while the leaf has moved 0.48 and begins at
        // D + 0.02.
        const double a = slideRight ? D - 0.46 : D + 0.46 - w;
        if (w > 0.02) {
            fill(kit, box(a, a + w, 1.25, 3.02), Canvas::rgb255(233, 230, 221));
            const double mid = a + w / 2;
            const double h = std::min(w / 2, 0.42);
            fill(kit, box(mid - h, mid + h, 1.25, 2.92), Canvas::rgb255(154, 163, 171));
            if (h > 0.15)
                fillRounded(kit, box(mid - h + 0.08, mid + h - 0.08, 2.2, 2.72), 0.05, Canvas::rgb255(93, 108, 120));
            fill(kit, box(a, a + w, 2.92, 3.02), Canvas::rgb255(142, 138, 128));
            fill(kit, box(a, a + w, 1.23, 1.28), Canvas::rgb255(90, 93, 97));
            if (w > 0.3) {
                stroke(kit, {a + 0.06, 1.85}, {a + 0.06, 2.85}, 0.035, Canvas::rgb255(201, 205, 209));
                stroke(kit, {a + w - 0.06, 1.85}, {a + w - 0.06, 2.85}, 0.035, Canvas::rgb255(201, 205, 209));
            }
        }
        // Two steps of 0.235 lead down from the floor at 1.25, each with a yellow edge, and are as
        // wide as the uncovered gap.
        fill(kit, box(a, a + w, 1.015, 1.25), Canvas::rgb255(110, 115, 120));
        fill(kit, box(a, a + w, 1.225, 1.25), Canvas::rgb255(242, 194, 0));
        fill(kit, box(a, a + w, 0.78, 1.015), Canvas::rgb255(110, 115, 120));
        fill(kit, box(a, a + w, 0.99, 1.015), Canvas::rgb255(242, 194, 0));
    }

    const double Lx = D - 0.46 + o;
    const double Rx = D + 0.46 + o;
    const Canvas::Path leaf = Canvas::Path::roundedRect(box(Lx, Rx, 1.08, 3.02), 0.05, Canvas::RadiusRule::Uniform);
    kit.context.save();
    kit.context.clip(leaf);
    fill(kit, box(Lx, Rx, 1.08, 3.02), turquoise);
    // The dark field slopes down towards the car's end, carrying on the line of doorEndPanel. This
    // fits because a rear door slides right and a front door left, so slideRight also tells which
    // side is the inner one.
    const double yl = slideRight ? 1.48 : 1.8;
    const double yr = slideRight ? 1.8 : 1.48;
    kit.poly({{Lx + 0.09, yl + 0.09}, {Rx - 0.09, yr + 0.09}, {Rx - 0.09, 2.9}, {Lx + 0.09, 2.9}}, darkBand);
    kit.poly({{Lx + 0.09, yl - 0.04}, {Rx - 0.09, yr - 0.04}, {Rx - 0.09, yr + 0.09}, {Lx + 0.09, yl + 0.09}}, yellow);
    kit.glass(D + o - 0.2, 2.42, 0.4, 0.48, 0.12, paneTint);
    shade(kit, box(Lx, Rx, 1.08, 3.02), 3.02, 1.08);
    kit.context.restore();
    // Stroked after the restore, since the leaf's clip would cut off the outer half of the line.
    stroke(kit, leaf, 0.02, Canvas::white(0, 0.5));

    kit.context.setStrokeColor(Canvas::white(0, 0.3));
    kit.context.setLineWidth(0.015);
    // The door frame takes no offset: it stays on the body while the leaf slides.
    kit.context.strokeRect(box(D - 0.48, D + 0.48, 1.08, 3.04));
}

} // namespace TrainPendolino

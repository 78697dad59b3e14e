/*
 * Builds the unit from one car routine, called once per car with a cab or a plain end. The drawing
 * first works out the span of each car, lays the bellows into the gaps, then paints the cars over
 * the bellows' ends. The rear car is the front car's drawing in a flipped frame. Within a car, the
 * paint bands, windows and cab face are cut by the body outline, while doors, roof gear and lamps
 * come after the clip is lifted because they lie on top of it or stick out.
 */
#include "art/rail/TrainRegioPanter.h"

#include "Kit.h"
#include "art/rail/TrainUnitParts.h"
#include "art/ArtShapes.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace TrainRegioPanter {

namespace {

using namespace ArtShapes;

// The rear car's flip, the first and last spans and the second car's start at 26.7 depend on this
// length, as do the totals in length().
constexpr double cabCarLength = 26.2;

// The dark frame shows 0.04 around the glass on every side; its lower edge at 1.41 sits on top of
// the navy line that car() paints.
void pane(const Kit &kit, double a, double b)
{
    fillRounded(kit, QRectF(a - 0.04, 1.41, b - a + 0.08, 1.68), 0.1, Canvas::rgb255(21, 24, 28));
    kit.glass(a, 1.45, b - a, 1.6, 0.08, paneTint);
}

void windowRun(const Kit &kit, double a, double b)
{
    const double s = b - a;
    const int n = static_cast<int>((s + 0.5) / 1.8);
    if (n >= 1) {
        const double first = a + (s - (1.8 * n - 0.5)) / 2;
        for (int k = 0; k < n; ++k) {
            const double x = first + 1.8 * k;
            pane(kit, x, x + 1.3);
        }
    } else if (s > 0.55) {
        pane(kit, a, b);
    }
}

// x is the nose. The shapes reach up to 0.3 beyond it, so this must run while the body clip of
// car() is set.
void cabEnd(const Kit &kit, double x)
{
    kit.poly({{x - 2.4, 3.3}, {x - 1.0, 1.36}, {x + 0.3, 1.36}, {x + 0.3, 4.0}, {x - 2.4, 4.0}}, white);
    kit.poly({{x - 2.55, 3.3}, {x - 2.4, 3.3}, {x - 1.0, 1.36}, {x - 1.15, 1.36}}, navy);

    stroke(kit, Canvas::Path::roundedRect(QRectF(x - 3.3, 1.0, 0.7, 2.15), 0.05, Canvas::RadiusRule::Uniform), 0.02,
           Canvas::white(0, 0.4));
    kit.glass(x - 3.2, 1.95, 0.5, 1.05, 0.06, paneTint);

    Canvas::Path screen;
    screen.moveTo(x - 0.02, 2.05);
    screen.lineTo(x - 0.75, 2.05);
    screen.lineTo(x - 0.9, 3.45);
    screen.lineTo(x - 0.3, 3.45);
    screen.close();
    kit.context.setFillColor(Canvas::rgb255(28, 35, 42));
    kit.context.fillPath(screen);
    // The glass is a plain rectangle; this nested clip gives it the slope of the windscreen, and
    // the restore brings back the body clip.
    kit.context.save();
    kit.context.clip(screen);
    kit.glass(x - 1.0, 2.0, 1.0, 1.5, 0, Canvas::rgb255(62, 80, 92));
    kit.context.restore();

    fillRounded(kit, QRectF(x - 0.5, 1.5, 0.35, 0.3), 0.06, Canvas::rgb255(42, 46, 51));
}

// t is how far each leaf has moved from the centre c, so the opening is 2 * t wide: half open
// gives t = 0.36375 and a gap of 0.7275. The interior is painted first and the leaves after it.
void door(const Kit &kit, double c, double open)
{
    const double t = 0.7275 * DoorOpening::clamped(open);
    fill(kit, box(c - 0.83, c + 0.83, 0.58, 3.12), navy);
    if (t > 0.01) {
        fill(kit, box(c - t, c + t, 0.58, 3.0), Canvas::rgb255(233, 230, 221));
        // The inner back wall grows with the gap up to 0.84 wide; its window waits until there is
        // room for the 0.08 margins.
        const double j = std::min(t, 0.42);
        fill(kit, box(c - j, c + j, 0.58, 2.9), Canvas::rgb255(154, 163, 171));
        if (j > 0.15)
            fillRounded(kit, box(c - j + 0.08, c + j - 0.08, 1.53, 2.7), 0.05, Canvas::rgb255(93, 108, 120));
        fill(kit, box(c - t, c + t, 2.9, 3.0), Canvas::rgb255(142, 138, 128));
        fill(kit, box(c - t, c + t, 0.56, 0.61), Canvas::rgb255(90, 93, 97));
        if (t > 0.15) {
            stroke(kit, {c - t + 0.06, 1.18}, {c - t + 0.06, 2.18}, 0.035, Canvas::rgb255(201, 205, 209));
            stroke(kit, {c + t - 0.06, 1.18}, {c + t - 0.06, 2.18}, 0.035, Canvas::rgb255(201, 205, 209));
        }
    }
    // Left edges of the two leaves: shut they meet at c, fully open they reach 1.4775 to either
    // side, which the window runs do not allow for, as they stop 1.1 from c.
    for (const double l : {c - 0.75 - t, c + t}) {
        const QRectF leaf = box(l, l + 0.75, 0.58, 3.0);
        fill(kit, leaf, navy);
        kit.glass(l + 0.1, 1.05, 0.55, 1.75, 0.06, paneTint);
        kit.context.setStrokeColor(Canvas::white(0, 0.45));
        kit.context.setLineWidth(0.02);
        kit.context.strokeRect(leaf);
    }
    // The centre seam, and below it the green button, belong to a door that is practically shut.
    if (t < 0.05)
        stroke(kit, {c, 0.58}, {c, 3.0}, 0.035, Canvas::rgb255(16, 18, 21));
    fill(kit, box(c - 0.75, c + 0.75, 0.54, 0.58), Canvas::rgb255(242, 194, 0));
    if (t < 0.05) {
        kit.context.setFillColor(Canvas::rgb255(30, 155, 75));
        kit.context.fillEllipse(QRectF(c + 0.13, 1.35, 0.1, 0.1));
    }
}

// x1 is the nose for a cab car, and tail picks the red lamp instead of the white one; a car
// without a cab ignores tail.
void car(const Kit &kit, double x0, double x1, bool cab, bool tail, const QString &label, double open)
{
    const double m = cab ? x1 - 3.6 : x1 - 3.5;
    const double t = m - 19;
    const QColor frame = Canvas::rgb255(42, 45, 49);
    TrainUnitParts::bogie(kit, m, 2.5, 0.85, 0.95, true, frame);
    TrainUnitParts::bogie(kit, t, 2.3, 0.77, 0.92, false, frame);

    const std::array<double, 2> doors =
        cab ? std::array<double, 2>{x1 - 7.8, x1 - 17.25} : std::array<double, 2>{x0 + 8, x1 - 8};
    // The cab car lists its front door first, so the pair is sorted before the window runs are
    // measured between them.
    const double d1 = std::min(doors[0], doors[1]);
    const double d2 = std::max(doors[0], doors[1]);

    Canvas::Path body;
    body.moveTo(x0, 0.95);
    body.lineTo(x0, 3.4);
    body.quadTo({x0, 3.8}, {x0 + 0.4, 3.8});
    if (cab) {
        body.lineTo(x1 - 1.3, 3.8);
        body.quadTo({x1 - 0.45, 3.8}, {x1 - 0.32, 3.4});
        body.lineTo(x1, 2.0);
        body.lineTo(x1 + 0.05, 1.1);
        body.lineTo(x1 - 0.05, 0.4);
        body.lineTo(x1 - 1.4, 0.4);
        body.lineTo(x1 - 1.6, 0.95);
    } else {
        body.lineTo(x1 - 0.4, 3.8);
        body.quadTo({x1, 3.8}, {x1, 3.4});
        body.lineTo(x1, 0.95);
    }
    // The underside drops to 0.3 between the bogies and stays at 0.95 above them, so the bogies
    // painted earlier remain visible.
    body.lineTo(m - 1.8, 0.95);
    body.lineTo(m - 2.0, 0.3);
    body.lineTo(t + 1.9, 0.3);
    body.lineTo(t + 1.7, 0.95);
    body.close();

    kit.context.save();
    kit.context.clip(body);
    // The nose bulges to x1 + 0.05, so the bands run a little further and let the clip trim them.
    // Later bands cover earlier ones, which makes their order matter.
    const double xr = x1 + 0.3;
    fill(kit, box(x0, xr, 0, 4.0), blue);
    fill(kit, box(x0, xr, 3.3, 4.0), white);
    fill(kit, box(x0, xr, 3.68, 4.0), Canvas::rgb255(201, 205, 210));
    fill(kit, box(x0, xr, 0.68, 1.36), white);
    fill(kit, box(x0, xr, 0, 0.68), grey);
    fill(kit, box(x0, xr, 1.36, 1.41), navy);
    shade(kit, box(x0, xr, 0.3, 3.8), 3.8, 0.3);

    windowRun(kit, x0 + 0.5, d1 - 1.1);
    windowRun(kit, d1 + 1.1, d2 - 1.1);
    windowRun(kit, d2 + 1.1, cab ? x1 - 3.45 : x1 - 0.5);
    if (cab)
        cabEnd(kit, x1);
    // The display hangs just ahead of the rearmost door; the text is centred on it at d1 + 2.0.
    fill(kit, box(d1 + 1.25, d1 + 2.75, 2.73, 2.99), Canvas::rgb255(11, 11, 11));
    kit.text(label, Canvas::FontWeight::Heavy, Canvas::rgb255(255, 176, 32), {d1 + 2.0, 2.86}, 0.009, 1.4);
    kit.context.restore();
    stroke(kit, body, 0.025, Canvas::white(0, 0.45));

    for (const double d : doors)
        door(kit, d, open);

    // Roof boxes rise above the 3.8 roof line and would be cut off inside the clip.
    fillRounded(kit, box(x0 + 4, x0 + 8, 3.75, 4.16), 0.08, Canvas::rgb255(138, 144, 151));
    fillRounded(kit, box(x0 + 9.5, x0 + 13.5, 3.75, 4.16), 0.08, Canvas::rgb255(138, 144, 151));
    fillRounded(kit, box(x1 - 13.5, x1 - 9, 3.75, 4.2), 0.08, Canvas::rgb255(126, 132, 139));

    if (!cab)
        return;
    const double p = x0 + 4.9;
    TrainUnitParts::insulators(kit, {p + 1.1}, 3.8);
    fill(kit, box(p - 0.7, p + 0.6, 3.76, 3.86), Canvas::rgb255(74, 79, 85));
    kit.pantograph(p, 3.86, 5.05, Canvas::rgb255(138, 143, 150), Canvas::rgb255(157, 162, 168));
    const QRectF lamp(x1 - 0.12, 1.55, 0.12, 0.2);
    if (tail)
        TrainUnitParts::tailLamp(kit, lamp);
    else
        TrainUnitParts::headLamp(kit, lamp);
    fill(kit, box(x1 - 0.5, x1 + 0.35, 0.75, 0.92), Canvas::rgb255(74, 78, 84));
    fillRounded(kit, QRectF(x1 + 0.22, 0.68, 0.2, 0.32), 0.05, Canvas::rgb255(106, 110, 116));
}

} // namespace

void draw(const Kit &kit, int cars, const QString &line, const QString &headsign, double doorsOpen)
{
    const bool three = cars >= 3;
    const double L = length(cars);
    // For three cars the spans are 0 to 26.2, 26.7 to 52.7 and 53.2 to 79.4; for two, 0 to 26.2
    // and 26.7 to 52.9. Neighbours always leave 0.5 for the bellows.
    std::vector<std::pair<double, double>> spans{{0, cabCarLength}};
    if (three)
        spans.emplace_back(26.7, 52.7);
    spans.emplace_back(L - cabCarLength, L);

    for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
        const double e = spans[i].second;
        const double s = spans[i + 1].first;
        TrainUnitParts::bellows(kit, e - 0.05, s + 0.05, 1.0, 3.4, e - 0.02, s + 0.04);
    }

    const QString label = line + QStringLiteral("  ") + headsign;
    kit.context.save();
    // Maps x to 26.2 - x, which puts the nose at 0 and the gangway end at 26.2. The mirrored flag
    // is toggled along with the axis so that the Kit agrees with its context.
    kit.context.translate(cabCarLength, 0);
    kit.context.scale(-1, 1);
    car(Kit{kit.context, !kit.mirrored, std::nullopt, 0}, 0, cabCarLength, true, true, label, doorsOpen);
    kit.context.restore();

    if (three)
        car(kit, 26.7, 52.7, false, false, label, doorsOpen);
    car(kit, L - cabCarLength, L, true, false, label, doorsOpen);
}

} // namespace TrainRegioPanter

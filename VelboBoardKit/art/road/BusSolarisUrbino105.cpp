/*
 * Paints the short Solaris from its roof parts up through a clipped body to the sign, wheels,
 * doors and lamps. The front face and lamps are those of a much longer vehicle, moved into place
 * by shifting the drawing context. Each shift or clip sits between a save and a restore, so that
 * it doesn't leak into the next step.
 */
#include "art/road/BusSolarisUrbino105.h"

#include "art/road/PID.h"
#include "art/road/RoadArtShapes.h"
#include "art/road/TrolleySkodaSolaris24.h"
#include "canvas/Color.h"

using namespace RoadArtShapes;

namespace BusSolarisUrbino105 {

namespace {

// Fills run 0.10 m past both ends; the body clip trims them to the outline.
constexpr double x0 = -0.10;
constexpr double x1 = length + 0.10;
// The borrowed front parts are drawn for the trolleybus's nose at 24.7.
constexpr double borrowedShift = length - 24.7;

Canvas::Path outline()
{
    Canvas::Path p;
    p.moveTo(0.12, 0.30);
    p.quadTo({0, 0.30}, {0, 0.44});
    p.lineTo(0.02, 2.64);
    p.quadTo({0.03, 2.90}, {0.30, 2.90});
    p.lineTo(10.00, 2.90);
    p.quadTo({10.42, 2.90}, {10.45, 2.58});
    p.lineTo(10.53, 1.00);
    p.lineTo(10.55, 0.90);
    p.lineTo(10.55, 0.46);
    p.quadTo({10.55, 0.30}, {10.39, 0.30});
    p.close();
    return p;
}

void fillDisc(const Kit &kit, double x, double y, double r, const QColor &color)
{
    kit.context.setFillColor(color);
    kit.context.fillEllipse(box(x - r, x + r, y - r, y + r));
}

// Relies on the caller's clip. The bands are stacked rather than fitted: black covers white from
// 1.10 up, and charcoal covers black from 2.45 up, which leaves black between 1.10 and 2.45 for
// the windows.
void body(const Kit &kit)
{
    fillBox(kit, x0, x1, 0, 3.00, PID::white);
    fillBox(kit, x0, x1, 1.10, 3.00, PID::black);
    fillBox(kit, x0, x1, 2.45, 3.00, PID::charcoal);
    // The rear upper corner is rounded and the front one square. Each hood is wide enough for its
    // arch: the disc round 7.85 spans 7.255 to 8.445, within 7.05 to 8.51.
    for (const auto &[a, b] : hoods) {
        Canvas::Path hood;
        hood.moveTo(a, 0.25);
        hood.lineTo(a, 0.78);
        hood.quadTo({a, 1.10}, {a + 0.32, 1.10});
        hood.lineTo(b, 1.10);
        hood.lineTo(b, 0.25);
        hood.close();
        ArtShapes::fill(kit, hood, PID::red);
    }
    fillBox(kit, x0, x1, 0.30, 0.36, Canvas::rgb255(94, 97, 102));
    panelShading(kit, 0, length, 0.30, 1.10, 1.10, 0.30);
    panelShading(kit, 0, length, 2.43, 2.90, 2.90, 2.43);
    for (const double x : axles) {
        // The larger disc shows as a dark red rim 0.035 m wide round the black one.
        fillDisc(kit, x, 0.42, 0.595, PID::darkRed);
        fillDisc(kit, x, 0.42, 0.56, Canvas::rgb255(15, 16, 18));
    }
    for (const Window &w : windows) {
        const auto pane = [&kit](double a, double b) { kit.glass(a, 1.12, b - a, 1.31, 0.04, PID::paneTint); };
        if (w.split) {
            // For 5.40 to 8.45 the middle is 6.925, giving panes 5.40 to 6.885 and 6.965 to 8.45.
            const double m = (w.a + w.b) / 2;
            pane(w.a, m - 0.04);
            pane(m + 0.04, w.b);
        } else {
            pane(w.a, w.b);
        }
    }
    fillBox(kit, -0.10, 0.20, 1.10, 2.82, PID::black);
    fillRoundedPerAxis(kit, 0, 0.09, 0.52, 1.06, 0.03, Canvas::rgb255(200, 22, 22));
    fillBox(kit, -0.10, 0.50, 0.30, 0.44, Canvas::rgb255(37, 40, 44));
    kit.context.save();
    // The shift is 10.55 - 24.7 = -14.15, which brings a nose at 24.7 to 10.55. The clip was set
    // before it and stays where the bus is.
    kit.context.translate(borrowedShift, 0);
    TrolleySkodaSolaris24::noseFace(kit);
    kit.context.restore();
    PID::markers(kit, {0.9, 6.2}, 0.5);
}

} // namespace

// The parts reach below the roof line at 2.90, and the body drawn later covers their feet; of the
// box up to 3.02 only 0.12 m stays visible.
void roof(const Kit &kit)
{
    fillRoundedPerAxis(kit, 0.40, 2.40, 2.82, 3.02, 0.08, PID::roofWhite);
    const std::array<QPointF, 4> pod{{{3.20, 2.85}, {3.50, 3.04}, {7.40, 3.04}, {7.70, 2.85}}};
    kit.poly(pod, PID::roofWhite);
    // Built from the same points as the fill, so clip, edge line and colour agree.
    const Canvas::Path podPath = Canvas::Path::polygon(pod);
    kit.context.save();
    kit.context.clip(podPath);
    fillBox(kit, 6.20, 7.10, 2.80, 3.10, PID::red);
    panelShading(kit, 3.20, 7.70, 2.90, 3.04, 3.04, 2.90);
    kit.context.restore();
    ArtShapes::stroke(kit, podPath, 0.02, Canvas::white(0, 0.25));

    Canvas::Path fairing;
    fairing.moveTo(8.75, 2.85);
    fairing.lineTo(8.80, 3.02);
    fairing.quadTo({9.80, 3.04}, {10.05, 2.88});
    fairing.close();
    ArtShapes::fill(kit, fairing, PID::roofWhite);
    ArtShapes::stroke(kit, fairing, 0.02, Canvas::white(0, 0.25));
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    roof(kit);

    const Canvas::Path shape = outline();
    kit.context.save();
    kit.context.clip(shape);
    body(kit);
    kit.context.restore();
    strokeOutline(kit, shape);

    // Painted after the body, on whose window and roof bands it lies; the text's 1.32 m stays
    // within the 1.40 m box.
    fillRoundedPerAxis(kit, 5.60, 7.00, 2.50, 2.80, 0.03, Canvas::rgb255(6, 6, 6));
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, PID::amber, {6.30, 2.655}, 0.0102,
             1.32);
    PID::crest(kit, 7.4, 1.3, fleet);
    for (const double x : axles) {
        kit.context.save();
        Canvas::Path arch;
        // Matches the black arch disc in body(), and the box carries the opening down below the
        // axle. The wheel can show at most 0.56 m to either side and no higher than 0.98.
        arch.addEllipse(box(x - 0.56, x + 0.56, 0.42 - 0.56, 0.42 + 0.56));
        arch.addRect(box(x - 0.56, x + 0.56, -0.10, 0.42));
        kit.context.clip(arch);
        PID::wheel(kit, x, 0.48);
        // Clips only ever narrow, so without this restore the second wheel would be cut by the
        // first arch and vanish.
        kit.context.restore();
    }
    for (const auto &[a, b] : doors)
        PID::door(kit, a, b, 0.32, 2.44, 0.32, doorsOpen);
    kit.context.save();
    kit.context.translate(borrowedShift, 0);
    TrolleySkodaSolaris24::lights(kit);
    kit.context.restore();
}

} // namespace BusSolarisUrbino105

/*
 * Paints a bus with a raked windscreen by combining its own outline, roof fairing and front with
 * the body painter, window and door tables, wheels and folding doors of other vehicles. draw()
 * lays the fairing first, then the body and glazing inside the outline clip, then wheels and
 * doors. The front comes after the doors under a clip of its own, and the outline stroke follows
 * so that the front cannot cover it.
 */
#include "art/road/BusSorENS12.h"

#include "art/road/BusSorNB12.h"
#include "art/road/RoadArtShapes.h"
#include "art/road/Skoda32Tr.h"
#include "canvas/Color.h"

using namespace RoadArtShapes;

namespace BusSorENS12 {

namespace {

constexpr double L = length;

Canvas::Path outline()
{
    Canvas::Path p;
    p.moveTo(0.22, 0.30);
    p.quadTo({0.03, 0.30}, {0.03, 0.50});
    p.lineTo(0, 1.15);
    p.lineTo(0.27, 2.70);
    p.quadTo({0.31, 2.95}, {0.58, 2.95});
    p.lineTo(10.70, 2.95);
    p.quadTo({11.14, 2.93}, {11.30, 2.62});
    p.lineTo(11.90, 1.20);
    p.quadTo({11.99, 1.08}, {12.00, 0.92});
    p.lineTo(12.00, 0.54);
    p.quadTo({12.00, 0.30}, {11.76, 0.30});
    p.close();
    return p;
}

} // namespace

// The body is painted afterwards and hides the strip between 2.90 and the roof line at 2.95, so
// the fairing shows no gap above the roof.
void fairing(const Kit &kit)
{
    Canvas::Path f;
    f.moveTo(0.25, 2.90);
    f.quadTo({0.30, 3.20}, {0.75, 3.20});
    f.lineTo(10.25, 3.20);
    f.lineTo(10.25, 2.90);
    f.close();
    ArtShapes::fill(kit, f, silver);
    BusSkoda36BB::fairingPaint(kit, f, roofRed, L, 2.85, 3.30, 2.95, 3.20);

    Canvas::Path visor;
    // Starts 0.01 behind the fairing's front edge at 10.25, so no seam shows between them; its tip
    // at (11.30, 2.62) lies on the body outline.
    visor.moveTo(10.24, 2.90);
    visor.lineTo(10.24, 3.20);
    visor.cubicTo({10.90, 3.19}, {11.20, 3.00}, {11.30, 2.62});
    visor.lineTo(10.70, 2.90);
    visor.close();
    ArtShapes::fill(kit, visor, Canvas::rgb255(15, 17, 19));
    kit.context.save();
    kit.context.clip(visor);
    panelShading(kit, 10.20, 12.00, 2.85, 3.20, 3.20, 2.85);
    kit.context.restore();
}

void front(const Kit &kit, const Canvas::Path &body)
{
    const double n = L;
    kit.context.save();
    kit.context.clip(body);
    Canvas::Path profile;
    profile.moveTo(n - 1.00, 3.10);
    profile.cubicTo({n - 0.80, 2.95}, {n - 0.70, 2.75}, {n - 0.62, 2.50});
    profile.cubicTo({n - 0.42, 2.10}, {n - 0.20, 1.50}, {n - 0.20, 0.90});
    profile.lineTo(n - 0.24, 0.30);
    // The profile stays an open curve for the frame strokes below; only this copy is closed, well
    // past the nose, and the clip trims it to the body.
    Canvas::Path screen = profile;
    screen.lineTo(n + 0.20, 0.20);
    screen.lineTo(n + 0.20, 3.60);
    screen.close();
    ArtShapes::fill(kit, screen, Canvas::rgb255(15, 17, 19));
    kit.poly({{n - 0.33, 0.98}, {n - 0.05, 0.98}, {n + 0.05, 0.60}, {n + 0.05, 0.36}, {n - 0.42, 0.36}}, silver);
    ArtShapes::stroke(kit, profile, 0.13, silver);
    ArtShapes::stroke(kit, profile, 0.012, Canvas::white(0, 0.12));
    kit.context.restore();
}

void lights(const Kit &kit)
{
    headLampGlow(kit, 11.91, 12.01, 0.66, 0.84, 0.04, false);
    Canvas::Path arm;
    arm.moveTo(11.05, 2.76);
    arm.quadTo({11.90, 2.86}, {12.20, 2.50});
    ArtShapes::stroke(kit, arm, 0.09, black);
    fillRounded(kit, 12.10, 12.32, 1.86, 2.56, 0.09, black);
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    fairing(kit);

    const Canvas::Path shape = outline();
    kit.context.save();
    kit.context.clip(shape);
    BusSkoda36BB::body(kit, L, 3.05, 1.17, 2.95, lowerRed, axles);
    // The slanted edge follows the outline's rear slope, which keeps the dark corner about 0.15 m
    // wide from foot to top.
    kit.poly({{-0.10, 1.17}, {0.16, 1.17}, {0.42, 2.72}, {-0.10, 2.72}}, Canvas::rgb255(12, 13, 15));
    fillRounded(kit, 0, 0.08, 0.70, 1.08, 0.03, Canvas::rgb255(200, 22, 22));
    for (std::size_t i = 0; i < Skoda32Tr::windows.size(); ++i) {
        const auto [a, b] = Skoda32Tr::windows[i];
        kit.glass(a, 1.27, b - a, 2.62 - 1.27, 0.05, Canvas::rgb255(35, 45, 55));
        // The destination goes on the third entry of the shared window table, so reordering that
        // table moves it.
        if (i == 2) {
            fillBox(kit, a + 0.10, b - 0.10, 2.26, 2.56, Canvas::rgb255(5, 5, 5));
            kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, amber, {(a + b) / 2, 2.41},
                     0.009, (b - a) - 0.30);
        }
    }
    if (fleet && !fleet->isEmpty())
        kit.text(*fleet, Canvas::FontWeight::Semibold, Canvas::white(1), {9.88, 1.33}, 0.0075, 0.35);
    // The braced list lives until the call returns, so the span made from it stays valid while the
    // lamps are drawn.
    BusSorNB12::sideMarkers(kit, {0.75, 4.6, 8.0});
    kit.context.restore();

    for (const double x : axles)
        BusSorNB12::wheel(kit, x);
    for (const auto &[a, b] : Skoda32Tr::doors)
        BusSorBN12::foldingDoor(kit, a, b, 2, doorsOpen, door);
    front(kit, shape);
    strokeOutline(kit, shape);
    lights(kit);
}

} // namespace BusSorENS12

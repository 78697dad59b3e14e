/*
 * Draws the bus in layers: the roof fairing, then the clipped body with windows, sign and front
 * face, then the outline, wheels, doors and lamps. Fills overshoot the shape on purpose and the
 * clip trims them. The body and fairing painters take their measures as arguments so that another
 * bus can use them too.
 */
#include "art/road/BusSkoda36BB.h"

#include "art/road/BusSorNB12.h"
#include "art/road/RoadArtShapes.h"
#include "canvas/Color.h"

using namespace RoadArtShapes;

namespace BusSkoda36BB {

namespace {

constexpr double L = length;

// The lower nose stands out furthest: the edge runs from 11.99 at y = 1.06 to 12.02 at y = 1.00,
// and only below that reaches the full length.
Canvas::Path outline()
{
    Canvas::Path p;
    p.moveTo(0.16, 0.30);
    p.quadTo({0, 0.30}, {0, 0.46});
    p.lineTo(0.02, 2.70);
    p.quadTo({0.03, 2.98}, {0.30, 2.98});
    p.lineTo(11.57, 2.98);
    p.quadTo({11.94, 2.98}, {11.96, 2.66});
    p.lineTo(11.99, 1.06);
    p.lineTo(12.02, 1.00);
    p.lineTo(12.02, 0.48);
    p.quadTo({12.02, 0.30}, {11.84, 0.30});
    p.close();
    return p;
}

} // namespace

// Needs the body clip in place, as its fills start at y = 0 and pass both ends by 0.10. Each layer
// covers part of the one before: black everywhere, silver up to skirtTop, red blocks on the
// silver. The arches come last so that neither strip nor shading crosses them.
void body(const Kit &kit, double length, double bandTop, double skirtTop, double roofLine,
          std::span<const Span> lowerRed, std::span<const double> axles)
{
    fillBox(kit, -0.10, length + 0.10, 0, bandTop, black);
    fillBox(kit, -0.10, length + 0.10, 0, skirtTop, silver);
    for (const auto &[s, e] : lowerRed)
        fillBox(kit, s, e, 0, skirtTop, red);
    fillBox(kit, -0.10, length + 0.10, 0.30, 0.36, Canvas::rgb255(27, 29, 32));
    panelShading(kit, 0, length, 0.30, skirtTop, skirtTop, 0.30);
    panelShading(kit, 0, length, skirtTop, roofLine, roofLine, skirtTop);
    for (const double x : axles)
        wheelArch(kit, x);
}

// Expects the fairing to be filled with its base colour already; it adds only the red, the shading
// and the edge line. The red may overshoot, here up to 3.40 over a top of 3.30, since the clip
// cuts it.
void fairingPaint(const Kit &kit, const Canvas::Path &fairing, std::span<const Span> roofRed, double length,
                  double redFrom, double redTo, double roofLine, double top)
{
    kit.context.save();
    kit.context.clip(fairing);
    for (const auto &[s, e] : roofRed)
        fillBox(kit, s, e, redFrom, redTo, red);
    panelShading(kit, 0, length, roofLine, top, top, roofLine);
    kit.context.restore();
    ArtShapes::stroke(kit, fairing, 0.02, Canvas::white(0, 0.3));
}

// The lower edges at 2.90 and 2.93 lie below the roof line of 2.98, so the body painted afterwards
// hides them and no gap shows.
void fairing(const Kit &kit)
{
    Canvas::Path f;
    f.moveTo(0.15, 2.90);
    f.quadTo({0.18, 3.30}, {0.60, 3.30});
    f.lineTo(10.82, 3.30);
    f.lineTo(10.82, 2.93);
    f.close();
    ArtShapes::fill(kit, f, silver);
    fairingPaint(kit, f, roofRed, L, 2.88, 3.40, 2.98, 3.30);

    Canvas::Path visor;
    // Starts 0.02 m behind the fairing's end at 10.82, so the two overlap.
    visor.moveTo(10.80, 2.93);
    visor.lineTo(10.80, 3.30);
    visor.quadTo({11.94, 3.30}, {11.96, 2.85});
    visor.lineTo(11.96, 2.93);
    visor.close();
    ArtShapes::fill(kit, visor, Canvas::rgb255(15, 17, 19));
    kit.context.save();
    kit.context.clip(visor);
    panelShading(kit, 10.72, 12.02, 2.88, 3.30, 3.30, 2.88);
    kit.context.restore();
}

// Covers the black band and silver skirt from x = 11.30 on, so it has to follow body().
void noseFace(const Kit &kit)
{
    fillBox(kit, 11.30, 12.12, 1.02, 3.08, black);
    kit.glass(11.90, 1.06, 0.22, 1.44, 0.03, Canvas::rgb255(42, 55, 66));
    fillBox(kit, 11.30, 12.12, 0.30, 1.02, silver);
    panelShading(kit, 11.32, 12.02, 0.30, 1.02, 1.02, 0.30);
    fillRounded(kit, 11.86, 12.07, 0.62, 0.78, 0.04, Canvas::rgb255(221, 227, 234));
}

void lights(const Kit &kit)
{
    headLampGlow(kit, 11.96, 12.03, 0.63, 0.77, 0.03, false);
    Canvas::Path arm;
    arm.moveTo(11.32, 2.80);
    arm.quadTo({11.97, 2.88}, {12.18, 2.42});
    ArtShapes::stroke(kit, arm, 0.07, black);
    fillRounded(kit, 12.08, 12.32, 1.78, 2.46, 0.08, black);
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    fairing(kit);

    const Canvas::Path shape = outline();
    kit.context.save();
    kit.context.clip(shape);
    body(kit, L, 3.08, 1.12, 2.98, lowerRed, axles);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto [a, b] = windows[i];
        kit.glass(a, 1.22, b - a, 2.74 - 1.22, 0.05, Canvas::rgb255(35, 45, 55));
        // The fourth window holds the sign: for 7.33 to 8.66 the dark box is 7.41 to 8.58, the
        // text is placed at 7.995 and is given 1.08 m, less than the box's 1.17 m.
        if (i == 3) {
            fillBox(kit, a + 0.08, b - 0.08, 2.38, 2.68, Canvas::rgb255(5, 5, 5));
            kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, amber, {(a + b) / 2, 2.53},
                     0.0085, (b - a) - 0.25);
        }
    }
    fillRounded(kit, 0, 0.07, 0.48, 0.72, 0.03, Canvas::rgb255(200, 22, 22));
    fillBox(kit, -0.10, 0.10, 1.62, 2.86, Canvas::rgb255(12, 13, 15));
    // A missing and an empty fleet number are treated alike: nothing is drawn.
    if (fleet && !fleet->isEmpty())
        kit.text(*fleet, Canvas::FontWeight::Semibold, Canvas::white(1), {9.80, 1.32}, 0.0075, 0.40);
    BusSorNB12::sideMarkers(kit, {0.5, 4.9, 7.9});
    noseFace(kit);
    kit.context.restore();
    strokeOutline(kit, shape);

    for (const double x : axles)
        BusSorNB12::wheel(kit, x);
    for (const auto &[a, b] : doors)
        BusSorBN12::foldingDoor(kit, a, b, 2, doorsOpen, door);
    // Last and unclipped, because the mirror reaches 12.32, past the nose at 12.02.
    lights(kit);
}

} // namespace BusSkoda36BB

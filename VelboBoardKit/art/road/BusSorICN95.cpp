/*
 * Paints a short bus in one of two liveries, which share all geometry and differ in body colours
 * and in the colour and place of the fleet number. draw() turns the livery into a flag and passes
 * it to body(), which hands it on to lettering and noseFace inside the outline clip. Wheels, the
 * two doors and the lights follow once that clip is gone. Doors and side markers use routines
 * shared with other buses, while the wheel is drawn here.
 */
#include "art/road/BusSorICN95.h"

#include "art/road/BusSorBN12.h"
#include "art/road/BusSorNB12.h"
#include "art/road/RoadArtShapes.h"
#include "canvas/Color.h"

#include <cmath>
#include <numbers>

using namespace RoadArtShapes;

namespace BusSorICN95 {

namespace {

// Both limits lie 0.1 m outside the outline, so body fills reach its edge everywhere and the clip
// trims them.
constexpr double full0 = -0.1;
constexpr double full1 = 9.65;
constexpr QColor glassTint{34, 44, 54};
constexpr QColor slotGrey{58, 61, 66};

constexpr std::array<std::pair<double, double>, 3> sidePanes{{{1.96, 4.38}, {5.84, 7.3}, {7.36, 8.2}}};
constexpr std::array<double, 4> markerPositions{0.9, 3.9, 6.3, 8.0};

constexpr BusSorBN12::FoldingDoor doorHeights{
    0.34, 2.58, 0.37, 2.44, 0.37, 0.34, 0.39, 0.42, 0.41, 0.92, QColor(26, 28, 32), 0.98, 2.51, false};

Canvas::Path outline()
{
    Canvas::Path p;
    p.moveTo(0.16, 0.32);
    p.quadTo({0, 0.32}, {0, 0.48});
    p.lineTo(0.01, 2.6);
    p.quadTo({0.02, 2.86}, {0.28, 2.86});
    p.lineTo(8.7, 2.86);
    p.quadTo({9.03, 2.84}, {9.1, 2.64});
    p.lineTo(9.45, 1.3);
    p.quadTo({9.54, 1.12}, {9.55, 1.0});
    p.lineTo(9.55, 0.52);
    p.quadTo({9.55, 0.32}, {9.35, 0.32});
    p.close();
    return p;
}

// The rear curve of the window band, from its foot up to the band's top.
void rearCurve(Canvas::Path &p)
{
    p.moveTo(0.68, 1.38);
    p.cubicTo({0.36, 1.4}, {0.19, 1.55}, {0.18, 1.86});
    p.lineTo(0.15, 2.67);
}

void fillDisc(const Kit &kit, double x, double y, double r, const QColor &color)
{
    kit.context.setFillColor(color);
    kit.context.fillEllipse(box(x - r, x + r, y - r, y + r));
}

void body(const Kit &kit, bool brno, const QString &line, const QString &headsign, const std::optional<QString> &fleet)
{
    const QColor bodyColor = brno ? brnoWhite : silver;
    fillBox(kit, full0, full1, 0, 2.96, bodyColor);
    if (brno) {
        fillBox(kit, full0, full1, 0, 1.0, brnoRed);
    } else {
        for (const auto &[a, b] : redPanels) {
            fillBox(kit, a, b, 0, 1.38, red);
            fillBox(kit, a, b, 2.67, 2.96, red);
        }
    }
    // Covers the whole length between the lower and upper red panels, so it must follow the livery
    // fills.
    fillBox(kit, full0, full1, 1.38, 2.67, black);
    fillBox(kit, full0, full1, 0.98, 1.02, slotGrey);
    fillBox(kit, full0, full1, 0.32, 0.37, Canvas::white(0, 0.25));
    panelShading(kit, 0, length, 0.32, 1.38, 1.38, 0.32);
    panelShading(kit, 0, length, 2.67, 2.86, 2.86, 2.67);

    Canvas::Path window;
    rearCurve(window);
    window.lineTo(1.9, 2.67);
    window.lineTo(1.9, 1.38);
    window.close();
    kit.context.save();
    // The glass is a plain rectangle from 0.1 to 1.9; the clip gives it the curved rear edge. Its
    // height, 1.42 to 2.62, leaves a black rim within the band.
    kit.context.clip(window);
    kit.glass(0.1, 1.42, 1.8, 1.2, 0, glassTint);
    kit.context.restore();

    for (const auto &[a, b] : sidePanes) {
        if (b - a > 0.05)
            kit.glass(a, 1.42, b - a, 1.2, 0.04, glassTint);
    }

    // Closes the same curve towards the rear instead of the front, painting body colour over the
    // black band behind the window.
    Canvas::Path corner;
    rearCurve(corner);
    corner.lineTo(-0.1, 2.67);
    corner.lineTo(-0.1, 1.38);
    corner.close();
    ArtShapes::fill(kit, corner, bodyColor);
    panelShading(kit, -0.1, 0.7, 1.38, 2.67, 2.67, 1.38);

    for (int k = 0; k < 5; ++k) {
        const double y = 1.95 + 0.09 * k;
        fillRounded(kit, 0.04, 0.11, y, y + 0.05, 0.02, slotGrey);
    }
    fillRounded(kit, 0, 0.07, 0.7, 1.25, 0.03, Canvas::rgb255(200, 22, 22));

    // The display sits in the pane from 5.84 to 7.3, and the text is centred on it: (5.92 + 7.2) /
    // 2 = 6.56. These are plain numbers, so a change to sidePanes does not move them.
    fillBox(kit, 5.92, 7.2, 2.31, 2.59, Canvas::rgb255(5, 5, 5));
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, amber, {6.56, 2.45}, 0.0085, 1.15);

    for (const double x : axles)
        fillDisc(kit, x, 0.44, 0.55, Canvas::rgb255(16, 17, 19));
    for (int k = 0; k < 9; ++k) {
        const double y = 0.48 + 0.06 * k;
        fillBox(kit, 0.22, 0.76, y, y + 0.028, Canvas::white(0, 0.35));
    }
    lettering(kit, fleet, brno);
    BusSorNB12::sideMarkers(kit, markerPositions);
    noseFace(kit, brno);
}

} // namespace

// Draws nothing when the number is absent or empty. The Brno number lies on the white between the
// grey line and the window band, the other on the last side pane.
void lettering(const Kit &kit, const std::optional<QString> &fleet, bool brno)
{
    if (!fleet || fleet->isEmpty())
        return;
    if (brno)
        kit.text(*fleet, Canvas::FontWeight::Bold, brnoRed, {7.75, 1.19}, 0.0085, 0.6);
    else
        kit.text(*fleet, Canvas::FontWeight::Semibold, Canvas::white(1), {7.95, 1.52}, 0.0075, 0.4);
}

void noseFace(const Kit &kit, bool brno)
{
    kit.poly({{9.45, 1.3}, {9.08, 2.62}, {9.06, 2.62}, {9.06, 1.3}}, black);
    const std::array<QPointF, 4> glass{{{9.42, 1.36}, {9.09, 2.56}, {8.99, 2.56}, {9.3, 1.36}}};
    kit.poly(glass, Canvas::rgb255(42, 55, 66));
    kit.context.save();
    kit.context.clip(Canvas::Path::polygon(glass));
    panelShading(kit, 8.95, 9.55, 1.3, 2.6, 2.6, 1.3);
    kit.context.restore();
    // The panel covers the front end of the grey line drawn by body(), which is why the line is
    // painted again at the end.
    fillBox(kit, 9.06, 9.65, 0.32, 1.3, brno ? brnoWhite : silver);
    if (brno)
        fillBox(kit, 9.06, 9.65, 0.32, 1.0, brnoRed);
    panelShading(kit, 9.08, 9.55, 0.32, 1.3, 1.3, 0.32);
    fillRounded(kit, 9.39, 9.6, 0.66, 0.84, 0.04, Canvas::rgb255(221, 227, 234));
    fillBox(kit, 9.06, 9.65, 0.98, 1.02, slotGrey);
}

void wheel(const Kit &kit, double x)
{
    kit.context.save();
    Canvas::Path arch;
    // The ellipse rounds the top of the opening, and the rectangle keeps it at full width from the
    // wheel centre down past the road.
    arch.addEllipse(box(x - 0.55, x + 0.55, 0.44 - 0.55, 0.44 + 0.55));
    arch.addRect(box(x - 0.55, x + 0.55, -0.1, 0.44));
    kit.context.clip(arch);
    // Equal to the tyre radius, so the wheel touches the road at y = 0.
    const double cy = 0.435;
    fillDisc(kit, x, cy, 0.435, Canvas::rgb255(24, 25, 27));
    fillDisc(kit, x, cy, 0.26, Canvas::rgb255(154, 159, 165));
    fillDisc(kit, x, cy, 0.21, Canvas::rgb255(111, 116, 122));
    const QColor cap = Canvas::rgb255(46, 49, 53);
    fillDisc(kit, x, cy, 0.1, cap);
    constexpr int bolts = 8;
    for (int i = 0; i < bolts; ++i) {
        // Bolts sit 45 degrees apart on a 0.15 circle, between the cap (0.1) and the edge of the
        // inner disc (0.21); i = 2 lands straight above the centre at y = 0.585.
        const double angle = i * (2 * std::numbers::pi / bolts);
        fillDisc(kit, x + 0.15 * std::cos(angle), cy + 0.15 * std::sin(angle), 0.017, cap);
    }
    kit.context.restore();
}

void lights(const Kit &kit)
{
    headLampGlow(kit, 9.49, 9.56, 0.67, 0.83, 0.03, false);
    Canvas::Path arm;
    arm.moveTo(8.8, 2.76);
    arm.quadTo({9.5, 2.84}, {9.71, 2.36});
    ArtShapes::stroke(kit, arm, 0.05, black);
    // Reaches x = 9.83, beyond the nose at 9.55, so it has to be drawn without the body clip.
    fillRounded(kit, 9.61, 9.83, 1.7, 2.4, 0.07, black);
}

void draw(const Kit &kit, Livery livery, const QString &line, const QString &headsign,
          const std::optional<QString> &fleet, double doorsOpen)
{
    const bool brno = livery == Livery::brno;
    // The pod starts at 2.8, below the roof at 2.86, and the body painted later hides that part.
    fillRounded(kit, 1.5, 4.4, 2.8, 3.12, 0.1, Canvas::rgb255(230, 232, 234));
    fillBox(kit, 1.7, 2.3, 3.0, 3.03, Canvas::white(0, 0.2));
    fillBox(kit, 1.5, 4.4, 2.88, 2.895, Canvas::white(0, 0.1));

    const Canvas::Path shape = outline();
    kit.context.save();
    kit.context.clip(shape);
    body(kit, brno, line, headsign, fleet);
    kit.context.restore();
    strokeOutline(kit, shape);

    for (const double x : axles)
        wheel(kit, x);
    BusSorBN12::foldingDoor(kit, doubleDoor.first, doubleDoor.second, 2, doorsOpen, doorHeights);
    // With a single leaf hinged at 8.27, full opening leaves 0.81 * 0.16 = 0.13 m of it, and the
    // gap runs from 8.40 to 9.08.
    BusSorBN12::foldingDoor(kit, frontDoor.first, frontDoor.second, 1, doorsOpen, doorHeights);
    lights(kit);
}

} // namespace BusSorICN95

/*
 * Draws the smallest Solaris in the usual order: roof units, the body clipped to its outline, then
 * sign, wheels, doors, lamp and mirror on top. The body is built from overlapping bands, so the
 * order of its fills decides which colours remain visible.
 */
#include "art/road/BusSolarisUrbino89.h"

#include "art/road/BusSorNB12.h"
#include "art/road/PID.h"
#include "art/road/RoadArtShapes.h"
#include "canvas/Color.h"

using namespace RoadArtShapes;

namespace BusSolarisUrbino89 {

namespace {

constexpr double x0 = -0.10;
constexpr double x1 = length + 0.10;

// The roof line of 2.80 and the nose at 8.95 are written out here; the shading in body() and the
// front parts use matching figures and have to move with them.
Canvas::Path outline()
{
    Canvas::Path p;
    p.moveTo(0.12, 0.30);
    p.quadTo({0, 0.30}, {0, 0.44});
    p.lineTo(0.02, 2.56);
    p.quadTo({0.02, 2.80}, {0.28, 2.80});
    p.lineTo(8.50, 2.80);
    p.quadTo({8.81, 2.80}, {8.85, 2.52});
    p.lineTo(8.93, 1.05);
    p.lineTo(8.95, 0.95);
    p.lineTo(8.95, 0.46);
    p.quadTo({8.95, 0.30}, {8.79, 0.30});
    p.close();
    return p;
}

// Has to run inside the outline clip, which trims fills that pass the ends and the roof. White
// lies under everything and stays visible from 0.72 to 1.08 and above 2.48, where neither red nor
// black covers it.
void body(const Kit &kit, const std::optional<QString> &fleet)
{
    fillBox(kit, x0, x1, 0, 2.90, white);
    fillBox(kit, x0, x1, 0, 0.72, red);
    fillBox(kit, x0, x1, 1.08, 2.48, black);
    fillBox(kit, x0, x1, 0.30, 0.37, Canvas::rgb255(156, 13, 22));
    panelShading(kit, 0, length, 0.30, 1.08, 1.08, 0.30);
    panelShading(kit, 0, length, 2.48, 2.80, 2.80, 2.48);
    for (const double x : axles) {
        kit.context.setFillColor(Canvas::rgb255(16, 17, 19));
        // Dark arch opening of radius 0.53; the wheel itself follows in draw(), after the clip is
        // gone.
        kit.context.fillEllipse(box(x - 0.53, x + 0.53, 0.40 - 0.53, 0.40 + 0.53));
    }
    for (const auto &[a, b] : windows)
        kit.glass(a, 1.13, b - a, 1.29, 0.04, Canvas::rgb255(34, 44, 54));
    fillRoundedPerAxis(kit, 0, 0.09, 0.78, 1.02, 0.03, Canvas::rgb255(200, 22, 22));
    // Four slats 0.02 m high with 0.03 m between them, the lowest at 0.42 and the highest at 0.57.
    for (int k = 0; k < 4; ++k) {
        const double y = 0.42 + 0.05 * k;
        fillBox(kit, 0.25, 0.60, y, y + 0.02, Canvas::white(0, 0.3));
    }
    // The front face replaces the side bands from 8.59 on, so it comes after them, with its glass
    // and lamp on top.
    fillBox(kit, 8.59, 9.05, 1.02, 2.90, black);
    kit.glass(8.65, 1.06, 0.40, 1.49, 0.05, Canvas::rgb255(38, 49, 59));
    fillBox(kit, 8.59, 9.05, 0.72, 1.02, white);
    fillRoundedPerAxis(kit, 8.75, 8.99, 0.78, 0.92, 0.04, Canvas::rgb255(221, 227, 234));
    BusSorNB12::sideMarkers(kit, {0.7, 3.6, 6.1});
    // Checks for a value before reading it; an empty number is skipped too.
    if (fleet && !fleet->isEmpty())
        kit.textFixedScale(*fleet, Canvas::FontWeight::Semibold, Canvas::white(1), {7.25, 1.62}, 0.0075);
}

} // namespace

// Both units start below the roof line of 2.80, so the body hides their lower edges. Drawn after
// the body they would overlap it.
void roof(const Kit &kit)
{
    fillRoundedPerAxis(kit, 0.50, 1.60, 2.72, 2.90, 0.08, Canvas::rgb255(233, 234, 235));
    const std::array<QPointF, 4> pod{{{3.60, 2.75}, {3.85, 3.05}, {6.60, 3.05}, {6.85, 2.75}}};
    kit.poly(pod, Canvas::rgb255(236, 237, 238));
    const Canvas::Path podPath = Canvas::Path::polygon(pod);
    kit.context.save();
    kit.context.clip(podPath);
    panelShading(kit, 3.60, 6.85, 2.80, 3.05, 3.05, 2.80);
    kit.context.restore();
    ArtShapes::stroke(kit, podPath, 0.02, Canvas::white(0, 0.25));
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    roof(kit);

    const Canvas::Path shape = outline();
    kit.context.save();
    kit.context.clip(shape);
    body(kit, fleet);
    kit.context.restore();
    strokeOutline(kit, shape);

    // Lies over the window band, hence after the body; the text's 1.22 m leaves a margin in the
    // 1.30 m box.
    fillBox(kit, 5.45, 6.75, 2.12, 2.38, Canvas::rgb255(5, 5, 5));
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, PID::amber, {6.10, 2.255}, 0.0085,
             1.22);
    for (const double x : axles)
        BusSorNB12::wheel(kit, x);
    for (const auto &[a, b] : doors)
        PID::door(kit, a, b, 0.33, 2.40, 0.33, doorsOpen);

    headLampGlow(kit, 8.89, 8.96, 0.79, 0.91, 0.03, true);
    ArtShapes::stroke(kit, {8.70, 2.70}, {9.15, 2.50}, 0.05, black);
    // Painted after the arm to cover its end at 9.15. Both stand out past the nose at 8.95, so
    // they can't be drawn under the clip.
    fillRoundedPerAxis(kit, 9.05, 9.25, 1.90, 2.52, 0.07, black);
}

} // namespace BusSolarisUrbino89

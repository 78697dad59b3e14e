/*
 * Builds a bus side view from sections that share one coordinate frame, delegating the detailed
 * parts to BusSorNB12. A caller draws the roof fittings first, then each section, then the wheels,
 * doors and lights, since later parts cover earlier ones. Within a section, the outline serves
 * twice: as the clip for everything painted on the body and as the path stroked around it at the
 * end.
 */
#include "art/road/BusSorNBBody.h"

#include "canvas/Color.h"

#include <vector>

namespace BusSorNBBody {

void fillBox(const Kit &kit, double x0, double x1, double y0, double y1, const QColor &color)
{
    ArtShapes::fill(kit, box(x0, x1, y0, y1), color);
}

void fillRounded(const Kit &kit, double x0, double x1, double y0, double y1, double r, const QColor &color)
{
    ArtShapes::fillRounded(kit, box(x0, x1, y0, y1), r, color);
}

void panelShading(const Kit &kit, double x0, double x1, double y0, double y1, double ys, double ye)
{
    ArtShapes::shade(kit, box(x0, x1, y0, y1), ys, ye);
}

void roof(const Kit &kit, std::span<const double> hatches, double nose)
{
    for (const double h : hatches)
        fillRounded(kit, h - 0.45, h + 0.45, 2.80, 3.01, 0.09, Canvas::rgb255(233, 234, 235));
    BusSorNB12::cabAirCon(kit, nose);
}

void wheelArch(const Kit &kit, double x)
{
    kit.context.setFillColor(Canvas::rgb255(16, 17, 19));
    kit.context.fillEllipse(box(x - 0.56, x + 0.56, 0.36 - 0.56, 0.36 + 0.56));
}

// Traces the section from the bottom rear up, along the roof at 2.90, down the front and back
// along the underside at 0.30. The ends are recognised by exact comparison, so x0 must be
// precisely 0 and x1 precisely nose to get the shaped profiles. A section with both is a complete
// single body.
Canvas::Path outline(double x0, double x1, double nose)
{
    Canvas::Path p;
    if (x0 == 0) {
        p.moveTo(x0 + 0.12, 0.30);
        p.quadTo({x0, 0.30}, {x0, 0.44});
        p.lineTo(x0 + 0.02, 2.66);
        p.quadTo({x0 + 0.02, 2.90}, {x0 + 0.28, 2.90});
    } else {
        p.moveTo(x0, 0.30);
        p.lineTo(x0, 2.84);
        p.quadTo({x0, 2.90}, {x0 + 0.06, 2.90});
    }
    if (x1 == nose) {
        // The front is upright from the bumper to the headlamps, then leans
        // back under the rounded roof corner.
        const double n = nose;
        // Both rear branches finish on the roof line at 2.90, so either front branch can carry on
        // from there with a straight line.
        p.lineTo(n - 0.46, 2.90);
        p.quadTo({n - 0.18, 2.90}, {n - 0.15, 2.62});
        p.lineTo(n - 0.03, 1.16);
        p.lineTo(n, 1.05);
        p.lineTo(n, 0.48);
        p.quadTo({n, 0.30}, {n - 0.16, 0.30});
    } else {
        p.lineTo(x1 - 0.06, 2.90);
        p.quadTo({x1, 2.90}, {x1, 2.84});
        p.lineTo(x1, 0.30);
    }
    p.close();
    return p;
}

namespace {

bool strictlyInside(double x, double x0, double x1)
{
    return x > x0 && x < x1;
}

} // namespace

void section(const Kit &kit, const Section &s, const QString &line, const QString &headsign,
             const std::optional<QString> &fleet)
{
    Canvas::Context &c = kit.context;
    const Canvas::Path body = outline(s.x0, s.x1, s.nose);
    const bool rearEnd = s.x0 == 0;
    const bool noseEnd = s.x1 == s.nose;

    // The livery, rear panel and windscreen surround reach past the outline.
    c.save();
    c.clip(body);
    BusSorNB12::paint(kit, s.x0, s.x1);
    if (rearEnd)
        BusSorNB12::tailEnd(kit);
    if (noseEnd)
        BusSorNB12::noseFace(kit, s.nose);
    // Arches are painted over the livery but before the windows. An axle exactly on a section's
    // end is left out.
    for (const double axle : s.axles) {
        if (strictlyInside(axle, s.x0, s.x1))
            wheelArch(kit, axle);
    }
    for (const BusSorNB12::Window &w : s.windows) {
        // A window must fit entirely between the ends; one that crosses a joint is drawn on
        // neither section.
        if (w.a > s.x0 && w.b < s.x1)
            BusSorNB12::window(kit, w, line, headsign, fleet);
    }
    std::vector<double> markers;
    for (const double x : s.markers) {
        if (strictlyInside(x, s.x0, s.x1))
            markers.push_back(x);
    }
    BusSorNB12::sideMarkers(kit, markers);
    // A joint end shows 0.07 m of dark frame inside the clip.
    const QColor joint = Canvas::rgb255(42, 45, 49);
    // The strip is 0.14 m wide and centred on the end, so the clip removes its outer half. It
    // comes last so that it covers the livery and anything else near the joint.
    if (!rearEnd)
        fillBox(kit, s.x0 - 0.07, s.x0 + 0.07, 0.30, 2.90, joint);
    if (!noseEnd)
        fillBox(kit, s.x1 - 0.07, s.x1 + 0.07, 0.30, 2.90, joint);
    c.restore();

    // Stroked after the clip is lifted, because the line is centred on the outline and the clip
    // would remove its outer half.
    c.setStrokeColor(Canvas::white(0, 0.5));
    c.setLineWidth(0.025);
    c.setLineCap(Canvas::LineCap::Round);
    c.setLineJoin(Canvas::LineJoin::Round);
    c.strokePath(body);
}

// Wheels come first, so a door overlaps a wheel where they meet. The lamp and mirror go on last.
void wheelsDoorsLights(const Kit &kit, std::span<const double> axles, std::span<const double> doors, double nose,
                       double doorsOpen)
{
    for (const double x : axles)
        BusSorNB12::wheel(kit, x);
    for (const double x : doors)
        BusSorNB12::door(kit, x, doorsOpen);
    BusSorNB12::lights(kit, nose);
}

} // namespace BusSorNBBody

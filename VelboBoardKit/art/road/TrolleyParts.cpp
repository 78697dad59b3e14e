/*
 * Paints the parts two vehicles share, with every measure passed in and nothing kept between calls
 * except what stays set on the drawing context. A body section goes through three steps:
 * sectionOutline builds its path, clippedSection clips to it and runs the caller's callback, and
 * that callback calls sectionLivery and markersBetween. sectionLivery overshoots the section and
 * relies on that clip. The remaining parts are placed by the caller, before or after the sections
 * according to what should cover what.
 */
#include "art/road/TrolleyParts.h"

#include "Kit.h"
#include "art/road/PID.h"
#include "canvas/Color.h"
#include "canvas/Fonts.h"
#include "canvas/Path.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Trolley {

// Reaches 0.04 beyond the joint on both sides. Draw it before the sections, which then cover the
// overlap and leave no gap.
void bellows(const Kit &kit, double j0, double j1, double top)
{
    const double x0 = j0 - 0.04;
    const double x1 = j1 + 0.04;
    fill(kit, box(x0, x1, 0.36, top), QColor(138, 143, 149));

    // Pleats every 0.045 m from 0.03 inside the rear edge while short of
    // 0.01 before the front one; counted up front so no step accumulates.
    const double first = x0 + 0.03;
    const double pitch = 0.045;
    // For the joint 6.75 to 7.95, first is 6.74 and the limit 7.98: 1.24 / 0.045 is 27.6, so 28
    // pleats, the last at 7.955. A joint too narrow for a pleat gives zero or less and the loop
    // doesn't run.
    const int pleats = int(std::ceil((x1 - 0.01 - first) / pitch));
    for (int k = 0; k < pleats; ++k) {
        const double x = first + pitch * k;
        stroke(kit, {x, 0.36}, {x, top}, 0.012, QColor(90, 95, 101));
    }

    fill(kit, box(x0, x1, 0.28, 0.38), QColor(27, 29, 32));
    shade(kit, box(x0, x1, 0.36, top), top, 0.36);
}

// The ends are compared exactly, so a section must use the very values 0 and nose to get the
// model's edges; 24.69 against 24.7 would give a square end. rearEdge has to begin with a moveTo
// and noseEdge must only append, since a second moveTo would split the outline.
Canvas::Path sectionOutline(const Span &section, double nose, double roofLine, Edge rearEdge, Edge noseEdge)
{
    Canvas::Path p;
    if (section.start == 0) {
        rearEdge(p);
    } else {
        p.moveTo(section.start, 0.3);
        p.lineTo(section.start, roofLine);
    }
    if (section.end == nose) {
        noseEdge(p);
    } else {
        p.lineTo(section.end, roofLine);
        p.lineTo(section.end, 0.3);
    }
    p.close();
    return p;
}

// The callback runs before this returns, so it may capture locals by reference. It must balance
// its own save and restore calls, or the restore here won't remove the clip. The outline is
// stroked afterwards because the clip would halve its width.
void clippedSection(const Kit &kit, const Canvas::Path &outline, const std::function<void()> &body)
{
    kit.context.save();
    kit.context.clip(outline);
    body();
    kit.context.restore();
    strokeOutline(kit, outline);
}

void sectionLivery(const Kit &kit, double x0, double x1, const Body &body, std::span<const Span> hoods,
                   std::span<const double> axles)
{
    // Three layers share the same top; each later one starts higher and leaves a band of the one
    // below visible.
    fill(kit, box(x0 - 0.1, x1 + 0.1, 0, body.paintTop), PID::white);
    fill(kit, box(x0 - 0.1, x1 + 0.1, body.bandBottom, body.paintTop), PID::black);
    fill(kit, box(x0 - 0.1, x1 + 0.1, body.topBandBottom, body.paintTop), PID::charcoal);

    // A hood's upper rear corner is rounded, its front end square; a hood
    // that starts in the section before is cut square at this one's start.
    for (const Span &hood : hoods) {
        // Touching ends don't count as overlap. The hood 9.3 to 10.8 is drawn in the section 7.95
        // to 13.5 and skipped in 14.7 to 24.7, because 14.7 is not below 10.8.
        if (!(x1 > hood.start && x0 < hood.end))
            continue;
        const double xs = std::max(x0, hood.start);
        const double xe = std::min(x1, hood.end);
        Canvas::Path panel;
        panel.moveTo(xs, 0.25);
        panel.lineTo(xs, body.bandBottom - 0.32);
        panel.quadTo({xs, body.bandBottom}, {xs + 0.32, body.bandBottom});
        panel.lineTo(xe, body.bandBottom);
        panel.lineTo(xe, 0.25);
        panel.close();
        fill(kit, panel, PID::red);
    }

    fill(kit, box(x0 - 0.1, x1 + 0.1, 0.3, 0.36), QColor(94, 97, 102));
    shade(kit, box(x0, x1, 0.3, body.bandBottom), body.bandBottom, 0.3);
    shade(kit, box(x0, x1, body.windowTop, body.roofLine), body.roofLine, body.windowTop);

    // Drawn last so that neither strip nor shading runs across the arches. The rim disc shows only
    // as a ring around the arch, 0.035 wide for radii 0.615 and 0.58.
    for (const double x : axles) {
        if (!(x0 < x && x < x1))
            continue;
        const auto circle = [x](double r) { return Canvas::Path::ellipse(box(x - r, x + r, 0.44 - r, 0.44 + r)); };
        fill(kit, circle(body.rimRadius), PID::darkRed);
        fill(kit, circle(body.archRadius), QColor(15, 16, 18));
    }
}

void markersBetween(const Kit &kit, std::span<const double> positions, double x0, double x1)
{
    std::vector<double> inside;
    for (const double p : positions)
        if (x0 < p && p < x1)
            inside.push_back(p);
    PID::markers(kit, inside, 0.5);
}

void display(const Kit &kit, double left, double width, double textX, double greatest, const QString &text)
{
    fillRounded(kit, box(left, left + width, 2.5, 2.8), 0.03, QColor(6, 6, 6));
    kit.text(text, Canvas::FontWeight::Heavy, PID::amber, {textX, 2.655}, 0.0102, greatest);
}

void archedWheel(const Kit &kit, double x, double archRadius, double wheelRadius)
{
    // Above the axle height of 0.44 the clip follows the arch; below it the rectangle opens the
    // full width down to y -0.1, past the road, so the foot of the wheel isn't cut.
    Canvas::Path arch;
    arch.addEllipse(box(x - archRadius, x + archRadius, 0.44 - archRadius, 0.44 + archRadius));
    arch.addRect(box(x - archRadius, x + archRadius, -0.1, 0.44));
    kit.context.save();
    kit.context.clip(arch);
    PID::wheel(kit, x, wheelRadius);
    kit.context.restore();
}

void mirror(const Kit &kit, QPointF armStart, QPointF armControl, QPointF armEnd, double armWidth, const QRectF &head,
            double corner)
{
    Canvas::Path arm;
    arm.moveTo(armStart);
    arm.quadTo(armControl, armEnd);
    stroke(kit, arm, armWidth, PID::black);
    fillRounded(kit, head, corner, PID::black);
}

} // namespace Trolley

/*
 * Builds the outline of one bus section and paints the section inside it. A path is made in two
 * halves, a rear edge that opens it and a front edge that closes it, so profiled and square ends
 * combine freely. The painter then filters the whole bus's tables down to the section's own range,
 * which lets both sections be given the same tables.
 */
#include "art/road/BusIvecoStreetwayBody.h"

#include "art/road/RoadArtShapes.h"
#include "canvas/Color.h"

#include <vector>

using namespace RoadArtShapes;

namespace BusIvecoStreetwayBody {

// Opens the path and leaves the pen on the roof at a + 0.06, where the front half takes over.
void articulationStart(Canvas::Path &p, double a, double roofTop)
{
    p.moveTo(a, 0.30);
    p.lineTo(a, roofTop - 0.06);
    p.quadTo({a, roofTop}, {a + 0.06, roofTop});
}

// Continues from a pen already on the roof, so it can't start a path; it also closes it.
void articulationEnd(Canvas::Path &p, double b, double roofTop)
{
    p.lineTo(b - 0.06, roofTop);
    p.quadTo({b, roofTop}, {b, roofTop - 0.06});
    p.lineTo(b, 0.30);
    p.close();
}

// The ends are chosen by exact comparison, so pass 0 and the nose constant themselves. The roof
// height 3.02 is fixed here and has to match heights.roofTop.
Canvas::Path outline(double a, double b, double nose)
{
    Canvas::Path p;
    if (a == 0) {
        p.moveTo(0.14, 0.30);
        p.quadTo({0, 0.30}, {0, 0.46});
        p.lineTo(0.03, 2.76);
        p.quadTo({0.04, 3.02}, {0.30, 3.02});
    } else {
        articulationStart(p, a, 3.02);
    }
    if (b == nose) {
        const double n = nose;
        p.lineTo(n - 0.62, 3.02);
        p.quadTo({n - 0.22, 3.02}, {n - 0.17, 2.66});
        p.lineTo(n - 0.05, 1.20);
        p.quadTo({n - 0.01, 1.08}, {n, 0.98});
        p.lineTo(n, 0.50);
        p.quadTo({n, 0.30}, {n - 0.18, 0.30});
        p.close();
    } else {
        articulationEnd(p, b, 3.02);
    }
    return p;
}

namespace {

bool strictlyInside(double x, double a, double b)
{
    return a < x && x < b;
}

} // namespace

void section(const Kit &kit, const Section &s, const QString &line, const QString &headsign,
             const std::optional<QString> &fleet)
{
    kit.context.save();
    kit.context.clip(s.outline);
    PIDBusLivery::paint(kit, s.a, s.b, s.heights, s.reds, s.reds);
    for (const double x : s.axles) {
        if (strictlyInside(x, s.a, s.b))
            wheelArch(kit, x);
    }
    std::vector<PIDBusLivery::Pane> panes;
    for (const PIDBusLivery::Pane &p : s.paneList) {
        // A pane must fit whole: one that crosses a section edge is dropped, not cut.
        if (s.a < p.a && p.b < s.b)
            panes.push_back(p);
    }
    PIDBusLivery::panes(kit, panes, s.panes, line, headsign, fleet);
    if (s.tailEnd)
        s.tailEnd(kit);
    if (s.noseFace)
        s.noseFace(kit);
    std::vector<double> markers;
    for (const double x : s.markers) {
        if (strictlyInside(x, s.a, s.b))
            markers.push_back(x);
    }
    PIDBusLivery::markers(kit, markers, 0.52);
    // The clip keeps the inner half: a dark frame at the articulation end.
    const double joint = s.a == 0 ? s.b : s.a;
    // Of the 0.14 m strip half survives the clip, for example 7.38 to 7.45 on a section ending at
    // 7.45. The choice of joint expects one articulated end per section.
    fillBox(kit, joint - 0.07, joint + 0.07, 0.30, s.heights.roofTop, Canvas::rgb255(42, 45, 49));
    kit.context.restore();
    // Stroked after the restore, or the clip would cut away the outer half of the line.
    strokeOutline(kit, s.outline);
}

} // namespace BusIvecoStreetwayBody

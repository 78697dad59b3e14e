/*
 * Paints the livery, windows, doors and side markers of a bus from dimensions supplied by the
 * caller. The livery is laid down as overlapping rectangles that run past the body at the top and
 * bottom, so the body's outline has to come from a clip set beforehand. Panes go over the black
 * band of the livery and therefore follow it. Doors set and remove their own clip for the
 * interior, but leave their stroke settings on the context.
 */
#include "art/road/PIDBusLivery.h"

#include "Kit.h"
#include "art/road/BusSorNBBody.h"
#include "canvas/Color.h"
#include "canvas/TextPainter.h"

#include <algorithm>

using BusSorNBBody::fillBox;
using BusSorNBBody::fillRounded;
using BusSorNBBody::panelShading;

namespace PIDBusLivery {

namespace {

// Cuts each range down to the section from x0 to x1 and skips those outside it. For a section from
// 0 to 6, a range from 5 to 8 is painted from 5 to 6, while one from 6 to 9 merely touches the end
// and is skipped.
void redBlocks(const Kit &kit, double x0, double x1, std::span<const Range> ranges, double y0, double y1)
{
    for (const Range &r : ranges) {
        if (r.upper > x0 && r.lower < x1)
            fillBox(kit, std::max(r.lower, x0), std::min(r.upper, x1), y0, y1, red);
    }
}

// The fleet number ending at `right`, centred on y, read left to right
// whatever the facing.
void fleetNumber(const Kit &kit, const QString &fleet, double right, double y)
{
    constexpr double k = 0.0075;
    // The text is measured first because it is placed by its centre, while the caller gives its
    // right end. A measured width of 40 becomes 40 * 0.0075 = 0.30 m, so the centre goes 0.15 m to
    // the left of right. Text that can't be laid out draws nothing.
    const Canvas::TextLine probe(fleet, Canvas::FontWeight::Semibold, Canvas::white(1));
    if (!probe.isValid())
        return;
    kit.textFixedScale(fleet, Canvas::FontWeight::Semibold, Canvas::white(1), {right - k * probe.width() / 2, y}, k);
}

} // namespace

// Each layer covers part of the one before: grey everywhere, red blocks below the waist and above
// the roof line, then the black window band between the two. The shading goes on last and darkens
// grey and red alike, leaving the band untouched.
void paint(const Kit &kit, double x0, double x1, const Heights &h, std::span<const Range> reds,
           std::span<const Range> roofReds, double underside)
{
    fillBox(kit, x0, x1, -0.10, h.roofTop + 0.30, grey);
    redBlocks(kit, x0, x1, reds, -0.10, h.waist);
    redBlocks(kit, x0, x1, roofReds, h.roofLine, h.roofTop + 0.30);
    fillBox(kit, x0, x1, h.waist, h.roofLine, black);
    fillBox(kit, x0, x1, underside, underside + 0.06, Canvas::white(0, 0.2));
    panelShading(kit, x0, x1, underside, h.waist, h.waist, underside);
    panelShading(kit, x0, x1, h.roofLine, h.roofTop, h.roofTop, h.roofLine);
}

void panes(const Kit &kit, std::span<const Pane> list, const Section &section, const QString &line,
           const QString &headsign, const std::optional<QString> &fleet)
{
    const double lower = section.lower;
    const double upper = section.upper;
    for (const Pane &p : list) {
        const double w = p.b - p.a;
        kit.glass(p.a, lower, w, upper - lower, 0.05, paneTint);
        // The black box is 0.20 m tall, and the text is centred on it at upper - 0.14. The width
        // given for the text is 0.06 m less than that of the box.
        if (p.display) {
            fillBox(kit, p.a + 0.05, p.b - 0.05, upper - 0.24, upper - 0.04, Canvas::rgb255(5, 5, 5));
            kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, amber,
                     {(p.a + p.b) / 2, upper - 0.14}, 0.0075, w - 0.16);
        }
        // The number ends 0.12 m short of the pane's front edge and sits near its lower edge.
        // Every pane marked for it shows it, unless the number is absent or empty.
        if (p.fleet && fleet && !fleet->isEmpty())
            fleetNumber(kit, *fleet, p.b - 0.12, lower + 0.17);
    }
}

void door(const Kit &kit, double x, double width, int leaves, double open, double bottom, double top, double floor)
{
    Canvas::Context &c = kit.context;
    const double m = DoorOpening::clampedNaNOpen(open);
    // Two or more leaves give a double door; one, zero or a negative number gives a single one.
    const int n = leaves > 1 ? 2 : 1;
    // Each leaf shrinks to 16 % of its closed width. A double door 1.4 m wide goes from 0.7 to
    // 0.112 per leaf, and a single door 0.8 m wide from 0.8 to 0.128.
    const double leaf = (width / n) * (1 - 0.84 * m);

    fillBox(kit, x, x + width, bottom, top, black);

    if (m > 0.02) {
        const double gL = x + leaf;
        // A single door has no second leaf, so its gap extends to the front edge of the opening.
        const double gR = n == 2 ? x + width - leaf : x + width;
        c.save();
        // The maximum keeps the clip rectangle from having a negative width. Within it the layers
        // are painted from the back wall forwards, with the yellow step edge over the joint
        // between wall and riser.
        c.clipToRect(BusSorNBBody::box(gL, std::max(gL, gR), bottom, top));
        const double x1 = x + width;
        fillBox(kit, x, x1, 0.25, top, Canvas::rgb255(239, 226, 190));
        fillBox(kit, x, x1, floor + 0.01, 1.10, Canvas::rgb255(201, 206, 211));
        fillBox(kit, x, x1, 1.22, 2.20, Canvas::rgb255(196, 219, 234));
        fillBox(kit, x, x1, 2.20, 2.26, Canvas::rgb255(58, 61, 66));
        fillBox(kit, x, x1, top - 0.14, top, Canvas::rgb255(107, 90, 58));
        fillBox(kit, x, x1, 0.25, floor + 0.01, Canvas::rgb255(68, 71, 76));
        fillBox(kit, x, x1, floor - 0.02, floor + 0.03, Canvas::rgb255(242, 194, 0));
        // The poles appear once the door is nearly half open, each 0.07 m inside an edge of the
        // gap. In a single door the second one stands beside the front edge of the opening.
        if (m > 0.45) {
            ArtShapes::stroke(kit, {gL + 0.07, 0.42}, {gL + 0.07, 2.00}, 0.04, Canvas::rgb255(242, 194, 0));
            ArtShapes::stroke(kit, {gR - 0.07, 0.42}, {gR - 0.07, 2.00}, 0.04, Canvas::rgb255(242, 194, 0));
        }
        c.restore();
    }

    // A single door runs this once, as the rear leaf, so it is hinged at x and opens from the
    // front.
    for (int i = 0; i < n; ++i) {
        // The first leaf folds towards the rear edge, the second towards the front.
        const bool rear = i == 0;
        const double la = rear ? x : x + width - leaf;
        const double lb = rear ? x + leaf : x + width;
        fillBox(kit, la, lb, bottom, top, Canvas::rgb255(18, 20, 23));
        // Narrower leaves have no room for the inset glass and handle. For a leaf 0.7 m wide when
        // closed, that happens at about 0.78 open.
        if (lb - la > 0.24) {
            kit.glass(la + 0.07, bottom + 0.13, lb - la - 0.14, top - bottom - 0.20, 0.04, Canvas::rgb255(30, 39, 48));
            const QColor handle = Canvas::rgb255(226, 180, 0, 0.85);
            // The handle drops from 1.42 at the hinged side to 1.08 at the free edge, so its
            // direction is mirrored between the two leaves.
            if (rear)
                ArtShapes::stroke(kit, {la + 0.12, 1.42}, {lb - 0.12, 1.08}, 0.03, handle);
            else
                ArtShapes::stroke(kit, {lb - 0.12, 1.42}, {la + 0.12, 1.08}, 0.03, handle);
        }
        c.setStrokeColor(Canvas::rgb255(59, 64, 70));
        c.setLineWidth(0.02);
        c.setLineCap(Canvas::LineCap::Round);
        c.setLineJoin(Canvas::LineJoin::Round);
        c.strokeRect(BusSorNBBody::box(la, lb, bottom, top));
    }

    // The lamp is centred over the doorway, 0.06 m above the opening, and doesn't change with the
    // door's position.
    fillRounded(kit, x + width / 2 - 0.15, x + width / 2 + 0.15, top + 0.06, top + 0.11, 0.025,
                Canvas::rgb255(58, 62, 68));
}

// Here y is the lower edge of the lamps, and each x is the middle of one lamp 0.1 m wide.
void markers(const Kit &kit, std::span<const double> xs, double y)
{
    for (const double x : xs)
        fillRounded(kit, x - 0.05, x + 0.05, y, y + 0.045, 0.02, Canvas::rgb255(245, 162, 26));
}

} // namespace PIDBusLivery

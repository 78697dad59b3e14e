// The part functions of the SOR NB buses: wheel, side markers, roof pod,
// livery, rear end, front face, window, door and front lamp with mirror.

#include "art/road/BusSorNB12.h"

#include "art/road/BusSorNBBody.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <QLatin1String>

#include <cmath>
#include <numbers>

using BusSorNBBody::box;
using BusSorNBBody::fillBox;
using BusSorNBBody::fillRounded;

namespace BusSorNB12 {

namespace {

// The amber of the side markers and the rear indicator.
constexpr QColor markerAmber{245, 162, 26};

// A disc of radius r centred at (x, y).
void fillDisc(const Kit &kit, double x, double y, double r, const QColor &color)
{
    kit.context.setFillColor(color);
    kit.context.fillEllipse(box(x - r, x + r, y - r, y + r));
}

} // namespace

// Draws in three stages: a clip to the wheel arch, discs from the largest to the smallest so that
// each covers the middle of the one before, then the nuts. The tyre is centred at y = 0.48 with
// radius 0.48, so it stands on the road and would reach 0.96. The arch circle tops out at 0.36 +
// 0.56 = 0.92, which hides the upper 0.04 m.
void wheel(const Kit &kit, double x)
{
    Canvas::Context &c = kit.context;
    c.save();
    // The arch circle and the strip below its centre, as one non-zero union:
    // only the tyre's cap above the arch is cut off.
    Canvas::Path arch;
    arch.addEllipse(box(x - 0.56, x + 0.56, 0.36 - 0.56, 0.36 + 0.56));
    arch.addRect(box(x - 0.56, x + 0.56, -0.10, 0.36));
    c.clip(arch);

    const double cy = 0.48;
    fillDisc(kit, x, cy, 0.48, Canvas::rgb255(24, 25, 27));
    fillDisc(kit, x, cy, 0.29, Canvas::rgb255(154, 159, 165));
    fillDisc(kit, x, cy, 0.24, Canvas::rgb255(111, 116, 122));
    const QColor hub = Canvas::rgb255(46, 49, 53);
    fillDisc(kit, x, cy, 0.11, hub);
    constexpr int nuts = 10;
    // Ten nuts sit 36 degrees apart on a ring of radius 0.17. With their own radius of 0.018 they
    // span 0.152 to 0.188, clear of the hub at 0.11 and inside the disc at 0.24.
    for (int i = 0; i < nuts; ++i) {
        const double angle = i * (2 * std::numbers::pi / nuts);
        fillDisc(kit, x + 0.17 * std::cos(angle), cy + 0.17 * std::sin(angle), 0.018, hub);
    }
    // Drops the arch clip; without this, whatever is drawn next would be cut to this wheel's arch.
    c.restore();
}

// Draws at every x it is given and checks none against a body; BusSorNBBody::section passes in
// just those inside its own section. An empty span draws nothing.
void sideMarkers(const Kit &kit, std::span<const double> xs)
{
    for (const double x : xs)
        fillRounded(kit, x - 0.05, x + 0.05, 0.600, 0.645, 0.02, markerAmber);
}

// Placed by its distance from the nose, so it fits either bus length: with the nose at 18.75 the
// pod runs from 17.03 to 18.23. The body drawn over it reaches up to 2.90, which leaves the top
// 0.23 m in view and puts the faint line at 2.90 right above the roof edge.
void cabAirCon(const Kit &kit, double nose)
{
    const double n = nose;
    fillRounded(kit, n - 1.72, n - 0.52, 2.80, 3.13, 0.10, Canvas::rgb255(236, 237, 238));
    fillBox(kit, n - 1.50, n - 0.75, 2.97, 3.02, Canvas::rgb255(45, 78, 140));
    fillBox(kit, n - 1.72, n - 0.52, 2.90, 2.92, Canvas::white(0, 0.10));
}

// Works by overpainting, so the order matters: white over the full height, red up to 0.78, then
// the black window band from 1.05 to 2.64. White is left between 0.78 and 1.05 and above the band.
// The rectangles ignore the body's rounded corners and rely on the clip set by the caller.
void paint(const Kit &kit, double a, double b)
{
    fillBox(kit, a, b, 0, 3.00, white);
    fillBox(kit, a, b, 0, 0.78, red);
    fillBox(kit, a, b, 1.05, 2.64, black);
    fillBox(kit, a, b, 0.30, 0.37, Canvas::rgb255(156, 13, 22));
    // A thin dark seam straddling the edge between red and white at 0.78.
    fillBox(kit, a, b, 0.768, 0.792, Canvas::white(0, 0.18));
    // The two shadings cover the panels below and above the window band and leave the band itself
    // flat.
    BusSorNBBody::panelShading(kit, a, b, 0.30, 1.05, 1.05, 0.30);
    BusSorNBBody::panelShading(kit, a, b, 2.64, 2.90, 2.90, 2.64);
}

// Has to follow paint(), because its white panel covers the rear end of the black band. The panel
// starts at x = -0.10, outside the body, so that the caller's clip gives it the slanted rear edge.
// Coordinates are fixed to a rear at x = 0.
void tailEnd(const Kit &kit)
{
    // The window band stops 0.22 m short of the rear face.
    fillBox(kit, -0.10, 0.22, 0.78, 2.64, white);
    fillRounded(kit, 0, 0.09, 0.92, 1.50, 0.03, Canvas::rgb255(200, 22, 22));
    // Painted over the red lamp, so red shows above and below the amber part.
    fillRounded(kit, 0, 0.09, 1.30, 1.42, 0.03, markerAmber);
    const QColor louvre = Canvas::white(0, 0.35);
    for (int i = 0; i < 4; ++i) {
        // Four slats, each 0.02 m tall, with lower edges at 0.46, 0.51, 0.56 and 0.61.
        const double y = 0.46 + 0.05 * i;
        fillBox(kit, 0.36, 0.72, y, y + 0.02, louvre);
    }
}

// The surround and the glass run to 0.10 m beyond the nose, and the caller's clip trims them to
// the sloping front. The white panel comes after the surround and hides everything black below
// 1.16, including the end of the window band; the light housings then go on top of it.
void noseFace(const Kit &kit, double nose)
{
    const double n = nose;
    kit.poly({{n - 0.33, 1.05}, {n - 0.20, 1.16}, {n + 0.10, 1.16}, {n + 0.10, 2.76}, {n - 0.33, 2.76}}, black);
    kit.glass(n - 0.25, 1.22, 0.35, 2.68 - 1.22, 0.05, Canvas::rgb255(38, 49, 59));
    fillBox(kit, n - 0.33, n + 0.10, 0.78, 1.16, white);
    fillRounded(kit, n - 0.19, n + 0.05, 0.83, 1.02, 0.05, Canvas::rgb255(221, 227, 234));
    fillRounded(kit, n - 0.16, n + 0.05, 0.50, 0.58, 0.03, Canvas::rgb255(242, 242, 242));
}

void window(const Kit &kit, const Window &window, const QString &line, const QString &headsign,
            const std::optional<QString> &fleet)
{
    struct Pane
    {
        double x0, x1;
    };
    std::array<Pane, 2> panes{};
    int count = 1;
    panes[0] = {window.a, window.b};
    // The split is a fraction of the window's length, and a 0.07 m bar is left around it. A window
    // from 2.65 to 4.52 split at 0.5 has m = 3.585, giving panes 2.65 to 3.55 and 3.62 to 4.52.
    if (window.split) {
        const double m = window.a + *window.split * (window.b - window.a);
        panes[0] = {window.a, m - 0.035};
        panes[1] = {m + 0.035, window.b};
        count = 2;
    }

    for (int i = 0; i < count; ++i) {
        const auto [x0, x1] = panes[i];
        // A vented pane is two pieces of glass with a 0.05 m bar between 2.175 and 2.225;
        // otherwise one piece fills the same height.
        if (window.vent) {
            kit.glass(x0, 1.100, x1 - x0, 2.175 - 1.100, 0.05, paneTint);
            kit.glass(x0, 2.225, x1 - x0, 2.560 - 2.225, 0.05, paneTint);
        } else {
            kit.glass(x0, 1.10, x1 - x0, 2.56 - 1.10, 0.05, paneTint);
        }
        // The display goes only into the first, rearmost pane. Its box from 2.24 to 2.53 fits
        // within the upper glass of a vented pane, and the text is centred on it at 2.385.
        if (window.display && i == 0) {
            fillBox(kit, x0 + 0.04, x1 - 0.04, 2.24, 2.53, Canvas::rgb255(5, 5, 5));
            kit.text(line + QLatin1String("  ") + headsign, Canvas::FontWeight::Heavy, amber, {(x0 + x1) / 2, 2.385},
                     0.01, (x1 - x0) - 0.14);
        }
    }

    // An absent or empty fleet number ends the drawing here, after the glass and display are done.
    if (!window.crest || !fleet || fleet->isEmpty())
        return;
    const QColor pureWhite = Canvas::white(1);
    // In a split window the number is centred in the second pane and given that pane's width less
    // 0.06 m; in an undivided one it is centred 0.3 m behind the front edge at a fixed scale.
    if (window.split) {
        const auto [x0, x1] = panes[1];
        kit.text(*fleet, Canvas::FontWeight::Semibold, pureWhite, {(x0 + x1) / 2, 1.6}, 0.0095, (x1 - x0) - 0.06);
    } else {
        kit.textFixedScale(*fleet, Canvas::FontWeight::Semibold, pureWhite, {window.b - 0.3, 1.6}, 0.0095);
    }
}

// Paints from back to front: black opening, interior seen through the gap, the two leaves, then
// the lamp above. A leaf is w wide, which is 0.70 when closed and 0.70 * 0.16 = 0.112 when fully
// open.
void door(const Kit &kit, double x, double open)
{
    Canvas::Context &c = kit.context;
    const double o = DoorOpening::clamped(open);
    const double w = 0.70 * (1 - 0.84 * o);
    const double right = x + doorWidth;
    const double top = 2.44;
    const double bottom = 0.33;
    const QColor yellow = Canvas::rgb255(242, 194, 0);

    fillBox(kit, x, right, bottom, top, black);

    if (o > 0.02) {
        c.save();
        // Limits the interior to the gap between the leaves, so the layers can be drawn over the
        // whole doorway. They overlap and must stay in this order: the yellow step edge, for
        // example, covers the top of the riser.
        c.clipToRect(box(x + w, right - w, bottom, top));
        struct Layer
        {
            double y0, y1;
            QColor color;
        };
        const Layer interior[] = {
            {0.25, 2.44, Canvas::rgb255(239, 226, 190)}, // back wall
            {0.37, 1.10, Canvas::rgb255(201, 206, 211)}, // lower wall
            {1.22, 2.20, Canvas::rgb255(196, 219, 234)}, // far-side window
            {2.20, 2.26, Canvas::rgb255(58, 61, 66)},    // window rail
            {2.30, 2.44, Canvas::rgb255(107, 90, 58)},   // ceiling strip
            {0.25, 0.37, Canvas::rgb255(68, 71, 76)},    // step riser
            {0.34, 0.39, yellow},                        // step edge
        };
        for (const Layer &layer : interior)
            fillBox(kit, x, right, layer.y0, layer.y1, layer.color);
        // The poles stand 0.07 m inside each edge of the gap and wait until it is wide enough to
        // hold them; at 0.45 open a leaf is still about 0.435 m wide.
        if (o > 0.45) {
            ArtShapes::stroke(kit, {x + w + 0.07, 0.42}, {x + w + 0.07, 2.00}, 0.04, yellow);
            ArtShapes::stroke(kit, {right - w - 0.07, 0.42}, {right - w - 0.07, 2.00}, 0.04, yellow);
        }
        c.restore();
    }

    // Each leaf folds towards its door post; its grab rail falls from the post
    // side to the free edge.
    const auto leaf = [&](double xa, double xb, bool rear) {
        fillBox(kit, xa, xb, bottom, top, Canvas::rgb255(18, 20, 23));
        // A leaf at or below 0.24 m, reached at about 0.78 open, is too narrow for glass inset by
        // 0.07 m and a rail inset by 0.12 m on both sides, so just the dark panel and its outline
        // remain.
        if (w > 0.24) {
            kit.glass(xa + 0.07, 0.46, (xb - 0.07) - (xa + 0.07), 2.37 - 0.46, 0.04, Canvas::rgb255(30, 39, 48));
            const QPointF post = rear ? QPointF(xa + 0.12, 1.42) : QPointF(xb - 0.12, 1.42);
            const QPointF free = rear ? QPointF(xb - 0.12, 1.08) : QPointF(xa + 0.12, 1.08);
            ArtShapes::stroke(kit, post, free, 0.03, Canvas::rgb255(226, 180, 0, 0.85));
        }
        c.setStrokeColor(Canvas::rgb255(59, 64, 70));
        c.setLineWidth(0.02);
        c.setLineJoin(Canvas::LineJoin::Round);
        c.setLineCap(Canvas::LineCap::Round);
        c.strokeRect(box(xa, xb, bottom, top));
    };
    leaf(x, x + w, true);
    leaf(right - w, right, false);

    fillRounded(kit, x + 0.53, x + 0.87, 2.51, 2.57, 0.03, Canvas::rgb255(58, 62, 68));
}

// Draws outside the body's clip, since the mirror reaches 0.30 m beyond the nose. The lamp falls
// within the housing that noseFace() paints between 0.83 and 1.02.
void lights(const Kit &kit, double nose)
{
    const double n = nose;
    Canvas::Context &c = kit.context;
    c.save();
    // Blur in device pixels: the glow keeps its size at every picture scale.
    c.setShadow({0, 0}, 5, Canvas::white(1, 0.95));
    fillRounded(kit, n - 0.07, n + 0.01, 0.84, 1.01, 0.03, Canvas::white(1));
    // Ends the glow here so that the mirror and its arm are drawn without it.
    c.restore();
    ArtShapes::stroke(kit, {n - 0.22, 2.70}, {n + 0.20, 2.52}, 0.05, black);
    fillRounded(kit, n + 0.10, n + 0.30, 1.92, 2.54, 0.07, black);
}

} // namespace BusSorNB12

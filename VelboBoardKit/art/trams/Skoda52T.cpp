/*
 * Paints the tram in a fixed stack: wheels, bellows and pantograph, then the bodies cut to their
 * outlines, then skirts, doors, fleet numbers, lamps and the mirror. sectionBody goes through
 * whole-vehicle tables of colour spans, windows and markers and picks out what lies in its own
 * section; the first and last section also get a cab end through endFace. The destination text is
 * put together once in draw and passed down to the windows that have a display.
 */
#include "art/trams/Skoda52T.h"

#include "TramArt.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <algorithm>

namespace Skoda52T {

namespace {

using Canvas::Path;
using namespace LowFloorTram;

constexpr QColor hub{74, 77, 82};
constexpr QColor bellowsFill{20, 21, 23};
constexpr QColor bellowsFold{90, 94, 100};
constexpr QColor bogieFrame{20, 21, 23};
constexpr QColor windscreenTint{37, 48, 58};
constexpr QColor lampAmber{245, 162, 26};
constexpr QColor cabDoorLine{62, 67, 74};
constexpr QColor grabRail{201, 205, 209};
constexpr QColor leafFrame{18, 20, 23};
constexpr QColor leafOutline{59, 64, 70};

void pane(const Kit &kit, double x, double y, double w, double h, double r, const QColor &tint = paneTint)
{
    kit.glass(x, y, w, h, r, tint);
}

Path outline(std::size_t index)
{
    const auto [s, e] = sections[index];
    Path path;
    if (index == 0) {
        path.moveTo(s + 0.25, 0.2);
        path.quadTo({s, 0.2}, {s, 0.5});
        path.lineTo(s, 1.1);
        path.lineTo(s + 0.05, 1.22);
        path.lineTo(s + 0.14, 1.31);
        // The rake is 0.27 m inwards per metre of height: 0.4482 over the 1.66 m from 1.31 to
        // 2.97. The windscreen edges in endFace lean by the same amount, so a new angle has to be
        // applied in both places.
        path.lineTo(s + 0.5882, 2.97);
        path.quadTo({s + 0.7, 3.42}, {s + 1.02, 3.49});
    } else {
        path.moveTo(s, 0.2);
        path.lineTo(s, 3.41);
        path.quadTo({s, 3.49}, {s + 0.08, 3.49});
    }
    if (index + 1 == sections.size()) {
        path.lineTo(e - 1.02, 3.49);
        path.quadTo({e - 0.7, 3.42}, {e - 0.5882, 2.97});
        path.lineTo(e - 0.14, 1.31);
        path.lineTo(e - 0.05, 1.22);
        path.lineTo(e, 1.1);
        path.lineTo(e, 0.5);
        path.quadTo({e, 0.2}, {e - 0.25, 0.2});
    } else {
        path.lineTo(e - 0.08, 3.49);
        path.quadTo({e, 3.49}, {e, 3.41});
        path.lineTo(e, 0.2);
    }
    path.close();
    return path;
}

// The part of each span that overlaps s...e, from bottom to top.
template<std::size_t N>
void overlaps(Canvas::Context &context, const std::array<Span, N> &spans, double s, double e, double bottom, double top)
{
    // A span may cross an articulation, so each section paints just its share: a span 8...12
    // against a section 0...10 gives 8...10. Spans that merely touch the section are left out.
    for (const auto &[p, q] : spans) {
        if (q > s && e > p)
            ArtShapes::fill(context, between(std::max(s, p), std::min(e, q), bottom, top), red);
    }
}

// Only the windscreen's outer edge and the end face follow e; the cab window, door lines and rail
// sit at fixed positions along the vehicle and have to be moved by hand if the last section
// changes.
void nose(const Kit &kit, double e)
{
    Canvas::Context &context = kit.context;
    // The section's outline cuts the windscreen to the raked front.
    pane(kit, 30.62, 1.28, e + 0.3 - 30.62, 1.38, 0.06, windscreenTint);
    // Comes after the windscreen because its polygons cover the outer part of the glass and give
    // it the slanted edge.
    endFace(kit, e, -1);
    pane(kit, 29.98, 1.45, 0.43, 1.01, 0.05);
    const QColor shadowLine = Canvas::white(0, 0.35);
    // The upright lines change colour at 1.16, where the lower body ends and the black window band
    // begins; the dark shadow line would hardly show there.
    for (const double x : {29.9, 30.49}) {
        stroke(context, Path::line({x, 0.75}, {x, 1.16}), 0.02, shadowLine);
        stroke(context, Path::line({x, 1.16}, {x, 2.6}), 0.02, cabDoorLine);
    }
    stroke(context, Path::line({29.9, 0.75}, {30.49, 0.75}), 0.02, shadowLine);
    stroke(context, Path::line({29.72, 1.25}, {29.72, 2.2}), 0.035, grabRail);
}

void sectionBody(const Kit &kit, std::size_t index, const QString &destination)
{
    Canvas::Context &context = kit.context;
    const auto [s, e] = sections[index];
    const double w = e - s;

    // Grey goes first, for wherever no red span falls; black then fills 1.16...3.01 between the
    // lower blocks and the fascia. The fills reach 3.59, beyond the roof at 3.49, and the outline
    // trims them.
    ArtShapes::fill(context, {s, 0, w, 3.59}, grey);
    overlaps(context, redBlocks, s, e, 0, 1.16);
    overlaps(context, redFascia, s, e, 3.01, 3.59);
    ArtShapes::fill(context, {s, 1.16, w, 1.85}, black);
    ArtShapes::fill(context, {s, 0.2, w, 0.4}, Canvas::white(0, 0.1));
    ArtShapes::fill(context, {s, 3.44, w, 0.05}, Canvas::white(1, 0.22));
    shade(context, s, e, 0.2, 1.16);
    shade(context, s, e, 3.01, 3.49);

    if (index + 1 == sections.size())
        nose(kit, e);
    if (index == 0) {
        // The width is right edge minus left edge, which keeps the inner edge at 1.38 wherever the
        // section starts.
        pane(kit, s - 0.3, 1.28, 1.38 - (s - 0.3), 1.38, 0.06, windscreenTint);
        endFace(kit, s, +1);
    }

    for (const Window &window : windows) {
        const auto [a, b, isDouble, display] = window;
        // A window is drawn only by the section that wholly contains it; one reaching across a
        // section's end would be drawn by none.
        if (!(s < a && b < e))
            continue;
        if (!isDouble) {
            pane(kit, a, 1.28, b - a, 1.18, 0.09);
        } else {
            // Two halves with 0.06 m between them, each split into a lower light 1.28...1.96 and
            // an upper one 2.02...2.46, so the top lines up with that of a single window, 1.28 +
            // 1.18.
            const double m = (a + b) / 2;
            for (const auto &[h0, h1] : {Span{a, m - 0.03}, Span{m + 0.03, b}}) {
                pane(kit, h0, 1.28, h1 - h0, 0.68, 0.07);
                pane(kit, h0, 2.02, h1 - h0, 0.44, 0.07);
            }
        }
        // Covers the top 0.2 m of the glass just painted, with the text on its centre line at
        // 2.36.
        if (display) {
            ArtShapes::fill(context, {a, 2.26, b - a, 0.2}, displayBackground);
            kit.text(destination, Canvas::FontWeight::Heavy, amber, {(a + b) / 2, 2.36}, 0.0075, (b - a) - 0.1);
        }
    }

    for (const double x : markers) {
        if (s < x && x < e)
            ArtShapes::fill(context, rounded({x - 0.06, 0.675, 0.12, 0.05}, 0.025), lampAmber);
    }
}

void bogieSkirts(Canvas::Context &context)
{
    for (const double c : bogies) {
        ArtShapes::fill(context, rounded({c - 1.18, 0.08, 2.36, 0.56}, 0.18), bogieFrame);
        const Path inner = rounded({c - 1.13, 0.14, 2.26, 0.44}, 0.16);
        context.save();
        context.clip(inner);
        ArtShapes::fill(context, {c - 1.2, 0.1, 2.4, 0.6}, grey);
        ArtShapes::fill(context, {c - 1.2, 0.1, 2.4, 0.16}, Canvas::white(0, 0.14));
        context.restore();
        stroke(context, inner, 0.015, Canvas::white(0, 0.35));
    }
}

// A pram (and wheelchair) sign: wheel ring, head and body, based at y0.
void pictogram(Canvas::Context &context, double px, double y0)
{
    const QColor ink = Canvas::white(1, 0.92);
    stroke(context, Path::ellipse({px - 0.075, y0 - 0.125, 0.15, 0.15}), 0.025, ink);
    disc(context, {px - 0.02, y0 + 0.13}, 0.08, ink);
    stroke(context, Path::line({px - 0.02, y0 + 0.09}, {px - 0.02, y0 - 0.02}), 0.025, ink);
}

} // namespace

// Positive offsets point into the vehicle, with sign +1 at the rear and -1 at the nose. The grey
// polygon reaches 0.14 m further in than the black one laid over it, 0.6595 against 0.5195 at
// height 1.16, and that difference stays visible as the frame.
void endFace(const Kit &kit, double x, double sign)
{
    const double g = sign;
    kit.poly({{x - 0.3 * g, 1.16}, {x + 0.6595 * g, 1.16}, {x + 1.159 * g, 3.01}, {x - 0.3 * g, 3.01}}, grey);
    // Leaves a slanted grey sliver as the frame edge of the windscreen.
    kit.poly({{x - 0.3 * g, 1.16},
              {x + 0.5195 * g, 1.16},
              {x + 0.9893 * g, 2.9},
              {x + 1.2486 * g, 3.59},
              {x - 0.3 * g, 3.59}},
             black);
    ArtShapes::fill(kit.context, between(x - 0.3 * g, x + 0.56 * g, 0.89, 1.23), black);
    ArtShapes::fill(kit.context, rounded(between(x + 0.36 * g, x + 0.5 * g, 1.03, 1.09), 0.025), lampAmber);
}

void door(const Kit &kit, double center, double open, bool accessible, bool pram)
{
    Canvas::Context &context = kit.context;
    const double c = center;
    const double t = leafTravel * DoorOpening::clamped(open);
    if (t > 0.01) {
        interior(context, c - t, c + t, 0.2, 0.35, 2.52);
        if (t > 0.3)
            grabPole(context, c, 0.35, 2.38);
    }
    const QColor white = Canvas::white(1, 0.92);
    for (const double x0 : {c - leafWidth - t, c + t}) {
        const bool left = x0 < c;
        // The handle stands 0.09 m in from the edge where the leaves meet.
        const double hx = left ? x0 + leafWidth - 0.09 : x0 + 0.09;
        const QRectF panel(x0, 0.2, leafWidth, 2.32);
        ArtShapes::fill(context, panel, leafFrame);
        kit.glass(x0 + 0.07, 1.2, 0.61, 1.12, 0.05, QColor(38, 49, 59));
        kit.glass(x0 + 0.07, 0.6, 0.61, 0.5, 0.04, QColor(27, 35, 43));
        stroke(context, Path::rect(panel), 0.02, leafOutline);
        stroke(context, Path::line({hx, 1.3}, {hx, 1.72}), 0.04, white);
        disc(context, {hx, 1.82}, 0.05, white);
        disc(context, {hx, 1.14}, 0.07, grabRail);
        // Signs go on the left leaf alone. The accessible flag adds a second one 0.42 m lower and
        // has no effect unless pram is set as well.
        if (left && pram) {
            pictogram(context, hx - 0.26, 2.02);
            if (accessible)
                pictogram(context, hx - 0.26, 1.6);
        }
    }
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    Canvas::Context &context = kit.context;
    for (const double c : bogies)
        wheelPair(context, c, 0.9, 0.3, 0.24, hub);
    for (std::size_t gap = 0; gap + 1 < sections.size(); ++gap) {
        const double e = sections[gap].end;
        const double s = sections[gap + 1].start;
        bellows(context, {{e - 0.03, 0.12, s - e + 0.06, 3.33}, bellowsFill, e, s + 0.02, bellowsFold});
    }
    kit.pantograph(29.6, 3.51, TramArt::wireHeightM, QColor(221, 160, 28), QColor(61, 64, 70));

    const QString destination = line + QStringLiteral("  ") + headsign;
    for (std::size_t i = 0; i < sections.size(); ++i)
        section(context, outline(i), [&] { sectionBody(kit, i, destination); });

    bogieSkirts(context);
    // (accessible, pram) per door: the fourth takes prams, the fifth also wheelchairs.
    static constexpr std::array<std::pair<bool, bool>, 5> flags{
        {{false, false}, {false, false}, {false, false}, {false, true}, {true, true}}};
    // Flags are matched to doors by position, so adding or reordering doors means changing the
    // pairs too.
    for (std::size_t i = 0; i < doors.size(); ++i)
        door(kit, doors[i], doorsOpen, flags[i].first, flags[i].second);

    // The optional is tested before it is read, and an empty number is treated like an absent one.
    if (fleet && !fleet->isEmpty()) {
        for (const QPointF at : {QPointF(29.05, 2.74), QPointF(1.75, 2.74)})
            kit.textFixedScale(*fleet, Canvas::FontWeight::Semibold, Canvas::white(1), at, 0.01);
    }

    glowingLamp(context, rounded({31.91, 0.98, 0.09, 0.16}, 0.03), Canvas::white(1), Canvas::white(1, 0.95));
    ArtShapes::fill(context, rounded({0, 0.98, 0.09, 0.16}, 0.03), tailLamp);
    LowFloorTram::mirror(context, {30.75, 2.9}, {31.1, 2.88}, 0.045, {30.96, 2.25, 0.21, 0.65}, 0.08, black);
}

} // namespace Skoda52T

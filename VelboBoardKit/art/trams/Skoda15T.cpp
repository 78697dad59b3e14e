#include "art/trams/Skoda15T.h"

#include "TramArt.h"
#include "art/trams/Skoda15TPaint.h"
#include "canvas/Color.h"
#include "canvas/Gradient.h"
#include "canvas/Path.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Skoda15T {

namespace {

using Canvas::Path;
using namespace Paint;

// The four things a livery changes, all on the body sections.
struct LiveryColors
{
    QColor band;
    QColor roof;
    // The roof band's lower edge, a line of this colour from edgeFrom up to edgeTo.
    QColor roofEdge;
    double edgeFrom = 3.1;
    double edgeTo = 3.1;
    QColor accent;
};

LiveryColors colorsOf(Livery livery)
{
    switch (livery) {
    case Livery::silver:
        return {QColor(185, 189, 193), QColor(42, 44, 49), QColor(212, 216, 220), 3.01, 3.1, red};
    case Livery::yellow:
        break;
    }
    // Yellow's edge is a thin shadow inside the roof band, silver's a light line below it.
    return {QColor(240, 240, 238), QColor(242, 242, 240), Canvas::white(0, 0.25), 3.1, 3.12, QColor(245, 183, 25)};
}

constexpr QColor wheel{23, 24, 27};
constexpr QColor wheelHub{74, 77, 82};
constexpr QColor bellows{169, 173, 178};
constexpr QColor bellowsFold{130, 134, 140};
constexpr QColor frameBand{21, 27, 35};
constexpr QColor cabDoorLine{69, 74, 80};
constexpr QColor cabDoorHandle{42, 44, 48};
constexpr QColor markerLamp{245, 138, 26};
constexpr QColor plate{106, 110, 115};
constexpr QColor skirtFrame{26, 27, 30};
constexpr QColor skirt{220, 24, 36};
constexpr QColor displayBackground{5, 5, 5};
constexpr QColor headlamp{255, 246, 207};
constexpr QColor tailLamp{224, 21, 21};
constexpr QColor mirrorColor{21, 23, 26};

constexpr std::array<double, 9> markerLamps{3.0, 6.1, 9.2, 12.5, 15.7, 18.8, 22.1, 25.3, 28.3};
constexpr std::array<double, 3> plates{6.1, 15.7, 25.3};

// A pane of this car's tinted glass.
void pane(const Kit &kit, double x, double y, double w, double h, double r)
{
    kit.glass(x, y, w, h, r, paneTint);
}

// Panel shading from `light` to `dark`, confined to `area`.
void shade(Canvas::Context &context, QPointF light, QPointF dark, const QRectF &area)
{
    context.save();
    context.clipToRect(area);
    context.drawLinearGradient(Canvas::Gradient::panelShading(), light, dark);
    context.restore();
}

// How many of first, first + step, ... lie below limit. Counted, not
// accumulated, so a run never gains or loses a line to rounding.
int stepsBelow(double first, double limit, double step)
{
    if (!(first < limit))
        return 0;
    return int(std::ceil((limit - first) / step));
}

// One end of a section outline, from the body's lower edge up into the roof,
// at x0 with `sign` pointing into the section: each corner is reached
// straight, or by a quadratic curve when it has a control point.
struct Corner
{
    QPointF point;
    std::optional<QPointF> control;
};

std::vector<Corner> endProfile(double x0, double sign, bool raked)
{
    const auto at = [x0, sign](double dx, double y) { return QPointF(x0 + sign * dx, y); };
    if (!raked)
        return {{at(0, 0.33), {}}, {at(0, 3.34), {}}, {at(0.06, 3.4), at(0, 3.4)}};
    return {
        {at(2.4, 0.33), {}}, {at(2.4, 0.24), {}}, {at(0.6, 0.24), {}},           {at(0, 0.8), at(0.08, 0.32)},
        {at(0, 1.0), {}},    {at(0.9, 3.0), {}},  {at(1.3, 3.4), at(1.02, 3.4)},
    };
}

// The closed outline of section `index`: up its rear end, along the roof and
// down its front end. The first section carries the raked rear, the last the
// raked nose; between sections the body ends square.
Path sectionOutline(std::size_t index)
{
    const std::vector<Corner> rear = endProfile(sections[index].start, +1, index == 0);
    const std::vector<Corner> front = endProfile(sections[index].end, -1, index + 1 == sections.size());
    Path outline;
    outline.moveTo(rear.front().point);
    for (std::size_t i = 1; i < rear.size(); ++i) {
        if (rear[i].control)
            outline.quadTo(*rear[i].control, rear[i].point);
        else
            outline.lineTo(rear[i].point);
    }
    // The front end walked backwards: each corner's curve now leads to the one before it.
    outline.lineTo(front.back().point);
    for (std::size_t i = front.size() - 1; i > 0; --i) {
        if (front[i].control)
            outline.quadTo(*front[i].control, front[i - 1].point);
        else
            outline.lineTo(front[i - 1].point);
    }
    outline.close();
    return outline;
}

// A line following the raked end at x0 (sign pointing into the body), `inset`
// metres further in: up the slope and round into the roof.
Path rakeLine(double x0, double sign, double inset)
{
    Path path;
    path.moveTo(x0 + sign * (0.08 + inset), 1.24);
    path.lineTo(x0 + sign * (0.98 + inset), 3.0);
    path.quadTo({x0 + sign * (1.1 + inset), 3.4}, {x0 + sign * (1.38 + inset), 3.4});
    return path;
}

// A raked cab end: the windscreen, reaching `depth` into the body and cut by
// the section's outline, and the dark frame band along the slope.
void cabEnd(const Kit &kit, double x0, double sign, double depth)
{
    const double inner = x0 + sign * depth;
    const double outer = x0 - sign * 0.3;
    pane(kit, std::min(inner, outer), 1.28, depth + 0.3, 1.43, 0.05);
    stroke(kit.context, rakeLine(x0, sign, 0), 0.5, frameBand);
}

void nose(const Kit &kit, double b, const QColor &accent)
{
    Canvas::Context &context = kit.context;
    cabEnd(kit, b, -1, 1.25);
    stroke(context, rakeLine(b, -1, 0.34), 0.15, accent);
    pane(kit, 29.35, 1.28, 0.58, 1.18, 0.04);

    // The cab door: its lower outline is a shadow line, its upper one a frame.
    const QColor shadowLine = Canvas::white(0, 0.45);
    for (double x : {29.25, 30.03}) {
        stroke(context, Path::line({x, 0.53}, {x, 1.24}), 0.02, shadowLine);
        stroke(context, Path::line({x, 1.24}, {x, 2.62}), 0.02, cabDoorLine);
    }
    stroke(context, Path::line({29.25, 2.62}, {30.03, 2.62}), 0.02, cabDoorLine);
    ArtShapes::fill(context, {29.33, 1.0, 0.1, 0.04}, cabDoorHandle);
}

void section(const Kit &kit, std::size_t index, const LiveryColors &colors)
{
    Canvas::Context &context = kit.context;
    const auto [a, b] = sections[index];
    const double w = b - a;
    const Path outline = sectionOutline(index);

    context.save();
    context.clip(outline);
    ArtShapes::fill(context, {a, 0, w, 3.5}, red);
    ArtShapes::fill(context, {a, 0.78, w, 0.46}, colors.band);
    ArtShapes::fill(context, {a, 1.24, w, 1.86}, black);
    ArtShapes::fill(context, {a, 3.1, w, 0.4}, colors.roof);
    ArtShapes::fill(context, {a, colors.edgeFrom, w, colors.edgeTo - colors.edgeFrom}, colors.roofEdge);
    ArtShapes::fill(context, {a, 0.33, w, 0.06}, redDark);
    ArtShapes::fill(context, {a, 1.22, w, 0.025}, Canvas::white(0, 0.35));

    shade(context, {0, 1.24}, {0, 0.33}, {a, 0.33, w, 0.91});
    shade(context, {0, 3.4}, {0, 3.1}, {a, 3.1, w, 0.3});

    const int joints = stepsBelow(a + 0.9, b - 0.5, 1.33);
    for (int i = 0; i < joints; ++i)
        ArtShapes::fill(context, {a + 0.9 + 1.33 * i, 0.78, 0.012, 0.44}, Canvas::white(0, 0.13));

    for (const auto &[s, e] : windows) {
        if (!(a < s && e < b))
            continue;
        const double ww = e - s;
        if (ww > 1.2) {
            pane(kit, s, 1.28, ww, 1.18, 0.04);
        } else {
            pane(kit, s, 1.28, ww, 0.80, 0.04);
            pane(kit, s, 2.14, ww, 0.32, 0.04);
        }
    }

    if (index + 1 == sections.size())
        nose(kit, b, colors.accent);
    if (index == 0)
        cabEnd(kit, a, +1, 1.92);

    for (double x : markerLamps) {
        if (a < x && x < b)
            disc(context, {x, 0.69}, 0.08, markerLamp);
    }
    for (double x : plates) {
        if (a < x && x < b)
            ArtShapes::fill(context, rounded({x - 0.07, 0.98, 0.14, 0.06}, 0.03), plate);
    }
    context.restore();

    stroke(context, outline, 0.025, Canvas::white(0, 0.55));
}

void wheels(Canvas::Context &context)
{
    for (double c : bogies) {
        for (double x : {c - 0.96, c + 0.96}) {
            disc(context, {x, 0.33}, 0.66, wheel);
            disc(context, {x, 0.33}, 0.26, wheelHub);
        }
    }
}

void articulations(Canvas::Context &context)
{
    for (std::size_t gap = 0; gap + 1 < sections.size(); ++gap) {
        const double b = sections[gap].end;
        const double a = sections[gap + 1].start;
        ArtShapes::fill(context, {b - 0.03, 0.5, a - b + 0.06, 2.84}, bellows);
        // The first fold stands at the section's end even where the gap is narrow.
        const int folds = std::max(1, stepsBelow(b, a + 0.02, 0.045));
        for (int i = 0; i < folds; ++i) {
            const double x = b + 0.045 * i;
            stroke(context, Path::line({x, 0.5}, {x, 3.34}), 0.012, bellowsFold);
        }
    }
}

void bogieSkirts(Canvas::Context &context)
{
    for (double c : bogies) {
        ArtShapes::fill(context, rounded({c - 1.5, 0.14, 3.0, 0.64}, 0.22), skirtFrame);
        const Path inner = rounded({c - 1.38, 0.17, 2.76, 0.5}, 0.2);
        ArtShapes::fill(context, inner, skirt);
        context.save();
        context.clip(inner);
        ArtShapes::fill(context, {c - 1.5, 0.56, 3.0, 0.12}, Canvas::white(1, 0.16));
        ArtShapes::fill(context, {c - 1.5, 0.14, 3.0, 0.13}, withAlpha(redDark, 0.75));
        context.restore();
        stroke(context, inner, 0.018, withAlpha(redDark, 0.85));
    }
}

void displays(const Kit &kit, const QString &text)
{
    for (const auto &[s, e] : windows) {
        if (e - s <= 1.2)
            continue;
        ArtShapes::fill(kit.context, {s + 0.1, 2.23, e - s - 0.2, 0.22}, displayBackground);
        kit.text(text, Canvas::FontWeight::Heavy, amber, {(s + e) / 2, 2.34}, 0.0085, (e - s) - 0.3);
    }
}

void lampsAndMirror(const Kit &kit)
{
    Canvas::Context &context = kit.context;
    context.save();
    context.setShadow({0, 0}, 5, Canvas::srgb(1.0, 0.93, 0.6, 0.95));
    ArtShapes::fill(context, rounded({31.32, 0.86, 0.09, 0.24}, 0.03), headlamp);
    context.restore();

    ArtShapes::fill(context, rounded({-0.01, 0.86, 0.09, 0.24}, 0.03), tailLamp);

    stroke(context, Path::line({30.65, 2.68}, {30.95, 2.7}), 0.04, mirrorColor);
    ArtShapes::fill(context, rounded({30.85, 2.15, 0.2, 0.58}, 0.08), mirrorColor);
}

} // namespace

void draw(const Kit &kit, Livery livery, const QString &line, const QString &headsign,
          const std::optional<QString> &fleet, double doorsOpen)
{
    Canvas::Context &context = kit.context;
    const LiveryColors colors = colorsOf(livery);

    wheels(context);
    articulations(context);
    kit.pantograph(28.8, 3.42, TramArt::wireHeightM, QColor(226, 162, 30), QColor(61, 64, 70));
    for (std::size_t i = 0; i < sections.size(); ++i)
        section(kit, i, colors);
    bogieSkirts(context);
    for (double x : doors)
        door(kit, x, doorsOpen);

    displays(kit, line + QStringLiteral("  ") + headsign);
    if (fleet && !fleet->isEmpty()) {
        kit.text(*fleet, Canvas::FontWeight::Semibold, Canvas::white(1), {28.88, 1.45}, 0.01, 0.62);
        kit.text(*fleet, Canvas::FontWeight::Semibold, Canvas::white(1), {2.22, 1.45}, 0.01, 0.5);
    }
    lampsAndMirror(kit);
}

} // namespace Skoda15T

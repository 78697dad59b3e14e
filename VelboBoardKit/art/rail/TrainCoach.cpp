/*
 * Draws passenger coaches in three liveries from one routine, with Style choosing the dimensions,
 * colours and window layout. draw places the running gear, paints the sides under a clip to the
 * body outline, then adds the outline and the two doors on top. hauledCoaches repeats that along
 * the train, after painting the couplings and bellows that the coaches partly cover. Window
 * positions and door insets are measured from the body ends, which lie 0.15 m inside the coach
 * length at both ends.
 */
#include "art/rail/TrainCoach.h"

#include "Kit.h"
#include "art/rail/TrainParts.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <algorithm>
#include <array>

namespace TrainCoach {

using TrainParts::box;

// The distance from one coach to the next, gap included: the body is 0.3 shorter, so 26.2 for
// comfortJet and 26.1 for the others.
double length(Style style)
{
    return style == Style::comfortJet ? 26.5 : 26.4;
}

// Leaves room for the leaf to slide. At 0.79 an open leaf covers 1.30 to 2.16 from the body end,
// clear of the opening that ends at 1.24 but over the frosted window. At 0.95 it ends at 2.32,
// short of comfortJet's first window at 2.55.
double doorInset(Style style)
{
    return style == Style::comfortJet ? 0.95 : 0.79;
}

double doorTop(Style style)
{
    switch (style) {
    case Style::cdExpress:
        return 3.5;
    case Style::regioJet:
        return 3.2;
    case Style::comfortJet:
        return 3.12;
    }
    return 3.5;
}

// Values fill Paint by position, so a change to its field order must be carried through all three
// lists. An empty optional colour makes body skip that band.
Paint paint(Style style)
{
    using Canvas::rgb255;
    switch (style) {
    case Style::cdExpress:
        return {rgb255(46, 58, 85),
                rgb255(47, 107, 196),
                rgb255(217, 220, 223),
                rgb255(29, 45, 102),
                rgb255(31, 50, 112),
                rgb255(21, 24, 29),
                rgb255(38, 48, 58),
                1.88,
                1.76,
                rgb255(242, 244, 246)};
    case Style::regioJet:
        return {rgb255(140, 144, 148),
                rgb255(58, 63, 69),
                rgb255(242, 183, 20),
                std::nullopt,
                rgb255(201, 204, 207),
                rgb255(34, 38, 43),
                rgb255(42, 50, 58),
                1.93,
                1.93,
                std::nullopt};
    // Leaves the switch for the shared return below, which also serves a value outside the
    // enumerators.
    case Style::comfortJet:
        break;
    }
    return {rgb255(61, 78, 110),
            rgb255(44, 104, 194),
            rgb255(227, 230, 233),
            rgb255(27, 43, 99),
            rgb255(30, 47, 107),
            rgb255(17, 20, 26),
            rgb255(34, 43, 52),
            1.95,
            1.85,
            std::nullopt};
}

std::vector<Window> windows(Style style, double body)
{
    std::vector<Window> list;
    if (style == Style::comfortJet) {
        // Twelve equal windows with 0.2 m piers between 2.45 and body - 2.45.
        const double p = (body - 4.9) / 12;
        for (int i = 0; i < 12; ++i)
            list.push_back({2.45 + i * p + 0.1, 2.45 + (i + 1) * p - 0.1, false});
        return list;
    }
    list.push_back({1.45, 2.30, true});
    list.push_back({body - 2.30, body - 1.45, true});
    // The step from one large window to the next, chosen so that the tenth ends as far from its
    // body end as the first starts from the other. For a 26.1 m body, p = 19.13 / 9 = 2.126, and
    // the last window runs from 21.98 to 23.25, which is 26.1 - 2.85.
    const double p = (body - 5.7 - 1.27) / 9;
    for (int j = 0; j < 10; ++j)
        list.push_back({2.85 + j * p, 2.85 + j * p + 1.27, false});
    return list;
}

// Paints the doorway, then the leaf shifted sideways over it, so whatever the leaf no longer
// covers shows the entrance. towardsRight is the direction of travel; draw passes true at the rear
// and false at the front, so both leaves move towards the middle of the coach.
void door(const Kit &kit, double centre, bool towardsRight, Style style, const Paint &paint, double open)
{
    const double c = centre;
    const double top = doorTop(style);
    const double o = DoorOpening::clamped(open);
    // Up to 0.02 the doorway stays dark and the button keeps its darker green, although the leaf
    // already shifts by up to 0.019.
    const bool isOpen = o > 0.02;
    const QRectF opening = box(c - 0.45, c + 0.45, 0.62, top);

    if (isOpen) {
        TrainParts::fill(kit, opening, Canvas::rgb255(233, 228, 214));
        TrainParts::fill(kit, box(c - 0.45, c + 0.45, 0.62, 1.25), Canvas::rgb255(58, 61, 66));
        const QColor nosing = Canvas::rgb255(242, 194, 0);
        for (const auto &[y0, y1] :
             std::array<std::pair<double, double>, 3>{{{0.81, 0.83}, {1.02, 1.04}, {1.23, 1.27}}})
            TrainParts::fill(kit, box(c - 0.45, c + 0.45, y0, y1), nosing);
        TrainParts::fill(kit, box(c - 0.45, c + 0.45, 1.90, 2.90), Canvas::rgb255(207, 199, 178));
        for (const double x : {c - 0.37, c + 0.37})
            TrainParts::stroke(kit, {x, 1.4}, {x, 2.6}, 0.035, Canvas::rgb255(184, 188, 193));
    } else {
        TrainParts::fill(kit, opening, Canvas::rgb255(26, 28, 31));
    }

    // Full travel of 0.94 exceeds the 0.90 opening, so the leaf clears the doorway completely.
    const double u = (towardsRight ? 0.94 : -0.94) * o;
    const double left = c - 0.43 + u;
    const double right = c + 0.43 + u;
    const Canvas::Path leaf =
        Canvas::Path::roundedRect(box(left, right, 0.67, top - 0.02), 0.06, Canvas::RadiusRule::Uniform);
    if (isOpen) {
        // Offset and blur in device pixels like every shadow: a soft rim, no visible drop.
        kit.context.save();
        kit.context.setShadow({0, -0.02}, 3, Canvas::white(0, 0.4));
        TrainParts::fill(kit, leaf, paint.door);
        kit.context.restore();
    } else {
        TrainParts::fill(kit, leaf, paint.door);
    }

    if (style == Style::regioJet) {
        // The shading is a rectangle, so the clip keeps it off the leaf's rounded corners.
        kit.context.save();
        kit.context.clip(leaf);
        TrainParts::shade(kit, box(left, right, 0.62, top), top, 0.62);
        kit.context.restore();
    }

    TrainParts::fillRounded(kit, box(left + 0.22, right - 0.22, 2.08, std::min(top - 0.15, 3.0)), 0.14,
                            Canvas::rgb255(17, 19, 22));
    // Low doors pull the pane down with them: comfortJet gives 3.12 - 0.18 = 2.94, while the
    // taller doors stop at 2.97. The dark surround uses limits 0.03 higher to keep an even rim.
    const double paneTop = std::min(top - 0.18, 2.97);
    kit.glass(left + 0.25, 2.11, (right - 0.25) - (left + 0.25), paneTop - 2.11, 0.12, paint.pane);

    // Handle on the edge nearer the doorway, button on the edge that slides away.
    const double handleX = towardsRight ? left + 0.12 : right - 0.12;
    TrainParts::stroke(kit, {handleX, 1.55}, {handleX, 1.85}, 0.035, Canvas::rgb255(213, 216, 219));
    const double buttonX = towardsRight ? right - 0.14 : left + 0.14;
    kit.context.setFillColor(isOpen ? Canvas::rgb255(47, 191, 85) : Canvas::rgb255(30, 139, 62));
    kit.context.fillEllipse(box(buttonX - 0.045, buttonX + 0.045, 1.62 - 0.045, 1.62 + 0.045));

    TrainParts::stroke(kit, leaf, 0.02, Canvas::white(0, 0.5));
    TrainParts::stroke(kit, Canvas::Path::rect(opening), 0.015, Canvas::white(0, 0.35));
    TrainParts::fill(kit, box(c - 0.4, c + 0.4, 0.56, 0.62), Canvas::rgb255(85, 89, 95));
}

namespace {

Canvas::Path bodyOutline(double a, double e)
{
    Canvas::Path p;
    p.moveTo(a, 0.92);
    p.lineTo(a, 3.75);
    p.quadTo({a, 4.05}, {a + 0.3, 4.05});
    p.lineTo(e - 0.3, 4.05);
    p.quadTo({e, 4.05}, {e, 3.75});
    p.lineTo(e, 0.92);
    p.close();
    return p;
}

void underframe(const Kit &kit, double a, double e)
{
    // A box that does not fit is skipped and the walk stays where it was.
    double x = a + 5.6;
    // On a 26.1 m body the walk starts at 5.6 and the sixth box ends at 18.85, below the limit of
    // 20.7, so all six are drawn.
    for (const double w : {1.6, 2.4, 1.2, 2.8, 1.5, 2.0}) {
        if (!(x + w < e - 5.4))
            continue;
        TrainParts::fillRounded(kit, box(x, x + w, 0.45, 0.94), 0.05, Canvas::rgb255(36, 39, 43));
        TrainParts::fill(kit, box(x + 0.08, x + w - 0.08, 0.62, 0.64), Canvas::rgb255(68, 72, 78));
        x += w + 0.35;
    }
}

// Frosted panes end 0.1 lower than the large ones. comfortJet ignores h because its windows share
// one height and none is frosted.
void windowRow(const Kit &kit, Style style, const Paint &paint, double a, double e)
{
    for (const Window &window : windows(style, e - a)) {
        const double s = a + window.start;
        const double t = a + window.end;
        const double h = window.frosted ? 2.95 : 3.05;
        switch (style) {
        case Style::cdExpress:
            TrainParts::fillRounded(kit, box(s - 0.05, t + 0.05, 1.95, h + 0.05), 0.14, paint.frame);
            kit.glass(s + 0.02, 2.02, t - s - 0.04, h - 0.02 - 2.02, 0.11,
                      window.frosted ? Canvas::rgb255(108, 120, 132) : paint.pane);
            break;
        case Style::regioJet:
            TrainParts::fillRounded(kit, box(s - 0.04, t + 0.04, 1.96, h + 0.04), 0.1, paint.frame);
            kit.glass(s, 2.00, t - s, h - 2.00, 0.08, window.frosted ? Canvas::rgb255(88, 98, 108) : paint.pane);
            break;
        case Style::comfortJet:
            TrainParts::fillRounded(kit, box(s - 0.03, t + 0.03, 2.06, 2.98), 0.12, paint.frame);
            kit.glass(s + 0.02, 2.09, t - s - 0.04, 2.95 - 2.09, 0.1, paint.pane);
            break;
        }
        // The large windows nearest the ends open at the top.
        if (style != Style::comfortJet && !window.frosted && (s - a < 3.5 || e - t < 3.5))
            TrainParts::fill(kit, box(s + 0.03, t - 0.03, 2.85, 2.87), Canvas::rgb255(140, 147, 154));
    }
}

// Relies on the caller's clip, since the fills run from 0 to 4.15 while the body covers 0.92 to
// 4.05. Later bands overwrite earlier ones: the lower colour covers the upper up to split, and the
// stripe then takes the top of that lower part. Windows follow the shading so that it does not
// tint the glass.
void body(const Kit &kit, Style style, const Paint &paint, const QString &classNumber, double a, double e)
{
    TrainParts::fill(kit, box(a, e, 0, 4.15), paint.upper);
    TrainParts::fill(kit, box(a, e, 0.92, paint.split), paint.lower);
    if (paint.stripe)
        TrainParts::fill(kit, box(a, e, paint.stripeBottom, paint.split), *paint.stripe);
    if (style == Style::regioJet) {
        TrainParts::fill(kit, box(a, e, 3.15, 3.70), paint.lower);
        TrainParts::fill(kit, box(a, e, 3.15, 3.17), Canvas::white(0, 0.15));
    } else if (style == Style::comfortJet) {
        TrainParts::fill(kit, box(a, e, 0.92, 1.08), Canvas::rgb255(185, 190, 196));
    }
    TrainParts::fill(kit, box(a, e, 3.70, 4.15), paint.roof);
    if (paint.cantLine)
        TrainParts::fill(kit, box(a, e, 3.63, 3.68), *paint.cantLine);
    TrainParts::fill(kit, box(a, e, 3.70, 3.73), Canvas::white(0, 0.25));
    TrainParts::shade(kit, box(a, e, 0.92, 4.05), 4.05, 0.92);
    TrainParts::fill(kit, box(a, e, 3.93, 3.95), Canvas::white(1, 0.12));

    windowRow(kit, style, paint, a, e);

    // Not fitted: a long class number runs over its neighbours, inside the body.
    if (style != Style::comfortJet && !classNumber.isEmpty()) {
        // The number sits at 2.52 from the body end, in the pier between the frosted window ending
        // at 2.30 and the large one starting at 2.85.
        const bool express = style == Style::cdExpress;
        kit.textFixedScale(classNumber, Canvas::FontWeight::Bold, Canvas::white(1), {a + 2.52, express ? 2.82 : 2.80},
                           express ? 0.014 : 0.015);
    }
}

} // namespace

void draw(const Kit &kit, double x0, Style style, const QString &classNumber, double open)
{
    const double a = x0 + 0.15;
    const double e = x0 + length(style) - 0.15;
    const double m = (a + e) / 2;
    const Paint coachPaint = paint(style);

    TrainParts::coachBogie(kit, m - 9.5, 2.5);
    TrainParts::coachBogie(kit, m + 9.5, 2.5);
    underframe(kit, a, e);
    TrainParts::buffer(kit, a, -1, 0.17);
    TrainParts::buffer(kit, e, +1, 0.17);

    const Canvas::Path outline = bodyOutline(a, e);
    kit.context.save();
    kit.context.clip(outline);
    body(kit, style, coachPaint, classNumber, a, e);
    kit.context.restore();
    TrainParts::stroke(kit, outline, 0.025, Canvas::white(0, 0.45));

    const double inset = doorInset(style);
    // Doors are painted outside the body clip because their openings reach down to 0.62 and the
    // sills to 0.56, below the body edge at 0.92.
    door(kit, a + inset, true, style, coachPaint, open);
    door(kit, e - inset, false, style, coachPaint, open);
}

void hauledCoaches(const Kit &kit, int cars, Style style, double open)
{
    const int n = std::max(cars, 1);
    const double pitch = length(style);
    for (int i = 0; i < n; ++i) {
        // Every coach gets a coupling at its front end, including the last, where a locomotive can
        // follow. Bellows need a coach on both sides, so a single coach has none.
        TrainParts::coupling(kit, pitch * (i + 1));
        if (i >= 1)
            TrainParts::bellows(kit, pitch * i, 1.22, 3.55);
    }
    // A separate loop, because bellows painted after a coach would lie on top of its end.
    for (int j = 0; j < n; ++j)
        draw(kit, pitch * j, style, QStringLiteral("2"), open);
}

// Uses fixed positions for a coach that starts at x = 0. The lamp spans 0.13 to 0.25 and the body
// starts at 0.15, so call this after the coaches are drawn.
void rearTailLamp(const Kit &kit)
{
    TrainParts::tailLamp(kit, box(0.13, 0.25, 1.55, 1.69), 0.03);
}

} // namespace TrainCoach

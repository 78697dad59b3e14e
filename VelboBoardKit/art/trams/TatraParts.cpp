/*
 * Holds shared pieces that a Tatra drawing is put together from, and a function that works out the
 * next fleet number. For a door the caller paints doorInterior first and foldingLeaves over it,
 * which builds both sides from leaf. Nothing here keeps state between calls, and clipping is left
 * to the caller.
 */
#include "art/trams/TatraParts.h"

#include "art/trams/LowFloorTram.h"
#include "canvas/Color.h"

#include <cstdint>
#include <limits>

namespace TatraParts {

using LowFloorTram::between;

void bogie(Canvas::Context &context, double centre, const Bogie &b)
{
    LowFloorTram::wheelPair(context, centre, 0.95, 0.35, 0.28, hub);
    ArtShapes::fill(context, between(centre - 1.3, centre + 1.3, b.frameBottom, b.frameTop), bogieFrame);
    if (b.bolsterHalfWidth > 0)
        ArtShapes::fill(
            context, between(centre - b.bolsterHalfWidth, centre + b.bolsterHalfWidth, b.bolsterBottom, b.bolsterTop),
            bolsterGrey);
}

void doorInterior(Canvas::Context &context, double centre, double halfWidth, double floor, double top, double open)
{
    // The negated test also turns away NaN, and a nearly shut door shows no sliver of interior.
    if (!(open > 0.02))
        return;
    const double t = halfWidth * open;
    LowFloorTram::interior(context, centre - t, centre + t, 0.25, floor, top);
    if (open > 0.6)
        LowFloorTram::grabPole(context, centre, floor, top - 0.14);
}

void leaf(const Kit &kit, double x, double width, double bottom, double top, const QColor &color,
          std::initializer_list<LeafPane> panes)
{
    const QRectF rect = between(x, x + width, bottom, top);
    ArtShapes::fill(kit.context, rect, color);
    // A folded leaf is too narrow for glass. At 0.3875 m the pane is 0.2325 m wide with 0.0775 m
    // either side.
    if (width > 0.12) {
        for (const LeafPane &pane : panes)
            kit.glass(x + 0.2 * width, pane.bottom, 0.6 * width, pane.height, 0.04, leafGlass);
    }
    LowFloorTram::stroke(kit.context, Canvas::Path::rect(rect), 0.015, Canvas::white(0, 0.45));
}

// Leaves stack inwards from both door edges, so narrower ones leave the gap in the middle: four of
// 0.07 m in a 1.55 m door leave about 1.27 m.
void foldingLeaves(const Kit &kit, double left, double right, int perSide, double leafWidth, double bottom, double top,
                   const QColor &color, std::initializer_list<LeafPane> panes)
{
    for (int k = 0; k < perSide; ++k)
        leaf(kit, left + k * leafWidth, leafWidth, bottom, top, color, panes);
    for (int k = 0; k < perSide; ++k)
        leaf(kit, right - (k + 1) * leafWidth, leafWidth, bottom, top, color, panes);
}

void headlamp(Canvas::Context &context, const QRectF &rect, double radius)
{
    LowFloorTram::glowingLamp(context, LowFloorTram::rounded(rect, radius), LowFloorTram::headlampFill,
                              LowFloorTram::warmGlow());
}

void strokeOutline(Canvas::Context &context, const Canvas::Path &outline)
{
    LowFloorTram::stroke(context, outline, 0.025, Canvas::white(0, 0.55));
}

// Returns the number after fleet: 41 gives 42, -1 gives 0 and 007 gives 8, as leading zeros and a
// plus sign are not kept. An absent or empty text, a lone sign or any other character gives
// nothing.
std::optional<QString> followingFleet(const std::optional<QString> &fleet)
{
    if (!fleet || fleet->isEmpty())
        return std::nullopt;
    const QString &text = *fleet;
    qsizetype i = 0;
    const bool negative = text.front() == u'-';
    if (text.front() == u'+' || negative)
        ++i;
    if (i == text.size())
        return std::nullopt;

    // Read by hand: QString::toLongLong also takes spaces, and the rules
    // here admit ASCII digits only. The magnitude is gathered unsigned so
    // that the smallest 64-bit value still fits.
    constexpr std::uint64_t maxMagnitude = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const std::uint64_t digit = c - u'0';
        // Tests before multiplying, so magnitude cannot wrap. After 922337203685477580 a digit 8
        // still passes and a 9 does not.
        if (magnitude > (maxMagnitude - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // The top magnitude has a signed 64-bit value only with a minus sign.
    if (!negative && magnitude >= maxMagnitude)
        return std::nullopt;
    // Its successor is past the largest 64-bit value: no number rather than a wrapped one.
    if (!negative && magnitude == maxMagnitude - 1)
        return std::nullopt;
    // -(m - 1) - 1 reaches the smallest value without overflowing.
    const std::int64_t value = !negative ? std::int64_t(magnitude)
        : magnitude == 0                 ? 0
                                         : -std::int64_t(magnitude - 1) - 1;
    return QString::number(value + 1);
}

} // namespace TatraParts

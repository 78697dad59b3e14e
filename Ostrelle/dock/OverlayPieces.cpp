/*
 * Turns drawn areas into whole-point rectangles and decides which existing window takes which of
 * them. The functions keep no state: each works from its arguments and returns new rectangles or
 * indexes. The window rounds what its sprites draw, cuts that to the reach, merges the overlaps
 * and then matches the result with the pieces it already has.
 */
#include "OverlayPieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace OverlayPieces {

// Place and size are rounded separately, so a sprite moving by fractions of a point keeps one
// size. Taking off 0.01 absorbs rounding noise: a width of 40.005 gives 40, one of 40.3 gives 41.
QRect drawnRect(const QRectF &topDown)
{
    if (topDown.isEmpty())
        return {};
    // A picture copied pixel for pixel lands at its rounded place; one
    // resampled touches at most the pixels its size rounded up covers there.
    return {int(std::lround(topDown.x())), int(std::lround(topDown.y())), int(std::ceil(topDown.width() - 0.01)),
            int(std::ceil(topDown.height() - 0.01))};
}

QRect reach(const QRect &screen, const QList<QRect> &screens)
{
    const int w = screen.width();
    const int h = screen.height();
    // A screen that overlaps this one, such as its own entry in the list, does not count as a
    // neighbour. A real neighbour blocks the side even if it covers just part of the strip.
    const auto free = [&](const QRect &beyond) {
        return std::none_of(screens.begin(), screens.end(),
                            [&](const QRect &other) { return !other.intersects(screen) && other.intersects(beyond); });
    };
    QRect out = screen;
    if (free(QRect(screen.left() - w, screen.top(), w, h)))
        out.setLeft(screen.left() - w);
    // QRect::right() is the last column inside: for columns 0 to 1919 the strip starts at 1920 and
    // the new right edge is 3839.
    if (free(QRect(screen.right() + 1, screen.top(), w, h)))
        out.setRight(screen.right() + w);
    // Above and below as wide as it reaches sideways: no corner on another screen.
    if (free(QRect(out.left(), screen.top() - h, out.width(), h)))
        out.setTop(screen.top() - h);
    if (free(QRect(out.left(), screen.bottom() + 1, out.width(), h)))
        out.setBottom(screen.bottom() + h);
    return out;
}

QList<QRect> merged(QList<QRect> rects)
{
    rects.removeIf([](const QRect &r) { return r.isEmpty(); });
    bool joined = true;
    // Every join restarts the search, because the grown rectangle may reach ones already passed
    // over. It ends since each join shortens the list. Rectangles that merely share an edge do not
    // intersect and stay apart.
    while (joined) {
        joined = false;
        for (qsizetype i = 0; i < rects.size() && !joined; ++i) {
            for (qsizetype j = i + 1; j < rects.size(); ++j) {
                if (rects[i].intersects(rects[j])) {
                    rects[i] |= rects[j];
                    rects.removeAt(j);
                    joined = true;
                    break;
                }
            }
        }
    }
    return rects;
}

std::vector<int> assign(const QList<QRect> &wanted, const QList<QRect> &current, const QList<bool> &shown)
{
    // Cheapest pairs first: in place, then moved, then resized; hidden
    // pieces last of all, then the nearest.
    using Pair = std::tuple<int64_t, int, int>;
    std::vector<Pair> pairs;
    pairs.reserve(size_t(wanted.size() * current.size()));
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        for (qsizetype j = 0; j < current.size(); ++j) {
            const QRect &w = wanted[i];
            const QRect &c = current[j];
            // The added powers of two exceed any distance, so the classes cannot mix. A shown
            // piece of equal size 30 right and 10 down costs 41, resizing one in place costs 2^32,
            // and a hidden exact match costs 2^48, so even resizing a shown piece beats it.
            int64_t cost = (w.topLeft() - c.topLeft()).manhattanLength();
            if (w == c)
                cost = 0;
            else if (w.size() == c.size())
                cost += 1;
            else
                cost += int64_t(1) << 32;
            if (!shown.value(j))
                cost += int64_t(1) << 48;
            pairs.emplace_back(cost, int(i), int(j));
        }
    }
    // Equal costs fall back to the lower wanted index, then the lower piece index, which keeps the
    // result repeatable. The loop below takes pairs greedily, each rectangle and each piece at
    // most once.
    std::sort(pairs.begin(), pairs.end());
    std::vector<int> out(size_t(wanted.size()), -1);
    std::vector<bool> taken(size_t(current.size()), false);
    for (const auto &[cost, i, j] : pairs) {
        if (out[size_t(i)] >= 0 || taken[size_t(j)])
            continue;
        out[size_t(i)] = j;
        taken[size_t(j)] = true;
    }
    return out;
}

} // namespace OverlayPieces

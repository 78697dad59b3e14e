#include "canvas/StrokeCache.h"

#include "canvas/Flatten.h"

#include <QPainterPathStroker>

#include <functional>
#include <mutex>
#include <unordered_map>

namespace Canvas::StrokeCache {

namespace {

struct Key
{
    Path path;
    double scale = 1;
    Style style;

    friend bool operator==(const Key &, const Key &) = default;
};

void mix(std::size_t &seed, double v)
{
    seed ^= std::hash<double>{}(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

struct KeyHash
{
    std::size_t operator()(const Key &k) const
    {
        std::size_t seed = k.path.elements().size();
        for (const Path::Element &e : k.path.elements()) {
            mix(seed, double(e.kind));
            for (const QPointF &p : e.points) {
                mix(seed, p.x());
                mix(seed, p.y());
            }
        }
        mix(seed, k.scale);
        mix(seed, k.style.width);
        mix(seed, double(k.style.cap));
        mix(seed, double(k.style.join));
        mix(seed, k.style.miterLimit);
        mix(seed, k.style.curveThreshold);
        return seed;
    }
};

Outline stroke(const Path &path, double scale, const Style &style)
{
    QPainterPathStroker stroker;
    stroker.setWidth(style.width);
    stroker.setCapStyle(style.cap);
    stroker.setJoinStyle(style.join);
    stroker.setMiterLimit(style.miterLimit);
    stroker.setCurveThreshold(style.curveThreshold);
    QPainterPath outline = stroker.createStroke(Flatten::mapped(path, QTransform::fromScale(scale, scale)));
    outline.setFillRule(Qt::WindingFill);
    QPainterPath flat = Flatten::path(outline, QTransform());
    // Measured once here: outlines are shared between threads afterwards,
    // and QPainterPath measures lazily into its shared data.
    for (const QPainterPath *p : {&outline, &flat}) {
        p->boundingRect();
        p->controlPointRect();
    }
    return {std::move(outline), std::move(flat)};
}

// Bounded so that a long session drawing ever new shapes keeps its memory:
// when full it starts afresh.
constexpr std::size_t capacity = 2048;
// Long paths (light strings, garlands) are rarely repeated and costly to
// compare; they are outlined each time.
constexpr std::size_t longestKept = 64;

std::mutex mutex;

std::unordered_map<Key, Outline, KeyHash> &entries()
{
    static std::unordered_map<Key, Outline, KeyHash> map;
    return map;
}

} // namespace

Outline outline(const Path &path, double scale, const Style &style)
{
    if (path.elements().size() > longestKept)
        return stroke(path, scale, style);
    Key key{path, scale, style};
    {
        std::lock_guard lock(mutex);
        const auto it = entries().find(key);
        if (it != entries().end())
            return it->second;
    }
    Outline result = stroke(path, scale, style);
    std::lock_guard lock(mutex);
    if (entries().size() >= capacity)
        entries().clear();
    entries().emplace(std::move(key), result);
    return result;
}

void clear()
{
    std::lock_guard lock(mutex);
    entries().clear();
}

} // namespace Canvas::StrokeCache

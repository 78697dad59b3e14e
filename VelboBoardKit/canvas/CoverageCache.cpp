/*
 * Keeps finished coverage in one process-wide map, keyed by the bytes of a Key and guarded by a
 * mutex. find returns null on a miss, and insert adds the shape while counting its bytes against
 * the capacity. Emptying the map does not harm coverage in use, as each holder's shared_ptr keeps
 * it alive.
 */
#include "canvas/CoverageCache.h"

#include <mutex>
#include <unordered_map>

namespace Canvas::CoverageCache {

namespace {

// Bounded so that a long session keeps its memory: when full, the cache
// starts afresh (the shapes in use come back within a picture).
constexpr std::size_t capacityBytes = 32u << 20;

struct Store
{
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Coverage>> entries;
    std::size_t bytes = 0;
};

Store &store()
{
    static Store s;
    return s;
}

} // namespace

Key &Key::add(const QRect &r)
{
    const int v[] = {r.left(), r.top(), r.width(), r.height()};
    return addRaw(v, sizeof v);
}

Key &Key::add(const QTransform &t)
{
    const double v[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    return addRaw(v, sizeof v);
}

Key &Key::add(const Path &path)
{
    const std::vector<Path::Element> &elements = path.elements();
    m_bytes.reserve(m_bytes.size() + sizeof(int) + elements.size() * (1 + sizeof(Path::Element::points)) + 32);
    // The count goes first so that whatever is added after the path cannot be mistaken for more
    // elements.
    add(int(elements.size()));
    for (const Path::Element &e : elements) {
        m_bytes.push_back(char(e.kind));
        // Unused points are zero, so the whole element names it.
        addRaw(e.points.data(), sizeof e.points);
    }
    return *this;
}

Key &Key::add(const QString &text)
{
    add(int(text.size()));
    return addRaw(text.constData(), std::size_t(text.size()) * sizeof(QChar));
}

std::shared_ptr<const Coverage> find(const std::string &name)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    const auto it = s.entries.find(name);
    return it == s.entries.end() ? nullptr : it->second;
}

void insert(const std::string &name, std::shared_ptr<const Coverage> coverage)
{
    if (!coverage)
        return;
    Store &s = store();
    // Measured before the coverage is moved into the map.
    const std::size_t size = coverage->byteSize() + std::size_t(name.size());
    std::lock_guard lock(s.mutex);
    // A coverage larger than the whole capacity is still stored, alone, and the next insert clears
    // it.
    if (s.bytes + size > capacityBytes) {
        s.entries.clear();
        s.bytes = 0;
    }
    // An entry already under this name stays, and its bytes are not counted twice. This happens
    // when two threads miss the same shape and both insert it.
    if (s.entries.emplace(name, std::move(coverage)).second)
        s.bytes += size;
}

void clear()
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
    s.bytes = 0;
}

} // namespace Canvas::CoverageCache

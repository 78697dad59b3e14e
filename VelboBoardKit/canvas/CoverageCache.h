#pragma once

#include "canvas/Coverage.h"
#include "canvas/Path.h"

#include <QRect>
#include <QString>
#include <QTransform>

#include <memory>
#include <string>

// Internal to the drawing layer: coverage of shapes already painted, for
// painting them again. A vehicle run paints the same vehicle five times
// (its door frames), so four of every five shapes are found here. Shared by
// all threads; what it hands out is never changed.
namespace Canvas::CoverageCache {

// Names a shape exactly: everything its coverage depends on, as bytes.
class Key
{
public:
    explicit Key(char kind)
    {
        m_bytes.reserve(128);
        m_bytes.push_back(kind);
    }
    // Continues a name.
    explicit Key(std::string start)
        : m_bytes(std::move(start))
    {
    }
    Key &add(double v) { return addRaw(&v, sizeof v); }
    Key &add(int v) { return addRaw(&v, sizeof v); }
    Key &add(const QRect &r);
    Key &add(const QTransform &t);
    Key &add(const Path &path);
    Key &add(const QString &text);
    const std::string &bytes() const { return m_bytes; }

private:
    Key &addRaw(const void *data, std::size_t size)
    {
        m_bytes.append(static_cast<const char *>(data), size);
        return *this;
    }

    std::string m_bytes;
};

std::shared_ptr<const Coverage> find(const std::string &name);
void insert(const std::string &name, std::shared_ptr<const Coverage> coverage);
void clear();

} // namespace Canvas::CoverageCache

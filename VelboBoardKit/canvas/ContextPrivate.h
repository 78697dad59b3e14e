#pragma once

// Internal to the drawing layer: the state, surfaces and operations behind
// Context, shared by its implementation files.

#include "canvas/Context.h"
#include "canvas/Coverage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Canvas {

namespace ContextDetail {

// A clip edge within this distance of a whole pixel counts as on it.
inline constexpr double pixelSnap = 1.0 / 512.0;

inline QPainter::CompositionMode compositionOf(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal:
        return QPainter::CompositionMode_SourceOver;
    case BlendMode::Multiply:
        return QPainter::CompositionMode_Multiply;
    case BlendMode::Screen:
        return QPainter::CompositionMode_Screen;
    case BlendMode::SourceIn:
        return QPainter::CompositionMode_SourceIn;
    case BlendMode::SourceAtop:
        return QPainter::CompositionMode_SourceAtop;
    case BlendMode::DestinationOver:
        return QPainter::CompositionMode_DestinationOver;
    case BlendMode::DestinationIn:
        return QPainter::CompositionMode_DestinationIn;
    case BlendMode::DestinationOut:
        return QPainter::CompositionMode_DestinationOut;
    case BlendMode::Copy:
        return QPainter::CompositionMode_Source;
    case BlendMode::Clear:
        return QPainter::CompositionMode_Clear;
    }
    return QPainter::CompositionMode_SourceOver;
}

// Modes that change the destination where the source is transparent. Qt
// applies them over a drawn image's whole rectangle; the context applies them
// only where the shape covers, which needs the shape's coverage kept apart.
inline bool clearsDestination(BlendMode mode)
{
    return mode == BlendMode::SourceIn || mode == BlendMode::DestinationIn || mode == BlendMode::Copy
        || mode == BlendMode::Clear;
}

inline Qt::PenCapStyle qtCap(LineCap cap)
{
    switch (cap) {
    case LineCap::Butt:
        return Qt::FlatCap;
    case LineCap::Round:
        return Qt::RoundCap;
    case LineCap::Square:
        return Qt::SquareCap;
    }
    return Qt::RoundCap;
}

inline Qt::PenJoinStyle qtJoin(LineJoin join)
{
    switch (join) {
    case LineJoin::Miter:
        return Qt::SvgMiterJoin; // past the miter limit the join falls back to bevel, as in SVG
    case LineJoin::Round:
        return Qt::RoundJoin;
    case LineJoin::Bevel:
        return Qt::BevelJoin;
    }
    return Qt::RoundJoin;
}

inline bool finiteRect(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The whole pixels touched by r, limited to limit.
inline QRect pixelsOf(const QRectF &r, const QRect &limit)
{
    if (!finiteRect(r) || limit.isEmpty())
        return {};
    const QRectF n = r.normalized() & QRectF(limit);
    if (n.isEmpty())
        return {};
    const int x0 = int(std::floor(n.left()));
    const int y0 = int(std::floor(n.top()));
    const int x1 = int(std::ceil(n.right()));
    const int y1 = int(std::ceil(n.bottom()));
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)) & limit;
}

// An upper bound of how much the transform stretches a length.
inline double stretchOf(const QTransform &t)
{
    return std::sqrt(t.m11() * t.m11() + t.m12() * t.m12() + t.m21() * t.m21() + t.m22() * t.m22());
}

inline QImage transparentImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

inline void setHints(QPainter &p, bool smooth)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

inline bool isSnapped(double v)
{
    return std::abs(v - std::round(v)) <= pixelSnap;
}

// The coverage cache's name for a fill of path through the device transform
// dt (the surface's rectangle still to be added).
std::string fillKey(const Path &path, const QTransform &dt);

} // namespace ContextDetail

// The coverage of one antialiased clip path, narrowing the masked clip in
// effect when it was set (its parent).
struct Context::ClipMask
{
    QRect bounds;                             // device pixels the clip lets anything through
    std::shared_ptr<const Coverage> coverage; // this path's alone
    std::shared_ptr<const ClipMask> parent;

    // Whether this clip is other or lies inside it.
    bool within(const ClipMask *other) const
    {
        for (const ClipMask *m = this; m; m = m->parent.get()) {
            if (m == other)
                return true;
        }
        return false;
    }
};

namespace ContextDetail {

struct Clip
{
    bool active = false;
    QRect bounds;                                  // device pixels; empty clips all away
    std::shared_ptr<const Context::ClipMask> mask; // null: the bounds are exact
};

// Drawings made under an antialiased clip go straight onto the surface,
// limited to the clip's bounds; the group keeps what the surface held under
// the clip's partly covered pixels, and when it closes those become
// coverage * drawn + (1 - coverage) * kept. Fully covered pixels need
// nothing more, so a group costs in proportion to its clip's edges.
struct ClipGroup
{
    std::shared_ptr<const Context::ClipMask> mask;
    QRect rect;             // the mask's bounds on the surface
    std::vector<QRgb> kept; // the surface under the partly covered pixels of rect
    QRect dirty;            // device pixels drawn while open
};

} // namespace ContextDetail

struct Context::State
{
    QTransform ctm;
    QColor fill = Qt::black;
    QColor stroke = Qt::black;
    double lineWidth = 1.0;
    LineCap cap = LineCap::Round;
    LineJoin join = LineJoin::Round;
    double miterLimit = 10.0;
    double alpha = 1.0;
    BlendMode blend = BlendMode::Normal;
    std::optional<Shadow> shadow;
    bool smooth = true;
    ContextDetail::Clip clip;
};

// A surface drawn into: the target image or a transparency layer.
struct Context::Surface
{
    QImage own;
    QImage *image = nullptr;
    QPoint origin; // device position of the image's top left pixel
    QPainter painter;
    QRect dirty; // device pixels drawn so far (layers)
    std::size_t stateDepth = 0;
    std::vector<ContextDetail::ClipGroup> groups; // open, innermost last
    std::vector<std::vector<QRgb>> spareKept;     // buffers of closed groups, for reuse

    QRect rect() const { return image ? QRect(origin, image->size()) : QRect(); }
    QTransform toLocal() const { return QTransform::fromTranslate(-origin.x(), -origin.y()); }
};

// One drawing operation, in device pixels.
struct Context::Op
{
    QRectF bounds;
    // Paints the source with its coverage, source-over, through a painter
    // whose device coordinates are mapped by toLocal. A non-null colour
    // replaces a solid op's colour (used to paint its bare coverage).
    std::function<void(QPainter &, const QTransform &toLocal, const QColor *color)> paint;
    bool solid = false;
    QColor color;
    QPainterPath coverage; // device space, for ops that are not solid
    // A solid op that is exactly these device rectangles, each filled in
    // turn, when the transform keeps them upright: filled here with their
    // exact areas, without a rasterizer.
    std::span<const QRectF> deviceRects;
    // Paints the op source-over straight into a surface's pixels (the image,
    // its device origin) within area, at the given global alpha; set where
    // that needs no rasterizer.
    std::function<void(QImage &, QPoint, QRect, double)> paintPixels;
    // A solid op that fills a shape: the device path, made when needed, and
    // the shape's name in the coverage cache (empty: not kept).
    std::function<QPainterPath()> makeShape;
    std::string key;
    // Computes the shape's coverage within a limit without a rasterizer,
    // where that can be done exactly.
    std::function<std::shared_ptr<const Coverage>(QRect)> makeCoverage;

    const QPainterPath &shape() const
    {
        if (!m_shape)
            m_shape = makeShape();
        return *m_shape;
    }

private:
    mutable std::optional<QPainterPath> m_shape;
};

} // namespace Canvas

#include "canvas/Context.h"

#include "canvas/Shadow.h"
#include "canvas/TextPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace Canvas {

namespace {

// A clip edge within this distance of a whole pixel counts as on it.
constexpr double pixelSnap = 1.0 / 512.0;

struct Clip
{
    bool active = false;
    QRect bounds;                        // device pixels; empty clips all away
    std::shared_ptr<const QImage> mask;  // coverage; null: the bounds are exact
    QPoint maskOrigin;
};

QPainter::CompositionMode compositionOf(BlendMode mode)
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
// applies them over a drawn image's whole rectangle; Core Graphics only where
// the shape covers, which needs the shape's coverage kept apart.
bool clearsDestination(BlendMode mode)
{
    return mode == BlendMode::SourceIn || mode == BlendMode::DestinationIn || mode == BlendMode::Copy
        || mode == BlendMode::Clear;
}

Qt::PenCapStyle qtCap(LineCap cap)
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

Qt::PenJoinStyle qtJoin(LineJoin join)
{
    switch (join) {
    case LineJoin::Miter:
        return Qt::SvgMiterJoin; // Core Graphics falls back to bevel past the limit, like SVG
    case LineJoin::Round:
        return Qt::RoundJoin;
    case LineJoin::Bevel:
        return Qt::BevelJoin;
    }
    return Qt::RoundJoin;
}

bool finiteRect(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
        && std::isfinite(r.height());
}

// The whole pixels touched by r, limited to limit.
QRect pixelsOf(const QRectF &r, const QRect &limit)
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
double stretchOf(const QTransform &t)
{
    return std::sqrt(t.m11() * t.m11() + t.m12() * t.m12() + t.m21() * t.m21() + t.m22() * t.m22());
}

QImage transparentImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void setHints(QPainter &p, bool smooth)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

bool isSnapped(double v)
{
    return std::abs(v - std::round(v)) <= pixelSnap;
}

} // namespace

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
    Clip clip;
};

struct Context::Surface
{
    QImage own;
    QImage *image = nullptr;
    QPoint origin;          // device position of the image's top left pixel
    QPainter painter;
    QRect dirty;            // device pixels drawn so far (layers)
    std::size_t stateDepth = 0;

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
};

Context::Context(QImage &image, double scale)
    : m_target(&image)
    , m_baseScale(std::isfinite(scale) ? scale : 1.0)
{
    State base;
    base.ctm = QTransform::fromScale(m_baseScale, m_baseScale);
    m_states.push_back(base);

    auto target = std::make_unique<Surface>();
    if (!image.isNull()) {
        target->image = &image;
        target->painter.begin(&image);
        setHints(target->painter, true);
    }
    m_surfaces.push_back(std::move(target));
}

Context::~Context()
{
    while (m_surfaces.size() > 1)
        endLayer();
    if (m_surfaces.front()->painter.isActive())
        m_surfaces.front()->painter.end();
}

bool Context::isValid() const
{
    return !m_target->isNull() && m_surfaces.front()->painter.isActive();
}

QSize Context::pixelSize() const
{
    return m_target->size();
}

Context::State &Context::state()
{
    return m_states.back();
}

const Context::State &Context::state() const
{
    return m_states.back();
}

Context::Surface &Context::surface()
{
    return *m_surfaces.back();
}

// ---- state ----

void Context::save()
{
    m_states.push_back(m_states.back());
}

void Context::restore()
{
    // A restore that reaches below a layer's begin ends that layer first.
    while (m_surfaces.size() > 1 && m_states.size() <= m_surfaces.back()->stateDepth)
        endLayer();
    if (m_states.size() > 1)
        m_states.pop_back();
}

int Context::saveDepth() const
{
    return int(m_states.size()) - 1;
}

void Context::translate(double dx, double dy)
{
    concat(QTransform::fromTranslate(dx, dy));
}

void Context::scale(double sx, double sy)
{
    concat(QTransform::fromScale(sx, sy));
}

void Context::rotate(double radians)
{
    QTransform r;
    r.rotateRadians(radians);
    concat(r);
}

void Context::concat(const QTransform &t)
{
    state().ctm = t * state().ctm;
}

QTransform Context::ctm() const
{
    return state().ctm;
}

QTransform Context::deviceTransform() const
{
    return state().ctm * QTransform(1, 0, 0, -1, 0, m_target->height());
}

QTransform Context::transform() const
{
    return deviceTransform();
}

QTransform Context::baseTransform() const
{
    return QTransform::fromScale(m_baseScale, m_baseScale) * QTransform(1, 0, 0, -1, 0, m_target->height());
}

void Context::setFillColor(const QColor &c)
{
    state().fill = c.isValid() ? c : QColor(Qt::transparent);
}

void Context::setStrokeColor(const QColor &c)
{
    state().stroke = c.isValid() ? c : QColor(Qt::transparent);
}

void Context::setLineWidth(double width)
{
    state().lineWidth = std::isfinite(width) && width > 0 ? width : 0.0;
}

void Context::setLineCap(LineCap cap)
{
    state().cap = cap;
}

void Context::setLineJoin(LineJoin join)
{
    state().join = join;
}

void Context::setMiterLimit(double limit)
{
    if (std::isfinite(limit) && limit > 0)
        state().miterLimit = limit;
}

void Context::setAlpha(double alpha)
{
    state().alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
}

void Context::setBlendMode(BlendMode mode)
{
    state().blend = mode;
}

void Context::setShadow(QPointF offset, double blur, const QColor &color)
{
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()) || !std::isfinite(blur)
        || !color.isValid()) {
        clearShadow();
        return;
    }
    state().shadow = Shadow{offset, std::max(0.0, blur), color};
}

void Context::clearShadow()
{
    state().shadow.reset();
}

void Context::setImageInterpolation(bool smooth)
{
    state().smooth = smooth;
}

QColor Context::fillColor() const
{
    return state().fill;
}

QColor Context::strokeColor() const
{
    return state().stroke;
}

double Context::lineWidth() const
{
    return state().lineWidth;
}

LineCap Context::lineCap() const
{
    return state().cap;
}

LineJoin Context::lineJoin() const
{
    return state().join;
}

double Context::alpha() const
{
    return state().alpha;
}

BlendMode Context::blendMode() const
{
    return state().blend;
}

bool Context::hasShadow() const
{
    return state().shadow.has_value();
}

// ---- rendering ----

void Context::render(const Op &op)
{
    if (!isValid())
        return;
    const State &st = state();
    Surface &s = surface();
    QRect limit = s.rect();
    if (st.clip.active)
        limit &= st.clip.bounds;
    if (limit.isEmpty() || !finiteRect(op.bounds) || op.bounds.isEmpty())
        return;

    const bool shadow = st.shadow && st.shadow->color.alpha() > 0;
    if (!shadow && !st.clip.mask && !clearsDestination(st.blend)) {
        const QRect area = pixelsOf(op.bounds, limit);
        if (!area.isEmpty())
            renderDirect(op, area);
        return;
    }
    renderOffscreen(op, limit);
}

void Context::renderDirect(const Op &op, QRect area)
{
    const State &st = state();
    Surface &s = surface();
    QPainter &p = s.painter;
    p.resetTransform();
    p.setClipRect(area.translated(-s.origin));
    p.setCompositionMode(compositionOf(st.blend));
    p.setOpacity(st.alpha);
    p.setRenderHint(QPainter::SmoothPixmapTransform, st.smooth);
    op.paint(p, s.toLocal(), nullptr);
    s.dirty |= area;
}

void Context::renderOffscreen(const Op &op, QRect limit)
{
    const State &st = state();
    Surface &s = surface();
    const bool shadow = st.shadow && st.shadow->color.alpha() > 0;
    const bool clearing = clearsDestination(st.blend);

    double sigma = 0;
    int margin = 0;
    QPoint offset;
    QRect shapeArea;
    if (shadow) {
        sigma = st.shadow->blur / 2;
        margin = ShadowBlur::margin(sigma);
        // Device y runs down; a positive y offset moves the shadow up.
        offset = QPoint(int(std::lround(st.shadow->offset.x())), -int(std::lround(st.shadow->offset.y())));
        // The shape's pixels that land in the limit, or whose shadow does.
        const QRect need = limit.adjusted(-margin, -margin, margin, margin).translated(-offset) | limit;
        shapeArea = pixelsOf(op.bounds, need);
    } else {
        shapeArea = pixelsOf(op.bounds, limit);
    }
    if (shapeArea.isEmpty())
        return;

    QImage shape = transparentImage(shapeArea.size());
    {
        QPainter p(&shape);
        setHints(p, st.smooth);
        op.paint(p, QTransform::fromTranslate(-shapeArea.left(), -shapeArea.top()), nullptr);
    }

    QRect area = shapeArea;
    QImage group;
    if (shadow) {
        const QRect shadowArea = shapeArea.adjusted(-margin, -margin, margin, margin).translated(offset);
        area = (shapeArea | shadowArea) & limit;
        if (area.isEmpty())
            return;
        group = transparentImage(area.size());
        QPainter p(&group);
        p.drawImage(shadowArea.topLeft() - area.topLeft(),
                    ShadowBlur::shadowOf(shape, sigma, margin, st.shadow->color));
        p.drawImage(shapeArea.topLeft() - area.topLeft(), shape);
    } else {
        group = std::move(shape);
    }

    const auto applyMask = [&](QImage &image) {
        if (!st.clip.mask)
            return;
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(st.clip.maskOrigin - area.topLeft(), *st.clip.mask);
    };

    QPainter &dest = s.painter;
    dest.resetTransform();
    dest.setClipping(false);
    const QPoint at = area.topLeft() - s.origin;

    if (!clearing) {
        applyMask(group);
        dest.setCompositionMode(compositionOf(st.blend));
        dest.setOpacity(st.alpha);
        dest.drawImage(at, group);
        s.dirty |= area;
        return;
    }

    // Destination-clearing modes: D' = coverage * mode(S, D) + (1 - coverage) * D,
    // with the source unmasked and the coverage (shape and clip) kept apart.
    const QTransform toArea = QTransform::fromTranslate(-area.left(), -area.top());
    QImage source = transparentImage(area.size());
    QImage coverage = transparentImage(area.size());
    {
        QPainter ps(&source);
        setHints(ps, st.smooth);
        QPainter pc(&coverage);
        setHints(pc, st.smooth);
        if (op.solid && !shadow) {
            QColor c = op.color;
            c.setAlphaF(float(c.alphaF() * st.alpha));
            ps.fillRect(source.rect(), c);
            const QColor opaque(Qt::white);
            op.paint(pc, toArea, &opaque);
        } else if (!shadow) {
            ps.setOpacity(st.alpha);
            op.paint(ps, toArea, nullptr);
            pc.setTransform(toArea);
            pc.fillPath(op.coverage, Qt::white);
        } else {
            // With a shadow the group is the source and its area the coverage.
            ps.setOpacity(st.alpha);
            ps.drawImage(0, 0, group);
            pc.fillRect(coverage.rect(), Qt::white);
        }
    }
    applyMask(coverage);

    QImage result = s.image->copy(area.translated(-s.origin));
    {
        QPainter p(&result);
        p.setCompositionMode(compositionOf(st.blend));
        p.drawImage(0, 0, source);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, coverage);
    }
    dest.setOpacity(1.0);
    dest.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    dest.drawImage(at, coverage);
    dest.setCompositionMode(QPainter::CompositionMode_Plus);
    dest.drawImage(at, result);
    s.dirty |= area;
}

// ---- drawing ----

void Context::fillPath(const Path &path)
{
    if (path.isEmpty())
        return;
    const QPainterPath qp = path.toQPainterPath();
    const QTransform dt = deviceTransform();
    Op op;
    op.bounds = dt.mapRect(qp.boundingRect()).adjusted(-1, -1, 1, 1);
    op.solid = true;
    op.color = state().fill;
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
        p.setTransform(dt * toLocal);
        p.setPen(Qt::NoPen);
        p.setBrush(color ? *color : op.color);
        p.drawPath(qp);
    };
    render(op);
}

void Context::strokePath(const Path &path)
{
    if (path.isEmpty())
        return;
    const State &st = state();
    const QPainterPath qp = path.toQPainterPath();
    const QTransform dt = deviceTransform();
    double reach = st.lineWidth / 2;
    if (st.join == LineJoin::Miter)
        reach *= std::max(1.0, st.miterLimit);
    if (st.cap == LineCap::Square)
        reach *= std::sqrt(2.0);
    const double pad = reach * stretchOf(dt) + 2;
    QPen pen(st.stroke, st.lineWidth, Qt::SolidLine, qtCap(st.cap), qtJoin(st.join));
    pen.setMiterLimit(st.miterLimit);

    Op op;
    op.bounds = dt.mapRect(qp.boundingRect()).adjusted(-pad, -pad, pad, pad);
    op.solid = true;
    op.color = st.stroke;
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
        p.setTransform(dt * toLocal);
        QPen used = pen;
        if (color)
            used.setColor(*color);
        p.setPen(used);
        p.setBrush(Qt::NoBrush);
        p.drawPath(qp);
    };
    render(op);
}

void Context::fillRect(const QRectF &rect)
{
    fillRects(std::span<const QRectF>(&rect, 1));
}

void Context::fillRects(std::span<const QRectF> rects)
{
    if (rects.empty())
        return;
    const QTransform dt = deviceTransform();
    QRectF userBounds;
    bool any = false;
    for (const QRectF &r : rects) {
        if (!finiteRect(r))
            continue;
        userBounds = any ? (userBounds | r.normalized()) : r.normalized();
        any = true;
    }
    if (!any)
        return;
    Op op;
    op.bounds = dt.mapRect(userBounds).adjusted(-1, -1, 1, 1);
    op.solid = true;
    op.color = state().fill;
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
        p.setTransform(dt * toLocal);
        const QColor c = color ? *color : op.color;
        for (const QRectF &r : rects) {
            if (finiteRect(r))
                p.fillRect(r.normalized(), c);
        }
    };
    render(op);
}

void Context::strokeRect(const QRectF &rect)
{
    strokePath(Path::rect(rect));
}

void Context::fillEllipse(const QRectF &rect)
{
    fillPath(Path::ellipse(rect));
}

void Context::strokeEllipse(const QRectF &rect)
{
    strokePath(Path::ellipse(rect));
}

void Context::strokeLine(QPointF from, QPointF to)
{
    strokePath(Path::line(from, to));
}

// ---- clipping ----

void Context::intersectClip(const QPainterPath &devicePath, const QRectF &deviceBounds)
{
    if (!isValid())
        return;
    State &st = state();
    const QRect whole(QPoint(0, 0), m_target->size());
    const QRect before = st.clip.active ? st.clip.bounds : whole;
    const QRect bounds = pixelsOf(deviceBounds.adjusted(-1, -1, 1, 1), before);
    if (bounds.isEmpty()) {
        st.clip = Clip{true, QRect(), nullptr, QPoint()};
        return;
    }
    auto mask = std::make_shared<QImage>(transparentImage(bounds.size()));
    {
        QPainter p(mask.get());
        setHints(p, true);
        p.setTransform(QTransform::fromTranslate(-bounds.left(), -bounds.top()));
        p.fillPath(devicePath, Qt::white);
        if (st.clip.mask) {
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(st.clip.maskOrigin - bounds.topLeft(), *st.clip.mask);
        }
    }
    st.clip = Clip{true, bounds, std::move(mask), bounds.topLeft()};
}

void Context::clip(const Path &path)
{
    if (!isValid())
        return;
    QPainterPath device = deviceTransform().map(path.toQPainterPath());
    device.setFillRule(Qt::WindingFill);
    intersectClip(device, device.boundingRect());
}

void Context::clipToRect(const QRectF &rect)
{
    if (!isValid())
        return;
    const QTransform dt = deviceTransform();
    if (finiteRect(rect) && dt.type() <= QTransform::TxScale) {
        const QRectF d = dt.mapRect(rect.normalized());
        if (isSnapped(d.left()) && isSnapped(d.top()) && isSnapped(d.right()) && isSnapped(d.bottom())) {
            // A rectangle on whole pixels: exact without a mask.
            State &st = state();
            const QRect whole(QPoint(0, 0), m_target->size());
            const QRect before = st.clip.active ? st.clip.bounds : whole;
            const QRect r(QPoint(int(std::lround(d.left())), int(std::lround(d.top()))),
                          QPoint(int(std::lround(d.right())) - 1, int(std::lround(d.bottom())) - 1));
            st.clip.active = true;
            st.clip.bounds = before & r;
            return;
        }
    }
    clipToRects(std::span<const QRectF>(&rect, 1));
}

void Context::clipToRects(std::span<const QRectF> rects)
{
    Path p;
    p.addRects(rects);
    clip(p);
}

QRectF Context::clipBoundingBox() const
{
    bool invertible = false;
    const QTransform inverse = deviceTransform().inverted(&invertible);
    if (!invertible)
        return {};
    const State &st = state();
    const QRect r = st.clip.active ? st.clip.bounds : QRect(QPoint(0, 0), m_target->size());
    return inverse.mapRect(QRectF(r));
}

// ---- gradients, images, text ----

void Context::drawLinearGradient(const Gradient &gradient, QPointF start, QPointF end)
{
    if (!isValid() || !gradient.isValid())
        return;
    const QPointF d = end - start;
    const double length = std::hypot(d.x(), d.y());
    if (!(length > 0) || !std::isfinite(length))
        return;
    const QTransform dt = deviceTransform();
    bool invertible = false;
    const QTransform inverse = dt.inverted(&invertible);
    if (!invertible)
        return;

    // The band between the lines through start and end, perpendicular to
    // start-end, long enough to cross everything that can be drawn on.
    const State &st = state();
    QRect limit = surface().rect();
    if (st.clip.active)
        limit &= st.clip.bounds;
    if (limit.isEmpty())
        return;
    const QPolygonF corners = inverse.map(QPolygonF(QRectF(limit)));
    double reach = 1.0;
    for (const QPointF &c : corners)
        reach = std::max(reach, std::hypot(c.x() - start.x(), c.y() - start.y()));
    reach += length;
    const QPointF n(-d.y() / length * reach, d.x() / length * reach);
    const QPolygonF band({start + n, start - n, end - n, end + n});

    QLinearGradient brush(start, end);
    brush.setInterpolationMode(QGradient::ComponentInterpolation);
    QGradientStops stops;
    for (const Gradient::Stop &s : gradient.stops) {
        if (std::isfinite(s.location) && s.color.isValid())
            stops.append({std::clamp(s.location, 0.0, 1.0), s.color});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop &a, const QGradientStop &b) { return a.first < b.first; });
    if (stops.size() == 1)
        stops.append({1.0, stops.front().second});
    brush.setStops(stops);

    QPainterPath bandPath;
    bandPath.addPolygon(band);
    bandPath.closeSubpath();

    Op op;
    op.bounds = dt.map(band).boundingRect().adjusted(-1, -1, 1, 1);
    op.coverage = dt.map(bandPath);
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *) {
        p.setTransform(dt * toLocal);
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawPolygon(band);
    };
    render(op);
}

void Context::drawImage(const QImage &image, const QRectF &rect)
{
    if (!isValid() || image.isNull() || !finiteRect(rect))
        return;
    const QRectF r = rect.normalized();
    if (r.isEmpty())
        return;
    const QRectF source(0, 0, image.width(), image.height());
    // Image pixel (u, v), v down, to user space: the top row along the top edge.
    const QTransform imageToUser(r.width() / source.width(), 0, 0, -r.height() / source.height(), r.left(),
                                 r.top() + r.height());
    const QTransform full = imageToUser * deviceTransform();

    Op op;
    op.bounds = full.mapRect(source).adjusted(-1, -1, 1, 1);
    QPainterPath cover;
    cover.addRect(source);
    op.coverage = full.map(cover);
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *) {
        p.setTransform(full * toLocal);
        p.drawImage(source, image, source);
    };
    render(op);
}

void Context::drawTextLine(const TextLine &line, QPointF position)
{
    if (!isValid() || !line.isValid() || line.outline().isEmpty())
        return;
    if (!std::isfinite(position.x()) || !std::isfinite(position.y()))
        return;
    // Font coordinates run y down from the baseline; flip them upright.
    const QTransform textToUser(1, 0, 0, -1, position.x(), position.y());
    const QTransform full = textToUser * deviceTransform();
    const QPainterPath &outline = line.outline();

    Op op;
    op.bounds = full.mapRect(outline.boundingRect()).adjusted(-1, -1, 1, 1);
    op.solid = true;
    op.color = line.color();
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
        p.setTransform(full * toLocal);
        p.setPen(Qt::NoPen);
        p.setBrush(color ? *color : op.color);
        p.drawPath(outline);
    };
    render(op);
}

// ---- transparency layers ----

void Context::beginTransparencyLayer()
{
    if (!isValid())
        return;
    const State &st = state();
    QRect rect = surface().rect();
    if (st.clip.active)
        rect &= st.clip.bounds;

    auto layer = std::make_unique<Surface>();
    layer->origin = rect.topLeft();
    if (!rect.isEmpty()) {
        layer->own = transparentImage(rect.size());
        if (!layer->own.isNull()) {
            layer->image = &layer->own;
            layer->painter.begin(layer->image);
            setHints(layer->painter, true);
        }
    }
    save();
    State &inside = state();
    inside.alpha = 1.0;
    inside.blend = BlendMode::Normal;
    inside.shadow.reset();
    // The clip's mask is applied once, when the layer is composited; inside,
    // its bounds are enough (applying it twice would thin antialiased edges).
    inside.clip.mask.reset();
    layer->stateDepth = m_states.size();
    m_surfaces.push_back(std::move(layer));
}

void Context::endTransparencyLayer()
{
    if (m_surfaces.size() > 1)
        endLayer();
}

void Context::endLayer()
{
    std::unique_ptr<Surface> layer = std::move(m_surfaces.back());
    m_surfaces.pop_back();
    if (layer->painter.isActive())
        layer->painter.end();
    // Back to the state of the begin: its alpha, blend mode, shadow and clip.
    while (m_states.size() >= layer->stateDepth && m_states.size() > 1)
        m_states.pop_back();
    if (!layer->image || layer->dirty.isEmpty())
        return;

    const QRect dirty = layer->dirty & layer->rect();
    const QImage &content = *layer->image;
    const QPoint origin = layer->origin;
    Op op;
    op.bounds = QRectF(dirty);
    op.coverage.addRect(QRectF(dirty));
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *) {
        p.setTransform(toLocal);
        p.drawImage(origin, content);
    };
    render(op);
}

} // namespace Canvas

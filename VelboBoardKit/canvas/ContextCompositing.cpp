#include "canvas/ContextPrivate.h"
#include "canvas/Shadow.h"

namespace Canvas {

using namespace ContextDetail;

// ---- rendering ----

void Context::render(const Op &op)
{
    if (!isValid())
        return;
    const State &st = state();
    QRect limit = layerSurface().rect();
    if (st.clip.active)
        limit &= st.clip.bounds;
    if (limit.isEmpty() || !finiteRect(op.bounds) || op.bounds.isEmpty())
        return;
    const bool shadow = st.shadow && st.shadow->color.alpha() > 0;
    if (!shadow && pixelsOf(op.bounds, limit).isEmpty())
        return;

    // Source-over drawings under an antialiased clip go to the clip's group,
    // masked once when it closes; any other mode needs the real destination.
    const ClipMask *mask = st.clip.mask.get();
    Surface *target = nullptr;
    if (mask && st.blend == BlendMode::Normal) {
        target = &groupFor(st.clip.mask);
        mask = nullptr;
        limit &= target->rect();
        if (limit.isEmpty())
            return;
    } else {
        closeGroups();
        target = &surface();
    }

    if (!shadow && !mask && !clearsDestination(st.blend)) {
        const QRect area = pixelsOf(op.bounds, limit);
        if (!area.isEmpty())
            renderDirect(op, area, *target);
        return;
    }
    renderOffscreen(op, limit, *target, mask);
}

void Context::renderDirect(const Op &op, QRect area, Surface &s)
{
    const State &st = state();
    QPainter &p = s.painter;
    p.resetTransform();
    p.setClipRect(area.translated(-s.origin));
    p.setCompositionMode(compositionOf(st.blend));
    p.setOpacity(st.alpha);
    p.setRenderHint(QPainter::SmoothPixmapTransform, st.smooth);
    op.paint(p, s.toLocal(), nullptr);
    s.dirty |= area;
}

void Context::renderOffscreen(const Op &op, QRect limit, Surface &s, const ClipMask *mask)
{
    const State &st = state();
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
        if (!mask)
            return;
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(mask->bounds.topLeft() - area.topLeft(), mask->coverage());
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
        st.clip = Clip{true, QRect(), nullptr};
        return;
    }
    auto mask = std::make_shared<ClipMask>();
    mask->bounds = bounds;
    mask->own = transparentImage(bounds.size());
    mask->parent = st.clip.mask;
    {
        QPainter p(&mask->own);
        setHints(p, true);
        p.setTransform(QTransform::fromTranslate(-bounds.left(), -bounds.top()));
        p.fillPath(devicePath, Qt::white);
    }
    st.clip = Clip{true, bounds, std::move(mask)};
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

// ---- clip groups ----

Context::Surface &Context::groupFor(const std::shared_ptr<const ClipMask> &mask)
{
    // Groups of clips this one does not lie inside are done with.
    while (surface().group && !mask->within(surface().group.get()))
        closeGroup();
    if (surface().group == mask)
        return surface();
    // A nested clip's group composites into its parent's with its own coverage.
    if (mask->parent)
        groupFor(mask->parent);

    const QRect rect = mask->bounds & surface().rect();
    auto group = std::make_unique<Surface>();
    group->group = mask;
    group->origin = rect.topLeft();
    if (!rect.isEmpty()) {
        group->own = transparentImage(rect.size());
        if (!group->own.isNull()) {
            group->image = &group->own;
            group->painter.begin(group->image);
            setHints(group->painter, true);
        }
    }
    m_surfaces.push_back(std::move(group));
    return surface();
}

void Context::closeGroup()
{
    std::unique_ptr<Surface> group = std::move(m_surfaces.back());
    m_surfaces.pop_back();
    const QRect dirty = group->dirty & group->rect();
    if (dirty.isEmpty())
        return;

    QPainter &p = group->painter;
    p.resetTransform();
    p.setOpacity(1.0);
    p.setClipRect(dirty.translated(-group->origin));
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(group->group->bounds.topLeft() - group->origin, group->group->own);
    p.end();

    Surface &s = surface();
    QPainter &dest = s.painter;
    dest.resetTransform();
    dest.setClipping(false);
    dest.setOpacity(1.0);
    dest.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dest.drawImage(dirty.topLeft() - s.origin, *group->image, dirty.translated(-group->origin));
    s.dirty |= dirty;
}

void Context::closeGroups()
{
    while (surface().group)
        closeGroup();
}

// ---- transparency layers ----

void Context::beginTransparencyLayer()
{
    if (!isValid())
        return;
    const State &st = state();
    QRect rect = layerSurface().rect();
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
    if (topLayer())
        endLayer();
}

void Context::endLayer()
{
    // Groups opened inside the layer belong to it.
    closeGroups();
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

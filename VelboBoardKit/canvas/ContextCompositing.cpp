#include "canvas/ContextPrivate.h"
#include "canvas/Flatten.h"
#include "canvas/Shadow.h"

namespace Canvas {

using namespace ContextDetail;

namespace {

// x * a / 255 on all four channels at once, rounded as Qt's compositing does.
inline QRgb byteMul(QRgb x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// Pixel x of row y of an image a painter may be drawing into, and the ones
// right of it. The painter took the image's buffer when it began; writing
// there (rather than through scanLine(), which would detach a shared image)
// keeps every write in the one buffer.
QRgb *pixelsAt(QImage &image, int x, int y)
{
    return reinterpret_cast<QRgb *>(const_cast<uchar *>(image.constScanLine(y))) + x;
}

// The runs of pixels in the mask's bounds that its coverage does not fill:
// every pixel whose white is less than opaque.
std::vector<Context::ClipMask::Run> partialRuns(const QImage &coverage, QPoint origin)
{
    std::vector<Context::ClipMask::Run> runs;
    const int w = coverage.width();
    for (int y = 0; y < coverage.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(coverage.constScanLine(y));
        int x = 0;
        while (x < w) {
            while (x + 4 <= w && (row[x] & row[x + 1] & row[x + 2] & row[x + 3]) == 0xffffffffu)
                x += 4;
            while (x < w && row[x] == 0xffffffffu)
                ++x;
            if (x == w)
                break;
            const int left = x;
            while (x < w && row[x] != 0xffffffffu)
                ++x;
            runs.push_back({origin.y() + y, origin.x() + left, origin.x() + x});
        }
    }
    return runs;
}

} // namespace

// ---- rendering ----

void Context::render(const Op &op)
{
    if (!isValid())
        return;
    const State &st = state();
    QRect limit = surface().rect();
    if (st.clip.active)
        limit &= st.clip.bounds;
    if (limit.isEmpty() || !finiteRect(op.bounds) || op.bounds.isEmpty())
        return;
    const bool shadow = st.shadow && st.shadow->color.alpha() > 0;
    const QRect area = pixelsOf(op.bounds, limit);
    if (!shadow && area.isEmpty())
        return;

    // Under an antialiased clip the drawing joins the clip's group; without
    // one, groups still open are done.
    if (st.clip.mask)
        enterClipGroup(st.clip.mask);
    else
        closeClipGroups();

    if (shadow || clearsDestination(st.blend))
        renderOffscreen(op, limit);
    else if (!op.deviceRects.empty() && st.blend == BlendMode::Normal)
        fillDeviceRects(op, area);
    else
        renderDirect(op, area);
}

void Context::fillDeviceRects(const Op &op, QRect area)
{
    QColor c = op.color.toRgb();
    c.setAlphaF(float(c.alphaF() * state().alpha));
    const QRgb color = qPremultiply(c.rgba());
    if (qAlpha(color) == 0)
        return;
    Surface &s = surface();
    for (const QRectF &r : op.deviceRects) {
        const QRect pixels = pixelsOf(r, area);
        if (pixels.isEmpty())
            continue;
        // The share of each edge pixel the rectangle covers; the pixels
        // between are covered whole.
        const auto share = [](double from, double to, int pixel) {
            return std::clamp(std::min(to, pixel + 1.0) - std::max(from, double(pixel)), 0.0, 1.0);
        };
        const double left = share(r.left(), r.right(), pixels.left());
        const double right = share(r.left(), r.right(), pixels.right());
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const double rowShare = share(r.top(), r.bottom(), y);
            QRgb *row = pixelsAt(*s.image, pixels.left() - s.origin.x(), y - s.origin.y());
            const auto blend = [&](QRgb &d, double covered) {
                const uint a = uint(covered * 255 + 0.5);
                if (a == 0)
                    return;
                const QRgb source = a == 255 ? color : byteMul(color, a);
                const uint sa = qAlpha(source);
                d = sa == 255 ? source : source + byteMul(d, 255 - sa);
            };
            const int width = pixels.width();
            if (width == 1) {
                blend(row[0], share(r.left(), r.right(), pixels.left()) * rowShare);
                continue;
            }
            blend(row[0], left * rowShare);
            blend(row[width - 1], right * rowShare);
            if (rowShare >= 1 && qAlpha(color) == 255) {
                std::fill(row + 1, row + width - 1, color);
            } else {
                for (int i = 1; i < width - 1; ++i)
                    blend(row[i], rowShare);
            }
        }
    }
    drawn(area);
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
    drawn(area);
}

void Context::drawn(QRect area)
{
    Surface &s = surface();
    s.dirty |= area;
    if (!s.groups.empty())
        s.groups.back().dirty |= area;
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

    QPainter &dest = s.painter;
    dest.resetTransform();
    dest.setClipping(false);
    const QPoint at = area.topLeft() - s.origin;

    if (!clearing) {
        dest.setCompositionMode(compositionOf(st.blend));
        dest.setOpacity(st.alpha);
        dest.drawImage(at, group);
        drawn(area);
        return;
    }

    // Destination-clearing modes: D' = coverage * mode(S, D) + (1 - coverage) * D,
    // with the coverage of the shape kept apart from the source.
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
    drawn(area);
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
    mask->partial = partialRuns(mask->own, bounds.topLeft());
    st.clip = Clip{true, bounds, std::move(mask)};
}

void Context::clip(const Path &path)
{
    if (!isValid())
        return;
    const QPainterPath device = Flatten::path(path, deviceTransform());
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

void Context::enterClipGroup(const std::shared_ptr<const ClipMask> &mask)
{
    // Groups of clips this one does not lie inside are done with.
    std::vector<ClipGroup> &groups = surface().groups;
    while (!groups.empty() && !mask->within(groups.back().mask.get()))
        closeClipGroup();
    if (!groups.empty() && groups.back().mask == mask)
        return;
    // A nested clip's group opens inside its parent's.
    if (mask->parent)
        enterClipGroup(mask->parent);

    Surface &s = surface();
    ClipGroup group{mask, mask->bounds & s.rect(), {}, {}};
    for (const ClipMask::Run &run : mask->partial) {
        const int left = std::max(run.left, group.rect.left());
        const int right = std::min(run.right, group.rect.right() + 1);
        if (run.y < group.rect.top() || run.y > group.rect.bottom() || left >= right)
            continue;
        const QRgb *pixels = pixelsAt(*s.image, left - s.origin.x(), run.y - s.origin.y());
        group.kept.insert(group.kept.end(), pixels, pixels + (right - left));
    }
    s.groups.push_back(std::move(group));
}

void Context::closeClipGroup()
{
    Surface &s = surface();
    ClipGroup group = std::move(s.groups.back());
    s.groups.pop_back();
    const QRect dirty = group.dirty & group.rect;
    if (!dirty.isEmpty()) {
        // Drawings inside a nested clip are drawings inside its parent.
        if (!s.groups.empty())
            s.groups.back().dirty |= dirty;
        const ClipMask &mask = *group.mask;
        std::size_t next = 0;
        for (const ClipMask::Run &run : mask.partial) {
            const int left = std::max(run.left, group.rect.left());
            const int right = std::min(run.right, group.rect.right() + 1);
            if (run.y < group.rect.top() || run.y > group.rect.bottom() || left >= right)
                continue;
            const QRgb *kept = group.kept.data() + next;
            next += std::size_t(right - left);
            const int from = std::max(left, dirty.left());
            const int to = std::min(right, dirty.right() + 1);
            if (run.y < dirty.top() || run.y > dirty.bottom() || from >= to)
                continue;
            QRgb *pixels = pixelsAt(*s.image, from - s.origin.x(), run.y - s.origin.y());
            const auto *cover = reinterpret_cast<const QRgb *>(mask.own.constScanLine(run.y - mask.bounds.top()))
                + (from - mask.bounds.left());
            kept += from - left;
            for (int i = 0; i < to - from; ++i) {
                const uint c = qAlpha(cover[i]);
                pixels[i] = c == 0 ? kept[i] : byteMul(pixels[i], c) + byteMul(kept[i], 255 - c);
            }
        }
    }
}

void Context::closeClipGroups()
{
    while (!surface().groups.empty())
        closeClipGroup();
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
    // Clips set inside the layer end with it.
    closeClipGroups();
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

/*
 * Puts drawings onto the current surface. render limits an op to the surface and clip, opens or
 * closes clip groups, then picks a route: offscreen for shadows and destination-clearing modes,
 * direct pixel writing for source-over ops that offer it, QPainter for the rest. Routes report
 * what they touched through drawn, and those dirty areas decide what closing a group blends and
 * what ending a layer composites. A masked clip sets its edge pixels aside before the drawing and
 * mixes them back afterwards, so groups must nest as the clips do. A finished layer returns
 * through render as an op of its own.
 */
#include "canvas/ContextPrivate.h"
#include "canvas/CoverageCache.h"
#include "canvas/Flatten.h"
#include "canvas/Pixels.h"
#include "canvas/Shadow.h"
#include "canvas/StrokeCache.h"
#include "canvas/TextPainter.h"

#include <QScopeGuard>

namespace Canvas {

using namespace ContextDetail;
using Pixels::byteMul;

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
    // A shape outside the limit can still throw its shadow into it, so an empty area ends the call
    // only when there is no shadow.
    if (!shadow && area.isEmpty())
        return;

    // Under an antialiased clip the drawing joins the clip's group; without
    // one, groups still open are done.
    if (st.clip.mask)
        enterClipGroup(st.clip.mask);
    else
        closeClipGroups();

    // Source-over solid shapes, rectangles and gradient strips are painted
    // here; everything else through QPainter.
    const bool sourceOver = st.blend == BlendMode::Normal;
    // The shadow test comes first because the routes below it draw the shape alone.
    if (shadow || clearsDestination(st.blend)) {
        renderOffscreen(op, limit);
    } else if (sourceOver && !op.deviceRects.empty()) {
        fillDeviceRects(op, area);
    } else if (sourceOver && op.makeShape) {
        paintShape(op, area);
    } else if (sourceOver && op.paintPixels) {
        op.paintPixels(*surface().image, surface().origin, area, st.alpha);
        drawn(area);
    } else {
        renderDirect(op, area);
    }
}

// A solid shape, source-over: its coverage (kept from an earlier picture,
// or rasterized now over the whole surface, whatever the clip, so that it
// serves again) painted in the op's colour.
void Context::paintShape(const Op &op, QRect area)
{
    Surface &s = surface();
    std::shared_ptr<const Coverage> coverage;
    std::string name;
    // The surface's rectangle is part of the name because the coverage is made for that rectangle;
    // a layer with another one gets its own entry. An op without a key is neither looked up nor
    // kept.
    if (!op.key.empty()) {
        name = CoverageCache::Key(op.key).add(s.rect()).bytes();
        coverage = CoverageCache::find(name);
    }
    if (!coverage) {
        if (op.makeCoverage) {
            coverage = op.makeCoverage(s.rect());
        } else {
            if (!m_rasterizer)
                m_rasterizer = std::make_unique<Rasterizer>();
            coverage = m_rasterizer->rasterize(op.shape(), s.rect());
        }
        if (!name.empty())
            CoverageCache::insert(name, coverage);
    }
    QColor c = op.color.toRgb();
    // The global alpha goes into the colour before premultiplying: alpha 0.5 under a global 0.5
    // paints at 0.25.
    c.setAlphaF(float(c.alphaF() * state().alpha));
    coverage->paint(*s.image, s.origin, area, qPremultiply(c.rgba()));
    drawn(area & coverage->bounds());
}

void Context::fillDeviceRects(const Op &op, QRect area)
{
    QColor c = op.color.toRgb();
    c.setAlphaF(float(c.alphaF() * state().alpha));
    const QRgb color = qPremultiply(c.rgba());
    if (qAlpha(color) == 0)
        return;
    Surface &s = surface();
    // The share of pixel p that the span from..to covers.
    const auto share = [](double from, double to, int p) {
        // A span from 2.25 to 4.5 gives pixel 2 a share of 0.75, pixel 3 all of 1 and pixel 4 a
        // share of 0.5. The clamp turns the negative result for a pixel outside the span into 0.
        return std::clamp(std::min(to, p + 1.0) - std::max(from, double(p)), 0.0, 1.0);
    };
    // Adding 0.5 rounds to the nearest step of 255, so a share of 0.5 becomes 128.
    const auto covered = [color](double share) { return byteMul(color, unsigned(share * 255 + 0.5)); };
    for (const QRectF &r : op.deviceRects) {
        const QRect pixels = pixelsOf(r, area);
        if (pixels.isEmpty())
            continue;
        // Exact areas: the edge columns and rows are covered in part, the
        // pixels between them whole.
        const int width = pixels.width();
        // Where the clip cuts the rectangle, the first or last pixel lies inside it and its share
        // comes out as 1, so a cut edge stays hard.
        const double left = share(r.left(), r.right(), pixels.left());
        const double right = share(r.left(), r.right(), pixels.right());
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const double rowShare = share(r.top(), r.bottom(), y);
            QRgb *row = Pixels::writable(*s.image, pixels.left() - s.origin.x(), y - s.origin.y());
            // With one column, left and right are the same pixel and must be blended once. Its
            // share already counts both ends: 2.25 to 2.75 gives 0.5.
            if (width == 1) {
                Pixels::blendOne(row[0], covered(left * rowShare));
                continue;
            }
            Pixels::blendOne(row[0], covered(left * rowShare));
            Pixels::blendOne(row[width - 1], covered(right * rowShare));
            const QRgb inner = rowShare >= 1 ? color : covered(rowShare);
            // An opaque colour can overwrite the run, since source-over would leave nothing of the
            // destination.
            if (qAlpha(inner) == 255)
                Pixels::fill(row + 1, width - 2, inner);
            else if (qAlpha(inner) != 0)
                Pixels::blend(row + 1, width - 2, inner);
        }
    }
    drawn(area);
}

void Context::renderDirect(const Op &op, QRect area)
{
    const State &st = state();
    Surface &s = surface();
    QPainter &p = s.painter;
    // The painter serves every op on this surface, so each setting is made afresh. The transform
    // is reset before the clip is set, because Qt reads a clip rectangle in the painter's current
    // coordinates.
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
    // Only the innermost group is told; closeClipGroup passes the area on to its parent.
    if (!s.groups.empty())
        s.groups.back().dirty |= area;
}

// Paints the shape into an image of its own, puts the shadow beneath it if there is one, and
// composites the result as a single picture. Modes that clear the destination need a longer way,
// with source and coverage in separate images.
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
        // With a limit of columns 0 to 99, a margin of 10 and an x offset of 5, shape pixels from
        // -15 to 104 matter: the one at -15 moves to -10, from where its blur reaches column 0.
        shapeArea = pixelsOf(op.bounds, need);
    } else {
        shapeArea = pixelsOf(op.bounds, limit);
    }
    if (shapeArea.isEmpty())
        return;

    QImage shape = transparentImage(shapeArea.size());
    {
        // The scope ends this painter before the image is read or moved from.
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
        // These positions are negative where the limit cut off the left or top; drawImage then
        // crops that part.
        p.drawImage(shadowArea.topLeft() - area.topLeft(),
                    ShadowBlur::shadowOf(shape, sigma, margin, st.shadow->color));
        p.drawImage(shapeArea.topLeft() - area.topLeft(), shape);
    } else {
        group = std::move(shape);
    }

    QPainter &dest = s.painter;
    dest.resetTransform();
    // A clip rectangle left by renderDirect would cut this drawing. None is needed, as the picture
    // is no larger than its area.
    dest.setClipping(false);
    const QPoint at = area.topLeft() - s.origin;

    if (!clearing) {
        dest.setCompositionMode(compositionOf(st.blend));
        // Alpha is applied to the finished group, so the shadow does not show through a shape that
        // is faded by it.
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
        // A solid op floods the source with its colour and leaves its outline to the coverage
        // alone, so an antialiased edge counts once. White is passed for the coverage because a
        // translucent colour would thin it.
        if (op.solid && !shadow) {
            QColor c = op.color;
            c.setAlphaF(float(c.alphaF() * st.alpha));
            ps.fillRect(source.rect(), c);
            const QColor opaque(Qt::white);
            op.paint(pc, toArea, &opaque);
        } else if (!shadow) {
            // A picture carries its own colours, so it is painted into the source, and op.coverage
            // says where the mode acts.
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

    // The mode is worked out on a copy, since the destination's old pixels are still needed for
    // the uncovered share. DestinationIn then cuts the copy down to coverage * mode(S, D).
    QImage result = s.image->copy(area.translated(-s.origin));
    {
        QPainter p(&result);
        p.setCompositionMode(compositionOf(st.blend));
        p.drawImage(0, 0, source);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, coverage);
    }
    // DestinationOut leaves (1 - coverage) * D and Plus adds the copy: under Copy with coverage
    // 0.25, a pixel ends as a quarter source and three quarters old. Opacity is 1 because the
    // source already holds the alpha.
    dest.setOpacity(1.0);
    dest.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    dest.drawImage(at, coverage);
    dest.setCompositionMode(QPainter::CompositionMode_Plus);
    dest.drawImage(at, result);
    drawn(area);
}

// ---- clipping ----

void Context::intersectClip(std::shared_ptr<const Coverage> coverage)
{
    State &st = state();
    const QRect whole(QPoint(0, 0), m_target->size());
    const QRect before = st.clip.active ? st.clip.bounds : whole;
    const QRect bounds = coverage->bounds() & before;
    // Nothing left to draw in is stored as an active clip with empty bounds, which makes render
    // return early. An inactive clip would mean the whole image.
    if (bounds.isEmpty() || coverage->isEmpty()) {
        st.clip = Clip{true, QRect(), nullptr};
        return;
    }
    auto mask = std::make_shared<ClipMask>();
    mask->bounds = bounds;
    mask->coverage = std::move(coverage);
    // The earlier mask is linked, not multiplied in; nested groups apply each coverage in turn
    // when they close.
    mask->parent = st.clip.mask;
    st.clip = Clip{true, bounds, std::move(mask)};
}

void Context::clip(const Path &path)
{
    if (!isValid())
        return;
    // The path's coverage over the whole picture, whatever the clip before,
    // so that it serves again; named as a fill of the path, which a glazed
    // pane also draws.
    const QTransform dt = deviceTransform();
    const QRect whole(QPoint(0, 0), m_target->size());
    std::string name;
    std::shared_ptr<const Coverage> coverage;
    if (dt.type() != QTransform::TxProject) {
        name = CoverageCache::Key(fillKey(path, dt)).add(whole).bytes();
        coverage = CoverageCache::find(name);
    }
    if (!coverage) {
        if (!m_rasterizer)
            m_rasterizer = std::make_unique<Rasterizer>();
        coverage = m_rasterizer->rasterize(Flatten::path(path, dt), whole);
        if (!name.empty())
            CoverageCache::insert(name, coverage);
    }
    intersectClip(std::move(coverage));
}

void Context::clipToRect(const QRectF &rect)
{
    if (!isValid())
        return;
    const QTransform dt = deviceTransform();
    // Up to TxScale there is no rotation or shear, so the mapped rectangle is the exact shape.
    // Anything else needs a mask.
    if (finiteRect(rect) && dt.type() <= QTransform::TxScale) {
        const QRectF d = dt.mapRect(rect.normalized());
        if (isSnapped(d.left()) && isSnapped(d.top()) && isSnapped(d.right()) && isSnapped(d.bottom())) {
            // A rectangle on whole pixels: exact without a mask.
            State &st = state();
            const QRect whole(QPoint(0, 0), m_target->size());
            const QRect before = st.clip.active ? st.clip.bounds : whole;
            // A QRect made from two points includes both, hence the -1: edges at 10 and 20 give
            // columns 10 to 19, and equal edges give an empty rectangle.
            const QRect r(QPoint(int(std::lround(d.left())), int(std::lround(d.top()))),
                          QPoint(int(std::lround(d.right())) - 1, int(std::lround(d.bottom())) - 1));
            // Only the bounds shrink. A mask from an earlier clip stays in force, so its
            // antialiased edges survive.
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
    // A flattened transform, such as a scale by 0, has no way back to user space and gives an
    // empty rectangle.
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
    // With A open and B open inside it, a drawing under C, another clip inside A, closes B, keeps
    // A and then opens C.
    while (!groups.empty() && !mask->within(groups.back().mask.get()))
        closeClipGroup();
    // Masks are compared by identity: a clip brought back by restore finds its open group, while
    // an equal clip set anew gets another.
    if (!groups.empty() && groups.back().mask == mask)
        return;
    // A nested clip's group opens inside its parent's.
    if (mask->parent)
        enterClipGroup(mask->parent);

    Surface &s = surface();
    ClipGroup group{mask, mask->bounds & s.rect(), {}, {}};
    // Reuses the storage of a group closed earlier.
    if (!s.spareKept.empty()) {
        group.kept = std::move(s.spareKept.back());
        s.spareKept.pop_back();
    }
    // Packs the runs one after another without their positions. closeClipGroup must walk the same
    // coverage over the same rectangle to match them up again.
    mask->coverage->forEachPartial(group.rect, [&](int y, int left, int right, const unsigned char *) {
        const QRgb *pixels = Pixels::writable(*s.image, left - s.origin.x(), y - s.origin.y());
        group.kept.insert(group.kept.end(), pixels, pixels + (right - left));
    });
    s.groups.push_back(std::move(group));
}

void Context::closeClipGroup()
{
    Surface &s = surface();
    ClipGroup group = std::move(s.groups.back());
    // Popped first, so that the last group in the list is now the parent.
    s.groups.pop_back();
    // Runs on every way out, the early return included, and hands the emptied buffer back for the
    // next group.
    const auto spare = qScopeGuard([&] {
        group.kept.clear();
        s.spareKept.push_back(std::move(group.kept));
    });
    // If nothing was drawn under the clip, the image still holds the kept pixels and there is
    // nothing to mix.
    const QRect dirty = group.dirty & group.rect;
    if (dirty.isEmpty())
        return;
    // Drawings inside a nested clip are drawings inside its parent.
    if (!s.groups.empty())
        s.groups.back().dirty |= dirty;
    // Pixels the clip covers in part become coverage * drawn + (1 - coverage) * kept.
    const QRgb *kept = group.kept.data();
    group.mask->coverage->forEachPartial(group.rect, [&](int y, int left, int right, const unsigned char *cover) {
        const QRgb *before = kept;
        // Advances by the whole run even if the run is then skipped, or later runs would read the
        // wrong pixels.
        kept += right - left;
        // Trims the run to the dirty columns: a run from 10 up to 20 with dirty columns 14 to 30
        // shrinks to 14 up to 20, and both source pointers move on by 4.
        const int from = std::max(left, dirty.left());
        const int to = std::min(right, dirty.right() + 1);
        if (y < dirty.top() || y > dirty.bottom() || from >= to)
            return;
        QRgb *pixels = Pixels::writable(*s.image, from - s.origin.x(), y - s.origin.y());
        before += from - left;
        // A run without cover values lies wholly outside the clip, so the old pixels go back
        // unchanged.
        if (!cover) {
            std::copy(before, before + (to - from), pixels);
            return;
        }
        cover += from - left;
        // A cover of 51 takes one fifth of the drawn pixel and four fifths of the kept one.
        for (int i = 0; i < to - from; ++i)
            pixels[i] = byteMul(pixels[i], cover[i]) + byteMul(before[i], 255 - cover[i]);
    });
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
    // The layer is only as large as the clip's bounds. Drawing goes on in device pixels, and the
    // origin is subtracted when its image is addressed.
    layer->origin = rect.topLeft();
    // With an empty area or a failed allocation the layer has no image but is still pushed, so
    // that the matching end finds it.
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
    // Taken after save(), so it counts the layer's own state; endLayer pops down to one below it.
    layer->stateDepth = m_states.size();
    m_surfaces.push_back(std::move(layer));
}

void Context::endTransparencyLayer()
{
    // An end without a begin is ignored, as the bottom surface is no layer.
    if (m_surfaces.size() > 1)
        endLayer();
}

void Context::endLayer()
{
    // Clips set inside the layer end with it.
    closeClipGroups();
    // Taken off the stack before render runs, so that surface() there is the one below.
    std::unique_ptr<Surface> layer = std::move(m_surfaces.back());
    m_surfaces.pop_back();
    if (layer->painter.isActive())
        layer->painter.end();
    // Back to the state of the begin: its alpha, blend mode, shadow and clip.
    while (m_states.size() >= layer->stateDepth && m_states.size() > 1)
        m_states.pop_back();
    // The states are unwound even when there is nothing to composite.
    if (!layer->image || layer->dirty.isEmpty())
        return;

    const QRect dirty = layer->dirty & layer->rect();
    const QImage &content = *layer->image;
    const QPoint origin = layer->origin;
    // This op has no key and no shape, so it is not cached and goes offscreen or through QPainter.
    // Its coverage is the dirty rectangle, so a clearing mode acts on all of that, blank pixels
    // included. The lambda refers to locals, which is fine because render calls it before
    // returning.
    Op op;
    op.bounds = QRectF(dirty);
    op.coverage.addRect(QRectF(dirty));
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *) {
        p.setTransform(toLocal);
        p.drawImage(origin, content);
    };
    render(op);
}

// ---- caches ----

void Context::clearCaches()
{
    CoverageCache::clear();
    StrokeCache::clear();
    clearTextLayouts();
}

} // namespace Canvas

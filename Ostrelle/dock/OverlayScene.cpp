/*
 * Keeps the sprites in a map by id, works out where each one paints and signals the areas that
 * need painting again. Changes to a sprite pass through modify(), which compares the old state
 * with the new; fades use the same path, driven by one shared timer that runs while a fade exists.
 * Painting and the stroke list share one traversal, so they agree on what is drawn and in which
 * order. That traversal reads a cached order of pointers into the map, which has to be marked
 * stale whenever a sprite is added, removed or given another z.
 */
#include "OverlayScene.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// About one step per displayed frame.
constexpr std::chrono::milliseconds fadeStep{16};

// Device sizes within this many pixels of a picture's own count as equal.
constexpr double pixelTolerance = 0.01;

using Layer = OverlayScene::Layer;

// The box after scale, y up: the anchor point of the box sits at `position`.
QRectF boxOf(const Layer &l)
{
    // With bounds 40 by 20, scale 2, anchor (0.5, 0) and position (100, 10) the box is 80 by 40
    // with its lower-left corner at (60, 10).
    const double w = l.bounds.width() * l.scale;
    const double h = l.bounds.height() * l.scale;
    return {l.position.x() - l.anchor.x() * w, l.position.y() - l.anchor.y() * h, w, h};
}

QRectF placedPicture(const Layer &l, const QRectF &box)
{
    const QRectF r = l.imageRect.isEmpty() ? QRectF(QPointF(0, 0), l.bounds) : l.imageRect;
    return {box.x() + r.x() * l.scale, box.y() + r.y() * l.scale, r.width() * l.scale, r.height() * l.scale};
}

QRectF placedShadow(const Layer &l, const QRectF &picture)
{
    // The caller must have checked hasShadow(), as the optional is dereferenced here. The image's
    // size is in pixels: 120 pixels at ratio 2 and scale 1.5 cover 90 points.
    const OverlayScene::Shadow &s = *l.shadow;
    const double dpr = s.image.devicePixelRatio();
    return {picture.x() + s.offset.x() * l.scale, picture.y() + s.offset.y() * l.scale, s.image.width() / dpr * l.scale,
            s.image.height() / dpr * l.scale};
}

bool hasShadow(const Layer &l)
{
    return l.shadow && !l.shadow->image.isNull();
}

bool samePicture(const QImage &a, const QImage &b)
{
    // Comparing keys costs nothing per pixel, but equal pixels in two separately made images count
    // as different. The ratio matters too, since a shadow's size in points follows from it.
    return a.cacheKey() == b.cacheKey() && a.devicePixelRatio() == b.devicePixelRatio();
}

// Whether two states of a sprite paint the same.
bool sameLook(const Layer &a, const Layer &b)
{
    const bool sameShadow = hasShadow(a) == hasShadow(b)
        && (!hasShadow(a) || (samePicture(a.shadow->image, b.shadow->image) && a.shadow->offset == b.shadow->offset));
    // A new Layer field that affects painting has to be compared here as well, or modify() will
    // change it without a repaint.
    return a.bounds == b.bounds && a.anchor == b.anchor && a.position == b.position && a.scale == b.scale
        && a.opacity == b.opacity && a.hidden == b.hidden && a.z == b.z && samePicture(a.image, b.image)
        && a.imageRect == b.imageRect && a.fill == b.fill && sameShadow;
}

// y up (from the bottom of a `height` high device) to top-down.
QRectF topDown(const QRectF &r, double height)
{
    // On a device 100 high, a rectangle at y 10 with height 20 gets its top at 70.
    return {r.x(), height - r.y() - r.height(), r.width(), r.height()};
}

} // namespace

struct OverlayScene::Fade
{
    double from = 0;
    double target = 0;
    std::chrono::milliseconds start{0};
    // At least 1 ms once a fade is stored, because stepFades() divides by it.
    std::chrono::milliseconds duration{0};
    std::function<void()> done;
};

OverlayScene::OverlayScene(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

// The fades go without calling back: their owners may be half gone.
OverlayScene::~OverlayScene() = default;

OverlayScene::LayerID OverlayScene::add(const Layer &layer)
{
    // Ids count upwards, so the map's order is also the order of adding, which sorted() relies on
    // for sprites of equal z.
    const LayerID id = m_next++;
    m_layers.emplace(id, layer);
    m_orderStale = true;
    if (isVisible(layer)) {
        const QRectF area = paintedRect(layer);
        if (!area.isEmpty())
            Q_EMIT changed(area);
    }
    return id;
}

void OverlayScene::remove(LayerID id)
{
    const auto it = m_layers.find(id);
    if (it == m_layers.end())
        return;
    // Moved out before the erase, because its area is still needed for the signal. Sprite, cached
    // order and fade are all dealt with before anything outside is called, so a slot or the
    // callback finds the sprite gone.
    const Layer gone = std::move(it->second);
    m_layers.erase(it);
    m_orderStale = true;
    std::function<void()> done = takeFade(id);
    if (isVisible(gone)) {
        const QRectF area = paintedRect(gone);
        if (!area.isEmpty())
            Q_EMIT changed(area);
    }
    if (done)
        done();
}

bool OverlayScene::contains(LayerID id) const
{
    return m_layers.count(id) > 0;
}

OverlayScene::Layer OverlayScene::layer(LayerID id) const
{
    const auto it = m_layers.find(id);
    return it == m_layers.end() ? Layer{} : it->second;
}

void OverlayScene::modify(LayerID id, const std::function<void(Layer &)> &change)
{
    auto it = m_layers.find(id);
    if (it == m_layers.end())
        return;
    Layer after = it->second;
    change(after);
    // Looked up afresh, so that no iterator from before the callback is used if the sprite has
    // gone meanwhile.
    it = m_layers.find(id);
    if (it == m_layers.end())
        return;
    const Layer before = std::exchange(it->second, std::move(after));
    if (before.z != it->second.z)
        m_orderStale = true;
    report(before, it->second);
}

void OverlayScene::report(const Layer &before, const Layer &after)
{
    const bool wasVisible = isVisible(before);
    const bool isNowVisible = isVisible(after);
    if (!wasVisible && !isNowVisible)
        return;
    if (wasVisible && isNowVisible && sameLook(before, after))
        return;
    // One bounding rectangle covers both places: a sprite 10 wide moved from x 0 to x 100 reports
    // 0 to 110, the gap included.
    QRectF area;
    if (wasVisible)
        area = paintedRect(before);
    if (isNowVisible)
        area = area.united(paintedRect(after));
    // The signal comes last, since `after` refers into the map and a slot might remove that
    // sprite.
    if (!area.isEmpty())
        Q_EMIT changed(area);
}

void OverlayScene::animateOpacity(LayerID id, double target, double seconds, std::function<void()> done)
{
    const auto it = m_layers.find(id);
    if (it == m_layers.end()) {
        if (done)
            done();
        return;
    }
    // The old fade is taken out first and the new one starts from the opacity reached so far, so
    // replacing a fade halfway causes no jump. Its callback waits until the new state is in place.
    std::function<void()> replaced = takeFade(id);
    const double from = it->second.opacity;
    // The finite check also catches NaN, for which `seconds <= 0` is false.
    const bool atOnce = seconds <= 0 || !std::isfinite(seconds) || from == target;
    if (atOnce) {
        modify(id, [target](Layer &l) { l.opacity = target; });
    } else {
        auto fade = std::make_unique<Fade>();
        fade->from = from;
        fade->target = target;
        fade->start = m_clock.monotonic();
        // Very short fades round to 0 ms, so 0.0004 seconds becomes 1 ms.
        fade->duration = std::chrono::milliseconds(std::max<qint64>(1, qint64(std::llround(seconds * 1000))));
        fade->done = std::move(done);
        m_fades[id] = std::move(fade);
        if (!m_fadeTimer)
            m_fadeTimer = m_clock.repeating(fadeStep, [this] { stepFades(); });
    }
    if (replaced)
        replaced();
    // In the other branch `done` has been moved into the fade, which calls it when it ends.
    if (atOnce && done)
        done();
}

std::function<void()> OverlayScene::takeFade(LayerID id)
{
    const auto it = m_fades.find(id);
    if (it == m_fades.end())
        return {};
    // The callback has to leave the fade before the erase destroys it. With the last fade gone the
    // timer goes too, so an idle scene causes no wakeups.
    std::function<void()> done = std::move(it->second->done);
    m_fades.erase(it);
    if (m_fades.empty())
        m_fadeTimer.reset();
    return done;
}

void OverlayScene::stepFades()
{
    const std::chrono::milliseconds now = m_clock.monotonic();
    // The ids are copied because takeFade() erases from the map and modify() emits a signal whose
    // slots may start or end fades. Each id is therefore looked up again before use.
    std::vector<LayerID> ids;
    ids.reserve(m_fades.size());
    for (const auto &[id, fade] : m_fades)
        ids.push_back(id);
    std::vector<std::function<void()>> finished;
    for (const LayerID id : ids) {
        const auto it = m_fades.find(id);
        if (it == m_fades.end())
            continue;
        const Fade &f = *it->second;
        // Progress comes from the clock, not from counting steps, so a late tick does not lengthen
        // the fade. From 1 to 0 over 200 ms, 50 ms in, t is 0.25 and the opacity 0.75.
        const double t = std::clamp(double((now - f.start).count()) / double(f.duration.count()), 0.0, 1.0);
        // The last step uses the target itself, so a fade to 0 ends at exactly 0 and isVisible()
        // turns false. The value is computed before takeFade() destroys what `f` refers to.
        const double opacity = t >= 1 ? f.target : f.from + (f.target - f.from) * t;
        if (t >= 1)
            finished.push_back(takeFade(id));
        modify(id, [opacity](Layer &l) { l.opacity = opacity; });
    }
    // Last, so that a callback may start new fades or remove sprites.
    for (const std::function<void()> &done : finished) {
        if (done)
            done();
    }
}

double OverlayScene::targetOpacity(LayerID id) const
{
    if (const auto fade = m_fades.find(id); fade != m_fades.end())
        return fade->second->target;
    const auto it = m_layers.find(id);
    return it == m_layers.end() ? 0 : it->second.opacity;
}

QRectF OverlayScene::frame(LayerID id) const
{
    const auto it = m_layers.find(id);
    return it == m_layers.end() ? QRectF() : boxOf(it->second);
}

QRectF OverlayScene::frameOf(const Layer &layer)
{
    return boxOf(layer);
}

QRectF OverlayScene::pictureRect(const Layer &layer)
{
    if (layer.image.isNull())
        return {};
    return placedPicture(layer, boxOf(layer));
}

QRectF OverlayScene::shadowRect(const Layer &layer)
{
    return hasShadow(layer) ? placedShadow(layer, placedPicture(layer, boxOf(layer))) : QRectF();
}

// Ignores `hidden` and the opacity, so callers check isVisible() first. A shadow is placed from
// the picture's rectangle even when the picture itself is null.
QRectF OverlayScene::paintedRect(const Layer &layer)
{
    const QRectF box = boxOf(layer);
    QRectF area;
    if (layer.fill.isValid())
        area = box;
    if (!layer.image.isNull() || hasShadow(layer)) {
        const QRectF picture = placedPicture(layer, box);
        if (!layer.image.isNull())
            area = area.united(picture);
        if (hasShadow(layer))
            area = area.united(placedShadow(layer, picture));
    }
    return area;
}

const std::vector<const OverlayScene::Layer *> &OverlayScene::sorted() const
{
    // Map nodes stay put when others come or go, so the pointers hold until their own sprite is
    // erased. Changes of place or opacity need no new sort.
    if (m_orderStale) {
        m_order.clear();
        m_order.reserve(m_layers.size());
        // The map holds them in the order they were added.
        for (const auto &[id, layer] : m_layers)
            m_order.push_back(&layer);
        std::stable_sort(m_order.begin(), m_order.end(), [](const Layer *a, const Layer *b) { return a->z < b->z; });
        m_orderStale = false;
    }
    return m_order;
}

std::vector<const OverlayScene::Layer *> OverlayScene::paintOrder() const
{
    // Returned as a copy, so a later rebuild of the cache does not alter the caller's list.
    return sorted();
}

// The raster engine copies a picture whose device rectangle has its size
// and lies on whole pixels, and resamples anything else.
QRectF OverlayScene::deviceRect(const QImage &image, const QRectF &target, const QTransform &device)
{
    const QRectF d = device.mapRect(target);
    // Rotated or sheared devices are left out, as mapRect() then gives just a bounding box. For a
    // 40 pixel wide image in 20 points at device scale 2 the widths match, and an x of 10.3 lands
    // on 20.6, rounded to 21.
    if (device.type() <= QTransform::TxScale && std::abs(d.width() - image.width()) < pixelTolerance
        && std::abs(d.height() - image.height()) < pixelTolerance)
        return {std::round(d.x()), std::round(d.y()), double(image.width()), double(image.height())};
    return d;
}

void OverlayScene::drawPicture(QPainter &p, const QImage &image, const QRectF &target)
{
    const QTransform &device = p.deviceTransform();
    // The transform is tested again below because a square picture turned by 90 degrees also has a
    // bounding box of its own size.
    const QRectF d = deviceRect(image, target, device);
    // Only a picture that maps one to one comes back at its own size.
    if (device.type() <= QTransform::TxScale && d.size() == QSizeF(image.size())) {
        // The painter expects logical coordinates, so the rounded device place is mapped back:
        // pixel 21 at scale 2 becomes 10.5.
        p.drawImage(device.inverted().mapRect(d), image);
        return;
    }
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, image);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void OverlayScene::forEachDrawing(const QRectF &area, double height, double zMin, double zMax,
                                  const std::function<void(const Layer &, const QImage *, const QRectF &)> &draw) const
{
    for (const Layer *l : sorted()) {
        // The range is half open, so two passes that meet at boardZ draw a sprite with exactly
        // that z once, in the upper pass.
        if (l->z < zMin || l->z >= zMax || !isVisible(*l))
            continue;
        const QRectF box = boxOf(*l);
        const QRectF picture = placedPicture(*l, box);
        const bool fill = l->fill.isValid();
        const bool image = !l->image.isNull();
        const bool shadow = hasShadow(*l);
        const QRectF shadowRect = shadow ? placedShadow(*l, picture) : QRectF();
        // One touching part is enough for the whole sprite to be drawn. Drawing may thus reach
        // outside `area`, and a caller who must confine it sets a clip.
        const bool touches = (fill && box.intersects(area)) || (image && picture.intersects(area))
            || (shadow && shadowRect.intersects(area));
        if (!touches)
            continue;
        // Fill, shadow, picture is the order from back to front; a null image pointer tells `draw`
        // that it gets the fill.
        if (fill)
            draw(*l, nullptr, topDown(box, height));
        if (shadow)
            draw(*l, &l->shadow->image, topDown(shadowRect, height));
        if (image)
            draw(*l, &l->image, topDown(picture, height));
    }
}

void OverlayScene::paint(QPainter &painter, const QRectF &area, double height, double zMin, double zMax) const
{
    const double opacity = painter.opacity();
    forEachDrawing(area, height, zMin, zMax, [&](const Layer &l, const QImage *picture, const QRectF &target) {
        // Multiplied with the opacity the painter came with: 0.5 on a sprite at 0.8 gives 0.4.
        // Each part is blended on its own, so a shadow shows through a half-faded picture.
        painter.setOpacity(opacity * std::min(1.0, l.opacity));
        if (picture)
            drawPicture(painter, *picture, target);
        else
            painter.fillRect(target, l.fill);
    });
    painter.setOpacity(opacity);
}

std::vector<OverlayScene::Stroke> OverlayScene::strokes(const QTransform &device, const QRectF &area, double height,
                                                        double zMin, double zMax) const
{
    std::vector<Stroke> out;
    forEachDrawing(area, height, zMin, zMax, [&](const Layer &l, const QImage *picture, const QRectF &target) {
        // Has to follow paint() in its cap and its rectangles, or equal lists would no longer mean
        // equal pixels. The painter's own opacity is not part of a stroke.
        const double opacity = std::min(1.0, l.opacity);
        if (picture)
            out.push_back({picture->cacheKey(), {}, deviceRect(*picture, target, device), opacity});
        else
            out.push_back({0, l.fill, device.mapRect(target), opacity});
    });
    return out;
}

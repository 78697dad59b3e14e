#pragma once

#include "Clock.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTransform;

// What the overlay shows besides the board, as a flat list of sprites painted
// back to front: the full-screen backdrop, the vehicles and their light
// strings, the glints, the hover buttons, the hover label and the delay signs.
// Each sprite is a cached picture at a place; changing a sprite reports only
// the area it covered before and covers now, so the window repaints just that.
//
// Coordinates are the overlay's: points, y up, from the lower-left corner of
// the window (which covers the board's screen). Main thread only.
class OverlayScene : public QObject
{
    Q_OBJECT

public:
    using LayerID = quint64;

    // A soft shadow painted under a sprite's picture, made once with it.
    struct Shadow
    {
        QImage image;   // device pixels, devicePixelRatio = pixels per point
        QPointF offset; // the shadow image's lower-left corner, in points,
                        // relative to the picture's lower-left corner (y up)
    };

    struct Layer
    {
        // The sprite's own box, before `scale`: what the anchor, the position
        // and the hit tests refer to.
        QSizeF bounds;
        // Which point of the box sits at `position`: (0, 0) its lower-left
        // corner, (0.5, 0) the middle of its bottom edge.
        QPointF anchor{0, 0};
        QPointF position;
        // Uniform scale about the anchor point.
        double scale = 1;
        double opacity = 1;
        bool hidden = false;
        // Higher in front; the board itself stands at boardZ.
        double z = 0;

        // The picture, its devicePixelRatio telling pixels per point; painted
        // into `imageRect` (points, y up, relative to the box's lower-left
        // corner; the box itself when empty). A picture may hang outside its
        // box, as a sign's detail does.
        QImage image;
        QRectF imageRect;
        std::optional<Shadow> shadow;
        // Fills the box with a solid colour under the picture (the backdrop).
        QColor fill;
    };

    // The z of the board, which the window paints between the sprites below
    // and above it.
    static constexpr double boardZ = 10;

    explicit OverlayScene(Clock &clock, QObject *parent = nullptr);
    ~OverlayScene() override;

    LayerID add(const Layer &layer);
    void remove(LayerID id);
    bool contains(LayerID id) const;
    // The sprite as it stands now; an unknown id gives an empty layer.
    Layer layer(LayerID id) const;
    // Changes a sprite; reports the area it covered before and covers after,
    // when anything that shows changed. An unknown id does nothing. Pictures
    // are compared by cacheKey(), so hand in the same QImage to keep it.
    // `change` works on a copy and must not touch the scene.
    void modify(LayerID id, const std::function<void(Layer &)> &change);

    // Fades a sprite's opacity to `target` over `seconds`, then calls `done`
    // (also when a later call replaces the fade, or the sprite is removed;
    // never after the scene is gone). 0 seconds, or a sprite already at the
    // target, sets it at once; an unknown id calls `done` at once. While a
    // fade runs it owns the opacity: an opacity set by modify() is
    // overwritten at its next step.
    void animateOpacity(LayerID id, double target, double seconds, std::function<void()> done = {});
    // The opacity the sprite is fading to, or its opacity when none runs; 0
    // for an unknown id.
    double targetOpacity(LayerID id) const;
    // Whether any fade runs (and with it the fade timer).
    bool isAnimating() const { return !m_fades.empty(); }

    // The sprite's box after scale, in points (y up): what hit tests use.
    // Empty for an unknown id.
    QRectF frame(LayerID id) const;
    static QRectF frameOf(const Layer &layer);
    // What the sprite paints (picture, shadow, fill), in points, y up.
    static QRectF paintedRect(const Layer &layer);
    // Where the picture lands (its imageRect after anchor, scale and
    // position), in points, y up; empty without a picture.
    static QRectF pictureRect(const Layer &layer);
    // Where the shadow's picture lands, in points, y up; empty without one.
    static QRectF shadowRect(const Layer &layer);
    // Whether the sprite paints anything at all: not hidden, not transparent.
    static bool isVisible(const Layer &layer) { return !layer.hidden && layer.opacity > 0; }

    // The sprites, back to front (z, then the order they were added in); a
    // pointer stays valid until its sprite is removed.
    std::vector<const Layer *> paintOrder() const;

    // Paints the visible sprites whose z is in [zMin, zMax) that touch `area`
    // (points, y up), onto a painter whose device is `height` points high and
    // top-down, as a widget's or an image's. Pictures that map one to one
    // onto device pixels (scale 1, drawn for the device's pixel ratio) land on
    // whole pixels, so they are copied rather than resampled.
    void paint(QPainter &painter, const QRectF &area, double height, double zMin, double zMax) const;

    // Draws a picture into `target` (the painter's logical, top-down
    // coordinates): on whole device pixels when it maps one to one onto the
    // device, so that it is copied, else resampled smoothly.
    static void drawPicture(QPainter &painter, const QImage &picture, const QRectF &target);

    // One thing paint() draws: a fill or a picture (by its cacheKey), where
    // it lands on the device and how opaque. Two equal lists of strokes paint
    // the same pixels, so a window moved along with all it shows need not
    // paint again.
    struct Stroke
    {
        qint64 picture = 0;
        QColor fill;
        QRectF at;
        double opacity = 1;
        bool operator==(const Stroke &) const = default;
    };
    // The device pixels drawPicture() covers with `picture` drawn into
    // `target` through `device` (a painter's device transform).
    static QRectF deviceRect(const QImage &picture, const QRectF &target, const QTransform &device);
    // What paint() draws with these arguments onto a painter whose device
    // transform is `device`, in paint order.
    std::vector<Stroke> strokes(const QTransform &device, const QRectF &area, double height, double zMin,
                                double zMax) const;

Q_SIGNALS:
    // An area (points, y up) that needs painting again.
    void changed(const QRectF &area);

private:
    struct Fade;
    void stepFades();
    // Ends a sprite's fade, if any, and hands back its callback to call.
    std::function<void()> takeFade(LayerID id);
    void report(const Layer &before, const Layer &after);
    // Calls `draw` for each fill and picture paint() draws, in paint order.
    void forEachDrawing(const QRectF &area, double height, double zMin, double zMax,
                        const std::function<void(const Layer &, const QImage *, const QRectF &)> &draw) const;
    const std::vector<const Layer *> &sorted() const;

    Clock &m_clock;
    LayerID m_next = 1;
    std::map<LayerID, Layer> m_layers;
    std::map<LayerID, std::unique_ptr<Fade>> m_fades;
    std::unique_ptr<Clock::Timer> m_fadeTimer;
    // Back to front, rebuilt on the first paint after it went stale.
    mutable std::vector<const Layer *> m_order;
    mutable bool m_orderStale = true;
};

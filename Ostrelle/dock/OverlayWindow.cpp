#include "OverlayWindow.h"

#include "L.h"
#include "OverlayLog.h"
#include "OverlayPiece.h"
#include "OverlayPieces.h"
#include "canvas/Context.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBitmap>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTransform>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Device rows painted at a time (see paintEvent).
constexpr int bandPixels = 60;

// The board's shadow: 40 % black, blurred by 5 points, 2 points down, in the
// board's own points before its zoom.
constexpr double shadowOpacity = 0.4;
constexpr double shadowRadius = 5;
constexpr double shadowDrop = 2;

// Alpha masks kept for pictures the cut no longer uses: enough for the door
// frames, signs and buttons of a few vehicles.
constexpr size_t maskCacheSize = 64;

constexpr double infinity = std::numeric_limits<double>::infinity();

// Only the full-screen board takes the keyboard; at the dock a click on the
// window must leave the focus where it is.
bool takesFocusAt(WindowShaper::Level level)
{
    return level == WindowShaper::Level::fullScreen;
}

QRect deviceRect(const QRectF &topDownPoints, double dpr)
{
    return QRectF(topDownPoints.topLeft() * dpr, topDownPoints.size() * dpr).toAlignedRect();
}

// A screen reader sees the board as one static text whose value is the
// board read aloud.
class OverlayAccessible final : public QAccessibleWidget
{
public:
    explicit OverlayAccessible(OverlayWindow *window)
        : QAccessibleWidget(window, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || t == QAccessible::Description)
            return static_cast<const OverlayWindow *>(widget())->accessibleValue();
        return QAccessibleWidget::text(t);
    }
};

// In pieces the window itself is never mapped: the piece that shows the board
// reads as the board, the others as the pictures they show.
class OverlayPieceAccessible final : public QAccessibleWidget
{
public:
    explicit OverlayPieceAccessible(OverlayPiece *piece)
        : QAccessibleWidget(piece, QAccessible::Graphic)
    {
    }

    QAccessible::Role role() const override { return showsBoard() ? QAccessible::StaticText : QAccessible::Graphic; }

    QString text(QAccessible::Text t) const override
    {
        if (!showsBoard())
            return QString();
        const OverlayWindow &owner = piece().owner();
        if (t == QAccessible::Value || t == QAccessible::Description)
            return owner.accessibleValue();
        if (t == QAccessible::Name)
            return owner.accessibleName();
        return QAccessibleWidget::text(t);
    }

private:
    const OverlayPiece &piece() const { return *static_cast<const OverlayPiece *>(widget()); }
    bool showsBoard() const { return piece().owner().boardPiece() == &piece(); }
};

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    if (auto *window = qobject_cast<OverlayWindow *>(object))
        return new OverlayAccessible(window);
    if (auto *piece = qobject_cast<OverlayPiece *>(object))
        return new OverlayPieceAccessible(piece);
    return nullptr;
}

} // namespace

OverlayWindow::OverlayWindow(std::unique_ptr<WindowShaper> shaper, QWidget *parent)
    // Unmanaged (override-redirect): a window manager would put the window
    // into a frame of its own, and a frame as large as the screen takes
    // every click the window's input shape lets through. The shaper keeps
    // the stacking a manager would.
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint
                  | Qt::WindowDoesNotAcceptFocus)
    , m_shaper(std::move(shaper))
    , m_inPieces(m_shaper->clicksFollowWindowRectangles())
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    // Clicks go through to what lies below; the window system is told the
    // same by the empty input shape.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowTitle(L::pick(QStringLiteral("Odjezdová tabule Velba"), QStringLiteral("Velbo departure board")));
    m_shaper->setOnCompositorStart([this] { renewNativeWindow(); });
    setAccessibleName(L::pick(QStringLiteral("Odjezdová tabule"), QStringLiteral("Departure board")));
}

OverlayWindow::~OverlayWindow()
{
    for (const std::unique_ptr<OverlayPiece> &piece : m_pieces) {
        if (piece->testAttribute(Qt::WA_WState_Created))
            m_shaper->stopKeeping(piece->winId());
    }
}

void OverlayWindow::setScreenFrame(const QRect &frame)
{
    if (geometry() == frame)
        return;
    // The board keeps its y-up place: it moves with the bottom edge.
    setGeometry(frame);
    if (m_inPieces) {
        arrangePieces();
        repaintAll();
        return;
    }
    if (m_acceptsMouse)
        applyInputShape();
    applyBoundingShape();
    update();
}

void OverlayWindow::setBoardPicture(const QImage &picture, double zoom)
{
    // The board is drawn afresh after every layout, mostly to the same
    // pixels: those need no repaint (a large one in full screen).
    if (zoom == m_boardZoom && picture == m_picture)
        return;
    const bool newShape = picture.size() != m_picture.size();
    const bool newZoom = zoom != m_boardZoom;
    m_picture = picture;
    m_boardZoom = zoom;
    if (newShape || newZoom) {
        // The board's outline depends on its size only, not on what it shows.
        m_boardMask.reset();
        updateShadow();
        applyBoundingShape();
    }
    scheduleArrange();
    repaintArea(dirtyArea());
}

void OverlayWindow::setBoardRect(const QRectF &rect)
{
    if (rect == m_boardRect)
        return;
    const QRect before = dirtyArea();
    m_boardRect = rect;
    applyBoundingShape();
    scheduleArrange();
    repaintArea(before.united(dirtyArea()));
}

void OverlayWindow::setScene(OverlayScene *scene)
{
    if (scene == m_scene)
        return;
    if (m_scene)
        disconnect(m_scene, nullptr, this, nullptr);
    m_scene = scene;
    if (scene) {
        connect(scene, &OverlayScene::changed, this, &OverlayWindow::sceneChanged);
        connect(scene, &QObject::destroyed, this, [this] {
            repaintAll();
            scheduleShape();
            scheduleArrange();
        });
    }
    repaintAll();
    scheduleShape();
    scheduleArrange();
}

void OverlayWindow::sceneChanged(const QRectF &areaYUp)
{
    const QRectF topDown = flipped(areaYUp);
    // A point more on every side: pictures land on whole device pixels, which
    // may lie just outside their exact place.
    repaintArea(topDown.toAlignedRect().adjusted(-1, -1, 1, 1));
    if (!m_compositor)
        scheduleShape();
    scheduleArrange();
}

void OverlayWindow::setLevel(Level level)
{
    if (level == m_level)
        return;
    m_level = level;
    if (m_inPieces) {
        if (m_hasKeyboard && !takesFocusAt(level)) {
            m_hasKeyboard = false;
            if (m_keyboardPiece)
                m_shaper->returnKeyboard(m_keyboardPiece->winId());
        }
        for (const std::unique_ptr<OverlayPiece> &piece : m_pieces) {
            piece->setFocusable(takesFocusAt(level));
            if (piece->isVisible())
                m_shaper->keepStacked(piece->winId(), m_level);
        }
        return;
    }
    if (!testAttribute(Qt::WA_WState_Created)) {
        // Before the native window exists Qt's own flag carries the focus rule.
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !takesFocusAt(level));
        return;
    }
    applyFocusPolicy();
    if (m_hasKeyboard && !takesFocusAt(level)) {
        m_hasKeyboard = false;
        m_shaper->returnKeyboard(winId());
    }
    if (isVisible())
        m_shaper->keepStacked(winId(), m_level);
}

bool OverlayWindow::applyFocusPolicy()
{
    return setFocusable(takesFocusAt(m_level));
}

bool OverlayWindow::setFocusable(bool focusable)
{
    // On the native window alone: the widget's flags would recreate it.
    QWindow *window = windowHandle();
    if (!window || window->flags().testFlag(Qt::WindowDoesNotAcceptFocus) == !focusable)
        return false;
    window->setFlag(Qt::WindowDoesNotAcceptFocus, !focusable);
    return true;
}

void OverlayWindow::activate()
{
    if (m_inPieces) {
        // The piece over the whole screen, at once.
        arrangePieces();
        OverlayPiece *piece = wholePiece();
        if (!piece)
            return;
        piece->setFocusable(true);
        m_shaper->keepStacked(piece->winId(), m_level);
        piece->raise();
        if (!m_hasKeyboard) {
            m_hasKeyboard = true;
            m_keyboardPiece = piece;
            m_shaper->takeKeyboard(piece->winId());
        }
        piece->activateWindow();
        piece->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    setFocusable(true);
    if (isVisible())
        m_shaper->keepStacked(winId(), m_level);
    raise();
    // Before Qt's own request, which would hide who had the keyboard.
    if (isVisible() && !m_hasKeyboard) {
        m_hasKeyboard = true;
        m_shaper->takeKeyboard(winId());
    }
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void OverlayWindow::setAcceptsMouse(bool accepts, const QRectF &areaYUp, const QList<QRectF> &holesYUp)
{
    const QRectF area = accepts ? areaYUp : QRectF();
    const QList<QRectF> holes = area.isEmpty() ? QList<QRectF>() : holesYUp;
    if (accepts == m_acceptsMouse && area == m_mouseArea && holes == m_mouseHoles)
        return;
    m_acceptsMouse = accepts;
    m_mouseArea = area;
    m_mouseHoles = holes;
    setAttribute(Qt::WA_TransparentForMouseEvents, !accepts);
    if (m_inPieces) {
        for (const std::unique_ptr<OverlayPiece> &piece : m_pieces)
            piece->setAttribute(Qt::WA_TransparentForMouseEvents, !accepts);
        // At once: the area that takes the pointer has to be mapped before
        // the pointer moves on.
        arrangePieces();
        return;
    }
    applyInputShape();
}

void OverlayWindow::setCursorHidden(bool hidden)
{
    if (hidden == m_cursorHidden)
        return;
    m_cursorHidden = hidden;
    if (hidden)
        setCursor(Qt::BlankCursor);
    else
        unsetCursor();
    for (const std::unique_ptr<OverlayPiece> &piece : m_pieces) {
        if (hidden)
            piece->setCursor(Qt::BlankCursor);
        else
            piece->unsetCursor();
    }
}

void OverlayWindow::setRootOpacity(double opacity)
{
    opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    if (opacity == m_rootOpacity)
        return;
    m_rootOpacity = opacity;
    if (m_inPieces) {
        for (const std::unique_ptr<OverlayPiece> &piece : m_pieces)
            piece->setWindowOpacity(opacity);
        return;
    }
    setWindowOpacity(opacity);
}

void OverlayWindow::present()
{
    if (m_inPieces) {
        show();
        refreshShape();
        return;
    }
    const bool created = testAttribute(Qt::WA_WState_Created);
    winId();
    if (!created)
        applyInputShape();
    show();
    m_shaper->keepStacked(winId(), m_level);
    refreshShape();
}

void OverlayWindow::renewNativeWindow()
{
    if (m_inPieces) {
        const bool hadKeyboard = std::exchange(m_hasKeyboard, false);
        for (const std::unique_ptr<OverlayPiece> &piece : m_pieces) {
            if (piece->testAttribute(Qt::WA_WState_Created))
                m_shaper->stopKeeping(piece->winId());
        }
        m_pieces.clear();
        arrangePieces();
        if (hadKeyboard)
            activate();
        return;
    }
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    const bool shown = isVisible();
    const bool hadKeyboard = std::exchange(m_hasKeyboard, false);
    m_shaper->stopKeeping(winId());
    // The new one gets its shapes and hints from the window-id change.
    hide();
    destroy();
    create();
    if (!shown)
        return;
    present();
    if (hadKeyboard)
        activate();
    update();
}

void OverlayWindow::refreshShape()
{
    const bool compositor = m_shaper->hasCompositor();
    const bool changed = compositor != m_compositor;
    m_compositor = compositor;
    applyBoundingShape();
    if (changed)
        repaintArea(dirtyArea()); // the board's shadow shows only with a compositor
}

void OverlayWindow::setAccessibleValue(const QString &value)
{
    if (value == m_accessibleValue)
        return;
    m_accessibleValue = value;
    if (!QAccessible::isActive())
        return;
    QWidget *speaker = this;
    if (m_inPieces) {
        speaker = boardPiece();
        if (!speaker)
            return;
    }
    QAccessibleValueChangeEvent event(speaker, value);
    QAccessible::updateAccessibility(&event);
}

OverlayPiece *OverlayWindow::boardPiece() const
{
    if (!m_inPieces || m_picture.isNull() || m_boardRect.isEmpty())
        return nullptr;
    const QRect board = paintedBoardRect();
    for (const std::unique_ptr<OverlayPiece> &piece : m_pieces) {
        if (piece->isVisible() && piece->area().intersects(board))
            return piece.get();
    }
    return nullptr;
}

QRect OverlayWindow::paintedBoardRect() const
{
    // y up in the layout, top-down where pixels are painted.
    return flipped(m_boardRect).toAlignedRect();
}

QRect OverlayWindow::dirtyArea() const
{
    if (m_boardRect.isEmpty())
        return {};
    const double scale = m_picture.isNull() ? 1 : m_picture.width() / std::max(1.0, m_boardRect.width());
    const int margin = int(std::ceil(m_shadowMargin / scale)) + 1;
    return paintedBoardRect().adjusted(-margin, -margin, margin, margin);
}

void OverlayWindow::updateShadow()
{
    m_shadow = QImage();
    m_shadowMargin = 0;
    if (m_picture.isNull() || m_boardRect.isEmpty())
        return;
    // Device pixels per board point before the zoom.
    const double scale = m_picture.width() / m_boardRect.width() * std::max(m_boardZoom, 0.01);
    const double blur = shadowRadius * scale;
    const double drop = shadowDrop * scale;
    m_shadowMargin = int(std::ceil(blur * 1.5 + drop));
    m_shadow =
        QImage(m_picture.size() + QSize(2 * m_shadowMargin, 2 * m_shadowMargin), QImage::Format_ARGB32_Premultiplied);
    m_shadow.fill(Qt::transparent);
    {
        Canvas::Context c(m_shadow);
        const QRectF at(m_shadowMargin, m_shadowMargin, m_picture.width(), m_picture.height());
        c.setShadow(QPointF(0, -drop), blur, QColor::fromRgbF(0, 0, 0, shadowOpacity));
        c.drawImage(m_picture, at);
        // Only the shadow is kept: the picture changes with every content.
        c.clearShadow();
        c.setBlendMode(Canvas::BlendMode::DestinationOut);
        c.drawImage(m_picture, at);
    }
}

void OverlayWindow::applyInputShape()
{
    if (m_inPieces || !testAttribute(Qt::WA_WState_Created))
        return;
    m_shaper->setInputRegion(winId(), inputRegion());
}

QRegion OverlayWindow::inputRegion() const
{
    const double dpr = devicePixelRatioF();
    QRegion input;
    if (m_acceptsMouse && m_mouseArea.isEmpty()) {
        input = QRegion(0, 0, int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    } else if (m_acceptsMouse) {
        input = deviceRect(flipped(m_mouseArea), dpr);
        for (const QRectF &hole : std::as_const(m_mouseHoles))
            input -= deviceRect(flipped(hole), dpr);
    }
    return input;
}

void OverlayWindow::scheduleShape()
{
    if (m_inPieces || m_compositor || m_shapePending)
        return;
    // Once per turn of the event loop, however many sprites moved.
    m_shapePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_shapePending = false;
            applyBoundingShape();
        },
        Qt::QueuedConnection);
}

void OverlayWindow::applyBoundingShape()
{
    // Pieces are only as large as what they show, and only a compositor
    // maps them (XWayland always composites).
    if (m_inPieces || !testAttribute(Qt::WA_WState_Created))
        return;
    if (m_compositor) {
        if (m_sentBounding)
            m_shaper->setBoundingRegion(winId(), std::nullopt);
        m_sentBounding.reset();
        m_shapedToBoard = false;
        return;
    }
    // No compositor: show only what is drawn, never a black screen.
    QRegion region = contentRegion();
    m_shapedToBoard = true;
    if (m_sentBounding && *m_sentBounding == region)
        return;
    m_shaper->setBoundingRegion(winId(), region);
    m_sentBounding = std::move(region);
}

QRegion OverlayWindow::contentRegion()
{
    const double dpr = devicePixelRatioF();
    ++m_shapePass;
    QRegion region;
    const QRect board = paintedBoardRect();
    const QPoint at(qRound(board.x() * dpr), qRound(board.y() * dpr));
    if (!m_picture.isNull()) {
        if (!m_boardMask)
            m_boardMask = QRegion(QBitmap::fromImage(m_picture.createAlphaMask()));
        const double pictureScale = m_picture.width() / std::max(1.0, m_boardRect.width());
        if (std::abs(pictureScale - dpr) < 0.01)
            region = m_boardMask->translated(at);
        else
            region = QTransform::fromScale(dpr / pictureScale, dpr / pictureScale).map(*m_boardMask).translated(at);
    } else if (!board.isEmpty()) {
        region = QRegion(QRect(at, board.size() * dpr));
    }
    if (m_scene) {
        for (const OverlayScene::Layer *layer : m_scene->paintOrder()) {
            if (OverlayScene::isVisible(*layer))
                region += spriteRegion(*layer, dpr);
        }
    }
    if (m_masks.size() > maskCacheSize) {
        for (auto it = m_masks.begin(); it != m_masks.end();)
            it = it->second.lastUse == m_shapePass ? std::next(it) : m_masks.erase(it);
    }
    return region;
}

QRegion OverlayWindow::spriteRegion(const OverlayScene::Layer &layer, double dpr)
{
    QRegion region;
    // A fill (the backdrop) shows its whole box.
    if (layer.fill.isValid())
        region = deviceRect(flipped(OverlayScene::frameOf(layer)), dpr);
    if (layer.image.isNull())
        return region;
    const QRectF device(flipped(OverlayScene::pictureRect(layer)).topLeft() * dpr,
                        flipped(OverlayScene::pictureRect(layer)).size() * dpr);
    const QRegion &mask = alphaRegion(layer.image);
    const double sx = device.width() / layer.image.width();
    const double sy = device.height() / layer.image.height();
    if (std::abs(sx - 1) < 0.001 && std::abs(sy - 1) < 0.001) {
        // Where paint() puts it: on whole pixels.
        return region + mask.translated(qRound(device.x()), qRound(device.y()));
    }
    QTransform t;
    t.translate(device.x(), device.y());
    t.scale(sx, sy);
    return region + t.map(mask);
}

const QRegion &OverlayWindow::alphaRegion(const QImage &picture)
{
    Mask &mask = m_masks[picture.cacheKey()];
    if (mask.lastUse == 0)
        mask.region = QRegion(QBitmap::fromImage(picture.createAlphaMask()));
    mask.lastUse = m_shapePass;
    return mask.region;
}

void OverlayWindow::paintEvent(QPaintEvent *event)
{
    if (m_inPieces)
        return;
    QPainter p(this);
    paintRegion(p, event->region(), QPoint(0, 0));
}

void OverlayWindow::paintRegion(QPainter &p, const QRegion &region, QPoint origin)
{
    // In this window's coordinates from here on.
    p.translate(-origin);
    // Painted in bands a few dozen pixels high: Qt hands every fill or blend
    // of more rows to its worker threads, and waking them for each frame of
    // a moving vehicle costs more than the blending itself.
    const int band = std::max(1, int(bandPixels / devicePixelRatioF()));
    const QRegion inWindow = region.translated(origin);
    for (const QRect &rect : inWindow) {
        for (int top = rect.top(); top <= rect.bottom(); top += band) {
            const QRect r(rect.left(), top, rect.width(), std::min(band, rect.bottom() + 1 - top));
            p.setClipRect(r);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(r, Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            const QRectF area(r.x(), height() - r.y() - r.height(), r.width(), r.height());
            // Without a compositor the shadow would only darken the board's edge.
            paintLayers(p, area, height(), m_compositor);
        }
    }
    if (!m_boardPainted && !m_picture.isNull() && inWindow.intersects(paintedBoardRect())) {
        // The start-up measurement (bench/idle_overlay.sh) ends here.
        m_boardPainted = true;
        qCInfo(lcOverlay) << "first board painted at" << QDateTime::currentMSecsSinceEpoch();
    }
    Q_EMIT painted();
}

void OverlayWindow::paintContents(QPainter &painter, const QRectF &areaYUp) const
{
    paintLayers(painter, areaYUp, height(), true);
}

void OverlayWindow::paintLayers(QPainter &painter, const QRectF &areaYUp, double height, bool boardShadow) const
{
    if (m_scene)
        m_scene->paint(painter, areaYUp, height, -infinity, OverlayScene::boardZ);
    if (boardTouches(areaYUp)) {
        painter.save();
        // The board stands where it does in this window, however high the
        // device: its y-up place counts from the device's bottom.
        painter.translate(0, height - this->height());
        paintBoard(painter, boardShadow);
        painter.restore();
    }
    if (m_scene)
        m_scene->paint(painter, areaYUp, height, OverlayScene::boardZ, infinity);
}

bool OverlayWindow::boardTouches(const QRectF &areaYUp) const
{
    if (m_picture.isNull() || m_boardRect.isEmpty())
        return false;
    const double margin = m_shadowMargin * m_boardRect.width() / m_picture.width() + 1;
    return m_boardRect.adjusted(-margin, -margin, margin, margin).intersects(areaYUp);
}

QList<std::pair<const QImage *, QRectF>> OverlayWindow::boardPictures(bool shadow) const
{
    QList<std::pair<const QImage *, QRectF>> out;
    const QRect board = paintedBoardRect();
    // Drawn pixel for pixel: the picture was rendered at this zoom and scale.
    const double scale = m_picture.width() / m_boardRect.width();
    if (shadow && !m_shadow.isNull()) {
        const double margin = m_shadowMargin / scale;
        out.append(
            {&m_shadow,
             QRectF(board.x() - margin, board.y() - margin, m_shadow.width() / scale, m_shadow.height() / scale)});
    }
    out.append({&m_picture, QRectF(board.x(), board.y(), m_picture.width() / scale, m_picture.height() / scale)});
    return out;
}

void OverlayWindow::paintBoard(QPainter &p, bool shadow) const
{
    for (const auto &[picture, target] : boardPictures(shadow))
        OverlayScene::drawPicture(p, *picture, target);
}

std::vector<OverlayScene::Stroke> OverlayWindow::pieceStrokes(const QRect &area, double pixelRatio) const
{
    // As paintRegion() and paintLayers() paint the whole piece.
    QTransform device;
    device.scale(pixelRatio, pixelRatio);
    device.translate(-area.x(), -area.y());
    const QRectF areaYUp(area.x(), height() - area.y() - area.height(), area.width(), area.height());
    std::vector<OverlayScene::Stroke> out;
    if (m_scene)
        out = m_scene->strokes(device, areaYUp, height(), -infinity, OverlayScene::boardZ);
    if (boardTouches(areaYUp)) {
        for (const auto &[picture, target] : boardPictures(m_compositor))
            out.push_back({picture->cacheKey(), {}, OverlayScene::deviceRect(*picture, target, device), 1});
    }
    if (m_scene) {
        const std::vector<OverlayScene::Stroke> above =
            m_scene->strokes(device, areaYUp, height(), OverlayScene::boardZ, infinity);
        out.insert(out.end(), above.begin(), above.end());
    }
    return out;
}

QImage OverlayWindow::snapshot(double scale, std::optional<QColor> background) const
{
    if (!std::isfinite(scale) || scale <= 0)
        return {};
    const double w = std::floor(width() * scale);
    const double h = std::floor(height() * scale);
    if (w < 1 || h < 1 || w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max())
        return {};
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(background ? *background : QColor(Qt::transparent));
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    // The y-up origin is the picture's bottom edge, also when cutting to
    // whole pixels made it a fraction of a point lower than the window.
    const double height = h / scale;
    paintLayers(p, QRectF(0, 0, width(), height), height, true);
    return image;
}

QRectF OverlayWindow::flipped(const QRectF &r) const
{
    return {r.x(), height() - r.y() - r.height(), r.width(), r.height()};
}

QPointF OverlayWindow::yUp(QPointF topDown) const
{
    return {topDown.x(), height() - topDown.y()};
}

void OverlayWindow::mousePressEvent(QMouseEvent *event)
{
    if (!m_acceptsMouse || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (onDown)
        onDown(yUp(windowPoint(*event)));
}

void OverlayWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_acceptsMouse || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    if (onDrag)
        onDrag(yUp(windowPoint(*event)));
}

void OverlayWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_acceptsMouse || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (onUp)
        onUp(yUp(windowPoint(*event)));
}

QPointF OverlayWindow::windowPoint(const QMouseEvent &event) const
{
    // A piece stands elsewhere, and moves with the board it drags.
    if (m_inPieces)
        return event.globalPosition() - QPointF(geometry().topLeft());
    return event.position();
}

bool OverlayWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WinIdChange && !m_inPieces && testAttribute(Qt::WA_WState_Created)) {
        // A new native window starts without our shapes.
        applyInputShape();
        m_shapedToBoard = false;
        m_sentBounding.reset();
        applyBoundingShape();
        applyFocusPolicy();
    }
    return QWidget::event(event);
}

void OverlayWindow::setVisible(bool visible)
{
    if (!m_inPieces) {
        QWidget::setVisible(visible);
        return;
    }
    if (visible == m_presented)
        return;
    m_presented = visible;
    arrangePieces();
}

QList<QRect> OverlayWindow::pieceFrames() const
{
    QList<QRect> frames;
    for (const std::unique_ptr<OverlayPiece> &piece : m_pieces) {
        if (piece->isVisible())
            frames.append(piece->geometry());
    }
    return frames;
}

void OverlayWindow::repaintArea(const QRect &area)
{
    if (!m_inPieces) {
        update(area);
        return;
    }
    // Once the pieces stand where they will be painted.
    m_pendingRepaint += area;
    scheduleArrange();
}

void OverlayWindow::repaintAll()
{
    // With the parts of pieces that reach past the screen: a piece left to
    // move holds only what was painted.
    QRect all = rect();
    for (const std::unique_ptr<OverlayPiece> &piece : m_pieces)
        all |= piece->area();
    repaintArea(all);
}

void OverlayWindow::scheduleArrange()
{
    if (!m_inPieces || m_arrangePending)
        return;
    // Once per turn of the event loop, however many sprites moved.
    m_arrangePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_arrangePending)
                arrangePieces();
        },
        Qt::QueuedConnection);
}

QList<QRect> OverlayWindow::pieceRects() const
{
    QList<QRect> rects;
    if (!m_picture.isNull() && !m_boardRect.isEmpty()) {
        // The board with the shadow it casts.
        const double scale = m_picture.width() / std::max(1.0, m_boardRect.width());
        const int margin = m_compositor ? int(std::ceil(m_shadowMargin / scale)) : 0;
        rects.append(paintedBoardRect().adjusted(-margin, -margin, margin, margin));
    }
    if (m_acceptsMouse)
        rects.append(m_mouseArea.isEmpty() ? rect() : flipped(m_mouseArea).toAlignedRect());
    if (m_scene) {
        for (const OverlayScene::Layer *layer : m_scene->paintOrder()) {
            if (OverlayScene::isVisible(*layer))
                rects.append(OverlayPieces::drawnRect(flipped(inkRect(*layer))));
        }
    }
    // Sprites may reach past an edge with no other screen beyond: one coming
    // in or going off keeps its size, and moving a window is much cheaper
    // than a new one's buffer.
    QList<QRect> screens;
    for (const QScreen *s : QGuiApplication::screens())
        screens.append(s->geometry());
    const QRect reach = OverlayPieces::reach(geometry(), screens).translated(-geometry().topLeft());
    for (QRect &r : rects)
        r &= reach;
    return OverlayPieces::merged(std::move(rects));
}

QRectF OverlayWindow::inkRect(const OverlayScene::Layer &layer) const
{
    // A fill (the backdrop) paints its whole box.
    if (layer.fill.isValid())
        return OverlayScene::paintedRect(layer);
    // Pictures leave room around what they draw (a pantograph raised, a
    // sign's detail): a click there must reach the window below.
    const auto ink = [this](const QImage &picture, const QRectF &at) -> QRectF {
        if (picture.isNull() || at.isEmpty())
            return {};
        const QRectF f = inkFraction(picture);
        if (f.isEmpty())
            return {};
        return {at.x() + f.x() * at.width(), at.y() + (1 - f.bottom()) * at.height(), f.width() * at.width(),
                f.height() * at.height()};
    };
    QRectF area = ink(layer.image, OverlayScene::pictureRect(layer));
    if (layer.shadow)
        area = area.united(ink(layer.shadow->image, OverlayScene::shadowRect(layer)));
    return area;
}

QRectF OverlayWindow::inkFraction(const QImage &picture) const
{
    const auto known = m_inkFractions.find(picture.cacheKey());
    if (known != m_inkFractions.end())
        return known->second;
    // The door frames, signs and buttons of a few vehicles; pictures long
    // gone are simply measured again.
    if (m_inkFractions.size() > 4 * maskCacheSize)
        m_inkFractions.clear();
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int left = argb.width(), right = -1, top = argb.height(), bottom = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    QRectF f;
    if (right >= 0) {
        const double w = argb.width();
        const double h = argb.height();
        f = QRectF(left / w, top / h, (right + 1 - left) / w, (bottom + 1 - top) / h);
    }
    m_inkFractions.emplace(picture.cacheKey(), f);
    return f;
}

void OverlayWindow::arrangePieces()
{
    m_arrangePending = false;
    if (m_heldPiece && !(m_presented && m_acceptsMouse && m_heldPiece->isVisible()))
        m_heldPiece.clear();
    if (m_heldPiece) {
        if (m_heldPiece->area() == rect()) {
            m_heldPiece->update(m_pendingRepaint);
        } else {
            // Painted before the others go, so that nothing blinks.
            placePiece(*m_heldPiece, rect());
            m_heldPiece->repaint();
            for (const std::unique_ptr<OverlayPiece> &piece : m_pieces) {
                if (piece.get() != m_heldPiece)
                    hidePiece(*piece);
            }
        }
        m_pendingRepaint = QRegion();
        return;
    }
    const QList<QRect> wanted = m_presented ? pieceRects() : QList<QRect>();
    QList<QRect> current;
    QList<bool> shown;
    for (const std::unique_ptr<OverlayPiece> &piece : m_pieces) {
        current.append(piece->area());
        shown.append(piece->isVisible());
    }
    const std::vector<int> to = OverlayPieces::assign(wanted, current, shown);
    std::vector<bool> used(m_pieces.size(), false);
    std::vector<OverlayPiece *> pieces(to.size(), nullptr);
    for (size_t i = 0; i < to.size(); ++i) {
        if (to[i] >= 0) {
            used[size_t(to[i])] = true;
            pieces[i] = m_pieces[size_t(to[i])].get();
        }
    }
    // Those no longer needed go first: a new piece may cover where they were.
    for (size_t j = 0; j < used.size(); ++j) {
        if (!used[j])
            hidePiece(*m_pieces[j]);
    }
    // A vehicle's piece mostly moves along with all it shows: the window
    // server keeps its pixels, and painting them again each frame would
    // cost more than the move.
    std::vector<bool> keeps(to.size(), false);
    for (size_t i = 0; i < to.size(); ++i) {
        const QRect &area = wanted[qsizetype(i)];
        if (!pieces[i]) {
            m_pieces.push_back(std::make_unique<OverlayPiece>(*this, takesFocusAt(m_level)));
            OverlayPiece &piece = *m_pieces.back();
            piece.setWindowOpacity(m_rootOpacity);
            if (m_cursorHidden)
                piece.setCursor(Qt::BlankCursor);
            pieces[i] = &piece;
        }
        OverlayPiece &piece = *pieces[i];
        keeps[i] = piece.isVisible() && piece.area().size() == area.size() && !piece.shows().empty()
            && piece.shows() == pieceStrokes(area, piece.devicePixelRatioF());
        placePiece(piece, area, !keeps[i]);
    }
    for (size_t i = 0; i < to.size(); ++i) {
        const QRegion dirty = m_pendingRepaint & pieces[i]->area();
        if (!keeps[i] && !dirty.isEmpty())
            pieces[i]->update(dirty.translated(-pieces[i]->area().topLeft()));
    }
    m_pendingRepaint = QRegion();
}

void OverlayWindow::holdPiece(OverlayPiece &piece, QPointF at)
{
    // Only a press on the board may drag; one on a button stays a click.
    if (m_heldPiece || !flipped(m_boardRect).contains(at))
        return;
    m_heldPiece = &piece;
    arrangePieces();
}

void OverlayWindow::releasePiece(OverlayPiece &piece)
{
    if (m_heldPiece != &piece)
        return;
    m_heldPiece.clear();
    arrangePieces();
}

void OverlayWindow::placePiece(OverlayPiece &piece, const QRect &area, bool paint)
{
    const QRect frame = area.translated(geometry().topLeft());
    if (piece.area() != area || piece.geometry() != frame) {
        piece.setArea(area);
        piece.setGeometry(frame);
        // Off the screen too: what the piece holds there comes on screen as it moves.
        if (paint)
            piece.update();
    }
    // Pieces keep the whole of their rectangle for input, which is what the
    // compositor routes by anyway: only over a window that takes the
    // pointer does XWayland see it, and so the board notice it coming.
    if (!piece.isVisible()) {
        piece.show();
        m_shaper->keepStacked(piece.winId(), m_level);
    }
}

void OverlayWindow::hidePiece(OverlayPiece &piece)
{
    if (!piece.isVisible())
        return;
    m_shaper->stopKeeping(piece.winId());
    piece.hide();
    piece.forgetShown();
}

OverlayPiece *OverlayWindow::wholePiece() const
{
    for (const std::unique_ptr<OverlayPiece> &piece : m_pieces) {
        if (piece->isVisible() && piece->area().contains(rect()))
            return piece.get();
    }
    return nullptr;
}

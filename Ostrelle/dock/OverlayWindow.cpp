#include "OverlayWindow.h"

#include "L.h"
#include "canvas/Context.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBitmap>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// The board's shadow: 40 % black, blurred by 5 points, 2 points down; in
// board points, so it grows with the zoom.
constexpr double shadowOpacity = 0.4;
constexpr double shadowRadius = 5;
constexpr double shadowDrop = 2;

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

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    if (auto *window = qobject_cast<OverlayWindow *>(object))
        return new OverlayAccessible(window);
    return nullptr;
}

} // namespace

OverlayWindow::OverlayWindow(std::unique_ptr<WindowShaper> shaper, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    , m_shaper(std::move(shaper))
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
    setWindowTitle(L::pick(QStringLiteral("Odjezdová tabule Velbo"), QStringLiteral("Velbo departure board")));
    setAccessibleName(L::pick(QStringLiteral("Odjezdová tabule"), QStringLiteral("Departure board")));
}

OverlayWindow::~OverlayWindow() = default;

void OverlayWindow::setScreenFrame(const QRect &frame)
{
    if (geometry() == frame)
        return;
    // The board keeps its y-up place: it moves with the bottom edge.
    setGeometry(frame);
    applyBoundingShape();
    update();
}

void OverlayWindow::setBoardPicture(const QImage &picture)
{
    const bool newShape = picture.size() != m_picture.size();
    m_picture = picture;
    if (newShape) {
        updateShadow();
        applyBoundingShape();
    }
    update(dirtyArea());
}

void OverlayWindow::setBoardRect(const QRectF &rect)
{
    if (rect == m_boardRect)
        return;
    const QRect before = dirtyArea();
    m_boardRect = rect;
    applyBoundingShape();
    update(before.united(dirtyArea()));
}

void OverlayWindow::setLevel(Level level)
{
    if (level == m_level)
        return;
    m_level = level;
    if (!testAttribute(Qt::WA_WState_Created)) {
        // Before the native window exists Qt's own flags carry the level.
        setWindowFlag(Qt::WindowStaysOnTopHint, level == Level::aboveWindows);
        setWindowFlag(Qt::WindowStaysOnBottomHint, level == Level::desktop);
        return;
    }
    // Changing Qt's flags now would recreate the window; ask the window manager.
    if (isVisible())
        m_shaper->applyHints(winId(), m_level);
}

void OverlayWindow::present()
{
    const bool created = testAttribute(Qt::WA_WState_Created);
    winId();
    if (!created)
        applyInputShape();
    show();
    m_shaper->applyHints(winId(), m_level);
    refreshShape();
}

void OverlayWindow::refreshShape()
{
    const bool compositor = m_shaper->hasCompositor();
    if (compositor == m_compositor && (compositor || m_shapedToBoard))
        return;
    m_compositor = compositor;
    applyBoundingShape();
    update(dirtyArea());
}

void OverlayWindow::setAccessibleValue(const QString &value)
{
    if (value == m_accessibleValue)
        return;
    m_accessibleValue = value;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}

QRect OverlayWindow::paintedBoardRect() const
{
    // y up in the layout, top-down where pixels are painted.
    const QRectF topDown(m_boardRect.x(), height() - m_boardRect.y() - m_boardRect.height(), m_boardRect.width(),
                         m_boardRect.height());
    return topDown.toAlignedRect();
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
    const double scale = m_picture.width() / m_boardRect.width();
    const double blur = shadowRadius * scale;
    const double drop = shadowDrop * scale;
    m_shadowMargin = int(std::ceil(blur * 1.5 + drop));
    m_shadow = QImage(m_picture.size() + QSize(2 * m_shadowMargin, 2 * m_shadowMargin),
                      QImage::Format_ARGB32_Premultiplied);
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
    m_shaper->setInputRegion(winId(), QRegion());
}

void OverlayWindow::applyBoundingShape()
{
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    if (m_compositor) {
        if (m_shapedToBoard)
            m_shaper->setBoundingRegion(winId(), std::nullopt);
        m_shapedToBoard = false;
        return;
    }
    // No compositor: show only the board's own pixels, never a black screen.
    const double dpr = devicePixelRatioF();
    const QRect board = paintedBoardRect();
    const QPoint at(qRound(board.x() * dpr), qRound(board.y() * dpr));
    QRegion region;
    if (!m_picture.isNull())
        region = QRegion(QBitmap::fromImage(m_picture.createAlphaMask())).translated(at);
    else if (!board.isEmpty())
        region = QRegion(QRect(at, board.size() * dpr));
    m_shaper->setBoundingRegion(winId(), region);
    m_shapedToBoard = true;
}

void OverlayWindow::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(event->rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_picture.isNull() || m_boardRect.isEmpty())
        return;
    const double dpr = devicePixelRatioF();
    const QRect board = paintedBoardRect();
    // Drawn pixel for pixel: the picture was rendered at this zoom and scale.
    QImage picture = m_picture;
    picture.setDevicePixelRatio(m_picture.width() / m_boardRect.width());
    if (m_compositor && !m_shadow.isNull()) {
        QImage shadow = m_shadow;
        shadow.setDevicePixelRatio(picture.devicePixelRatio());
        const double margin = m_shadowMargin / picture.devicePixelRatio();
        p.drawImage(QPointF(board.x() - margin, board.y() - margin), shadow);
    }
    p.drawImage(QPointF(std::round(board.x() * dpr) / dpr, std::round(board.y() * dpr) / dpr), picture);
}

bool OverlayWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WinIdChange && testAttribute(Qt::WA_WState_Created)) {
        // A new native window starts without our shapes.
        applyInputShape();
        m_shapedToBoard = false;
        applyBoundingShape();
    }
    return QWidget::event(event);
}

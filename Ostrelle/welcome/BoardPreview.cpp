/*
 * Shows a picture of the departure board and keeps it current with a one-second timer. The picture
 * is rendered only when the content differs from what was last drawn; painting merely scales the
 * stored image.
 */
#include "BoardPreview.h"

#include "BoardRenderer.h"
#include "Clock.h"
#include "L.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <chrono>

BoardPreview::BoardPreview(std::function<BoardContent()> board, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_board(std::move(board))
{
    setAccessibleName(L::pick(QStringLiteral("Odjezdová tabule"), QStringLiteral("Departure board")));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 64));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    setGraphicsEffect(shadow);
    // Gives the widget its picture and size at once, without waiting for the first tick.
    refresh();
    m_timer = clock.repeating(std::chrono::seconds(1), [this] { refresh(); });
}

BoardPreview::~BoardPreview() = default;

bool BoardPreview::refresh()
{
    BoardContent content = m_board ? m_board() : BoardContent();
    // m_content is unset until the first call, so that call renders even when the content is
    // empty.
    if (m_content && *m_content == content)
        return false;
    m_picture = BoardRenderer::image(content, renderScale);
    m_content = std::move(content);
    ++m_renders;
    // Without a picture the preview takes no room, leaving the hint alone.
    setFixedSize(m_picture.isNull() ? QSize(0, 0) : sizeHint());
    update();
    return true;
}

QSize BoardPreview::sizeHint() const
{
    // Rounds to 290 by 147, while painting uses the exact height of 147.0416.
    return shownSize.toSize();
}

void BoardPreview::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), shownSize), m_picture);
}

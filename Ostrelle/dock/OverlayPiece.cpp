/*
 * Hands painting and the pointer's buttons on to the owner, which has to outlive the piece because
 * only a reference is kept. An accepted press makes the owner hold this piece until the last
 * button is up, and each paint records the strokes shown.
 */
#include "OverlayPiece.h"

#include "OverlayWindow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

OverlayPiece::OverlayPiece(OverlayWindow &owner, bool focusable)
    // Unmanaged, as the whole overlay is elsewhere: no manager's frame, on
    // every desktop, in no taskbar.
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint
                  | (focusable ? Qt::WindowFlags() : Qt::WindowDoesNotAcceptFocus))
    , m_owner(owner)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents, !owner.acceptsMouse());
    setWindowTitle(owner.windowTitle());
}

bool OverlayPiece::setFocusable(bool focusable)
{
    // Without a native window the flag waits for its creation and no change is reported. With one
    // it goes to the QWindow directly, since QWidget::setWindowFlag() would hide a shown widget.
    QWindow *window = windowHandle();
    if (!window) {
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !focusable);
        return false;
    }
    if (window->flags().testFlag(Qt::WindowDoesNotAcceptFocus) == !focusable)
        return false;
    window->setFlag(Qt::WindowDoesNotAcceptFocus, !focusable);
    return true;
}

void OverlayPiece::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    m_owner.paintRegion(p, event->region(), m_area.topLeft());
    // Recorded for the whole area, even when just part of it was repainted.
    m_shows = m_owner.pieceStrokes(m_area, devicePixelRatioF());
}

void OverlayPiece::mousePressEvent(QMouseEvent *event)
{
    m_owner.mousePressEvent(event);
    if (event->isAccepted())
        m_owner.holdPiece(*this, m_owner.windowPoint(*event));
}

void OverlayPiece::mouseMoveEvent(QMouseEvent *event)
{
    m_owner.mouseMoveEvent(event);
}

void OverlayPiece::mouseReleaseEvent(QMouseEvent *event)
{
    m_owner.mouseReleaseEvent(event);
    // buttons() lists those still down, so with two pressed the first release keeps the hold.
    if (event->buttons() == Qt::NoButton)
        m_owner.releasePiece(*this);
}

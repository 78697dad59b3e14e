#pragma once

#include "OverlayScene.h"

#include <QRect>
#include <QWidget>

#include <vector>

class OverlayWindow;

// One window of an overlay shown in pieces: a translucent, unmanaged
// top-level over one rectangle of the overlay's window, showing the
// overlay's contents there and handing it the pointer's buttons. The overlay
// makes, places and keeps its pieces.
class OverlayPiece final : public QWidget
{
    Q_OBJECT

public:
    OverlayPiece(OverlayWindow &owner, bool focusable);

    // The rectangle it shows, top-down points in the owner's window.
    const QRect &area() const { return m_area; }
    void setArea(const QRect &area) { m_area = area; }

    // Whether the window manager may give it the keyboard; true when that
    // changed.
    bool setFocusable(bool focusable);

    // What it showed when last painted; empty when not known (never painted,
    // or hidden since).
    const std::vector<OverlayScene::Stroke> &shows() const { return m_shows; }
    void forgetShown() { m_shows.clear(); }

    const OverlayWindow &owner() const { return m_owner; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    OverlayWindow &m_owner;
    QRect m_area;
    std::vector<OverlayScene::Stroke> m_shows;
};

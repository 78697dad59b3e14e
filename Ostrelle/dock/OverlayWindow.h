#pragma once

#include "WindowShaper.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>

// The board's window: translucent, frameless, click-through, covering one
// whole screen above the dock, on every desktop and in no taskbar. It only
// shows what the controller gives it: the board picture at a place given in
// y-up points from the screen's lower-left corner.
//
// Without a compositor transparent pixels turn black, so the window is then
// cut to the board itself.
class OverlayWindow : public QWidget
{
    Q_OBJECT

public:
    using Level = WindowShaper::Level;

    explicit OverlayWindow(std::unique_ptr<WindowShaper> shaper, QWidget *parent = nullptr);
    ~OverlayWindow() override;

    // The screen the window covers, in Qt's global top-down coordinates.
    void setScreenFrame(const QRect &frame);

    // The board picture in device pixels; a null image empties the board.
    void setBoardPicture(const QImage &picture);
    const QImage &boardPicture() const { return m_picture; }
    // Lower-left corner and size of the board, y-up points in the window.
    void setBoardRect(const QRectF &rect);
    const QRectF &boardRect() const { return m_boardRect; }

    void setLevel(Level level);
    Level level() const { return m_level; }

    // Shows the window without taking the focus from anyone and re-applies
    // the hints that Qt rewrites on mapping.
    void present();

    // Re-asks whether a compositor runs and shapes the window accordingly.
    void refreshShape();
    bool isShapedToBoard() const { return m_shapedToBoard; }

    // What a screen reader reads: the board's spoken text.
    void setAccessibleValue(const QString &value);
    const QString &accessibleValue() const { return m_accessibleValue; }

    // The board rectangle in this window's top-down pixels, where it is painted.
    QRect paintedBoardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The area the board and its shadow cover, top-down.
    QRect dirtyArea() const;
    void updateShadow();
    void applyInputShape();
    void applyBoundingShape();

    std::unique_ptr<WindowShaper> m_shaper;
    QImage m_picture;
    QImage m_shadow;
    int m_shadowMargin = 0; // device pixels around the picture
    QRectF m_boardRect;
    Level m_level = Level::aboveWindows;
    bool m_compositor = true;
    bool m_shapedToBoard = false;
    QString m_accessibleValue;
};

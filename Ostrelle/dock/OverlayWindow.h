#pragma once

#include "OverlayScene.h"
#include "WindowShaper.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The board's window: translucent, frameless, click-through, covering one
// whole screen above the dock, on every desktop and in no taskbar. It only
// shows what the controller gives it: the board picture at a place given in
// y-up points from the screen's lower-left corner, and the sprites of a scene
// (vehicles, controls, signs, the backdrop) below and above the board.
//
// Without a compositor transparent pixels turn black, so the window is then
// cut to what it shows: the board and the visible sprites (the whole window
// while a full-screen backdrop shows).
//
// Where pointer input goes by window rectangles (XWayland) a window over the
// whole screen would take every click, input region or none. There this
// widget is never mapped itself: it keeps its frame, its coordinates and its
// state, and maps pieces, small windows each over one group of what it
// draws, the area that takes the pointer included (one over the whole
// screen in full screen).
class OverlayPiece;

class OverlayWindow : public QWidget
{
    Q_OBJECT

public:
    using Level = WindowShaper::Level;
    using PointCallback = std::function<void(QPointF)>;

    explicit OverlayWindow(std::unique_ptr<WindowShaper> shaper, QWidget *parent = nullptr);
    ~OverlayWindow() override;

    // Shown in pieces rather than as one window (decided once, by the shaper).
    bool isInPieces() const { return m_inPieces; }
    // Whether it shows: mapped, or its pieces are.
    bool isPresented() const { return m_inPieces ? m_presented : isVisible(); }
    // The frames of the pieces that show, in Qt's global top-down
    // coordinates; none unless in pieces.
    QList<QRect> pieceFrames() const;
    // Showing and hiding map and unmap the pieces when in pieces.
    void setVisible(bool visible) override;

    // The screen the window covers, in Qt's global top-down coordinates.
    void setScreenFrame(const QRect &frame);

    // The board picture in device pixels; a null image empties the board.
    // The board's picture, drawn at `zoom` times the board's natural size:
    // its shadow grows with the zoom as if the board were drawn then zoomed.
    void setBoardPicture(const QImage &picture, double zoom = 1);
    const QImage &boardPicture() const { return m_picture; }
    // Lower-left corner and size of the board, y-up points in the window.
    void setBoardRect(const QRectF &rect);
    const QRectF &boardRect() const { return m_boardRect; }

    // The sprites around the board; not owned, forgotten when it goes. The
    // window repaints what the scene reports as changed.
    void setScene(OverlayScene *scene);
    OverlayScene *scene() const { return m_scene; }

    // Paints what the window shows inside `areaYUp` (points, y up): the
    // sprites below the board, the board with its shadow, the sprites above.
    // The painter's device is top-down and as high as this window.
    void paintContents(QPainter &painter, const QRectF &areaYUp) const;
    // The window's contents as an ARGB32-premultiplied picture of its size
    // times `scale` (each side cut to whole pixels), on `background` when
    // given, else on transparency. Null when no such picture can be made.
    QImage snapshot(double scale, std::optional<QColor> background) const;

    // Left-button presses, drags and releases, with the pointer in y-up
    // window points; only while the window accepts mouse input.
    PointCallback onDown;
    PointCallback onDrag;
    PointCallback onUp;

    // False: clicks go through to what lies below (the start). True: the
    // window takes them, the first click included: inside `areaYUp` (y-up
    // points) when given, else everywhere. `holesYUp` are left out of that
    // area: the panels, which take their own clicks, also a hidden one's
    // strip that shows it when the pointer pushes against it.
    void setAcceptsMouse(bool accepts, const QRectF &areaYUp = {}, const QList<QRectF> &holesYUp = {});
    bool acceptsMouse() const { return m_acceptsMouse; }
    const QList<QRectF> &mouseHoles() const { return m_mouseHoles; }

    // A blank pointer over the window until told otherwise.
    void setCursorHidden(bool hidden);
    bool isCursorHidden() const { return m_cursorHidden; }

    // The whole overlay's opacity, applied by the compositor without a repaint.
    void setRootOpacity(double opacity);
    double rootOpacity() const { return m_rootOpacity; }

    void setLevel(Level level);
    Level level() const { return m_level; }

    // Shows the window without taking the focus from anyone and re-applies
    // the hints that Qt rewrites on mapping.
    void present();
    // Raises the window and takes the keyboard (the full-screen board). Only
    // a full-screen level keeps the window focusable: any other level gives
    // the keyboard back to whoever had it and leaves the focus alone again.
    void activate();

    // Re-asks whether a compositor runs and shapes the window accordingly.
    void refreshShape();
    // Makes the native window anew, as shown as it was: a compositor that
    // took over draws the new one (called when one does).
    void renewNativeWindow();
    // Cut to what it shows, for want of a compositor.
    bool isShapedToBoard() const { return m_shapedToBoard; }

    // What a screen reader reads: the board's spoken text.
    void setAccessibleValue(const QString &value);
    const QString &accessibleValue() const { return m_accessibleValue; }

    // The board rectangle in this window's top-down pixels, where it is painted.
    QRect paintedBoardRect() const;
    // In pieces, the shown piece that shows the board, which speaks for the
    // never-mapped window to a screen reader; none otherwise.
    OverlayPiece *boardPiece() const;

Q_SIGNALS:
    // Something of it was painted on screen.
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class OverlayPiece;

    // Paints `region` of a device whose top-left corner stands at `origin`
    // (top-down points in this window): this window's own, or a piece's.
    void paintRegion(QPainter &painter, const QRegion &region, QPoint origin);
    // The pointer of a mouse event on this window or a piece, top-down
    // points in this window.
    QPointF windowPoint(const QMouseEvent &event) const;
    // Repaints an area (top-down points), or everything, wherever it shows.
    void repaintArea(const QRect &area);
    void repaintAll();
    // In pieces: what each piece has to cover now, top-down points.
    QList<QRect> pieceRects() const;
    // What a sprite really paints (its pictures' pixels that are not wholly
    // transparent), in points, y up: a piece covers no more than that.
    QRectF inkRect(const OverlayScene::Layer &layer) const;
    // The part of `picture` that is not wholly transparent, as fractions of
    // its size, top-down; cached by the picture's cacheKey.
    QRectF inkFraction(const QImage &picture) const;
    // In pieces: maps, moves, resizes and unmaps them to cover what is
    // drawn; once per turn of the event loop when scheduled.
    void arrangePieces();
    void scheduleArrange();
    // Paints the piece afresh unless `paint` is false (it moves along with
    // all it shows).
    void placePiece(OverlayPiece &piece, const QRect &area, bool paint = true);
    // What a piece over `area` at `pixelRatio` paints, as paintRegion() does.
    std::vector<OverlayScene::Stroke> pieceStrokes(const QRect &area, double pixelRatio) const;
    void hidePiece(OverlayPiece &piece);
    // A press taken, at `at` (top-down points), and let go by a piece.
    void holdPiece(OverlayPiece &piece, QPointF at);
    void releasePiece(OverlayPiece &piece);
    // Where the window takes the pointer, in its device pixels.
    QRegion inputRegion() const;
    // The shown piece over the whole window, if any (full screen).
    OverlayPiece *wholePiece() const;
    // `height`: points from the device's top to the y-up origin.
    void paintLayers(QPainter &painter, const QRectF &areaYUp, double height, bool boardShadow) const;
    void paintBoard(QPainter &painter, bool shadow) const;
    // The board's pictures and where they go (top-down points): its shadow
    // when asked for, then the board.
    QList<std::pair<const QImage *, QRectF>> boardPictures(bool shadow) const;
    bool boardTouches(const QRectF &areaYUp) const;
    void sceneChanged(const QRectF &areaYUp);
    QPointF yUp(QPointF topDown) const;
    // A rectangle of the window turned over: y up to top-down, or back.
    QRectF flipped(const QRectF &r) const;
    // The area the board and its shadow cover, top-down.
    QRect dirtyArea() const;
    void updateShadow();
    void applyInputShape();
    void applyBoundingShape();
    void scheduleShape();
    // Whether the window manager may give the window the focus; true when
    // that changed.
    bool applyFocusPolicy();
    bool setFocusable(bool focusable);
    // What the window shows, in device pixels: the cut without a compositor.
    QRegion contentRegion();
    QRegion spriteRegion(const OverlayScene::Layer &layer, double dpr);
    const QRegion &alphaRegion(const QImage &picture);

    std::unique_ptr<WindowShaper> m_shaper;
    QImage m_picture;
    double m_boardZoom = 1;
    QImage m_shadow;
    // The board's opaque pixels, in picture pixels: the same for every
    // picture of one size, so made again only when the size changes, and
    // only when the window is cut.
    std::optional<QRegion> m_boardMask;
    int m_shadowMargin = 0; // device pixels around the picture
    QRectF m_boardRect;
    QPointer<OverlayScene> m_scene;
    Level m_level = Level::aboveWindows;
    bool m_compositor = true;
    bool m_shapedToBoard = false;
    bool m_shapePending = false;
    bool m_acceptsMouse = false;
    QRectF m_mouseArea;
    QList<QRectF> m_mouseHoles;
    // Took the keyboard for full screen and owes it back.
    bool m_hasKeyboard = false;
    bool m_cursorHidden = false;
    double m_rootOpacity = 1;
    // The bounding shape last sent; none while the window is unshaped.
    std::optional<QRegion> m_sentBounding;
    // Opaque pixels of the pictures, by cacheKey, for the cut; with the
    // shaping pass that last used each, so the cache keeps to what shows.
    struct Mask
    {
        QRegion region;
        quint64 lastUse = 0;
    };
    std::unordered_map<qint64, Mask> m_masks;
    mutable std::unordered_map<qint64, QRectF> m_inkFractions;
    quint64 m_shapePass = 0;
    QString m_accessibleValue;
    bool m_boardPainted = false;

    const bool m_inPieces;
    bool m_presented = false;
    std::vector<std::unique_ptr<OverlayPiece>> m_pieces;
    bool m_arrangePending = false;
    // Changed areas to repaint once the pieces stand (top-down points).
    QRegion m_pendingRepaint;
    // The piece that took the keyboard.
    QPointer<OverlayPiece> m_keyboardPiece;
    // The piece that took a press on the board, while the button is held:
    // it covers the whole window and does not move until the release.
    // XWayland places the pointer by where it has the window, the compositor
    // by where it has shown it: a window moved under a held button gets the
    // pointer off by the move until the compositor catches up, and a dragged
    // board would run from it. And XWayland lets the button go when the
    // pointer crosses into another of its windows, which some compositors
    // (sway) allow while it is held.
    QPointer<OverlayPiece> m_heldPiece;
};

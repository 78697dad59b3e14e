#pragma once

#include "PointerWatch.h"
#include "X11Connection.h"

#include <QByteArray>
#include <QList>
#include <QRect>

#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

class QSocketNotifier;
struct xcb_connection_t;

// The pointer watch for X11. It keeps a connection of its own, so that its
// input-extension version and event selection leave Qt's alone, and listens
// for raw motion on the root window for every master pointer: raw events come
// wherever the pointer is and, from input-extension 2.1 on, even while
// another client grabs the pointer (a drag, an open menu).
//
// Costs nothing per event beyond reading it. A pointer put somewhere by a
// program (a warp: remote desktops, pointer keys, xdotool) makes no motion
// at all: a thread of its own, on one more connection, asks where the pointer
// is twice a second and wakes the main thread only when the pointer is
// elsewhere than the main thread last learned (from a call or position()), so
// the main thread sleeps through it all.
class X11PointerWatch final : public PointerWatch
{
public:
    // A screen as Qt sees it: its logical frame and device pixel ratio.
    struct ScreenScale
    {
        QRect geometry;
        double devicePixelRatio = 1;
    };

    // Connects to the display named (DISPLAY when empty); null when no X
    // server answers.
    static std::unique_ptr<X11PointerWatch> connect(const QByteArray &displayName = {});

    ~X11PointerWatch() override;
    X11PointerWatch(const X11PointerWatch &) = delete;
    X11PointerWatch &operator=(const X11PointerWatch &) = delete;

    std::optional<QPoint> position() const override;
    void setOnMove(std::function<void()> onMove) override;
    // Both motion and warps: without the input extension 2.x (or without
    // the warp watch) the pointer has to be asked now and then.
    bool reportsMoves() const override { return m_warpWatch.joinable(); }

    // The X server's pixel position as Qt's global logical position: Qt keeps
    // each screen's top-left corner in device pixels and divides distances
    // from it by the screen's ratio. Points on no screen go by the first
    // (primary); without screens nothing changes.
    static QPoint logicalPosition(QPoint devicePixels, const QList<ScreenScale> &screens);

private:
    X11PointerWatch(X11::Connection connection, X11::Connection positions);
    bool selectRawMotion();
    void readEvents();
    // The warp watch's loop, on its own thread, on `positions`.
    void watchWarps(X11::Connection positions);
    // The warp watch found the pointer moved: a call unless raw motion has
    // one due or the main thread already knows where it is.
    void positionChanged();
    // The pointer's position in root pixels; none on another screen.
    std::optional<QPoint> devicePosition() const;
    // Where the main thread last learned the pointer was; read by both threads.
    std::optional<QPoint> known() const;
    void setKnown(std::optional<QPoint> position) const;
    // Events a reply wait has read into the connection's queue raise no
    // socket notification: take them on the spot.
    void takeQueuedEvents() const;
    bool isRawMotion(const void *event) const;
    // Whether an event tells the pointer moved: raw motion, or under
    // XWayland its crossing from the X windows to a Wayland one or back.
    bool isMove(const void *event) const;
    // A pointer query's answer as a position: none on another X screen, or
    // under XWayland over no X window.
    std::optional<QPoint> positionOf(const void *queryPointerReply) const;
    void callSoon() const;
    void deliver() const;
    void stopWarpWatch();

    X11::Connection m_connection;
    uint32_t m_root = 0;
    uint8_t m_inputOpcode = 0;
    // XWayland sees the pointer only over X windows; over a Wayland window
    // it keeps the last place it saw, over none of them.
    bool m_xwayland = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onMove;
    mutable bool m_callDue = false;
    mutable std::mutex m_knownLock;
    mutable std::optional<QPoint> m_known;
    // Written to end the warp watch.
    int m_stopWarpWatch = -1;
    std::thread m_warpWatch;
};

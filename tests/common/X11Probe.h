#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

#include <functional>
#include <optional>

// A client connection of the test's own to an X server: reads what any other
// client sees of a window (geometry, shapes, hints, states) and sends input
// through the XTEST extension, as a device's would come.
class X11Probe
{
public:
    explicit X11Probe(const QByteArray &display);
    ~X11Probe();
    X11Probe(const X11Probe &) = delete;
    X11Probe &operator=(const X11Probe &) = delete;

    bool isConnected() const { return m_x != nullptr; }
    xcb_connection_t *connection() const { return m_x; }
    const xcb_screen_t *screen() const;
    xcb_window_t root() const;
    bool hasXTest() const;

    // A round trip: everything sent before has been handled by the server.
    void sync() const;
    xcb_atom_t atom(const char *name) const;

    // The window's frame in root coordinates.
    QRect rootGeometry(xcb_window_t window) const;
    // A client's frame as its window manager tells it: the window's root
    // geometry grown by _NET_FRAME_EXTENTS, both read now from the server.
    // None while the manager has set no extents.
    std::optional<QRect> managedFrame(xcb_window_t window) const;
    // The input shape's rectangles (-1 when unreadable), and their union.
    int inputRectangles(xcb_window_t window) const;
    QRect inputExtents(xcb_window_t window) const;
    // Whether the bounding shape is set, and its extents.
    bool boundingShaped(xcb_window_t window, QRect *extents = nullptr) const;
    // WM_HINTS' input field, when the hints set it.
    std::optional<bool> inputHint(xcb_window_t window) const;
    // _NET_WM_STATE's atoms by name.
    QList<QByteArray> netWmState(xcb_window_t window) const;
    // A 32-bit CARDINAL property's first value.
    std::optional<quint32> cardinal(xcb_window_t window, const char *property) const;
    // Whether the window manager lists the atom in _NET_SUPPORTED.
    bool rootSupports(const char *name) const;
    // The window manager's clients, bottom to top.
    QList<xcb_window_t> stacking() const;
    // The window manager's clients, in the order they came.
    QList<xcb_window_t> clients() const;
    // Whether a client owns the selection (a compositor's _NET_WM_CM_S0, a
    // tray's _NET_SYSTEM_TRAY_S0).
    bool selectionOwned(const char *selection) const;

    // Input through XTEST: motion to a root position, or a button or key by
    // its detail. Flushed, not awaited.
    void fakeInput(uint8_t type, uint8_t detail = 0, QPoint at = {}) const;
    void moveTo(QPoint at) const { fakeInput(XCB_MOTION_NOTIFY, 0, at); }
    // The pointer put at a root position by a client (a warp, as remote
    // desktops and pointer-keys tools move it): no device motion, raw or
    // otherwise. Awaited.
    void warpTo(QPoint at) const;
    // A button event sent to the window itself: what the server would deliver
    // for a click there, without moving the pointer.
    void sendButton(xcb_window_t window, bool press, QPoint at) const;

    // An ordinary window of the probe's own, asked for at `rect` (root
    // pixels, as the user's placement, which managers honour), that records
    // the pointer input it gets; mapped. `type` names a _NET_WM_WINDOW_TYPE
    // atom when given.
    xcb_window_t createClientWindow(QRect rect, const char *type = nullptr) const;
    // The pointer input a window of createClientWindow() got since the last
    // call: buttons pressed and released (by detail), and motion events.
    struct Input
    {
        QList<uint8_t> presses;
        QList<uint8_t> releases;
        int motions = 0;
    };
    Input takeInput(xcb_window_t window) const;
    // Whether the window is mapped and shown (with all its ancestors).
    bool isViewable(xcb_window_t window) const;
    // The root's children, bottom to top: the stacking order as the server
    // keeps it, frames and unmanaged windows included.
    QList<xcb_window_t> rootChildren() const;
    // The root's children followed each by its own children (a manager's
    // frame and the client in it), bottom to top.
    QList<xcb_window_t> rootChildrenAndTheirs() const;
    // The root's child that holds `window`: its frame, or itself.
    xcb_window_t topLevelOf(xcb_window_t window) const;

    // A window manager may drop map requests while it starts up: waits until
    // it has taken a window of ours in (and let it go again). False at once
    // once `ended` holds (the manager's process is gone).
    bool awaitWindowManager(int timeoutMs, const std::function<bool()> &ended = {}) const;

private:
    void readEvents() const;
    QList<xcb_window_t> windowList(const char *property) const;

    xcb_connection_t *m_x = nullptr;
    mutable QHash<xcb_window_t, Input> m_input;
};

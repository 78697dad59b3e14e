#pragma once

// The only header of the platform layer that includes xcb.

#include "X11DesktopInfo.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include "X11Connection.h"
#include "XcbReply.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace X11 {

// Waits for a reply and swallows its error: an error that nobody collects
// would sit in the event queue of a connection that never reads events.
template<typename R, typename Cookie>
Reply<R> fetch(xcb_connection_t *c, R *(*replyFn)(xcb_connection_t *, Cookie, xcb_generic_error_t **), Cookie cookie)
{
    xcb_generic_error_t *error = nullptr;
    R *reply = replyFn(c, cookie, &error);
    std::free(error);
    return Reply<R>(reply);
}

// The 32-bit items of a property, empty unless it has that format.
QList<quint32> cardinals(const xcb_get_property_reply_t *reply);
QByteArray bytes(const xcb_get_property_reply_t *reply);

} // namespace X11

struct X11DesktopInfo::Private
{
    enum class WindowType { normal, dock, other };

    // What one pass over the top-level windows learns of each.
    struct Window
    {
        xcb_window_t id = XCB_NONE;
        bool mapped = false;
        bool overrideRedirect = false;
        WindowType type = WindowType::normal;
        qint64 pid = 0;
        // Inside its border, relative to its parent.
        QRect geometry;
        int border = 0;
        bool rootChild = false;

        // Border included, as it covers the screen.
        QRect outerFrame() const { return geometry.adjusted(0, 0, 2 * border, 2 * border); }
    };

    struct RawScreen
    {
        QString name;
        QRect rect;
        std::optional<quint32> output;
        QByteArray edid;
    };

    struct RawDock
    {
        xcb_window_t id = XCB_NONE;
        QRect rect;
        std::optional<StrutPartial> strut;
        // The bounds of its input shape inside `rect`, when less than it.
        std::optional<QRect> input;
    };

    // All that one full read learns: what the public records are made of.
    struct State
    {
        QList<RawScreen> screens;
        QList<RawDock> docks;
        std::optional<QRect> workArea;
        QSize root;
    };

    Options options;
    // A connection of its own, empty when no X server answered; `connection`
    // is its handle, for the many calls that take one.
    X11::Connection display;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
    bool randr = false;
    bool shape = false;
    QString hostName;
    QHash<QByteArray, xcb_atom_t> atoms;

    // Following changes (X11DesktopInfoWatch.cpp); `lock` guards the rest,
    // and every read on the connection while following.
    QMutex lock;
    std::optional<State> cache;
    // The public records made from `cache`, made once per read.
    std::optional<Snapshot> records;
    std::optional<EstimateInputs> estimateCache;
    bool stale = false;
    bool broken = false;
    QElapsedTimer cacheAge;
    // Windows whose own changes this connection hears of: the panels and
    // the window manager's check window. Changed inside const reads.
    mutable QSet<xcb_window_t> watched;
    uint8_t randrFirstEvent = 0;
    uint8_t shapeFirstEvent = 0;

    explicit Private(Options options);
    ~Private();

    xcb_atom_t atom(const char *name) const { return atoms.value(name, XCB_NONE); }
    bool connected() const { return connection != nullptr; }
    bool following() const { return options.followsChanges && connected(); }

    // Asks for the events that tell of changes to what a read returns.
    void watchRoot();
    // `withShape`: its shape too (a panel's input shape tells what it draws).
    void watch(xcb_window_t window, bool withShape = false) const;
    // Reads the events that came meanwhile; true when one of them may have
    // changed what a read returns, or on an error.
    bool takeEvents();
    // What the last full read found, read afresh when it may be stale.
    // Under `lock`.
    const State &state();
    const Snapshot &currentRecords();

    QSize rootSize() const;
    // A window manager that died leaves its root properties behind: they
    // count only while its check window still names itself (EWMH).
    bool windowManagerAlive() const;
    // Managed clients from _NET_CLIENT_LIST; without a window manager that
    // keeps one, the children of the root window.
    QList<xcb_window_t> topLevels(bool *managed) const;
    // Where panels may be: the managed clients, the root's children and the
    // windows inside those (a frame's client). `rootChildren` gets the second.
    QList<xcb_window_t> panelCandidates(QSet<xcb_window_t> *rootChildren) const;
    QList<Window> describe(const QList<xcb_window_t> &windows) const;
    // The panels of the desktop: windows of the dock type, and the
    // unmanaged window that fills the band the work area keeps free at the
    // bottom of a screen.
    QList<RawDock> docks(const QList<RawScreen> &screens, const std::optional<QRect> &workArea) const;
    // The index in `windows` of an unmanaged root child of another program
    // that fills the band `workArea` keeps free at the bottom of `screen`.
    std::optional<qsizetype> bottomBand(const QRect &screen, const QRect &workArea, const QList<Window> &windows) const;
    std::optional<QRect> workArea() const;
    // Primary first; the root window alone when RandR has no active output.
    QList<RawScreen> screens(bool withEdid) const;
    // Screens with their EDIDs, panels, work area and root size together.
    State read() const;
    EstimateInputs estimate() const;
    QRectF primaryRect(const QList<RawScreen> &screens) const;

    QRectF toPoints(const QRect &rect, const QRectF &primary) const;
    // The public records from what one read found.
    QList<Screen> screensFrom(const State &state) const;
    QList<DockWindow> dockWindowsFrom(const QList<RawDock> &docks, const QRectF &primary) const;
};

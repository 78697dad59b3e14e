#pragma once

// The only header of the platform layer that includes xcb.

#include "X11DesktopInfo.h"

#include <QHash>
#include <QString>

#include "XcbReply.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace X11 {

// Waits for a reply and swallows its error: an error that nobody collects
// would sit in the event queue of a connection that never reads events.
template <typename R, typename Cookie>
Reply<R> fetch(xcb_connection_t *c, R *(*replyFn)(xcb_connection_t *, Cookie, xcb_generic_error_t **),
               Cookie cookie)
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
        QRect geometry;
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
    };

    Options options;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
    bool randr = false;
    QString hostName;
    QHash<QByteArray, xcb_atom_t> atoms;

    explicit Private(Options options);
    ~Private();

    xcb_atom_t atom(const char *name) const { return atoms.value(name, XCB_NONE); }
    bool connected() const { return connection != nullptr; }

    QSize rootSize() const;
    // A window manager that died leaves its root properties behind: they
    // count only while its check window still names itself (EWMH).
    bool windowManagerAlive() const;
    // Managed clients from _NET_CLIENT_LIST; without a window manager that
    // keeps one, the children of the root window.
    QList<xcb_window_t> topLevels(bool *managed) const;
    QList<Window> describe(const QList<xcb_window_t> &windows) const;
    QList<RawDock> docks() const;
    std::optional<QRect> workArea() const;
    // Primary first; the root window alone when RandR has no active output.
    QList<RawScreen> screens(bool withEdid) const;
    QRectF primaryRect(const QList<RawScreen> &screens) const;

    QRectF toPoints(const QRect &rect, const QRectF &primary) const;
    // The public records from what one read found.
    QList<Screen> screensFrom(const QList<RawScreen> &raw, const QList<RawDock> &docks) const;
    QList<DockWindow> dockWindowsFrom(const QList<RawDock> &docks, const QRectF &primary) const;
};

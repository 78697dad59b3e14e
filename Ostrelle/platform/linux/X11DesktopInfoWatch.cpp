#include "X11DesktopInfo.h"

#include "PlatformLog.h"
#include "X11DesktopInfoPrivate.h"

#include <xcb/randr.h>
#include <xcb/shape.h>

#include <array>

// Following the desktop's changes: the root window tells of the window
// manager's lists, work area and check window, of top-level windows coming,
// going and showing, and of its own size; RandR tells of screens; each panel
// found tells of its own geometry, struts, shape and end. Until one of those
// says something changed, a read answers from the last full one, without a
// single round trip to the server.

namespace {

// Root properties a full read depends on.
constexpr std::array rootProperties{"_NET_CLIENT_LIST", "_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA",
                                    "_NET_CURRENT_DESKTOP"};
// Properties of a watched window a full read depends on.
constexpr std::array windowProperties{"_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT", "_NET_WM_WINDOW_TYPE", "_NET_WM_PID",
                                      "_NET_SUPPORTING_WM_CHECK"};

constexpr uint32_t windowEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

template<size_t N>
bool isOneOf(const X11DesktopInfo::Private &d, xcb_atom_t atom, const std::array<const char *, N> &names)
{
    for (const char *name : names) {
        if (d.atom(name) == atom && atom != XCB_NONE)
            return true;
    }
    return false;
}

} // namespace

void X11DesktopInfo::Private::watchRoot()
{
    // The children's map, unmap, reparent and destruction as well: without
    // a window manager's client list the panels are among them.
    const uint32_t mask = windowEvents | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    if (randr) {
        xcb_randr_select_input(connection, root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE
                                   | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY);
    }
    xcb_flush(connection);
}

void X11DesktopInfo::Private::watch(xcb_window_t window, bool withShape) const
{
    if (window == XCB_NONE || window == root || watched.contains(window))
        return;
    watched.insert(window);
    // A window gone meanwhile answers with an error, which calls for a
    // fresh read: nothing is lost.
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &windowEvents);
    if (withShape && shape)
        xcb_shape_select_input(connection, window, 1);
}

bool X11DesktopInfo::Private::takeEvents()
{
    bool changed = false;
    while (X11::Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
        const uint8_t type = event->response_type & 0x7f;
        switch (type) {
        case 0: // an error
            changed = true;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            changed = changed
                || (e->window == root ? isOneOf(*this, e->atom, rootProperties)
                                      : isOneOf(*this, e->atom, windowProperties));
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            // Any top-level window moves; only the root and the panels count.
            const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event.get());
            changed = changed || e->window == root || watched.contains(e->window);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            watched.remove(reinterpret_cast<const xcb_destroy_notify_event_t *>(event.get())->window);
            changed = true;
            break;
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
            changed = true;
            break;
        default:
            if (shape && type == shapeFirstEvent + XCB_SHAPE_NOTIFY) {
                const auto *e = reinterpret_cast<const xcb_shape_notify_event_t *>(event.get());
                changed = changed || watched.contains(e->affected_window);
                break;
            }
            if (randr
                && (type == randrFirstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY
                    || type == randrFirstEvent + XCB_RANDR_NOTIFY))
                changed = true;
            break;
        }
    }
    if (xcb_connection_has_error(connection)) {
        if (!broken)
            qCWarning(lcDesktop) << "lost the X connection; the desktop reads as empty";
        broken = true;
        changed = true;
    }
    return changed;
}

const X11DesktopInfo::Private::State &X11DesktopInfo::Private::state()
{
    if (takeEvents())
        stale = true;
    if (!cache || stale || cacheAge.hasExpired(options.fullReadEvery.count())) {
        stale = false;
        estimateCache.reset();
        records.reset();
        cache = read();
        cacheAge.start();
        // What changed while the read was under way may be in it or not:
        // the next call reads again.
        if (takeEvents())
            stale = true;
    }
    return *cache;
}

const DesktopInfo::Snapshot &X11DesktopInfo::Private::currentRecords()
{
    const State &now = state();
    if (!records)
        records = Snapshot{screensFrom(now), dockWindowsFrom(now.docks, primaryRect(now.screens))};
    return *records;
}

/*
 * Looks at windows on an X server and plays pointer input to them over one XCB connection. A query
 * sends its request and waits for the reply in the same expression, so it costs a round trip, and
 * a missing reply becomes an empty, null or negative result. Requests without a reply are only
 * queued, so the methods that make them end in a flush or in sync(). Windows made by
 * createClientWindow() get an entry in m_input, which readEvents() fills from the event queue and
 * takeInput() hands over and resets. awaitWindowManager() builds on the property queries to tell
 * when windows can be managed.
 */
#include "X11Probe.h"

#include "XcbReply.h"

#include <QDeadlineTimer>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

using X11::Reply;

X11Probe::X11Probe(const QByteArray &display)
{
    // xcb_connect() returns a connection object even when it fails, and that object still has to
    // be released. After a failure m_x is null, and the query methods use it unchecked, so the
    // connection must be known good before they are called.
    m_x = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(m_x)) {
        xcb_disconnect(m_x);
        m_x = nullptr;
    }
}

X11Probe::~X11Probe()
{
    if (m_x)
        xcb_disconnect(m_x);
}

const xcb_screen_t *X11Probe::screen() const
{
    // The first screen of the setup data. That data belongs to the connection, so the pointer
    // holds only as long as this object.
    return xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
}

xcb_window_t X11Probe::root() const
{
    return screen()->root;
}

bool X11Probe::hasXTest() const
{
    // XCB caches extension data in the connection and keeps owning it, hence a plain pointer here
    // and not a Reply, which would free it.
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_x, &xcb_test_id);
    return xtest && xtest->present;
}

void X11Probe::sync() const
{
    // The server handles the requests of one connection in order, so once this cheap query is
    // answered all earlier ones have been carried out.
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
}

xcb_atom_t X11Probe::atom(const char *name) const
{
    // The 0 asks the server to create the atom if it does not exist yet, so XCB_NONE means the
    // request failed, not that the name is unknown.
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_NONE);
}

QRect X11Probe::rootGeometry(xcb_window_t window) const
{
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, window), nullptr));
    // The geometry's own x and y are relative to the parent, which is a frame once a manager has
    // reparented the window. Translating the window's origin to the root gives its place on the
    // screen in either case.
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(m_x, xcb_translate_coordinates(m_x, window, root(), 0, 0), nullptr));
    if (!geometry || !at)
        return {};
    return {at->dst_x, at->dst_y, geometry->width, geometry->height};
}

std::optional<QRect> X11Probe::managedFrame(xcb_window_t window) const
{
    // left, right, top, bottom
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr));
    const QRect inside = rootGeometry(window);
    // Four 32-bit values make 16 bytes; a missing property, or one of another type, has a length
    // of 0.
    if (!prop || xcb_get_property_value_length(prop.get()) < 16 || inside.isNull())
        return std::nullopt;
    const auto *extents = static_cast<const quint32 *>(xcb_get_property_value(prop.get()));
    // A window at (100, 130) of 400x300 with extents 2, 2, 24, 4 gives a frame at (98, 106) of
    // 404x328.
    return inside.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

int X11Probe::inputRectangles(xcb_window_t window) const
{
    Reply<xcb_shape_get_rectangles_reply_t> reply(
        xcb_shape_get_rectangles_reply(m_x, xcb_shape_get_rectangles(m_x, window, XCB_SHAPE_SK_INPUT), nullptr));
    // -1 is a failed query, while 0 is a real answer: an empty input shape, through which the
    // pointer reaches what lies below.
    return reply ? int(reply->rectangles_len) : -1;
}

QRect X11Probe::inputExtents(xcb_window_t window) const
{
    Reply<xcb_shape_get_rectangles_reply_t> reply(
        xcb_shape_get_rectangles_reply(m_x, xcb_shape_get_rectangles(m_x, window, XCB_SHAPE_SK_INPUT), nullptr));
    QRect extents;
    if (!reply)
        return extents;
    const xcb_rectangle_t *r = xcb_shape_get_rectangles_rectangles(reply.get());
    // Uniting with a null rectangle yields the other one, so the first round sets the extents.
    // They are in the window's own coordinates, and stay null for an empty shape as well as for a
    // failed query.
    for (int i = 0; i < int(reply->rectangles_len); ++i)
        extents |= QRect(r[i].x, r[i].y, r[i].width, r[i].height);
    return extents;
}

bool X11Probe::boundingShaped(xcb_window_t window, QRect *extents) const
{
    Reply<xcb_shape_query_extents_reply_t> reply(
        xcb_shape_query_extents_reply(m_x, xcb_shape_query_extents(m_x, window), nullptr));
    if (!reply)
        return false;
    // Filled in whether or not the window has a shape set, but left untouched when the query
    // fails.
    if (extents) {
        *extents = QRect(reply->bounding_shape_extents_x, reply->bounding_shape_extents_y,
                         reply->bounding_shape_extents_width, reply->bounding_shape_extents_height);
    }
    return reply->bounding_shaped;
}

std::optional<bool> X11Probe::inputHint(xcb_window_t window) const
{
    // WM_HINTS: flags, then input; InputHint is the flags' lowest bit.
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr));
    if (!prop || xcb_get_property_value_length(prop.get()) < 8)
        return std::nullopt;
    const auto *hints = static_cast<const quint32 *>(xcb_get_property_value(prop.get()));
    // Without the flag the input field means nothing, so "no hint given" stays distinct from a
    // hint of false.
    if (!(hints[0] & 1))
        return std::nullopt;
    return hints[1] != 0;
}

QList<QByteArray> X11Probe::netWmState(xcb_window_t window) const
{
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
    QList<QByteArray> names;
    if (!prop)
        return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(prop.get()));
    const int n = xcb_get_property_value_length(prop.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < n; ++i) {
        Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(m_x, xcb_get_atom_name(m_x, atoms[i]), nullptr));
        // The name in the reply is not null-terminated, so its length has to be passed along.
        if (name)
            names.append(QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())));
    }
    return names;
}

std::optional<quint32> X11Probe::cardinal(xcb_window_t window, const char *property) const
{
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, window, atom(property), XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // The server returns no value when the property has another type than the one asked for, so
    // that case ends here too.
    if (!prop || xcb_get_property_value_length(prop.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32 *>(xcb_get_property_value(prop.get()));
}

bool X11Probe::rootSupports(const char *name) const
{
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, root(), atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!prop)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(prop.get()));
    const int n = xcb_get_property_value_length(prop.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + n, atom(name)) != atoms + n;
}

QList<xcb_window_t> X11Probe::stacking() const
{
    return windowList("_NET_CLIENT_LIST_STACKING");
}

QList<xcb_window_t> X11Probe::clients() const
{
    return windowList("_NET_CLIENT_LIST");
}

QList<xcb_window_t> X11Probe::windowList(const char *property) const
{
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, root(), atom(property), XCB_ATOM_WINDOW, 0, 1024), nullptr));
    QList<xcb_window_t> windows;
    if (!prop)
        return windows;
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(prop.get()));
    const int n = xcb_get_property_value_length(prop.get()) / int(sizeof(xcb_window_t));
    // Copies the ids, since they lie inside the reply and go away with it.
    windows.append(QList<xcb_window_t>(ids, ids + n));
    return windows;
}

bool X11Probe::selectionOwned(const char *selection) const
{
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_x, xcb_get_selection_owner(m_x, atom(selection)), nullptr));
    return owner && owner->owner != XCB_NONE;
}

void X11Probe::fakeInput(uint8_t type, uint8_t detail, QPoint at) const
{
    // Enters the server's input handling as a device's event would, unlike sendButton(). The
    // position counts for motion only; a button goes down or up where the pointer is. This flushes
    // without waiting, so call sync() when the effect must have happened.
    xcb_test_fake_input(m_x, type, detail, XCB_CURRENT_TIME, root(), int16_t(at.x()), int16_t(at.y()), 0);
    xcb_flush(m_x);
}

void X11Probe::warpTo(QPoint at) const
{
    xcb_warp_pointer(m_x, XCB_NONE, root(), 0, 0, 0, 0, int16_t(at.x()), int16_t(at.y()));
    sync();
}

void X11Probe::sendButton(xcb_window_t window, bool press, QPoint at) const
{
    xcb_button_press_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
    event.detail = 1;
    event.time = XCB_CURRENT_TIME;
    event.root = root();
    event.event = window;
    event.child = XCB_NONE;
    event.root_x = int16_t(at.x());
    event.root_y = int16_t(at.y());
    event.event_x = int16_t(at.x());
    event.event_y = int16_t(at.y());
    // The state tells which buttons were down just before the event: none for the press, button 1
    // for its release.
    event.state = press ? 0 : XCB_BUTTON_MASK_1;
    event.same_screen = 1;
    // With an empty event mask the event goes to the client that created the window, whatever
    // events it has selected.
    xcb_send_event(m_x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(m_x);
}

xcb_window_t X11Probe::createClientWindow(QRect rect, const char *type) const
{
    const xcb_window_t w = xcb_generate_id(m_x);
    const uint32_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    // The values must follow the order of the mask bits, lowest first: background pixel, then
    // event mask.
    const uint32_t values[] = {screen()->white_pixel, events};
    xcb_create_window(m_x, XCB_COPY_FROM_PARENT, w, root(), int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen()->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // WM_NORMAL_HINTS: user-specified position and size, as a placement the
    // window manager keeps.
    uint32_t hints[18] = {};
    hints[0] = 1 | 2; // USPosition | USSize
    hints[1] = uint32_t(rect.x());
    hints[2] = uint32_t(rect.y());
    hints[3] = uint32_t(rect.width());
    hints[4] = uint32_t(rect.height());
    xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    static const char name[] = "velbo test window";
    xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof name - 1, name);
    // Set before the window is mapped, so that a manager finds the type when it takes the window
    // in.
    if (type) {
        const xcb_atom_t value = atom(type);
        xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &value);
    }
    xcb_map_window(m_x, w);
    // The server has the map request now, but a window manager may still have to act on it;
    // isViewable() tells when the window is really up.
    sync();
    m_input.insert(w, {});
    return w;
}

void X11Probe::readEvents() const
{
    // Polling does not block, so this takes what has arrived and stops at an empty queue.
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_x)}) {
        // The top bit marks events sent by another client; masking it off counts those from
        // sendButton() like real ones.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
            const auto *e = reinterpret_cast<const xcb_button_press_event_t *>(event.get());
            // Events for windows without an entry in m_input are dropped. Press and release events
            // share one layout, so a single cast serves both.
            if (const auto it = m_input.find(e->event); it != m_input.end())
                (type == XCB_BUTTON_PRESS ? it->presses : it->releases).append(e->detail);
        } else if (type == XCB_MOTION_NOTIFY) {
            const auto *e = reinterpret_cast<const xcb_motion_notify_event_t *>(event.get());
            if (const auto it = m_input.find(e->event); it != m_input.end())
                ++it->motions;
        }
    }
}

X11Probe::Input X11Probe::takeInput(xcb_window_t window) const
{
    readEvents();
    // Leaves an empty record behind, so each call reports only what came since the last: after two
    // left clicks the presses are {1, 1}, and the next call gives none.
    return std::exchange(m_input[window], {});
}

bool X11Probe::isViewable(xcb_window_t window) const
{
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_x, xcb_get_window_attributes(m_x, window), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

QList<xcb_window_t> X11Probe::rootChildren() const
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_x, xcb_query_tree(m_x, root()), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *ids = xcb_query_tree_children(tree.get());
    return QList<xcb_window_t>(ids, ids + xcb_query_tree_children_length(tree.get()));
}

// Goes two levels deep because a reparenting manager makes client windows children of its frames:
// a frame F holding client C is listed as F, C.
QList<xcb_window_t> X11Probe::rootChildrenAndTheirs() const
{
    QList<xcb_window_t> windows;
    for (const xcb_window_t top : rootChildren()) {
        windows.append(top);
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_x, xcb_query_tree(m_x, top), nullptr));
        // A window may be destroyed between the two queries; it stays in the list, without
        // children.
        if (!tree)
            continue;
        const xcb_window_t *ids = xcb_query_tree_children(tree.get());
        windows.append(QList<xcb_window_t>(ids, ids + xcb_query_tree_children_length(tree.get())));
    }
    return windows;
}

// Climbs from parent to parent until the next one up is the root: for client C in frame F it
// returns F, and for a direct child of the root that child itself. The root has no parent and so
// gives XCB_NONE, as do a vanished window and one nested deeper than 16 levels.
xcb_window_t X11Probe::topLevelOf(xcb_window_t window) const
{
    for (int depth = 0; depth < 16 && window != XCB_NONE; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_x, xcb_query_tree(m_x, window), nullptr));
        if (!tree)
            return XCB_NONE;
        if (tree->parent == root())
            return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

// Works in three steps: waits for the manager's announcement, maps a small window until it shows
// up in the client list, then destroys it and waits for it to leave the list. `ended` may be
// empty; once it returns true, the waits stop and the result is false.
bool X11Probe::awaitWindowManager(int timeoutMs, const std::function<bool()> &ended) const
{
    // A window mapped while the manager starts may be taken in twice by its
    // scan of the windows already there, and then never let go: wait for it
    // to announce itself first (the manager selection, or the EWMH check
    // window where it claims no selection).
    const QDeadlineTimer deadline(timeoutMs);
    const auto gone = [&] { return ended && ended(); };
    const auto announced = [&] {
        Reply<xcb_get_property_reply_t> check(xcb_get_property_reply(
            m_x, xcb_get_property(m_x, 0, root(), atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr));
        return selectionOwned("WM_S0") || (check && xcb_get_property_value_length(check.get()) >= 4);
    };
    if (!QTest::qWaitFor([&] { return announced() || gone(); }, timeoutMs) || gone())
        return false;
    const xcb_window_t probe = xcb_generate_id(m_x);
    xcb_create_window(m_x, XCB_COPY_FROM_PARENT, probe, root(), 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen()->root_visual, 0, nullptr);
    bool managed = false;
    // Each round gives the manager up to 250 ms to list the window before it is mapped again;
    // mapping an already mapped window changes nothing.
    while (!managed && !deadline.hasExpired() && !gone()) {
        xcb_map_window(m_x, probe);
        sync();
        // Mapped again until taken in: a request in the manager's start-up
        // may be dropped. Not a limit of the wait, which the deadline ends.
        managed = QTest::qWaitFor([&] { return clients().contains(probe) || gone(); }, 250) && !gone();
    }
    xcb_destroy_window(m_x, probe);
    sync();
    // Gone from the client list again, so that no test counts it.
    const int leftMs = int(std::max<qint64>(deadline.remainingTime(), 1000));
    // The removal gets at least a second even if the deadline is nearly used up: with 300 ms left
    // it still waits up to 1000, so the call can outlast timeoutMs. The wait comes first in the
    // condition so that it also runs when the window was never managed.
    return QTest::qWaitFor([&] { return !clients().contains(probe) || gone(); }, leftMs) && managed && !gone();
}

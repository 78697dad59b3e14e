#include "X11StackKeeper.h"

#include "PlatformLog.h"
#include "X11Connection.h"
#include "XcbReply.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using X11::Reply;

// Restacks allowed within a second before the keeper stands back for a
// while: a program that keeps raising its windows over ours must not start a
// duel, and no user raises windows that often.
constexpr int restackBurst = 20;
constexpr std::chrono::milliseconds burstWindow{1000};
constexpr std::chrono::milliseconds restackPause{5000};
// A window manager that answers every restack of ours with one of its own
// (metacity and mutter under the desktop level) starts a new burst with each
// look: the pauses grow, so that the duel costs next to nothing.
constexpr std::chrono::milliseconds longestPause{80000};
// Frames deeper than this are not a window manager's.
constexpr int maxFrameDepth = 8;

QList<uint32_t> children(xcb_connection_t *c, uint32_t window, uint32_t *parent = nullptr)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree)
        return {};
    if (parent)
        *parent = tree->parent;
    const xcb_window_t *ids = xcb_query_tree_children(tree.get());
    return QList<uint32_t>(ids, ids + xcb_query_tree_children_length(tree.get()));
}

QList<uint32_t> windowList(xcb_connection_t *c, uint32_t window, uint32_t property, uint32_t type)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *ids = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return QList<uint32_t>(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
}

} // namespace

std::unique_ptr<X11StackKeeper> X11StackKeeper::connect(const QByteArray &displayName, Clock &clock)
{
    X11::Connection connection = X11::Connection::open(displayName);
    if (!connection)
        return nullptr;
    return std::unique_ptr<X11StackKeeper>(new X11StackKeeper(std::move(connection), clock));
}

X11StackKeeper::X11StackKeeper(X11::Connection connection, Clock &clock)
    : m_connection(std::move(connection))
    , m_clock(clock)
    , m_root(m_connection.root())
{
    if (m_root == XCB_NONE)
        return;
    xcb_connection_t *c = m_connection.get();
    m_managerSelection = atom(("WM_S" + QByteArray::number(m_connection.screenNumber())).constData());
    // The children's mapping and stacking, and the root's properties for the
    // manager's client lists: a manager may map a new client's frame before
    // it lists the client, and the look the map started then missed it.
    m_clientList = atom("_NET_CLIENT_LIST");
    m_clientListStacking = atom("_NET_CLIENT_LIST_STACKING");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
    // A compositing manager taking over: XFixes tells of the selection's
    // new owner (the version request is obligatory before use).
    m_compositorSelection = atom(("_NET_WM_CM_S" + QByteArray::number(m_connection.screenNumber())).constData());
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present && m_compositorSelection != XCB_NONE) {
        Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        if (version) {
            m_xfixesFirstEvent = xfixes->first_event;
            xcb_xfixes_select_selection_input(c, m_root, m_compositorSelection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        }
    }
    xcb_flush(c);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readEvents(); });
}

X11StackKeeper::~X11StackKeeper() = default;

void X11StackKeeper::keep(uint32_t window, Level level)
{
    const auto it = std::find_if(m_kept.begin(), m_kept.end(), [window](const Kept &k) { return k.window == window; });
    if (it == m_kept.end())
        m_kept.append({window, level, std::nullopt});
    else
        it->level = level;
    m_burst = 0;
    m_pause = restackPause;
    m_lookAgain.reset();
    if (level == Level::fullScreen) {
        // Over everything, also the menus and tooltips already up.
        const uint32_t top = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_connection.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &top);
    }
    restack();
    readEvents();
}

void X11StackKeeper::forget(uint32_t window)
{
    m_kept.removeIf([window](const Kept &k) { return k.window == window; });
}

bool X11StackKeeper::isKept(uint32_t window) const
{
    return std::any_of(m_kept.cbegin(), m_kept.cend(), [window](const Kept &k) { return k.window == window; });
}

uint32_t X11StackKeeper::atom(const char *name)
{
    const QByteArray key(name);
    if (const auto it = m_atoms.constFind(key); it != m_atoms.cend())
        return *it;
    xcb_connection_t *c = m_connection.get();
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    const uint32_t value = reply ? reply->atom : XCB_NONE;
    m_atoms.insert(key, value);
    return value;
}

void X11StackKeeper::readEvents()
{
    // A look's replies may bring events along into the connection's queue,
    // which raises no notification: take those before going back to wait.
    while (takeEvents())
        restack();
    if (m_compositorStarted && m_onCompositorStart) {
        // From the event loop: the window it is told of may be made anew,
        // and kept here again, meanwhile.
        QMetaObject::invokeMethod(
            m_notifier.get(), [this] { m_onCompositorStart(); }, Qt::QueuedConnection);
    }
    m_compositorStarted = false;
}

bool X11StackKeeper::takeEvents()
{
    bool look = false;
    xcb_connection_t *c = m_connection.get();
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            // One of ours moved or resized in place (a piece following a
            // vehicle, every frame): nothing of the order changed.
            const auto *change = reinterpret_cast<const xcb_configure_notify_event_t *>(event.get());
            const auto kept =
                std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept &k) { return k.window == change->window; });
            if (kept != m_kept.end() && kept->above == change->above_sibling)
                break;
            if (kept != m_kept.end())
                kept->above = change->above_sibling;
            look = true;
            break;
        }
        // Any restack, also one of several windows at once that leaves each
        // on the same sibling, can put a window over ours.
        case XCB_MAP_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
            look = true;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            if (change->window == m_root && (change->atom == m_clientList || change->atom == m_clientListStacking))
                look = true;
            break;
        }
        default:
            if (m_xfixesFirstEvent != 0
                && (event->response_type & 0x7f) == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
                const auto *owner = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event.get());
                if (owner->selection == m_compositorSelection && owner->owner != XCB_NONE)
                    m_compositorStarted = true;
            }
            break;
        }
    }
    return look;
}

void X11StackKeeper::restack()
{
    xcb_connection_t *c = m_connection.get();
    if (m_kept.isEmpty() || m_root == XCB_NONE || xcb_connection_has_error(c))
        return;
    const std::chrono::milliseconds now = m_clock.monotonic();
    if (m_burst >= restackBurst) {
        // Looked at again when the pause ends.
        if (now - m_burstStart < m_pause)
            return;
        m_burst = 0;
    } else if (m_burst > 0 && now - m_burstStart > burstWindow) {
        m_burst = 0;
    }

    // Bottom to top, frames and unmanaged windows alike.
    const QList<uint32_t> stack = children(c, m_root);
    const QList<Client> shown = shownClients(stack);
    std::vector<std::pair<uint32_t, Placement>> moves;
    for (const Kept &kept : std::as_const(m_kept)) {
        const Placement p = placement(kept.window, kept.level, stack, shown);
        if (p.sibling || p.below)
            moves.emplace_back(kept.window, p);
    }
    if (moves.empty())
        return;

    if (m_burst == 0) {
        m_burstStart = now;
        m_burstFromLook = m_looking;
    }
    if (++m_burst == restackBurst) {
        m_pause = m_burstFromLook ? std::min(m_pause * 2, longestPause) : restackPause;
        qCInfo(lcStack) << "another program keeps restacking over the board; standing back for"
                        << m_pause.count() / 1000 << "s";
        m_burstStart = now;
        // The other program may well be done by then: no change would come
        // to wake the keeper, and the board would stay where it was pushed.
        m_lookAgain = m_clock.singleShot(m_pause, [this] {
            // Over, even should a coarse timer fire a little early.
            m_burst = 0;
            m_looking = true;
            restack();
            m_looking = false;
            // What the look's replies brought into the queue raises no
            // notification of its own.
            readEvents();
        });
    }
    for (const auto &[window, p] : moves) {
        qCDebug(lcStack) << "restacking" << Qt::hex << window;
        if (p.below) {
            const uint32_t values[] = {*p.below, XCB_STACK_MODE_BELOW};
            xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        } else if (*p.sibling != XCB_NONE) {
            const uint32_t values[] = {*p.sibling, XCB_STACK_MODE_ABOVE};
            xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        } else {
            const uint32_t bottom = XCB_STACK_MODE_BELOW;
            xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
        }
    }
    xcb_flush(c);
}

X11StackKeeper::Placement X11StackKeeper::placement(uint32_t window, Level level, const QList<uint32_t> &stack,
                                                    const QList<Client> &shown) const
{
    const qsizetype self = stack.indexOf(window);
    if (self < 0)
        return {};
    const auto place = [&](const Client &client) { return stack.indexOf(client.topLevel); };

    // Over `sibling`, or to the bottom when it is none; or under `below`.
    std::optional<uint32_t> sibling;
    std::optional<uint32_t> below;
    if (level == Level::fullScreen) {
        // Over the topmost managed window, panels included.
        if (!shown.isEmpty() && place(shown.last()) > self)
            sibling = shown.last().topLevel;
    } else if (level == Level::aboveWindows) {
        // Over the topmost window that is no panel, under the lowest panel
        // above that one.
        const Client *topWindow = nullptr;
        for (const Client &client : shown) {
            if (!client.isPanel)
                topWindow = &client;
        }
        const Client *lowestPanel = nullptr;
        for (const Client &client : shown) {
            if (client.isPanel && (!topWindow || place(client) > place(*topWindow))) {
                lowestPanel = &client;
                break;
            }
        }
        const bool overWindows = !topWindow || place(*topWindow) < self;
        const bool underPanels = !lowestPanel || self < place(*lowestPanel);
        if (!overWindows || !underPanels) {
            if (lowestPanel)
                below = lowestPanel->topLevel;
            else
                sibling = topWindow->topLevel;
        }
    } else {
        // Over the desktop's own windows, under every other.
        const Client *topDesktop = nullptr;
        const Client *lowestOther = nullptr;
        for (const Client &client : shown) {
            if (client.isDesktop)
                topDesktop = &client;
            else if (!lowestOther)
                lowestOther = &client;
        }
        const bool overDesktop = !topDesktop || place(*topDesktop) < self;
        const bool underOthers = !lowestOther || self < place(*lowestOther);
        if (!overDesktop || !underOthers) {
            // Under the lowest other where there is one: some managers
            // answer a window put over their desktop by restacking theirs.
            if (lowestOther) {
                below = lowestOther->topLevel;
            } else {
                sibling = topDesktop ? topDesktop->topLevel : XCB_NONE;
            }
        }
    }
    return {sibling, below};
}

QList<X11StackKeeper::Client> X11StackKeeper::shownClients(const QList<uint32_t> &stack)
{
    xcb_connection_t *c = m_connection.get();
    // The window manager's clients. Its frames are no guide by themselves:
    // some managers make them override-redirect, and their own panels are
    // no clients. Without a manager the root's children are the clients.
    QList<uint32_t> clients = windowList(c, m_root, m_clientList, XCB_ATOM_WINDOW);
    // A manager that ended leaves its list behind; its check window, which
    // names itself while it runs, goes with it.
    if (!clients.isEmpty()) {
        const uint32_t check = atom("_NET_SUPPORTING_WM_CHECK");
        const QList<uint32_t> named = windowList(c, m_root, check, XCB_ATOM_WINDOW);
        if (named.isEmpty() || windowList(c, named.first(), check, XCB_ATOM_WINDOW) != named.first(1))
            clients.clear();
    }
    const bool managed = !clients.isEmpty();
    if (!managed) {
        // A manager that keeps no list, or one starting up and taking the
        // windows in: stacking among them now would race its own.
        Reply<xcb_get_selection_owner_reply_t> wm(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_managerSelection), nullptr));
        if (!wm || wm->owner != XCB_NONE)
            return {};
        clients = stack;
    }

    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_property_cookie_t> types;
    attributes.reserve(size_t(clients.size()));
    types.reserve(size_t(clients.size()));
    const uint32_t typeAtom = atom("_NET_WM_WINDOW_TYPE");
    for (const uint32_t w : clients) {
        attributes.push_back(xcb_get_window_attributes(c, w));
        types.push_back(xcb_get_property(c, 0, w, typeAtom, XCB_ATOM_ATOM, 0, 32));
    }
    const uint32_t desktopType = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    const uint32_t panelType = atom("_NET_WM_WINDOW_TYPE_DOCK");
    QList<Client> shown;
    for (qsizetype i = 0; i < clients.size(); ++i) {
        Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, attributes[size_t(i)], nullptr));
        Reply<xcb_get_property_reply_t> type(xcb_get_property_reply(c, types[size_t(i)], nullptr));
        if (isKept(clients[i]) || !a || a->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (!managed && a->override_redirect)
            continue;
        Client client;
        client.window = clients[i];
        client.topLevel = clients[i];
        if (type && type->format == 32) {
            const auto *atoms = static_cast<const uint32_t *>(xcb_get_property_value(type.get()));
            const int n = xcb_get_property_value_length(type.get()) / 4;
            client.isDesktop = std::find(atoms, atoms + n, desktopType) != atoms + n;
            client.isPanel = std::find(atoms, atoms + n, panelType) != atoms + n;
        }
        shown.append(client);
    }
    if (managed)
        findTopLevels(shown);
    // Bottom to top, as the server stacks them.
    std::stable_sort(shown.begin(), shown.end(), [&stack](const Client &a, const Client &b) {
        return stack.indexOf(a.topLevel) < stack.indexOf(b.topLevel);
    });
    return shown;
}

void X11StackKeeper::findTopLevels(QList<Client> &clients)
{
    xcb_connection_t *c = m_connection.get();
    // Up every client's ancestry a level at a time, all asked at once.
    QList<qsizetype> pending;
    for (qsizetype i = 0; i < clients.size(); ++i)
        pending.append(i);
    for (int depth = 0; depth < maxFrameDepth && !pending.isEmpty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(size_t(pending.size()));
        for (const qsizetype i : pending)
            cookies.push_back(xcb_query_tree(c, clients[i].topLevel));
        QList<qsizetype> next;
        for (size_t k = 0; k < cookies.size(); ++k) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies[k], nullptr));
            Client &client = clients[pending[qsizetype(k)]];
            if (!tree || tree->parent == m_root || tree->parent == XCB_NONE)
                continue;
            client.topLevel = tree->parent;
            next.append(pending[qsizetype(k)]);
        }
        pending = next;
    }
}

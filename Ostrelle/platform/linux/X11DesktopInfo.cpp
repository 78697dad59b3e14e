#include "X11DesktopInfo.h"

#include "PlatformLog.h"
#include "X11DesktopInfoPrivate.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>
#include <QSet>
#include <QSysInfo>

#include <xcb/randr.h>
#include <xcb/shape.h>

#include <algorithm>
#include <array>

namespace {

constexpr std::array atomNames{
    "_NET_CLIENT_LIST",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
    "_NET_WM_STRUT_PARTIAL",
    "_NET_WM_STRUT",
    "_NET_WM_PID",
    "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP",
    "EDID",
};

// Enough for any real desktop; a longer list is cut, not misread.
constexpr uint32_t maxListItems = 4096;

// A taskbar known only by the band it reserves: the band is at least this
// high, and the window filling it is wider than a tooltip and within a
// couple of pixels of the band's edges (a border, a hidden line).
constexpr int minimumBand = 10;
constexpr int minimumBandWidth = 50;
constexpr int bandSlack = 2;

xcb_get_property_cookie_t getProperty(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                      uint32_t longs)
{
    return xcb_get_property(c, 0, w, property, type, 0, longs);
}

// The bounds of a window's input shape, `rect` being the window: none when
// it takes input all over, or nowhere (which says nothing of what it draws).
std::optional<QRect> inputBounds(const xcb_shape_get_rectangles_reply_t *reply, const QRect &rect)
{
    if (!reply)
        return std::nullopt;
    const xcb_rectangle_t *parts = xcb_shape_get_rectangles_rectangles(reply);
    QRect bounds;
    for (int i = 0, n = xcb_shape_get_rectangles_rectangles_length(reply); i < n; ++i)
        bounds |= QRect(parts[i].x, parts[i].y, parts[i].width, parts[i].height);
    if (bounds.isEmpty())
        return std::nullopt;
    // Relative to the window's origin, and may reach over its border.
    const QRect inside = bounds.translated(rect.topLeft()).intersected(rect);
    if (inside == rect)
        return std::nullopt;
    return inside;
}

} // namespace

namespace X11 {

QList<quint32> cardinals(const xcb_get_property_reply_t *reply)
{
    QList<quint32> items;
    if (!reply || reply->format != 32)
        return items;
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(data[i]);
    return items;
}

QByteArray bytes(const xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
}

} // namespace X11

X11DesktopInfo::Private::Private(Options opts)
    : options(std::move(opts))
{
    if (options.ownPid == 0)
        options.ownPid = QCoreApplication::applicationPid();
    if (!(options.pixelsPerPoint > 0))
        options.pixelsPerPoint = 1.0;
    hostName = QSysInfo::machineHostName();

    display = X11::Connection::open(options.displayName);
    if (!display) {
        qCWarning(lcDesktop) << "cannot reach the X display" << options.displayName;
        return;
    }
    connection = display.get();
    root = display.root();

    // Travels with the atoms' round trip.
    xcb_prefetch_extension_data(connection, &xcb_shape_id);
    std::array<xcb_intern_atom_cookie_t, atomNames.size()> cookies{};
    for (size_t i = 0; i < atomNames.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(qstrlen(atomNames[i])), atomNames[i]);
    for (size_t i = 0; i < atomNames.size(); ++i) {
        if (auto reply = X11::fetch(connection, xcb_intern_atom_reply, cookies[i]))
            atoms.insert(atomNames[i], reply->atom);
    }

    // Output and CRTC queries need RandR 1.3 announced by this client.
    if (const auto *ext = xcb_get_extension_data(connection, &xcb_randr_id); ext && ext->present) {
        auto version = X11::fetch(connection, xcb_randr_query_version_reply, xcb_randr_query_version(connection, 1, 5));
        randr = version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 3));
        randrFirstEvent = ext->first_event;
    }
    // A dock's input shape tells what it draws.
    if (const auto *ext = xcb_get_extension_data(connection, &xcb_shape_id); ext && ext->present) {
        shape = true;
        shapeFirstEvent = ext->first_event;
    }
    if (options.followsChanges)
        watchRoot();
}

X11DesktopInfo::Private::~Private() = default;

QSize X11DesktopInfo::Private::rootSize() const
{
    auto g = X11::fetch(connection, xcb_get_geometry_reply, xcb_get_geometry(connection, root));
    return g ? QSize(g->width, g->height) : QSize();
}

bool X11DesktopInfo::Private::windowManagerAlive() const
{
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const QList<quint32> checkWindow = X11::cardinals(
        X11::fetch(connection, xcb_get_property_reply, getProperty(connection, root, check, XCB_ATOM_WINDOW, 1)).get());
    if (checkWindow.isEmpty())
        return false;
    // Its end is the window manager's.
    if (options.followsChanges)
        watch(checkWindow.first());
    const QList<quint32> self =
        X11::cardinals(X11::fetch(connection, xcb_get_property_reply,
                                  getProperty(connection, checkWindow.first(), check, XCB_ATOM_WINDOW, 1))
                           .get());
    return !self.isEmpty() && self.first() == checkWindow.first();
}

QList<xcb_window_t> X11DesktopInfo::Private::topLevels(bool *managed) const
{
    QList<xcb_window_t> windows;
    auto listCookie = getProperty(connection, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, maxListItems);
    const bool alive = windowManagerAlive();
    auto list = X11::fetch(connection, xcb_get_property_reply, listCookie);
    if (alive && list && list->type == XCB_ATOM_WINDOW && list->format == 32) {
        *managed = true;
        for (quint32 w : X11::cardinals(list.get()))
            windows.append(w);
        return windows;
    }
    *managed = false;
    auto tree = X11::fetch(connection, xcb_query_tree_reply, xcb_query_tree(connection, root));
    if (!tree)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0, n = xcb_query_tree_children_length(tree.get()); i < n; ++i)
        windows.append(children[i]);
    return windows;
}

QList<X11DesktopInfo::Private::Window> X11DesktopInfo::Private::describe(const QList<xcb_window_t> &ids) const
{
    struct Pending
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t type;
        xcb_get_property_cookie_t transientFor;
        xcb_get_property_cookie_t pid;
        xcb_get_geometry_cookie_t geometry;
    };
    // All requests first, then all replies: one round trip for the lot.
    QList<Pending> pending;
    pending.reserve(ids.size());
    for (xcb_window_t w : ids) {
        pending.append({xcb_get_window_attributes(connection, w),
                        getProperty(connection, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32),
                        getProperty(connection, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1),
                        getProperty(connection, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1),
                        xcb_get_geometry(connection, w)});
    }

    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    QSet<xcb_atom_t> known;
    for (const char *name : atomNames) {
        if (QByteArray(name).startsWith("_NET_WM_WINDOW_TYPE_"))
            known.insert(atom(name));
    }
    known.remove(XCB_NONE);

    QList<Window> windows;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const Pending &p = pending[i];
        auto attributes = X11::fetch(connection, xcb_get_window_attributes_reply, p.attributes);
        auto type = X11::fetch(connection, xcb_get_property_reply, p.type);
        auto transientFor = X11::fetch(connection, xcb_get_property_reply, p.transientFor);
        auto pid = X11::fetch(connection, xcb_get_property_reply, p.pid);
        auto geometry = X11::fetch(connection, xcb_get_geometry_reply, p.geometry);
        if (!attributes || !geometry)
            continue; // gone meanwhile

        Window w;
        w.id = ids[i];
        w.mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        w.overrideRedirect = attributes->override_redirect != 0;
        w.geometry = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        w.border = geometry->border_width;
        if (const QList<quint32> pids = X11::cardinals(pid.get()); !pids.isEmpty())
            w.pid = pids.first();

        // The first type this side knows decides, as EWMH asks; none at all
        // means normal, or a dialog for a transient window.
        w.type = X11::cardinals(transientFor.get()).isEmpty() ? WindowType::normal : WindowType::other;
        for (quint32 t : X11::cardinals(type.get())) {
            if (!known.contains(t))
                continue;
            w.type = t == dock ? WindowType::dock : t == normal ? WindowType::normal : WindowType::other;
            break;
        }
        windows.append(w);
    }
    return windows;
}

QList<xcb_window_t> X11DesktopInfo::Private::panelCandidates(QSet<xcb_window_t> *rootChildren) const
{
    // Not the client list alone: i3 lists no panel in it, icewm's taskbar is
    // its own window, and without a manager there is no list at all.
    bool managed = false;
    QList<xcb_window_t> windows = topLevels(&managed);
    auto tree = X11::fetch(connection, xcb_query_tree_reply, xcb_query_tree(connection, root));
    if (!tree)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    QList<xcb_query_tree_cookie_t> inside;
    inside.reserve(count);
    for (int i = 0; i < count; ++i) {
        rootChildren->insert(children[i]);
        inside.append(xcb_query_tree(connection, children[i]));
    }
    QSet<xcb_window_t> seen(windows.cbegin(), windows.cend());
    const auto add = [&](xcb_window_t w) {
        if (!seen.contains(w)) {
            seen.insert(w);
            windows.append(w);
        }
    };
    for (int i = 0; i < count; ++i)
        add(children[i]);
    // A frame's client: where a manager that lists no panel keeps one (i3).
    for (const xcb_query_tree_cookie_t &cookie : std::as_const(inside)) {
        auto frame = X11::fetch(connection, xcb_query_tree_reply, cookie);
        if (!frame)
            continue;
        const xcb_window_t *held = xcb_query_tree_children(frame.get());
        for (int k = 0, n = xcb_query_tree_children_length(frame.get()); k < n; ++k)
            add(held[k]);
    }
    return windows;
}

QList<X11DesktopInfo::Private::RawDock> X11DesktopInfo::Private::docks(const QList<RawScreen> &screens,
                                                                       const std::optional<QRect> &workArea) const
{
    QSet<xcb_window_t> rootChildren;
    QList<Window> described = describe(panelCandidates(&rootChildren));
    QList<Window> candidates;
    for (Window &w : described) {
        w.rootChild = rootChildren.contains(w.id);
        if (w.type != WindowType::dock)
            continue;
        // Before its struts are read: a change after that is heard of. A
        // hidden panel too, for when it shows again.
        if (options.followsChanges)
            watch(w.id, true);
        // Hidden panels often keep a placeholder of a pixel or a line.
        if (w.mapped && w.geometry.width() > 1 && w.geometry.height() > 1)
            candidates.append(w);
    }
    // Taskbars typed as no panel (fluxbox's toolbar, icewm's taskbar) show
    // only as the band the work area keeps free at the bottom of a screen,
    // and as the unmanaged window that fills it.
    QHash<xcb_window_t, StrutPartial> bandStruts;
    const QSize extent = workArea ? rootSize() : QSize();
    for (const RawScreen &screen : screens) {
        if (!workArea)
            break;
        const std::optional<qsizetype> found = bottomBand(screen.rect, *workArea, described);
        if (!found)
            continue;
        const Window &w = described[*found];
        const QRect frame = w.outerFrame();
        StrutPartial band;
        band.bottom = extent.height() - (workArea->y() + workArea->height());
        band.bottomStartX = frame.x();
        band.bottomEndX = frame.x() + frame.width() - 1;
        bandStruts.insert(w.id, band);
        if (options.followsChanges)
            watch(w.id);
        candidates.append(w);
    }

    struct Pending
    {
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t partial;
        xcb_get_property_cookie_t strut;
        xcb_get_property_cookie_t machine;
        std::optional<xcb_shape_get_rectangles_cookie_t> input;
    };
    QList<Pending> pending;
    for (const Window &w : std::as_const(candidates)) {
        pending.append({xcb_translate_coordinates(connection, w.id, root, 0, 0),
                        getProperty(connection, w.id, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 12),
                        getProperty(connection, w.id, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 4),
                        getProperty(connection, w.id, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 64), std::nullopt});
        // Asked with the rest, so no round trip of its own; a taskbar known
        // only by its band draws all of its window, and a strip (a hidden
        // panel's handle) is no panel whatever it takes input on.
        if (shape && w.type == WindowType::dock && std::min(w.geometry.width(), w.geometry.height()) >= minimumBand)
            pending.last().input = xcb_shape_get_rectangles(connection, w.id, XCB_SHAPE_SK_INPUT);
    }
    // Asked only for a plain strut, which runs along a whole edge.
    std::optional<QSize> rootExtent;

    QList<RawDock> result;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const Window &w = candidates[i];
        auto origin = X11::fetch(connection, xcb_translate_coordinates_reply, pending[i].origin);
        auto partial = X11::fetch(connection, xcb_get_property_reply, pending[i].partial);
        auto strut = X11::fetch(connection, xcb_get_property_reply, pending[i].strut);
        auto machine = X11::fetch(connection, xcb_get_property_reply, pending[i].machine);
        const auto input = pending[i].input ? X11::fetch(connection, xcb_shape_get_rectangles_reply, *pending[i].input)
                                            : X11::Reply<xcb_shape_get_rectangles_reply_t>();
        if (!origin)
            continue;
        // Ours: the same process on the same host (a missing host is local).
        const QByteArray host = X11::bytes(machine.get());
        if (w.pid == options.ownPid && (host.isEmpty() || QString::fromLocal8Bit(host) == hostName))
            continue;

        RawDock dock;
        dock.id = w.id;
        dock.rect = QRect(origin->dst_x, origin->dst_y, w.geometry.width(), w.geometry.height());
        if (const auto band = bandStruts.constFind(w.id); band != bandStruts.cend()) {
            // Its border is part of the bar as drawn.
            dock.rect = QRect(w.geometry.topLeft(), w.outerFrame().size());
            dock.strut = *band;
        } else if (const QList<quint32> v = X11::cardinals(partial.get()); v.size() >= 12) {
            dock.strut = StrutPartial{int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]),  int(v[5]),
                                      int(v[6]), int(v[7]), int(v[8]), int(v[9]), int(v[10]), int(v[11])};
        } else if (const QList<quint32> s = X11::cardinals(strut.get()); s.size() >= 4) {
            if (!rootExtent)
                rootExtent = rootSize();
            dock.strut = StrutPartial::whole(int(s[0]), int(s[1]), int(s[2]), int(s[3]), *rootExtent);
        }
        dock.input = inputBounds(input.get(), dock.rect);
        result.append(dock);
    }
    return result;
}

std::optional<qsizetype> X11DesktopInfo::Private::bottomBand(const QRect &screen, const QRect &workArea,
                                                             const QList<Window> &windows) const
{
    const int screenBottom = screen.y() + screen.height();
    const int areaBottom = workArea.y() + workArea.height();
    const int band = screenBottom - areaBottom;
    if (band < minimumBand || band > screen.height() / 3 || workArea.x() >= screen.x() + screen.width()
        || workArea.x() + workArea.width() <= screen.x())
        return std::nullopt;
    std::optional<qsizetype> best;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const Window &w = windows[i];
        // Managed windows are framed and typed by their manager; ours are
        // no panel.
        if (!w.rootChild || !w.overrideRedirect || !w.mapped || w.type == WindowType::dock || w.pid == options.ownPid)
            continue;
        const QRect r = w.outerFrame();
        const int bottom = r.y() + r.height();
        // It fills the band: from its top edge to the screen's bottom edge.
        if (std::abs(r.y() - areaBottom) > bandSlack || std::abs(bottom - screenBottom) > bandSlack
            || r.width() <= minimumBandWidth || !screen.contains(r.center()))
            continue;
        if (!best || r.width() > windows[*best].outerFrame().width())
            best = i;
    }
    return best;
}

std::optional<QRect> X11DesktopInfo::Private::workArea() const
{
    // Asked before the window manager check, so that they share its round trips.
    auto desktopCookie = getProperty(connection, root, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    auto areaCookie = getProperty(connection, root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, maxListItems);
    if (!windowManagerAlive()) {
        xcb_discard_reply(connection, desktopCookie.sequence);
        xcb_discard_reply(connection, areaCookie.sequence);
        return std::nullopt;
    }
    const QList<quint32> desktop = X11::cardinals(X11::fetch(connection, xcb_get_property_reply, desktopCookie).get());
    const QList<quint32> areas = X11::cardinals(X11::fetch(connection, xcb_get_property_reply, areaCookie).get());
    const qsizetype index = desktop.isEmpty() ? 0 : qsizetype(desktop.first());
    if (areas.size() < (index + 1) * 4)
        return std::nullopt;
    const QRect area{int(areas[index * 4]), int(areas[index * 4 + 1]), int(areas[index * 4 + 2]),
                     int(areas[index * 4 + 3])};
    if (area.isEmpty())
        return std::nullopt;
    return area;
}

QRectF X11DesktopInfo::Private::toPoints(const QRect &rect, const QRectF &primary) const
{
    const double s = options.pixelsPerPoint;
    const QRectF r(rect.x() / s, rect.y() / s, rect.width() / s, rect.height() / s);
    return DesktopInfo::fromTopDown(r, primary);
}

QRectF X11DesktopInfo::Private::primaryRect(const QList<RawScreen> &screens) const
{
    // No screens: not even the root window answered.
    if (screens.isEmpty())
        return {};
    const QRect p = screens.first().rect;
    const double s = options.pixelsPerPoint;
    return {p.x() / s, p.y() / s, p.width() / s, p.height() / s};
}

X11DesktopInfo::StrutPartial X11DesktopInfo::StrutPartial::whole(int left, int right, int top, int bottom, QSize root)
{
    const int lastX = std::max(0, root.width() - 1);
    const int lastY = std::max(0, root.height() - 1);
    return {left, right, top, bottom, 0, lastY, 0, lastY, 0, lastX, 0, lastX};
}

X11DesktopInfo::X11DesktopInfo()
    : X11DesktopInfo(Options{})
{
}

X11DesktopInfo::X11DesktopInfo(Options options)
    : d(std::make_unique<Private>(std::move(options)))
{
}

X11DesktopInfo::~X11DesktopInfo() = default;

bool X11DesktopInfo::isConnected() const
{
    return d->connected();
}

QList<DesktopInfo::DockWindow> X11DesktopInfo::dockWindows() const
{
    if (d->following()) {
        const QMutexLocker lock(&d->lock);
        return d->currentRecords().dockWindows;
    }
    if (!d->connected())
        return {};
    const QList<Private::RawScreen> screens = d->screens(false);
    const QList<Private::RawDock> docks = d->docks(screens, d->workArea());
    if (docks.isEmpty())
        return {};
    return d->dockWindowsFrom(docks, d->primaryRect(screens));
}

QList<DesktopInfo::DockWindow> X11DesktopInfo::Private::dockWindowsFrom(const QList<RawDock> &docks,
                                                                        const QRectF &primary) const
{
    const double s = options.pixelsPerPoint;
    QList<DockWindow> result;
    for (const RawDock &raw : docks) {
        DockWindow dock;
        dock.window = raw.id;
        dock.frame = toPoints(raw.rect, primary);
        if (raw.strut)
            dock.struts = {raw.strut->left / s, raw.strut->right / s, raw.strut->top / s, raw.strut->bottom / s};
        if (raw.input)
            dock.inputBounds = toPoints(*raw.input, primary);
        result.append(dock);
    }
    return result;
}

std::optional<QRectF> X11DesktopInfo::workArea() const
{
    if (d->following()) {
        const QMutexLocker lock(&d->lock);
        const Private::State &state = d->state();
        if (!state.workArea)
            return std::nullopt;
        return d->toPoints(*state.workArea, d->primaryRect(state.screens));
    }
    if (!d->connected())
        return std::nullopt;
    const std::optional<QRect> area = d->workArea();
    if (!area)
        return std::nullopt;
    return d->toPoints(*area, d->primaryRect(d->screens(false)));
}

std::optional<QPointF> X11DesktopInfo::pointer() const
{
    if (!d->connected())
        return std::nullopt;
    std::optional<QMutexLocker<QMutex>> lock;
    if (d->following())
        lock.emplace(&d->lock);
    auto cookie = xcb_query_pointer(d->connection, d->root);
    // The primary screen's place turns root pixels into desktop points.
    const QRectF primary = d->following() ? d->primaryRect(d->state().screens) : d->primaryRect(d->screens(false));
    auto reply = X11::fetch(d->connection, xcb_query_pointer_reply, cookie);
    if (!reply || !reply->same_screen)
        return std::nullopt;
    return d->toPoints(QRect(reply->root_x, reply->root_y, 1, 1), primary).center();
}

DesktopInfo::EstimateInputs X11DesktopInfo::estimateInputs() const
{
    if (d->following()) {
        const QMutexLocker lock(&d->lock);
        // The window list the estimate counts changes with the state.
        d->state();
        if (!d->estimateCache)
            d->estimateCache = d->estimate();
        return *d->estimateCache;
    }
    if (!d->connected())
        return {};
    return d->estimate();
}

DesktopInfo::EstimateInputs X11DesktopInfo::Private::estimate() const
{
    // No pinned launchers to read: every application with a normal window
    // counts as running outside them, once per WM_CLASS.
    bool managed = false;
    QList<xcb_get_property_cookie_t> cookies;
    for (const Window &w : describe(topLevels(&managed))) {
        if (w.type != WindowType::normal || w.overrideRedirect || (!managed && !w.mapped))
            continue;
        cookies.append(getProperty(connection, w.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 64));
    }
    QSet<QByteArray> classes;
    for (const auto &cookie : std::as_const(cookies)) {
        // "instance\0class\0": the class names the application.
        const QList<QByteArray> parts =
            X11::bytes(X11::fetch(connection, xcb_get_property_reply, cookie).get()).split('\0');
        const QByteArray name = parts.size() > 1 && !parts[1].isEmpty() ? parts[1] : parts.value(0);
        if (!name.isEmpty())
            classes.insert(name);
    }
    EstimateInputs inputs;
    inputs.extra = int(classes.size());
    return inputs;
}

bool DesktopInfo::displayAnswers(const QByteArray &displayName)
{
    return bool(X11::Connection::open(displayName));
}

std::unique_ptr<DesktopInfo> DesktopInfo::createNative(bool followingChanges)
{
    X11DesktopInfo::Options options;
    options.followsChanges = followingChanges;
    // X11 measures in device pixels, the application in Qt's points: on a
    // scaled desktop (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, Xft.dpi) the
    // two differ by the screen's device pixel ratio.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        options.pixelsPerPoint = screen->devicePixelRatio();
    return std::make_unique<X11DesktopInfo>(options);
}

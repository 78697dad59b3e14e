#include "X11WindowShaper.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "X11StackKeeper.h"
#include "X11Connection.h"
#include "XcbReply.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using X11::Reply;

// EWMH _NET_WM_STATE actions.
constexpr uint32_t stateRemove = 0;
constexpr uint32_t stateAdd = 1;
// Source indications: a normal application, a pager.
constexpr uint32_t sourceApplication = 1;
constexpr uint32_t sourcePager = 2;

std::vector<xcb_rectangle_t> rectangles(const QRegion &region)
{
    std::vector<xcb_rectangle_t> out;
    out.reserve(size_t(region.rectCount()));
    for (const QRect &r : region) {
        out.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    }
    return out;
}

// Where there is no X server: nothing to shape, and Qt's own translucency
// needs no fallback.
class NoShaper final : public WindowShaper
{
public:
    void setInputRegion(WId, const QRegion &) override {}
    void setBoundingRegion(WId, const std::optional<QRegion> &) override {}
    bool hasCompositor() const override { return true; }
    void keepStacked(WId, Level) override {}
    void takeKeyboard(WId) override {}
    void returnKeyboard(WId) override {}
    void setSkipsTaskbar(WId, bool) override {}
};

} // namespace

std::unique_ptr<WindowShaper> WindowShaper::createNative()
{
    if (auto x11 = X11WindowShaper::forQt())
        return x11;
    return std::make_unique<NoShaper>();
}

void WindowShaper::floatsWhereTiled(QWindow &window)
{
    // A dialog is what tiling managers float; the normal type after it keeps
    // the window ordinary to the rest. Qt's xcb platform writes the types
    // from this property (its dialog 0x80, normal 0x01) whenever it sets the
    // window's flags; a window it has made already gets them here.
    constexpr int dialog = 0x80;
    constexpr int normal = 0x01;
    window.setProperty("_q_xcb_wm_window_type", dialog | normal);
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c || !window.handle())
        return;
    const auto atom = [c](const char *name) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_NONE);
    };
    const std::array<xcb_atom_t, 2> types{atom("_NET_WM_WINDOW_TYPE_DIALOG"), atom("_NET_WM_WINDOW_TYPE_NORMAL")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, uint32_t(types.size()), types.data());
    xcb_flush(c);
}

std::optional<QString> WindowShaper::managerWithoutDesktopLevel()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    const X11WindowShaper shaper(c, X11WindowShaper::screenNumber(qgetenv("DISPLAY")));
    const QString name = shaper.windowManagerName();
    if (X11WindowShaper::losesDesktopLevel(name))
        return name;
    return std::nullopt;
}

bool X11WindowShaper::losesDesktopLevel(const QString &managerName)
{
    // Measured: both restack their windows under the board each time the
    // keeper lowers it, also when it goes to the very bottom (metacity) or
    // only there (mutter, whose full-screen guard window then takes every
    // click meant for the board). GNOME Shell is mutter. The whole name:
    // managers derived from them name themselves after them ("Metacity
    // (Marco)") and keep the level.
    for (const char *defeats : {"Metacity", "Mutter", "GNOME Shell"}) {
        if (managerName.compare(QLatin1String(defeats), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

X11WindowShaper::X11WindowShaper(xcb_connection_t *connection, int screenNumber)
    : m_connection(connection)
    , m_screenNumber(screenNumber)
{
    m_root = X11::rootOf(m_connection, screenNumber);

    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(m_connection, &xcb_shape_id);
    m_hasShape = shape && shape->present;
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // Regions need XFixes 2; the version request is obligatory before use.
        Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 5, 0), nullptr));
        m_hasXFixes = version && version->major_version >= 2;
    }
    m_compositorSelection = atom(("_NET_WM_CM_S" + QByteArray::number(screenNumber)).constData());
    m_xwayland = isXWayland(m_connection, m_root);
}

bool X11WindowShaper::isXWayland(xcb_connection_t *c, uint32_t root)
{
    static constexpr char extension[] = "XWAYLAND";
    Reply<xcb_query_extension_reply_t> own(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof extension - 1, extension), nullptr));
    if (own && own->present)
        return true;
    // Older servers have no extension of their own, but name every output
    // after themselves.
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (root == XCB_NONE || !randr || !randr->present)
        return false;
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (!resources)
        return false;
    const xcb_randr_output_t *outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < count; ++i) {
        Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
        if (!info)
            continue;
        const QByteArray name(reinterpret_cast<const char *>(xcb_randr_get_output_info_name(info.get())),
                              xcb_randr_get_output_info_name_length(info.get()));
        if (name.startsWith("XWAYLAND"))
            return true;
    }
    return false;
}

X11WindowShaper::~X11WindowShaper() = default;

std::unique_ptr<X11WindowShaper> X11WindowShaper::forQt()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11WindowShaper>(x11->connection(), screenNumber(qgetenv("DISPLAY")));
}

int X11WindowShaper::screenNumber(const QByteArray &displayName)
{
    const qsizetype colon = displayName.lastIndexOf(':');
    const qsizetype dot = displayName.indexOf('.', colon < 0 ? 0 : colon);
    if (colon < 0 || dot < 0)
        return 0;
    bool ok = false;
    const int n = displayName.mid(dot + 1).toInt(&ok);
    return ok && n >= 0 ? n : 0;
}

uint32_t X11WindowShaper::atom(const char *name) const
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

void X11WindowShaper::setInputRegion(WId window, const QRegion &region)
{
    const auto w = xcb_window_t(window);
    if (m_hasXFixes) {
        const std::vector<xcb_rectangle_t> rects = rectangles(region);
        const xcb_xfixes_region_t r = xcb_generate_id(m_connection);
        xcb_xfixes_create_region(m_connection, r, uint32_t(rects.size()), rects.data());
        xcb_xfixes_set_window_shape_region(m_connection, w, XCB_SHAPE_SK_INPUT, 0, 0, r);
        xcb_xfixes_destroy_region(m_connection, r);
    } else if (m_hasShape) {
        const std::vector<xcb_rectangle_t> rects = rectangles(region);
        xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
                             uint32_t(rects.size()), rects.data());
    }
    xcb_flush(m_connection);
}

void X11WindowShaper::setBoundingRegion(WId window, const std::optional<QRegion> &region)
{
    if (!m_hasShape)
        return;
    const auto w = xcb_window_t(window);
    if (region) {
        const std::vector<xcb_rectangle_t> rects = rectangles(*region);
        xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
                             uint32_t(rects.size()), rects.data());
    } else {
        // No mask: back to the window's plain rectangle.
        xcb_shape_mask(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, w, 0, 0, XCB_NONE);
    }
    xcb_flush(m_connection);
}

bool X11WindowShaper::hasCompositor() const
{
    if (m_compositorSelection == XCB_NONE)
        return false;
    // One round trip: asked on every layout, so a compositor that starts or
    // stops later is noticed.
    Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_compositorSelection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

void X11WindowShaper::sendState(uint32_t window, bool add, uint32_t first, uint32_t second)
{
    askManager(window, "_NET_WM_STATE", {add ? stateAdd : stateRemove, first, second, sourceApplication});
}

void X11WindowShaper::askManager(uint32_t window, const char *message, std::array<uint32_t, 4> data)
{
    // A message to the root, as EWMH has clients ask the window manager.
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(message);
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

void X11WindowShaper::setSkipsTaskbar(WId window, bool skip)
{
    if (m_root == XCB_NONE)
        return;
    sendState(xcb_window_t(window), skip, atom("_NET_WM_STATE_SKIP_TASKBAR"));
    xcb_flush(m_connection);
}

void X11WindowShaper::keepStacked(WId window, Level level)
{
    if (!m_stackKeeper) {
        m_stackKeeper = X11StackKeeper::connect();
        if (m_stackKeeper)
            m_stackKeeper->setOnCompositorStart(m_onCompositorStart);
    }
    if (m_stackKeeper)
        m_stackKeeper->keep(uint32_t(window), level);
}

void X11WindowShaper::stopKeeping(WId window)
{
    if (m_stackKeeper)
        m_stackKeeper->forget(uint32_t(window));
}

void X11WindowShaper::setOnCompositorStart(std::function<void()> f)
{
    m_onCompositorStart = std::move(f);
    if (m_stackKeeper)
        m_stackKeeper->setOnCompositorStart(m_onCompositorStart);
}

void X11WindowShaper::takeKeyboard(WId window)
{
    const auto w = xcb_window_t(window);
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    if (focus && focus->focus != w)
        m_previousFocus = focus->focus;
    // No window manager hands an unmanaged window the focus, and a request
    // with an older time than the last focus change would be ignored.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

void X11WindowShaper::returnKeyboard(WId window)
{
    const uint32_t previous = std::exchange(m_previousFocus, XCB_NONE);
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // Someone else took it meanwhile: theirs to keep. A window manager may
    // have let it fall to the pointer's window: still ours to give back.
    if (!focus
        || (focus->focus != xcb_window_t(window) && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT
            && focus->focus != XCB_NONE))
        return;
    Reply<xcb_get_window_attributes_reply_t> shown;
    if (previous != XCB_NONE && previous != XCB_INPUT_FOCUS_POINTER_ROOT && previous != m_root) {
        shown.reset(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, previous), nullptr));
    }
    if (!shown || shown->map_state != XCB_MAP_STATE_VIEWABLE) {
        // Nobody to give it to: where the pointer is, as without a manager.
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    } else {
        // Through the manager where one runs, so that it knows which window
        // is active; as a pager asks, which no focus-stealing rule refuses.
        if (hasWindowManager())
            askManager(previous, "_NET_ACTIVE_WINDOW", {sourcePager, XCB_CURRENT_TIME, 0, 0});
        // A window the manager does not know (its own focus window, say)
        // ignores the message: the server hands the focus over all the same.
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, previous, XCB_CURRENT_TIME);
    }
    xcb_flush(m_connection);
}

QString X11WindowShaper::windowManagerName() const
{
    if (m_root == XCB_NONE)
        return {};
    // EWMH: the check window names itself and carries the manager's name.
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const auto window = [this, check](xcb_window_t of) -> xcb_window_t {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, of, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_NONE;
        return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t manager = window(m_root);
    if (manager == XCB_NONE || window(manager) != manager)
        return {};
    Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, manager, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 64),
        nullptr));
    if (!name || name->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name.get())),
                             xcb_get_property_value_length(name.get()));
}

bool X11WindowShaper::hasWindowManager() const
{
    Reply<xcb_get_selection_owner_reply_t> wm(xcb_get_selection_owner_reply(
        m_connection,
        xcb_get_selection_owner(m_connection, atom(("WM_S" + QByteArray::number(m_screenNumber)).constData())),
        nullptr));
    return wm && wm->owner != XCB_NONE;
}

#include "X11PointerWatch.h"

#include "PlatformLog.h"
#include "X11Connection.h"
#include "X11WindowShaper.h"
#include "XcbReply.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using X11::Reply;

// Raw events keep coming during another client's grab only for clients that
// announce 2.1 or later; 2.2 is the newest the selection below needs.
constexpr uint16_t inputMajor = 2;
constexpr uint16_t inputMinor = 2;

// How often the warp watch asks where the pointer is.
constexpr int warpCheckMs = 500;

// Without an X server (the offscreen platform): Qt's own idea of the pointer,
// and no word of motion.
class CursorOnlyWatch final : public PointerWatch
{
public:
    std::optional<QPoint> position() const override { return QCursor::pos(); }
    void setOnMove(std::function<void()>) override {}
    bool reportsMoves() const override { return false; }
};

QList<X11PointerWatch::ScreenScale> qtScreens()
{
    QList<X11PointerWatch::ScreenScale> out;
    if (!qGuiApp)
        return out;
    // Primary first: it takes points on no screen, as in Qt.
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        out.append({screen->geometry(), screen->devicePixelRatio()});
    return out;
}

} // namespace

std::unique_ptr<PointerWatch> PointerWatch::createNative()
{
    // Only beside Qt's own X connection: elsewhere X coordinates would not
    // be Qt's. Qt connects to the display in DISPLAY as well.
    if (qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (auto x11 = X11PointerWatch::connect())
            return x11;
    }
    return std::make_unique<CursorOnlyWatch>();
}

std::unique_ptr<X11PointerWatch> X11PointerWatch::connect(const QByteArray &displayName)
{
    X11::Connection connection = X11::Connection::open(displayName);
    if (!connection)
        return nullptr;
    return std::unique_ptr<X11PointerWatch>(
        new X11PointerWatch(std::move(connection), X11::Connection::open(displayName)));
}

X11PointerWatch::X11PointerWatch(X11::Connection connection, X11::Connection positions)
    : m_connection(std::move(connection))
    , m_root(m_connection.root())
{
    if (m_root != XCB_NONE)
        m_xwayland = X11WindowShaper::isXWayland(m_connection.get(), m_root);
    if (m_root == XCB_NONE || !selectRawMotion()) {
        qCInfo(lcPointer) << "no raw pointer motion from the X server; the pointer is checked only periodically";
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readEvents(); });
    // Events read while the selection's reply was awaited.
    takeQueuedEvents();
    // Where the pointer starts is no news.
    setKnown(devicePosition());
    m_stopWarpWatch = ::eventfd(0, EFD_CLOEXEC);
    if (positions && m_stopWarpWatch >= 0)
        m_warpWatch = std::thread([this, p = std::move(positions)]() mutable { watchWarps(std::move(p)); });
    else
        qCInfo(lcPointer) << "no warp watch: a pointer put somewhere by a program goes unnoticed until it moves";
}

X11PointerWatch::~X11PointerWatch()
{
    stopWarpWatch();
}

void X11PointerWatch::stopWarpWatch()
{
    if (m_warpWatch.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stopWarpWatch, &one, sizeof one);
        m_warpWatch.join();
    }
    if (m_stopWarpWatch >= 0)
        ::close(std::exchange(m_stopWarpWatch, -1));
}

void X11PointerWatch::watchWarps(X11::Connection positions)
{
    xcb_connection_t *c = positions.get();
    const uint32_t root = positions.root();
    pollfd stop{m_stopWarpWatch, POLLIN, 0};
    // Where it is now, then again after each pause until told to stop;
    // between the questions nothing runs.
    do {
        Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
        if (!pointer) {
            if (xcb_connection_has_error(c))
                return;
            continue;
        }
        const std::optional<QPoint> now = positionOf(pointer.get());
        // Compared with what the main thread knows, not with the last
        // answer here: a warp may end where this thread saw the pointer
        // last, while device motion in between told the main thread of
        // somewhere else.
        if (now != known()) {
            // Queued to the notifier, which lives until this thread is joined.
            QMetaObject::invokeMethod(
                m_notifier.get(), [this] { positionChanged(); }, Qt::QueuedConnection);
        }
    } while (::poll(&stop, 1, warpCheckMs) == 0);
}

void X11PointerWatch::positionChanged()
{
    // Motion sent before the change was seen is on the socket by now, and
    // its call is due. Otherwise the pointer is where it is now: a warp, or
    // motion whose call the main thread had before a warp came after it.
    readEvents();
    if (!m_callDue && devicePosition() != known())
        callSoon();
}

std::optional<QPoint> X11PointerWatch::known() const
{
    const std::lock_guard lock(m_knownLock);
    return m_known;
}

void X11PointerWatch::setKnown(std::optional<QPoint> position) const
{
    const std::lock_guard lock(m_knownLock);
    m_known = position;
}

bool X11PointerWatch::selectRawMotion()
{
    xcb_connection_t *c = m_connection.get();
    const xcb_query_extension_reply_t *input = xcb_get_extension_data(c, &xcb_input_id);
    if (!input || !input->present)
        return false;
    // Version 2 events travel as generic events: a server without those
    // takes the selection below and never sends a single one.
    static constexpr char genericEvents[] = "Generic Event Extension";
    Reply<xcb_query_extension_reply_t> generic(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof genericEvents - 1, genericEvents), nullptr));
    if (!generic || !generic->present)
        return false;
    Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, inputMajor, inputMinor), nullptr));
    if (!version || version->major_version < 2)
        return false;
    if (version->major_version == 2 && version->minor_version < 1)
        qCInfo(lcPointer) << "X input 2.0 only: drags in other applications go unnoticed";

    struct
    {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, m_root, 1, &mask.head)));
    if (error)
        return false;
    m_inputOpcode = input->major_opcode;
    if (m_xwayland) {
        // The root hears of the pointer leaving the X windows for a Wayland
        // one (it enters the root) and of its coming back: no motion does.
        const uint32_t crossing = XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &crossing);
        xcb_flush(c);
    }
    return true;
}

bool X11PointerWatch::isMove(const void *event) const
{
    const uint8_t type = static_cast<const xcb_generic_event_t *>(event)->response_type & 0x7f;
    if (m_xwayland && (type == XCB_ENTER_NOTIFY || type == XCB_LEAVE_NOTIFY))
        return true;
    return isRawMotion(event);
}

std::optional<QPoint> X11PointerWatch::positionOf(const void *reply) const
{
    const auto *pointer = static_cast<const xcb_query_pointer_reply_t *>(reply);
    // On another X screen the coordinates are that screen's.
    if (!pointer || !pointer->same_screen)
        return std::nullopt;
    // XWayland puts the pointer on the root, at the last place it saw it
    // over one of its windows, once it went over a Wayland window.
    if (m_xwayland && pointer->child == XCB_NONE)
        return std::nullopt;
    return QPoint(pointer->root_x, pointer->root_y);
}

bool X11PointerWatch::isRawMotion(const void *event) const
{
    const auto *generic = static_cast<const xcb_ge_generic_event_t *>(event);
    return (generic->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == m_inputOpcode
        && generic->event_type == XCB_INPUT_RAW_MOTION;
}

void X11PointerWatch::readEvents()
{
    xcb_connection_t *c = m_connection.get();
    bool moved = false;
    // Drain to the end: the notifier fires again only for bytes still unread.
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)})
        moved = isMove(event.get()) || moved;
    if (xcb_connection_has_error(c)) {
        // A closed socket stays readable: stop listening or spin for ever.
        qCWarning(lcPointer) << "lost the X connection; the pointer is no longer watched";
        m_notifier->setEnabled(false);
    }
    if (moved)
        callSoon();
}

void X11PointerWatch::takeQueuedEvents() const
{
    bool moved = false;
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_queued_event(m_connection.get())})
        moved = isMove(event.get()) || moved;
    if (moved)
        callSoon();
}

void X11PointerWatch::callSoon() const
{
    if (m_callDue || !m_notifier)
        return;
    m_callDue = true;
    // One call for everything read before the loop comes round; the notifier
    // is the context, so a call still due dies with the watch.
    QMetaObject::invokeMethod(
        m_notifier.get(), [this] { deliver(); }, Qt::QueuedConnection);
}

void X11PointerWatch::deliver() const
{
    // Where this call tells of, whether or not the callback asks. Motion the
    // question reads is in its answer: still part of this call.
    setKnown(devicePosition());
    m_callDue = false;
    // A copy: the callback may replace itself.
    if (const std::function<void()> call = m_onMove)
        call();
}

void X11PointerWatch::setOnMove(std::function<void()> onMove)
{
    m_onMove = std::move(onMove);
}

std::optional<QPoint> X11PointerWatch::position() const
{
    const std::optional<QPoint> devicePixels = devicePosition();
    setKnown(devicePixels);
    if (!devicePixels)
        return std::nullopt;
    return logicalPosition(*devicePixels, qtScreens());
}

std::optional<QPoint> X11PointerWatch::devicePosition() const
{
    xcb_connection_t *c = m_connection.get();
    if (m_root == XCB_NONE || xcb_connection_has_error(c))
        return std::nullopt;
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, m_root), nullptr));
    takeQueuedEvents();
    return positionOf(pointer.get());
}

QPoint X11PointerWatch::logicalPosition(QPoint devicePixels, const QList<ScreenScale> &screens)
{
    if (screens.isEmpty())
        return devicePixels;
    const ScreenScale *on = &screens.first();
    for (const ScreenScale &screen : screens) {
        const QRect native(screen.geometry.topLeft(),
                           QSize(int(std::lround(screen.geometry.width() * screen.devicePixelRatio)),
                                 int(std::lround(screen.geometry.height() * screen.devicePixelRatio))));
        if (native.contains(devicePixels)) {
            on = &screen;
            break;
        }
    }
    if (on->devicePixelRatio <= 0)
        return devicePixels;
    const QPoint origin = on->geometry.topLeft();
    return origin + (devicePixels - origin) / on->devicePixelRatio;
}

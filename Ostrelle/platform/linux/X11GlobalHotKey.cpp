/*
 * Grabs Control+Mod1+Mod4+D on the root window and calls a callback for each press. It uses an X
 * connection of its own, whose socket a QSocketNotifier watches, so presses arrive through Qt's
 * event loop in readEvents(). The constructor looks up the key code and the NumLock bit once;
 * grab() and ungrab() both build on them and must use the same modifier variants.
 */
#include "X11GlobalHotKey.h"

#include "PlatformLog.h"
#include "X11Connection.h"
#include "XcbReply.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace {

using X11::Reply;

constexpr uint32_t keysymLowerD = 0x0064;
constexpr uint32_t keysymUpperD = 0x0044;
constexpr uint32_t keysymNumLock = 0xff7f;
constexpr uint16_t baseModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

} // namespace

// Searches the whole keyboard map and returns the first key code, in key code order, that carries
// one of `keysyms` in any column. 0 means not found; X key codes start at 8, so it cannot be a
// real one.
uint8_t X11GlobalHotKey::keyCodeFor(xcb_connection_t *c, std::initializer_list<uint32_t> keysyms)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr));
    if (!map || map->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(map.get());
    for (int i = 0; i < length; ++i) {
        for (uint32_t wanted : keysyms) {
            // The table holds one row of keysyms per key code. With a lowest code of 8 and 7
            // keysyms per row, index 212 is in row 30, which is key code 38.
            if (syms[i] == wanted)
                return uint8_t(setup->min_keycode + i / map->keysyms_per_keycode);
        }
    }
    return 0;
}

namespace {

// The modifier bit NumLock sets; Mod2 on nearly every keyboard map.
uint16_t numLockMask(xcb_connection_t *c)
{
    const uint8_t numLock = X11GlobalHotKey::keyCodeFor(c, {keysymNumLock});
    Reply<xcb_get_modifier_mapping_reply_t> mods(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    // Unused slots of the modifier map hold 0, so a NumLock key that was not found would match one
    // of them.
    if (numLock != 0 && mods) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mods.get());
        for (int mod = 0; mod < 8; ++mod) {
            for (int k = 0; k < mods->keycodes_per_modifier; ++k) {
                // One row per modifier, from Shift as bit 0 to Mod5 as bit 7. A match in row 4
                // gives 1 << 4, which is Mod2.
                if (codes[mod * mods->keycodes_per_modifier + k] == numLock)
                    return uint16_t(1u << mod);
            }
        }
    }
    return XCB_MOD_MASK_2;
}

// The server serves the requests of different clients in no fixed order: a
// round trip makes sure an ungrab took effect before another client may grab.
void waitForServer(xcb_connection_t *c)
{
    // The server handles one client's requests in order, so this reply comes only after the
    // ungrabs sent before it.
    Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

std::unique_ptr<GlobalHotKey> GlobalHotKey::createNative()
{
    // Only beside Qt's own X connection (which reads DISPLAY as well).
    if (qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        // A connection that fails to open falls through to the key that never grabs, so the caller
        // gets an object in either case.
        if (auto x11 = X11GlobalHotKey::connect())
            return x11;
    }
    // No X11: a key that never grabs.
    class Absent final : public GlobalHotKey
    {
        bool grab() override { return false; }
        void ungrab() override {}
        void setOnPress(std::function<void()>) override {}
    };
    return std::make_unique<Absent>();
}

std::unique_ptr<X11GlobalHotKey> X11GlobalHotKey::connect(const QByteArray &displayName)
{
    X11::Connection connection = X11::Connection::open(displayName);
    if (!connection)
        return nullptr;
    return std::unique_ptr<X11GlobalHotKey>(new X11GlobalHotKey(std::move(connection)));
}

// The root is read from the member, as the parameter has been moved from by then; m_connection
// must stay declared before m_root.
X11GlobalHotKey::X11GlobalHotKey(X11::Connection connection)
    : m_connection(std::move(connection))
    , m_root(m_connection.root())
{
    xcb_connection_t *c = m_connection.get();
    m_keyCode = keyCodeFor(c, {keysymLowerD, keysymUpperD});
    m_numLockMask = numLockMask(c);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readEvents(); });
}

X11GlobalHotKey::~X11GlobalHotKey()
{
    // First, so that no event reaches readEvents() during the teardown.
    m_notifier.reset();
    // While the connection is still open: it closes after this.
    ungrab();
}

// A grab matches the modifier state exactly, so NumLock or CapsLock being on would hide the key.
// With NumLock on Mod2 the four masks are 0x4c, 0x5c, 0x4e and 0x5e.
std::vector<uint16_t> X11GlobalHotKey::modifierVariants() const
{
    return {baseModifiers, uint16_t(baseModifiers | m_numLockMask), uint16_t(baseModifiers | XCB_MOD_MASK_LOCK),
            uint16_t(baseModifiers | m_numLockMask | XCB_MOD_MASK_LOCK)};
}

// Holds all four variants or none; calling it again while held changes nothing.
bool X11GlobalHotKey::grab()
{
    if (m_grabbed)
        return true;
    // Key code 0 means any key to the server: grabbing it would take every key pressed with these
    // modifiers.
    if (m_root == 0 || m_keyCode == 0)
        return false;
    xcb_connection_t *c = m_connection.get();
    std::vector<xcb_void_cookie_t> cookies;
    for (uint16_t mods : modifierVariants())
        cookies.push_back(
            xcb_grab_key_checked(c, 1, m_root, mods, m_keyCode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    int errorCode = 0;
    // Goes on after an error so that every cookie is checked; the last error is the one logged.
    for (xcb_void_cookie_t cookie : cookies) {
        if (Reply<xcb_generic_error_t> error{xcb_request_check(c, cookie)})
            errorCode = error->error_code;
    }
    if (errorCode != 0) {
        qCInfo(lcHotKey).noquote() << keysName << "not grabbed, X error" << errorCode << "(held by another program?)";
        // Ungrabbing a variant held by another client does nothing: only ours go.
        for (uint16_t mods : modifierVariants())
            xcb_ungrab_key(c, m_keyCode, m_root, mods);
        waitForServer(c);
        return false;
    }
    m_grabbed = true;
    return true;
}

void X11GlobalHotKey::ungrab()
{
    // Also makes the destructor's call harmless when nothing was grabbed.
    if (!m_grabbed)
        return;
    xcb_connection_t *c = m_connection.get();
    for (uint16_t mods : modifierVariants())
        xcb_ungrab_key(c, m_keyCode, m_root, mods);
    waitForServer(c);
    m_grabbed = false;
}

void X11GlobalHotKey::setOnPress(std::function<void()> onPress)
{
    m_onPress = std::move(onPress);
}

void X11GlobalHotKey::readEvents()
{
    int presses = 0;
    // Drain to the end: the notifier fires again only for bytes still unread.
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection.get())}) {
        // The top bit marks events sent by another client; it is masked off before the type is
        // compared.
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            continue;
        const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event.get());
        // Presses still queued from before an ungrab() are dropped here.
        if (m_grabbed && press->detail == m_keyCode)
            ++presses;
    }
    // Called only after the queue is drained, so the callback may call grab() or ungrab(). It is
    // tested before each call because it may replace itself with an empty one.
    for (int i = 0; i < presses && m_onPress; ++i)
        m_onPress();
}

#pragma once

#include "GlobalHotKey.h"
#include "X11Connection.h"

#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

// Ctrl+Alt+Super+D grabbed on the root window through a connection of its
// own, once with every combination of NumLock and CapsLock so that the key
// works whatever state those locks are in. The grab is checked: BadAccess
// means another client holds the key, and then nothing stays grabbed.
// Presses are read from the connection's socket on the thread that made it.
class X11GlobalHotKey final : public GlobalHotKey
{
public:
    // Connects to the display named (DISPLAY when empty); null when no X
    // server answers.
    static std::unique_ptr<X11GlobalHotKey> connect(const QByteArray &displayName = {});

    ~X11GlobalHotKey() override;
    X11GlobalHotKey(const X11GlobalHotKey &) = delete;
    X11GlobalHotKey &operator=(const X11GlobalHotKey &) = delete;

    bool grab() override;
    void ungrab() override;
    void setOnPress(std::function<void()> onPress) override;

    // The first key code that carries any of the keysyms; 0 for none.
    static uint8_t keyCodeFor(xcb_connection_t *connection, std::initializer_list<uint32_t> keysyms);

private:
    explicit X11GlobalHotKey(X11::Connection connection);
    void readEvents();
    std::vector<uint16_t> modifierVariants() const;

    X11::Connection m_connection;
    uint32_t m_root = 0;
    // D on this server's keyboard map; 0 when it has none.
    uint8_t m_keyCode = 0;
    uint16_t m_numLockMask = 0;
    bool m_grabbed = false;
    std::function<void()> m_onPress;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

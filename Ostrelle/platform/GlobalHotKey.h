#pragma once

#include <functional>
#include <memory>

// The one system-wide key of the application, Ctrl+Alt+Super+D, held while
// grabbed whatever window has the focus.
class GlobalHotKey
{
public:
    // The key as the desktop names it, wherever it is shown or logged.
    static constexpr const char *keysName = "Ctrl+Alt+Super+D";

    virtual ~GlobalHotKey() = default;

    // Takes the key; false when it cannot (no display, or another program
    // holds it), and then nothing is held.
    virtual bool grab() = 0;
    // Gives the key back; nothing when it is not held.
    virtual void ungrab() = 0;
    // What a press does; called on the thread that made the hot key.
    virtual void setOnPress(std::function<void()> onPress) = 0;

    // The desktop's: the X11 root window's key grab (a hot key that never
    // grabs without an X11 display).
    static std::unique_ptr<GlobalHotKey> createNative();
};

#pragma once

#include <functional>
#include <memory>

class QObject;

// The desktop's light or dark choice for the application's windows.
class ColorSchemeSource
{
public:
    enum class Scheme { light, dark };

    virtual ~ColorSchemeSource() = default;

    // Asks without blocking and calls `done` once, later, on the calling
    // thread: light when the desktop states no preference or cannot be asked
    // (no service, no bus, no answer). `context` going away drops the answer.
    virtual void request(QObject *context, std::function<void(Scheme)> done) = 0;

    // The desktop portal's appearance setting on the session bus.
    static std::unique_ptr<ColorSchemeSource> createNative();
};

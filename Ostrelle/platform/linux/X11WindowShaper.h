#pragma once

#include "WindowShaper.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>

struct xcb_connection_t;
class X11StackKeeper;

// The shaper for X11: XFixes input regions (click-through), SHAPE bounding
// regions (the fallback without a compositor), the _NET_WM_CM_S<n> selection
// (whether a compositor runs), the stacking of an unmanaged window and the
// keyboard focus, and EWMH window states of managed ones.
//
// Works on the connection it is given, normally Qt's own, so that its
// requests reach the server after Qt's for the same window (a hint sent
// after Qt's map request is seen after it).
class X11WindowShaper final : public WindowShaper
{
public:
    // `connection` is not owned and must outlive the shaper.
    X11WindowShaper(xcb_connection_t *connection, int screenNumber);
    ~X11WindowShaper() override;

    // On Qt's connection; null unless Qt runs on xcb.
    static std::unique_ptr<X11WindowShaper> forQt();

    // The X screen a display name (":0.1") selects; 0 when it names none.
    static int screenNumber(const QByteArray &displayName);

    void setInputRegion(WId window, const QRegion &region) override;
    void setBoundingRegion(WId window, const std::optional<QRegion> &region) override;
    bool hasCompositor() const override;
    bool clicksFollowWindowRectangles() const override { return m_xwayland; }
    void keepStacked(WId window, Level level) override;
    void stopKeeping(WId window) override;
    void setOnCompositorStart(std::function<void()> f) override;
    void takeKeyboard(WId window) override;
    void returnKeyboard(WId window) override;
    void setSkipsTaskbar(WId window, bool skip) override;

    // The running EWMH manager's _NET_WM_NAME; empty without one.
    QString windowManagerName() const;
    // Whether the desktop level fails under the manager of that name.
    static bool losesDesktopLevel(const QString &managerName);
    // Whether the server is XWayland: by its extension of that name, or,
    // failing that, by the names it gives its RandR outputs.
    static bool isXWayland(xcb_connection_t *connection, uint32_t root);

private:
    uint32_t atom(const char *name) const;
    void sendState(uint32_t window, bool add, uint32_t first, uint32_t second = 0);
    bool hasWindowManager() const;
    void askManager(uint32_t window, const char *message, std::array<uint32_t, 4> data);

    xcb_connection_t *m_connection;
    int m_screenNumber;
    uint32_t m_root = 0;
    uint32_t m_compositorSelection = 0;
    bool m_hasShape = false;
    bool m_hasXFixes = false;
    bool m_xwayland = false;
    // On a connection of its own, made when a window is first stacked.
    std::unique_ptr<X11StackKeeper> m_stackKeeper;
    std::function<void()> m_onCompositorStart;
    // Who had the keyboard before the window took it.
    uint32_t m_previousFocus = 0;
};

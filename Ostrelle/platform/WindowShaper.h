#pragma once

#include <QRegion>
#include <QString>
#include <QtGui/qwindowdefs.h>

class QWindow;

#include <functional>
#include <memory>
#include <optional>

// What the board's window needs from the window system beyond Qt: to let the
// pointer through to what lies below, to be cut to what it draws when nothing
// composites translucent windows, to stay stacked at its level without a
// window manager's help, and to take the keyboard in full screen.
//
// Regions are in the window's own device pixels, top-down, as the window
// system sees them.
class WindowShaper
{
public:
    // Where the window stacks: above ordinary windows; just above the
    // desktop, beneath them; or, for a window that already covers its
    // screen, full screen above everything, panels included.
    enum class Level { aboveWindows, desktop, fullScreen };

    virtual ~WindowShaper() = default;

    // Pointer input reaches the window only inside `region`; an empty region
    // makes it wholly click-through.
    virtual void setInputRegion(WId window, const QRegion &region) = 0;

    // Cuts what the window shows to `region`; none shows all of it.
    virtual void setBoundingRegion(WId window, const std::optional<QRegion> &region) = 0;

    // Whether a compositing manager runs: without one, transparent pixels of
    // a translucent window show as black.
    virtual bool hasCompositor() const = 0;

    // Whether pointer input goes by each window's own rectangle rather than
    // by its input region: true under XWayland, whose compositor routes a
    // click to the X window whose rectangle holds it, input shape or none.
    // There a click-through window must be no larger than what it draws.
    virtual bool clicksFollowWindowRectangles() const { return false; }

    // Stacks a window the window manager does not manage (the overlay is
    // override-redirect: a manager's frame would take the pointer its input
    // shape lets through) at `level`, and keeps it there as other windows
    // come and are raised. Such a window is on every desktop and in no
    // taskbar or pager by itself. Apply after the window is shown.
    virtual void keepStacked(WId window, Level level) = 0;
    // Leaves a window kept above to itself again (one about to be hidden or
    // destroyed).
    virtual void stopKeeping(WId) {}

    // Called from the event loop when a compositing manager takes over the
    // screen once a window has been kept stacked. A compositor may not draw
    // a window that was mapped before it came (xfwm4 replaced under it shows
    // a stale picture of it for good): a new native window it does draw.
    virtual void setOnCompositorStart(std::function<void()>) {}

    // Gives the keyboard to the window (the full-screen board), and later
    // back to the window that had it, when that still shows and the keyboard
    // is still ours.
    virtual void takeKeyboard(WId window) = 0;
    virtual void returnKeyboard(WId window) = 0;

    // Keeps an ordinary window of the application out of the taskbar (or
    // lets it back in), without re-creating it. Apply after it is shown.
    virtual void setSkipsTaskbar(WId window, bool skip) = 0;

    // The window system's shaper for the running Qt platform; one that does
    // nothing (and reports a compositor) where the platform has none.
    static std::unique_ptr<WindowShaper> createNative();

    // Marks an ordinary window, before it is mapped, as one a tiling manager
    // floats at its own size (i3; sway for XWayland's windows) while other
    // managers treat it as before: resizable, in the taskbar.
    static void floatsWhereTiled(QWindow &window);

    // The name of the running window manager when the desktop level cannot
    // hold under it: metacity and mutter answer a window kept beneath theirs
    // by restacking theirs beneath it, every time. None elsewhere.
    static std::optional<QString> managerWithoutDesktopLevel();
};

#pragma once

#include <QRegion>
#include <QtGui/qwindowdefs.h>

#include <memory>
#include <optional>

// What the board's window needs from the window system beyond Qt: to let the
// pointer through to what lies below, to be cut to what it draws when nothing
// composites translucent windows, and the stacking and desktop hints of an
// overlay (on every desktop, in no taskbar or pager).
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

    // On every desktop, out of the taskbar and pager, stacked at `level`.
    // Apply after the window is shown: Qt rewrites the hints when it maps.
    virtual void applyHints(WId window, Level level) = 0;

    // Keeps an ordinary window of the application out of the taskbar (or
    // lets it back in), without re-creating it. Apply after it is shown.
    virtual void setSkipsTaskbar(WId window, bool skip) = 0;

    // The window system's shaper for the running Qt platform; one that does
    // nothing (and reports a compositor) where the platform has none.
    static std::unique_ptr<WindowShaper> createNative();
};

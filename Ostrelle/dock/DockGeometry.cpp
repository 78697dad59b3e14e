#include "DockGeometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Rectangles are y up here: y() is the bottom edge, not the top.
double minY(const QRectF &r)
{
    return r.y();
}

double maxY(const QRectF &r)
{
    return r.y() + r.height();
}

// A visible frame has to rise more than this to count as a bottom band.
constexpr double raisedBottom = 1;
// Bands lower than this hold no panel worth standing on.
constexpr double minimumBand = 10;
constexpr double fallbackGround = 3;
constexpr double fallbackHalfStretch = 260;
constexpr double edgeInset = 2;
// Frames narrower than this are no panel body.
constexpr double minimumPanelWidth = 50;
// The vehicles stand this far above the panel's top; its body reaches this
// far beyond its frame on each side.
constexpr double groundAbovePanel = 2;
constexpr double pillOverhang = 6;
// A panel whose bottom edge is this close to the screen's stands on it.
constexpr double edgeSlack = 2;

double band(const DockGeometry::Screen &screen)
{
    return minY(screen.availableFrame) - minY(screen.frame);
}

// `r` relative to its screen, `screenHeight` high. A dock that reserves no
// band (a launcher dock) shows as a window on the bottom edge, as high as a
// panel: a strip of a few pixels is a hidden panel's handle, not the panel.
bool standsOnBottomEdge(const QRectF &r, double screenHeight)
{
    return std::abs(minY(r)) <= edgeSlack && r.height() >= minimumBand && r.height() <= screenHeight / 3
        && r.width() > minimumPanelWidth;
}

QRectF relativeTo(const QRectF &r, const QRectF &frame)
{
    return r.translated(-frame.x(), -frame.y());
}

// The panel at the bottom of `screen`: one that reserves a bottom band
// first, then one standing on the bottom edge, then the lowest, then the
// widest.
const DesktopInfo::DockWindow *bottomDock(const std::optional<DockGeometry::Screen> &screen,
                                          const QList<DesktopInfo::DockWindow> &docks)
{
    const auto standing = [&](const DesktopInfo::DockWindow &d) {
        return screen && standsOnBottomEdge(relativeTo(d.frame, screen->frame), screen->frame.height());
    };
    const auto better = [&](const DesktopInfo::DockWindow &a, const DesktopInfo::DockWindow &b) {
        const bool aReserves = a.struts.bottom > 0;
        const bool bReserves = b.struts.bottom > 0;
        if (aReserves != bReserves)
            return aReserves;
        if (const bool aStands = standing(a); aStands != standing(b))
            return aStands;
        if (minY(a.frame) != minY(b.frame))
            return minY(a.frame) < minY(b.frame);
        return a.frame.width() > b.frame.width();
    };
    const DesktopInfo::DockWindow *best = nullptr;
    for (const DesktopInfo::DockWindow &dock : docks) {
        // Panels of other screens are no measure of this one.
        if (screen && !screen->frame.contains(dock.frame.center()))
            continue;
        if (!best || better(dock, *best))
            best = &dock;
    }
    return best;
}

// The panels as drawn. A dock whose window is far larger than what it draws
// (plank, cairo-dock under a compositor) keeps its input on the drawn body,
// which then stands for its frame; while it hides, that input shrinks to a
// strip along the edge, and the dock counts as not there.
QList<DesktopInfo::DockWindow> drawn(const QList<DesktopInfo::DockWindow> &docks)
{
    QList<DesktopInfo::DockWindow> result;
    result.reserve(docks.size());
    for (DesktopInfo::DockWindow dock : docks) {
        if (dock.inputBounds) {
            const QRectF body = dock.body();
            if (std::min(body.width(), body.height()) < minimumBand)
                continue;
            dock.frame = body;
            dock.inputBounds.reset();
        }
        result.append(dock);
    }
    return result;
}

DockGeometry screenEdge(const DockGeometry::Screen &screen)
{
    return {screen, fallbackGround, edgeInset, screen.frame.width() - edgeInset, false};
}

std::optional<DockGeometry> compute(const QList<DockGeometry::Screen> &screens, const DockProbe::Sample &sample,
                                    const std::function<DesktopInfo::EstimateInputs()> &estimateInputs)
{
    const std::optional<DockGeometry::Screen> screen = DockGeometry::dockScreen(screens);
    if (!screen)
        return std::nullopt;
    const QRectF &frame = screen->frame;
    const double dockHeight = sample.showing ? band(*screen) : 0;
    const double width = frame.width();

    if (sample.showing && sample.frame) {
        const QRectF r = relativeTo(*sample.frame, frame);
        // A panel that reserves its band, or a dock standing on the bottom
        // edge without one: either is what the vehicles stand on.
        const bool onDock = dockHeight >= minimumBand || standsOnBottomEdge(r, frame.height());
        if (onDock && r.width() > minimumPanelWidth && minY(r) < frame.height() / 3) {
            return DockGeometry{*screen, maxY(r) + groundAbovePanel, r.x() - pillOverhang,
                                r.x() + r.width() + pillOverhang, true};
        }
    }

    const double middle = width * 0.5;
    if (dockHeight < minimumBand)
        return DockGeometry{*screen, fallbackGround, middle - fallbackHalfStretch, middle + fallbackHalfStretch, false};
    const double half = std::min(width - 20, DockGeometry::estimatedPillWidth(dockHeight, estimateInputs())) * 0.5;
    return DockGeometry{*screen, dockHeight - 3, middle - half, middle + half, false};
}

} // namespace

std::optional<DockGeometry::Screen> DockGeometry::dockScreen(const QList<Screen> &screens)
{
    if (screens.isEmpty())
        return std::nullopt;
    for (const Screen &s : screens) {
        if (minY(s.availableFrame) > minY(s.frame) + raisedBottom)
            return s;
    }
    return screens.first();
}

std::optional<DockGeometry> DockGeometry::current(const DesktopInfo &desktop, const DockProbe::Sample &sample)
{
    return compute(desktop.screens(), sample, [&] { return desktop.estimateInputs(); });
}

std::optional<DockGeometry> DockGeometry::current(const DesktopInfo &desktop, DockProbe &probe)
{
    return current(desktop, probe.current());
}

DockGeometry DockGeometry::on(const Screen &screen, bool onDock, const DesktopInfo &desktop,
                              const DockProbe::Sample &sample)
{
    if (!onDock)
        return screenEdge(screen);
    const QList<Screen> screens = desktop.screens();
    const std::optional<Screen> dock = dockScreen(screens);
    // Two displays without identifiers count as the same one.
    if (dock && dock->displayID == screen.displayID) {
        if (auto g = compute(screens, sample, [&] { return desktop.estimateInputs(); }))
            return *g;
    }
    return screenEdge(screen);
}

DockGeometry DockGeometry::on(const Screen &screen, bool onDock, const DesktopInfo &desktop, DockProbe &probe)
{
    if (!onDock)
        return screenEdge(screen);
    return on(screen, onDock, desktop, probe.current());
}

bool DockGeometry::readDockShowing(const QList<Screen> &screens, const QList<DesktopInfo::DockWindow> &docks)
{
    if (!drawn(docks).isEmpty())
        return true;
    // A band that only the work area tells of: some panel holds it whose
    // window cannot be told apart. Nothing to measure: the estimate goes by
    // the band's height (the ground 3 points below its top edge) and, for
    // the panel's width, by the running applications.
    const std::optional<Screen> screen = dockScreen(screens);
    return screen && band(*screen) >= minimumBand;
}

std::optional<QRectF> DockGeometry::readDockFrame(const QList<Screen> &screens,
                                                  const QList<DesktopInfo::DockWindow> &docks)
{
    const QList<DesktopInfo::DockWindow> shown = drawn(docks);
    const DesktopInfo::DockWindow *best = bottomDock(dockScreen(screens), shown);
    if (!best)
        return std::nullopt;
    return best->frame;
}

std::optional<DesktopInfo::DockWindow> DockGeometry::standingDock(const QList<Screen> &screens,
                                                                  const QList<DesktopInfo::DockWindow> &docks)
{
    const std::optional<Screen> screen = dockScreen(screens);
    // Where a band is reserved, the panel holding it is the dock.
    if (!screen || band(*screen) >= minimumBand)
        return std::nullopt;
    const QList<DesktopInfo::DockWindow> shown = drawn(docks);
    const DesktopInfo::DockWindow *best = bottomDock(screen, shown);
    if (!best || !standsOnBottomEdge(relativeTo(best->frame, screen->frame), screen->frame.height()))
        return std::nullopt;
    return *best;
}

double DockGeometry::estimatedPillWidth(double dockHeight, const DesktopInfo::EstimateInputs &inputs)
{
    // The pinned entries, the file manager, the running applications, the
    // other pinned items and the bin.
    const int tiles = (inputs.persistentApps + 1) + inputs.extra + inputs.persistentOthers + 1;
    const double tile = inputs.tileSize.value_or(std::max(dockHeight - 22, 32.0));
    const double separators = inputs.extra > 0 ? 26 : 13;
    return separators + (tile + 5) * tiles + 18;
}

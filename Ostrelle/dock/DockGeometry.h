#pragma once

#include "DesktopInfo.h"
#include "DockProbe.h"

#include <QList>
#include <QRectF>

#include <optional>

// Where the vehicles stand and how far the panel reaches, on one screen.
// Measured from the panel's frame when a panel reserves a band at the bottom
// of a screen, or when a dock stands on its bottom edge without reserving
// one (launcher docks often reserve nothing); estimated when something
// reserves that band but no panel frame fits it; fixed margins along the
// bottom edge otherwise.
//
// All values are y up, relative to the lower-left corner of `screen`'s
// frame, because the overlay window covers exactly that screen.
//
// Every operation computes afresh from what it is given; only the probe
// overloads reach out, for the probe's last sample.
struct DockGeometry
{
    using Screen = DesktopInfo::Screen;

    // Held by value: a screen record, not a live handle.
    Screen screen;
    // The baseline the vehicles stand on, above the bottom of `screen`.
    double groundY = 0;
    // Left and right end of the panel's visible body.
    double pillMinX = 0;
    double pillMaxX = 0;
    // Only when the values come from the panel's own frame.
    bool isExact = false;

    bool operator==(const DockGeometry &) const = default;

    // The first screen whose available frame starts more than a point above
    // the bottom of its frame (a bottom panel takes that band), else the
    // first screen; none without screens.
    static std::optional<Screen> dockScreen(const QList<Screen> &screens);

    // The geometry on the dock's screen; absent only without any screen.
    static std::optional<DockGeometry> current(const DesktopInfo &desktop, const DockProbe::Sample &sample);
    // The same from the probe's last sample, taken on the spot if none exists.
    static std::optional<DockGeometry> current(const DesktopInfo &desktop, DockProbe &probe);

    // For the screen the overlay uses: the dock's geometry when `onDock` and
    // the dock is on that display, else the screen-edge geometry.
    static DockGeometry on(const Screen &screen, bool onDock, const DesktopInfo &desktop,
                           const DockProbe::Sample &sample);
    static DockGeometry on(const Screen &screen, bool onDock, const DesktopInfo &desktop, DockProbe &probe);

    // What the probe measures, from the desktop's panels: whether any shows
    // (or, where no panel window can be seen, something reserves a band at
    // the bottom of the dock's screen), and the frame of the one at the
    // bottom of the dock's screen (one that reserves a bottom band first,
    // then one standing on the bottom edge, then the lowest, then the
    // widest). A panel that takes input on less than its frame is what it
    // takes input on, and is hidden while that is a strip lower than a
    // panel.
    static bool readDockShowing(const QList<Screen> &screens, const QList<DesktopInfo::DockWindow> &docks);
    static std::optional<QRectF> readDockFrame(const QList<Screen> &screens,
                                               const QList<DesktopInfo::DockWindow> &docks);
    // That panel when the dock's screen keeps no band at its bottom and it
    // stands on the bottom edge, at least as high as a panel: a dock that
    // reserves nothing, or a hiding panel while it shows. The probe tells
    // the two apart.
    static std::optional<DesktopInfo::DockWindow> standingDock(const QList<Screen> &screens,
                                                               const QList<DesktopInfo::DockWindow> &docks);

    // The estimated width of the panel's body, in points, for a bottom band
    // `dockHeight` points high.
    static double estimatedPillWidth(double dockHeight, const DesktopInfo::EstimateInputs &inputs);
};

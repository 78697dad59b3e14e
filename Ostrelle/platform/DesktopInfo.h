#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

// What the dock geometry needs to know about the desktop: the screens, the
// panels (windows of the dock type) and what an estimate of a panel's width
// can go on.
//
// Desktop points, y up. Every rectangle here is in one global space whose
// origin is the lower-left corner of the primary screen (the first of
// screens()), x to the right and y UP, in points. The window system's own
// coordinates (X11 and Qt: origin at the top left, y down, in pixels) are
// turned into it only by fromTopDown(), where a source reads them.
//
// Implementations are safe to call from several threads at once: the dock
// probe samples on its own thread while the main thread lays out.
class DesktopInfo
{
public:
    struct Screen
    {
        // The output's name ("HDMI-1"), as Qt names the matching QScreen.
        QString name;
        QRectF frame;
        // The frame less the bands that panels reserve along its edges.
        QRectF availableFrame;
        // Identifies the display while the session lasts.
        std::optional<quint32> displayID;
        // Identifies the monitor across sessions and ports: derived from its
        // EDID where the monitor reports one, else the output's name.
        std::optional<QString> persistentID;

        bool operator==(const Screen &) const = default;
    };

    // The bands a panel keeps other windows out of, in points from each edge
    // of the whole desktop.
    struct Struts
    {
        double left = 0;
        double right = 0;
        double top = 0;
        double bottom = 0;

        bool operator==(const Struts &) const = default;
    };

    // A mapped panel larger than 1 × 1 that belongs to another program.
    struct DockWindow
    {
        quint32 window = 0;
        QRectF frame;
        Struts struts;
        // The bounds of where it takes input, when that is less than its
        // frame: a dock whose window is far larger than what it draws keeps
        // input on what it draws. None: the whole frame, or not known.
        std::optional<QRectF> inputBounds;

        // What it draws and takes clicks on: its input bounds inside its
        // frame, else the frame.
        QRectF body() const { return inputBounds ? inputBounds->intersected(frame) : frame; }

        bool operator==(const DockWindow &) const = default;
    };

    // What a dock width estimate counts. Desktops without pinned launchers
    // report 0 for those; `extra` counts the running applications outside
    // them; no `tileSize` lets the estimate derive one from the band height.
    struct EstimateInputs
    {
        int persistentApps = 0;
        int persistentOthers = 0;
        int extra = 0;
        std::optional<double> tileSize;

        bool operator==(const EstimateInputs &) const = default;
    };

    // The screens and the panels as one read sees them.
    struct Snapshot
    {
        QList<Screen> screens;
        QList<DockWindow> dockWindows;

        bool operator==(const Snapshot &) const = default;
    };

    virtual ~DesktopInfo() = default;

    // Primary first; empty only when no display can be reached.
    virtual QList<Screen> screens() const = 0;
    virtual QList<DockWindow> dockWindows() const = 0;
    // The window manager's work area of the current desktop, when it keeps one.
    virtual std::optional<QRectF> workArea() const = 0;
    virtual EstimateInputs estimateInputs() const = 0;
    // Where the pointer is; none where that cannot be told. Asked afresh
    // each time: no event tells of it.
    virtual std::optional<QPointF> pointer() const { return std::nullopt; }
    // screens() and dockWindows() together; a source that asks a server
    // overrides it to ask once for what both need.
    virtual Snapshot snapshot() const { return {screens(), dockWindows()}; }

    // The source for this platform, on its own connection to the display.
    // One `followingChanges` answers from what it read last until the
    // display tells of a change: for a caller that asks all the time, such
    // as the dock probe.
    static std::unique_ptr<DesktopInfo> createNative(bool followingChanges = false);
    // Whether the display named (the environment's when empty) answers,
    // before any application object exists: a run that needs no window can
    // then go on without it.
    static bool displayAnswers(const QByteArray &displayName = {});

    // A rectangle in top-down coordinates (origin top left, y down) as
    // desktop points, given the primary screen's rectangle in the same
    // top-down coordinates. Both are already in points.
    static QRectF fromTopDown(const QRectF &rect, const QRectF &primary)
    {
        return {rect.x() - primary.x(), primary.y() + primary.height() - rect.y() - rect.height(), rect.width(),
                rect.height()};
    }
};

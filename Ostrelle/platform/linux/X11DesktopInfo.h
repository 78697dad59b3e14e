#pragma once

#include "DesktopInfo.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>

#include <chrono>
#include <memory>
#include <optional>

// The desktop as an EWMH window manager and RandR describe it, read over a
// connection of its own. Panels are the mapped windows of type
// _NET_WM_WINDOW_TYPE_DOCK; screens are RandR's active outputs; what panels
// reserve comes from their struts, else from _NET_WORKAREA.
//
// Following changes, it keeps what it read until an event says that part of
// the desktop changed (X11DesktopInfoWatch.cpp), and reads everything afresh
// then, after any error, and at least every `fullReadEvery` in case an
// event was missed.
class X11DesktopInfo final : public DesktopInfo
{
public:
    struct Options
    {
        // Empty: $DISPLAY.
        QByteArray displayName;
        // Windows whose _NET_WM_PID is this process's (on this host) are
        // ours, never a panel. 0: this process.
        qint64 ownPid = 0;
        // Device pixels per point; Qt's device pixel ratio for the screens.
        double pixelsPerPoint = 1.0;
        // Follow the display's change events and answer from what was read
        // last while none came: a caller that asks every second then costs
        // the server nothing while the desktop stands still. Only for a
        // caller that asks often: the events wait on the connection until
        // the next question.
        bool followsChanges = false;
        // While following: the longest a read is answered from before, for
        // what no event tells of (a window that turns into a panel later).
        std::chrono::milliseconds fullReadEvery = std::chrono::seconds(30);
    };

    // One strut as a window sets it: bands along the edges of the root
    // window, each limited to a range across the edge (EWMH
    // _NET_WM_STRUT_PARTIAL). Top-down pixels.
    struct StrutPartial
    {
        int left = 0, right = 0, top = 0, bottom = 0;
        int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
        int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;

        // A plain _NET_WM_STRUT: its bands run along the whole edge.
        static StrutPartial whole(int left, int right, int top, int bottom, QSize root);
    };

    X11DesktopInfo();
    explicit X11DesktopInfo(Options options);
    ~X11DesktopInfo() override;
    X11DesktopInfo(const X11DesktopInfo &) = delete;
    X11DesktopInfo &operator=(const X11DesktopInfo &) = delete;

    bool isConnected() const;

    QList<Screen> screens() const override;
    QList<DockWindow> dockWindows() const override;
    std::optional<QRectF> workArea() const override;
    EstimateInputs estimateInputs() const override;
    Snapshot snapshot() const override;
    // One round trip each time, following changes or not.
    std::optional<QPointF> pointer() const override;

    // The part of `screen` that no strut reserves. The struts of panels win
    // over the work area, which an EWMH manager keeps for the whole desktop
    // at once and so cannot tell two screens apart; the work area counts
    // only when no panel sets a strut. Top-down pixels; `root` is the size
    // of the root window the struts are measured from.
    static QRect availableFrame(const QRect &screen, QSize root, const QList<StrutPartial> &struts,
                                const std::optional<QRect> &workArea);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

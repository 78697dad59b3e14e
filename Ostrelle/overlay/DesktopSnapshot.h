#pragma once

#include "DesktopInfo.h"

#include <QList>

#include <optional>

class DockProbe;

// The desktop as the overlay controller reads it, once per step (a tick, a
// layout, a store change): each step asks for the screens several times, and
// every answer costs round trips to the window system. The screens come from
// the probe's last sample: the probe's thread asks the display server for
// them once a second anyway, and the main thread need not wait for the same
// answers.
class DesktopSnapshot final : public DesktopInfo
{
public:
    DesktopSnapshot(const DesktopInfo &source, DockProbe &sampledBy);

    QList<Screen> screens() const override;
    QList<DockWindow> dockWindows() const override { return m_source.dockWindows(); }
    std::optional<QRectF> workArea() const override { return m_source.workArea(); }
    EstimateInputs estimateInputs() const override { return m_source.estimateInputs(); }

    // One step: within it the screens are read once.
    class Step
    {
    public:
        explicit Step(DesktopSnapshot &snapshot)
            : m_snapshot(snapshot)
        {
            ++m_snapshot.m_depth;
        }
        ~Step()
        {
            if (--m_snapshot.m_depth == 0)
                m_snapshot.m_screens.reset();
        }
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        DesktopSnapshot &m_snapshot;
    };

private:
    QList<Screen> read() const;

    const DesktopInfo &m_source;
    DockProbe &m_probe;
    int m_depth = 0;
    mutable std::optional<QList<Screen>> m_screens;
};

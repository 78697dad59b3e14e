#pragma once

#include "DesktopInfo.h"

#include <QMutex>

// A desktop that tests set up by hand. Safe to change from the test while a
// probe samples it on another thread.
class FakeDesktopInfo final : public DesktopInfo
{
public:
    FakeDesktopInfo() = default;

    QList<Screen> screens() const override;
    QList<DockWindow> dockWindows() const override;
    std::optional<QRectF> workArea() const override;
    EstimateInputs estimateInputs() const override;
    std::optional<QPointF> pointer() const override;

    void setScreens(QList<Screen> screens);
    void setDockWindows(QList<DockWindow> docks);
    void setWorkArea(std::optional<QRectF> area);
    void setEstimateInputs(EstimateInputs inputs);
    void setPointer(std::optional<QPointF> at);

    // How often dockWindows() was asked, from any thread.
    int dockWindowReads() const;

    // A screen whose available frame starts `reservedBottom` points above
    // the bottom of its frame.
    static Screen screen(const QRectF &frame, double reservedBottom = 0, std::optional<quint32> displayID = {},
                         std::optional<QString> persistentID = {});

private:
    mutable QMutex m_mutex;
    QList<Screen> m_screens;
    QList<DockWindow> m_docks;
    std::optional<QRectF> m_workArea;
    EstimateInputs m_estimate;
    std::optional<QPointF> m_pointer;
    mutable int m_dockWindowReads = 0;
};

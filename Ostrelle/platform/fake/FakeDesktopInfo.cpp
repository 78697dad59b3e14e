/*
 * Keeps a made-up desktop in plain members that a test replaces and a reader on another thread
 * copies out. Every getter and setter holds the one mutex for its whole body and passes values,
 * not references, so no caller touches a member outside the lock. Each call locks by itself: two
 * getters in a row may see different setups.
 */
#include "FakeDesktopInfo.h"

#include <QMutexLocker>

QList<DesktopInfo::Screen> FakeDesktopInfo::screens() const
{
    QMutexLocker lock(&m_mutex);
    return m_screens;
}

QList<DesktopInfo::DockWindow> FakeDesktopInfo::dockWindows() const
{
    QMutexLocker lock(&m_mutex);
    ++m_dockWindowReads;
    return m_docks;
}

std::optional<QRectF> FakeDesktopInfo::workArea() const
{
    QMutexLocker lock(&m_mutex);
    return m_workArea;
}

DesktopInfo::EstimateInputs FakeDesktopInfo::estimateInputs() const
{
    QMutexLocker lock(&m_mutex);
    return m_estimate;
}

std::optional<QPointF> FakeDesktopInfo::pointer() const
{
    QMutexLocker lock(&m_mutex);
    return m_pointer;
}

void FakeDesktopInfo::setScreens(QList<Screen> screens)
{
    QMutexLocker lock(&m_mutex);
    m_screens = std::move(screens);
}

void FakeDesktopInfo::setDockWindows(QList<DockWindow> docks)
{
    QMutexLocker lock(&m_mutex);
    m_docks = std::move(docks);
}

void FakeDesktopInfo::setWorkArea(std::optional<QRectF> area)
{
    QMutexLocker lock(&m_mutex);
    m_workArea = area;
}

void FakeDesktopInfo::setEstimateInputs(EstimateInputs inputs)
{
    QMutexLocker lock(&m_mutex);
    m_estimate = inputs;
}

void FakeDesktopInfo::setPointer(std::optional<QPointF> at)
{
    QMutexLocker lock(&m_mutex);
    m_pointer = at;
}

int FakeDesktopInfo::dockWindowReads() const
{
    QMutexLocker lock(&m_mutex);
    return m_dockWindowReads;
}

DesktopInfo::Screen FakeDesktopInfo::screen(const QRectF &frame, double reservedBottom,
                                            std::optional<quint32> displayID, std::optional<QString> persistentID)
{
    Screen s;
    s.name = persistentID.value_or(QStringLiteral("fake"));
    s.frame = frame;
    // Y grows upwards here, so raising the rectangle's top edge cuts off the bottom: a frame at y
    // 0, 800 high, with 50 reserved becomes y 50, 750 high.
    s.availableFrame = frame.adjusted(0, reservedBottom, 0, 0);
    s.displayID = displayID;
    s.persistentID = std::move(persistentID);
    return s;
}

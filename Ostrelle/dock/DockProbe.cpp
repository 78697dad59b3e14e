#include "DockProbe.h"

#include "DockGeometry.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QTimer>

namespace {

// The dock that `frame` is the shelf of: where it takes input, far less than
// its window.
const DesktopInfo::DockWindow *shelfOf(const QList<DesktopInfo::DockWindow> &docks, const std::optional<QRectF> &frame)
{
    if (!frame)
        return nullptr;
    for (const DesktopInfo::DockWindow &dock : docks) {
        if (dock.inputBounds && dock.body() == *frame)
            return &dock;
    }
    return nullptr;
}

} // namespace

DockProbe::DockProbe(std::unique_ptr<DesktopInfo> desktop, std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent)
    , m_desktop(std::move(desktop))
    , m_interval(interval)
{
    m_thread.setObjectName(QStringLiteral("velbo dock probe"));
}

DockProbe::~DockProbe()
{
    // A sample under way finishes first: it still reads the desktop source.
    m_thread.quit();
    m_thread.wait();
}

void DockProbe::start()
{
    if (m_started)
        return;
    m_started = true;

    // The timer lives on the probe's thread and goes with it.
    auto *timer = new QTimer;
    timer->setInterval(m_interval);
    // Coarse: the system may fold the tick into other wake-ups.
    timer->setTimerType(Qt::CoarseTimer);
    timer->moveToThread(&m_thread);
    connect(timer, &QTimer::timeout, timer, [this] { sample(); });
    connect(&m_thread, &QThread::finished, timer, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
    QMetaObject::invokeMethod(timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void DockProbe::sample()
{
    // The window-system calls run outside the lock: a reader on the main
    // thread never waits for the display server.
    const auto [screens, docks] = m_desktop->snapshot();
    Sample now{DockGeometry::readDockShowing(screens, docks), DockGeometry::readDockFrame(screens, docks)};
    const std::optional<DesktopInfo::DockWindow> standing = DockGeometry::standingDock(screens, docks);
    const DesktopInfo::DockWindow *shelved = shelfOf(docks, now.frame);
    // Asked only for such docks: elsewhere a sample of a desktop that stands
    // still costs no round trip.
    const std::optional<QPointF> pointer = standing || shelved ? m_desktop->pointer() : std::nullopt;

    bool isChange = false;
    {
        QMutexLocker lock(&m_lock);
        if (!standing)
            m_standing.reset();
        else if (!counts(*standing, pointer))
            now.frame.reset();
        if (now.frame && shelved)
            now.frame = shelf(shelved->window, *now.frame, pointer);
        else
            m_shelf.reset();
        isChange = m_sampled && now != m_last;
        m_sampled = true;
        m_last = now;
        m_screens = screens;
    }
    // Queued onto this object's thread; dropped if the probe is gone by then.
    if (isChange)
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
}

bool DockProbe::counts(const DesktopInfo::DockWindow &dock, const std::optional<QPointF> &pointer)
{
    if (!m_standing || m_standing->window != dock.window)
        m_standing = Standing{dock.window};
    if (m_standing->counts)
        return true;
    // No pointer to be found: nothing shows the panel but itself.
    const bool away = !pointer || !dock.frame.contains(*pointer);
    m_standing->pointerAway = away ? m_standing->pointerAway + 1 : 0;
    // The first sample finds the desktop as the user keeps it; later, two in
    // a row span longer than a hiding panel lingers once the pointer left.
    m_standing->counts = away && (!m_sampled || m_standing->pointerAway >= 2);
    return m_standing->counts;
}

QRectF DockProbe::shelf(quint32 window, const QRectF &shown, const std::optional<QPointF> &pointer)
{
    if (!m_shelf || m_shelf->window != window) {
        m_shelf = Shelf{window, shown};
        return shown;
    }
    // Zoomed launchers rise above the shelf and may reach past its ends; its
    // bottom stays where it was. A shelf only wider is launchers added.
    const QRectF &resting = m_shelf->resting;
    const bool grown = shown.height() > resting.height() && shown.y() == resting.y() && shown.contains(resting);
    if (!grown) {
        m_shelf->resting = shown;
        m_shelf->grownAway = 0;
        return shown;
    }
    // No pointer to be found: nothing but the dock itself can have grown it.
    const bool away = !pointer || !shown.contains(*pointer);
    m_shelf->grownAway = away ? m_shelf->grownAway + 1 : 0;
    // Two in a row: the dock may still be zoomed at the one sample that
    // finds the pointer just gone.
    if (m_shelf->grownAway >= 2) {
        m_shelf->resting = shown;
        m_shelf->grownAway = 0;
    }
    return m_shelf->resting;
}

bool DockProbe::sampled() const
{
    QMutexLocker lock(&m_lock);
    return m_sampled;
}

DockProbe::Sample DockProbe::last() const
{
    QMutexLocker lock(&m_lock);
    return m_last;
}

DockProbe::Sample DockProbe::current()
{
    {
        QMutexLocker lock(&m_lock);
        if (m_sampled)
            return m_last;
    }
    sample();
    return last();
}

QList<DesktopInfo::Screen> DockProbe::screens()
{
    {
        QMutexLocker lock(&m_lock);
        if (m_sampled)
            return m_screens;
    }
    sample();
    QMutexLocker lock(&m_lock);
    return m_screens;
}

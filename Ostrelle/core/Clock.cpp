#include "Clock.h"

#include <QTimer>

#include <algorithm>

#include <time.h>

namespace {

// Short waits time what people watch (a door that opens, an animation's
// next step); long ones are polls, where the coarse timer lets the system
// batch wake-ups.
constexpr std::chrono::milliseconds preciseBelow{2000};
// Ticks of half a second and more (the board's clock, the pointer's nearness
// check) show nothing finer than their period: coarse, so that they share
// wake-ups, as Qt lets its coarse timers meet on common fractions of a second
// within 5 % of their interval. Faster ones (hover, fades, frames) stay exact.
constexpr std::chrono::milliseconds preciseRepeatsBelow{500};

struct DeleteLater
{
    // The timer may be dropped from inside its own timeout signal.
    void operator()(QTimer *timer) const { timer->deleteLater(); }
};

class SystemTimer final : public Clock::Timer
{
public:
    SystemTimer(std::chrono::milliseconds interval, bool repeating, std::function<void()> fire)
        : m_timer(new QTimer)
        , m_fire(std::move(fire))
    {
        m_timer->setSingleShot(!repeating);
        m_timer->setTimerType(interval < (repeating ? preciseRepeatsBelow : preciseBelow) ? Qt::PreciseTimer
                                                                                          : Qt::CoarseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
            // A copy: the callback may drop this handle, and with it m_fire.
            const std::function<void()> fire = m_fire;
            if (fire)
                fire();
        });
        m_timer->start(std::max(interval, std::chrono::milliseconds(0)));
    }

    ~SystemTimer() override
    {
        m_timer->stop();
        m_timer->disconnect();
    }

    bool isActive() const override { return m_timer->isActive(); }

private:
    std::unique_ptr<QTimer, DeleteLater> m_timer;
    std::function<void()> m_fire;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    std::chrono::milliseconds monotonic() const override
    {
        // CLOCK_BOOTTIME, unlike CLOCK_MONOTONIC, counts the time spent
        // suspended: after a night asleep the last fetch is a night old.
        timespec ts{};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        return std::chrono::seconds(ts.tv_sec)
            + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(ts.tv_nsec));
    }

    std::unique_ptr<Timer> singleShot(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        return std::make_unique<SystemTimer>(delay, false, std::move(fire));
    }

    std::unique_ptr<Timer> repeating(std::chrono::milliseconds interval, std::function<void()> fire) override
    {
        return std::make_unique<SystemTimer>(interval, true, std::move(fire));
    }
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

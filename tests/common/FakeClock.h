#pragma once

#include "Clock.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Simulated time for tests: nothing moves until the test advances it, and
// timers fire in order, each at its own moment, from inside advance().
class FakeClock final : public Clock
{
public:
    // Monday 5 January 2026, 08:00 UTC, unless told otherwise.
    explicit FakeClock(QDateTime start = defaultStart());
    ~FakeClock() override;

    static QDateTime defaultStart();

    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
    std::unique_ptr<Timer> singleShot(std::chrono::milliseconds delay, std::function<void()> fire) override;
    std::unique_ptr<Timer> repeating(std::chrono::milliseconds interval, std::function<void()> fire) override;

    // Moves both clocks forward by `by`, firing on the way every timer that
    // falls due, also those armed by the callbacks themselves.
    void advance(std::chrono::milliseconds by);
    // Moves to the earliest waiting timer and fires it; false when none waits.
    bool advanceToNextTimer();

    // Sets the wall clock alone: a jump of the system time, which the
    // monotonic clock and the timers do not see.
    void setWallClock(const QDateTime &now);

    // How many timers wait, and how long until the earliest fires.
    int pendingTimers() const;
    std::optional<std::chrono::milliseconds> nextTimerIn() const;

    // Shared with the timers, which may outlive the clock.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

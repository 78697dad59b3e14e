#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

// The one seam for time: what the store, the overlay, the picker and the
// shell read as "now" and how they wait. Tests hand in a fake that they
// advance, so nothing sleeps through real seconds.
class Clock
{
public:
    // A waiting timer. Dropping the handle cancels it; its callback never runs
    // after that.
    class Timer
    {
    public:
        virtual ~Timer() = default;
        // False once a single-shot timer has fired.
        virtual bool isActive() const = 0;
    };

    virtual ~Clock() = default;

    // Wall-clock time, in UTC: for what people see and what the service
    // compares with. It can jump when the system time is set.
    virtual QDateTime now() const = 0;

    // A clock that only moves forward, whatever the wall clock does, and keeps
    // counting while the machine sleeps: for measuring how old something is.
    // Its origin means nothing; only differences do.
    virtual std::chrono::milliseconds monotonic() const = 0;

    // Calls `fire` once, `delay` from now, on the calling (main) thread.
    [[nodiscard]] virtual std::unique_ptr<Timer> singleShot(std::chrono::milliseconds delay,
                                                            std::function<void()> fire) = 0;
    // Calls `fire` every `interval` until the handle is dropped.
    [[nodiscard]] virtual std::unique_ptr<Timer> repeating(std::chrono::milliseconds interval,
                                                           std::function<void()> fire) = 0;

    // The real clock, shared by the process.
    static Clock &system();
};

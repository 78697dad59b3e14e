/*
 * Simulates a wall clock and a monotonic clock that move only on request, with timers kept as
 * entries in a shared State. Arming a timer adds an entry and returns a FakeTimer whose
 * destruction removes it, so the caller must keep that object for the timer to fire. Advancing
 * repeatedly picks the earliest due entry, moves the time to it and runs its callback. The clock
 * owns State, while timers hold it weakly and turn inactive once it is gone.
 */
#include "FakeClock.h"

#include <QTimeZone>

#include <map>

using std::chrono::milliseconds;

struct FakeClock::State
{
    struct Entry
    {
        milliseconds due;
        milliseconds interval; // zero for a single shot
        std::function<void()> fire;
    };

    QDateTime wall;
    milliseconds monotonic{1'000'000}; // not zero, so an unset value in a test stands out
    quint64 nextID = 1;
    std::map<quint64, Entry> entries; // ids grow, so equal due times fire in arming order

    // Both clocks shift by the same amount, so an offset made by setWallClock persists.
    void moveTo(milliseconds to)
    {
        wall = wall.addMSecs((to - monotonic).count());
        monotonic = to;
    }

    // The entry that fires first, if it is due by `limit`.
    std::map<quint64, Entry>::iterator earliest(std::optional<milliseconds> limit)
    {
        auto best = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            // The strict comparison keeps the lower id when due times are equal.
            if (best == entries.end() || it->second.due < best->second.due)
                best = it;
        }
        // An entry due exactly at the limit still counts as due.
        if (best != entries.end() && limit && best->second.due > *limit)
            return entries.end();
        return best;
    }

    void fire(std::map<quint64, Entry>::iterator it)
    {
        moveTo(std::max(monotonic, it->second.due));
        // A copy, because the entry may vanish while the callback runs: a single shot is erased
        // just below, and a callback may destroy its own timer.
        const std::function<void()> callback = it->second.fire;
        // The entry is settled before the callback, which therefore sees a single shot as inactive
        // and a repeating timer already armed again. Counting from the due time avoids drift: an
        // interval of 30 fires at 30, 60 and 90.
        if (it->second.interval > milliseconds(0))
            it->second.due += it->second.interval;
        else
            entries.erase(it);
        if (callback)
            callback();
    }
};

namespace {

class FakeTimer final : public Clock::Timer
{
public:
    FakeTimer(std::weak_ptr<FakeClock::State> state, quint64 id)
        : m_state(std::move(state))
        , m_id(id)
    {
    }
    ~FakeTimer() override
    {
        if (const auto state = m_state.lock())
            state->entries.erase(m_id);
    }

    bool isActive() const override
    {
        const auto state = m_state.lock();
        return state && state->entries.count(m_id) > 0;
    }

private:
    std::weak_ptr<FakeClock::State> m_state;
    quint64 m_id;
};

} // namespace

FakeClock::FakeClock(QDateTime start)
    : m_state(std::make_shared<State>())
{
    m_state->wall = start.toUTC();
}

FakeClock::~FakeClock() = default;

QDateTime FakeClock::defaultStart()
{
    return QDateTime(QDate(2026, 1, 5), QTime(8, 0), QTimeZone::utc());
}

QDateTime FakeClock::now() const
{
    return m_state->wall;
}

milliseconds FakeClock::monotonic() const
{
    return m_state->monotonic;
}

std::unique_ptr<Clock::Timer> FakeClock::singleShot(milliseconds delay, std::function<void()> fire)
{
    const quint64 id = m_state->nextID++;
    // A negative delay counts as zero. Even then nothing fires here; the callback waits for the
    // next advance, for which advance(0) is enough.
    m_state->entries.emplace(
        id, State::Entry{m_state->monotonic + std::max(delay, milliseconds(0)), milliseconds(0), std::move(fire)});
    return std::make_unique<FakeTimer>(m_state, id);
}

std::unique_ptr<Clock::Timer> FakeClock::repeating(milliseconds interval, std::function<void()> fire)
{
    // A zero interval would fire forever without time moving.
    const milliseconds step = std::max(interval, milliseconds(1));
    const quint64 id = m_state->nextID++;
    m_state->entries.emplace(id, State::Entry{m_state->monotonic + step, step, std::move(fire)});
    return std::make_unique<FakeTimer>(m_state, id);
}

void FakeClock::advance(milliseconds by)
{
    // Held: a callback may destroy this clock's owner.
    const std::shared_ptr<State> state = m_state;
    const milliseconds target = state->monotonic + std::max(by, milliseconds(0));
    // The search starts afresh after each callback, since callbacks may add or remove entries and
    // leave the old iterator invalid. With a timer repeating every 30, advance(100) fires three
    // times and then moves on to 100.
    for (auto it = state->earliest(target); it != state->entries.end(); it = state->earliest(target))
        state->fire(it);
    state->moveTo(target);
}

bool FakeClock::advanceToNextTimer()
{
    // Held for the same reason as in advance().
    const std::shared_ptr<State> state = m_state;
    const auto it = state->earliest(std::nullopt);
    if (it == state->entries.end())
        return false;
    state->fire(it);
    return true;
}

void FakeClock::setWallClock(const QDateTime &now)
{
    m_state->wall = now.toUTC();
}

// A repeating timer counts once, however often it has fired.
int FakeClock::pendingTimers() const
{
    return int(m_state->entries.size());
}

std::optional<milliseconds> FakeClock::nextTimerIn() const
{
    const auto it = m_state->earliest(std::nullopt);
    if (it == m_state->entries.end())
        return std::nullopt;
    return it->second.due - m_state->monotonic;
}

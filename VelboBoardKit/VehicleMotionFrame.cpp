#include "VehicleMotion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Vehicles appear this far beyond the right edge and back out past it.
constexpr double entryMargin = 12;
constexpr double rightExitMargin = 30;
// A departing vehicle is gone once its rear is this far past the left edge.
constexpr double leftExitMargin = 30;
// Shortest drive-in the ease-out is spread over, so a late spawn cannot divide by zero.
constexpr double shortestApproach = 0.1;

// Progress of a door movement that has run for `elapsed` of `duration`
// seconds, in 0...1. A zero door time makes the doors jump instead of
// dividing by zero.
double doorProgress(double elapsed, double duration)
{
    const double progress = duration > 0 ? elapsed / duration : (elapsed > 0 ? 1.0 : 0.0);
    return std::clamp(progress, 0.0, 1.0);
}

} // namespace

VehicleMotion::Frame VehicleMotion::frame(const QDateTime &nowTime, const Stage &stage, const LengthOf &length)
{
    Frame result;
    if (m_runs.empty() || !nowTime.isValid())
        return result;

    const Instant now = instant(nowTime);
    const double start = stage.width + entryMargin;
    const double rightExit = start + rightExitMargin;
    // The leftmost x the next queueing vehicle may take.
    double limit = std::numeric_limits<double>::lowest();

    for (Run &run : m_runs) {
        if (run.spawn > now)
            continue;

        const double vehicleLength = length(run.id);
        const double stopX = stage.stop.isCentred() ? (stage.width - vehicleLength) / 2 : stage.stop.frontAt();
        double x = stopX;
        double doors = 0;

        if (run.passesThrough) {
            x = start - Seconds(now - run.spawn).count() * m_timing.passThroughSpeed * stage.scale;
        } else if (now < run.arrive) {
            const double p = (now - run.spawn) / std::max<Millis>(run.arrive - run.spawn, Seconds(shortestApproach));
            x = start + (1 - std::pow(1 - p, m_timing.approachEasing)) * (stopX - start);
        } else if (const Instant leave = run.retreat.value_or(run.depart); now < leave) {
            const Millis opening = now - run.arrive - Seconds(m_timing.doorDelay);
            const Millis closing = leave - now - Seconds(m_timing.doorsShutBeforeMoving);
            doors = std::min(doorProgress(Seconds(opening).count(), m_timing.doorTime),
                             doorProgress(Seconds(closing).count(), m_timing.doorTime));
        } else {
            const double a = m_timing.acceleration * stage.scale;
            const double moving = Seconds(now - leave).count();
            // Backing out goes to the right, driving on to the left.
            x = run.retreat ? stopX + a * moving * moving / 2 : stopX - a * moving * moving / 2;
        }

        if (!run.retreat && !run.passesThrough) {
            if (limit > x) {
                run.queued = true;
                doors = 0;
                x = limit;
            } else if (run.queued) {
                run.queued = false;
                // Released after its arrival time: it stands its full dwell from now.
                if (now >= run.arrive) {
                    run.arrive = now;
                    run.depart = std::max(run.depart, now + Seconds(m_timing.minimumDwell));
                    doors = 0;
                }
            }
            limit = x + vehicleLength + m_timing.queueGap * stage.scale;
        }

        if (now > run.noticeUntil)
            run.notice.reset();

        const bool gone =
            run.retreat ? now > *run.retreat && x > rightExit : now > run.depart && x + vehicleLength < -leftExitMargin;
        if (gone) {
            result.removed.append(run.id);
            if (run.retreat) {
                m_handled.remove(run.id);
                m_resting.insert(run.id, now + Seconds(m_timing.restAfterRetreat));
            }
            continue;
        }

        Vehicle vehicle;
        vehicle.id = run.id;
        vehicle.x = x;
        vehicle.doors = doors;
        vehicle.isQueued = run.queued;
        vehicle.isRetreating = run.retreat.has_value();
        vehicle.isGreyed = run.retreat && now >= *run.retreat - Seconds(m_timing.doorsShutBeforeMoving);
        vehicle.passesThrough = run.passesThrough;
        vehicle.delayNotice = run.notice;
        result.vehicles.append(vehicle);
    }

    std::erase_if(m_runs, [&](const Run &run) { return result.removed.contains(run.id); });
    return result;
}

std::optional<QDateTime> VehicleMotion::nextChange(const QDateTime &nowTime) const
{
    if (m_runs.empty() || !nowTime.isValid())
        return std::nullopt;
    const Instant now = instant(nowTime);
    Instant next = distantFuture;
    const auto consider = [&](Instant at) {
        if (at > now)
            next = std::min(next, at);
    };
    for (const Run &run : m_runs) {
        if (run.spawn > now) {
            consider(run.spawn);
            continue;
        }
        const Instant leave = run.retreat.value_or(run.depart);
        // Driving in, passing, driving off or backing out.
        if (run.passesThrough || now < run.arrive || now >= leave)
            return nowTime;
        const Instant opening = run.arrive + Seconds(m_timing.doorDelay);
        const Instant opened = opening + Seconds(m_timing.doorTime);
        const Instant shut = leave - Seconds(m_timing.doorsShutBeforeMoving);
        const Instant closing = shut - Seconds(m_timing.doorTime);
        if ((now >= opening && now < opened) || (now >= closing && now < shut))
            return nowTime;
        consider(opening);
        consider(closing);
        // Greying starts as the doors of a sent-back vehicle have shut.
        consider(shut);
        consider(leave);
        if (run.notice)
            consider(run.noticeUntil);
    }
    if (next == distantFuture)
        return std::nullopt;
    // Rounded up: never a wake-up before the change.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::ceil(next.time_since_epoch().count())), Qt::UTC);
}

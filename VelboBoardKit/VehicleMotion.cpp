/*
 * Keeps one run per vehicle, with the instants at which it appears, arrives, departs and perhaps
 * backs out. A caller passes the current list to follow, which adjusts existing runs and returns
 * the departures that are due; add then plans a run for each. The set of handled ids, shared by
 * both, stops a departure from being handed out twice. Later calls to follow or sendBack move the
 * departure or turn the run into a retreat with a delay sign.
 */
#include "VehicleMotion.h"

#include <algorithm>
#include <cmath>
#include <limits>

VehicleMotion::VehicleMotion(const Timing &timing)
    : m_timing(timing)
{
}

QStringList VehicleMotion::vehicleIDs() const
{
    QStringList ids;
    ids.reserve(qsizetype(m_runs.size()));
    for (const Run &run : m_runs)
        ids.append(run.id);
    return ids;
}

std::optional<QDateTime> VehicleMotion::arrival(const QString &id) const
{
    const Run *run = firstRun(id);
    if (!run)
        return std::nullopt;
    const double ms = run->arrive.time_since_epoch().count();
    // Instants are doubles and may hold fractions of a millisecond, hence the rounding.
    return QDateTime::fromMSecsSinceEpoch(std::llround(ms), Qt::UTC);
}

void VehicleMotion::remove(const QString &id)
{
    // The id stays in m_handled, so follow does not offer the departure again while it is listed;
    // removeAll forgets that too.
    std::erase_if(m_runs, [&](const Run &run) { return run.id == id; });
}

void VehicleMotion::removeAll()
{
    m_runs.clear();
    m_handled.clear();
    m_resting.clear();
}

void VehicleMotion::add(const QString &id, const QDateTime &departure, bool passesThrough, bool queuesClosely,
                        const QDateTime &nowTime)
{
    if (firstRun(id) || !departure.isValid() || !nowTime.isValid())
        return;
    m_handled.insert(id);

    const Instant now = instant(nowTime);
    Run run;
    run.id = id;
    run.noticeUntil = distantPast;

    if (passesThrough) {
        // A passing vehicle has no stop to plan, so all its instants are the present one.
        run.spawn = run.arrive = run.depart = run.predicted = now;
        run.passesThrough = true;
        m_runs.push_back(run);
        return;
    }

    const Seconds approach(m_timing.approach);
    const Seconds dwell(m_timing.minimumDwell);
    const Instant time = instant(departure);
    // Not sooner than a short drive-in, never slower than the full one.
    Instant arrive = std::max(now + std::min(approach, Seconds(6)), time - dwell);
    // With the default timing, a departure 40 s ahead gives max(6, 35) = 35, cut to 26: the
    // vehicle starts now and stands from 26 to 40. One 10 s ahead arrives at 6 and leaves at 11,
    // since the dwell of 5 s outweighs the listed time.
    arrive = std::min(arrive, now + approach);
    if (!queuesClosely) {
        // This may exceed the cap above on purpose: behind a vehicle leaving at 40 s, the arrival
        // becomes 47 and the spawn 21, so the drive-in keeps its length and only starts later.
        if (const Run *ahead = lastStoppingRun())
            arrive = std::max(arrive, ahead->depart + Seconds(m_timing.headway));
    }

    run.arrive = arrive;
    run.spawn = std::max(arrive - approach, now);
    run.depart = std::max(arrive + dwell, time);
    run.predicted = run.depart;
    m_runs.push_back(run);
}

QList<VehicleMotion::Departure> VehicleMotion::follow(const QList<Departure> &departures, const QDateTime &nowTime)
{
    QList<Departure> fresh;
    if (!nowTime.isValid())
        return fresh;
    const Instant now = instant(nowTime);

    QSet<QString> ids;
    for (const Departure &d : departures) {
        if (!d.time.isValid())
            continue;
        ids.insert(d.id);
        if (Run *run = firstRun(d.id)) {
            followTime(*run, d, now);
            continue;
        }
        const Millis ahead = instant(d.time) - now;
        const bool due = ahead > Seconds(2) && ahead <= Seconds(m_timing.leadTime);
        // An id without a resting entry reads as the distant past and so passes. Marking it
        // handled at once keeps the next follow from returning it again, even if the caller has
        // not yet called add.
        if (due && !m_handled.contains(d.id) && m_resting.value(d.id, distantPast) <= now) {
            m_handled.insert(d.id);
            fresh.append(d);
        }
    }

    // A vanished departure's vehicle leaves soon; vehicles that never had a
    // listed departure (test vehicles) keep their own schedule.
    for (Run &run : m_runs) {
        if (run.listed && !ids.contains(run.id) && !run.retreat && !run.passesThrough
            && now < run.depart - Seconds(1)) {
            run.depart = std::max(run.arrive + Seconds(m_timing.minimumDwell), retreatStart(now));
            // Clearing the flag makes this happen once; otherwise each further follow would push
            // the departure on again by the door times.
            run.listed = false;
        }
    }

    // Ids that still have a run count as present, so a handled id is forgotten only once it is
    // neither listed nor running. Dropping it sooner could bring a second vehicle for it.
    for (const Run &run : m_runs)
        ids.insert(run.id);
    m_handled.intersect(ids);
    m_resting.removeIf([&](QHash<QString, Instant>::iterator entry) { return entry.value() <= now; });
    return fresh;
}

void VehicleMotion::followTime(Run &run, const Departure &departure, Instant now)
{
    run.listed = true;
    // In its last second before departure a run is left alone, so a late update cannot hold back a
    // vehicle about to move.
    if (run.retreat || run.passesThrough || !(now < run.depart - Seconds(1)))
        return;

    const Instant time = instant(departure.time);
    run.depart = std::max({run.arrive + Seconds(m_timing.minimumDwell), time, now + Seconds(1)});

    // Measured from the time last seen, not from the first one: with the default 45 s, two
    // successive moves of 30 s show no sign, while a single move of 60 s does.
    const Millis slip = time - run.predicted;
    if (slip >= Seconds(m_timing.noticeableSlip)) {
        run.notice = noticeFor(departure.delayMinutes, Seconds(slip).count());
        refreshNoticeTimer(run, now);
    }
    run.predicted = time;

    const Millis standing = now - run.arrive;
    const Millis ahead = time - now;
    // By default a vehicle that has stood for 3 s backs out if its departure is now 100 s ahead;
    // one that has stood for over 120 s does so however near the departure is.
    if (standing > Seconds(2) && (ahead > Seconds(m_timing.largeSlip) || standing > Seconds(m_timing.longestStand))) {
        run.retreat = retreatStart(now);
        run.noticeUntil = distantFuture; // a retreating vehicle keeps its sign until it is gone
        // A sign already set, perhaps by the slip just above, is kept; otherwise the remaining
        // wait supplies the minutes.
        if (!run.notice)
            run.notice = noticeFor(departure.delayMinutes, Seconds(ahead).count());
    }
}

void VehicleMotion::sendBack(const QString &id, std::optional<int> delayMinutes, double slip, const QDateTime &nowTime)
{
    Run *run = firstRun(id);
    if (!run || run->retreat || run->passesThrough || !nowTime.isValid())
        return;
    // Replaces any earlier sign, unlike the retreat in followTime.
    run->notice = noticeFor(delayMinutes, slip);
    run->retreat = retreatStart(instant(nowTime));
    run->noticeUntil = distantFuture;
}

VehicleMotion::Instant VehicleMotion::instant(const QDateTime &dateTime)
{
    return Instant(Millis(double(dateTime.toMSecsSinceEpoch())));
}

VehicleMotion::DelayNotice VehicleMotion::noticeFor(std::optional<int> reportedMinutes, double seconds)
{
    if (reportedMinutes && *reportedMinutes >= 1)
        return DelayNotice::reported(*reportedMinutes);
    // Whole minutes rounded up, at least 1; a sign cannot hold more than an int.
    const double minutes = std::ceil(seconds / 60);
    // Written as a negation so that NaN, like zero and negative slips, gives 1. A slip of 61 s
    // gives 2.
    if (!(minutes > 1))
        return DelayNotice::slipped(1);
    if (minutes >= double(std::numeric_limits<int>::max()))
        return DelayNotice::slipped(std::numeric_limits<int>::max());
    return DelayNotice::slipped(int(minutes));
}

VehicleMotion::Run *VehicleMotion::firstRun(const QString &id)
{
    // The pointer leads into the vector, so adding or erasing runs can invalidate it.
    const auto it = std::find_if(m_runs.begin(), m_runs.end(), [&](const Run &run) { return run.id == id; });
    return it == m_runs.end() ? nullptr : &*it;
}

const VehicleMotion::Run *VehicleMotion::firstRun(const QString &id) const
{
    const auto it = std::find_if(m_runs.begin(), m_runs.end(), [&](const Run &run) { return run.id == id; });
    return it == m_runs.end() ? nullptr : &*it;
}

const VehicleMotion::Run *VehicleMotion::lastStoppingRun() const
{
    // Searches backwards for the run added last, which need not be the one departing last.
    const auto it = std::find_if(m_runs.rbegin(), m_runs.rend(), [](const Run &run) { return !run.passesThrough; });
    return it == m_runs.rend() ? nullptr : &*it;
}

void VehicleMotion::refreshNoticeTimer(Run &run, Instant now) const
{
    // An infinite limit marks a retreat and must not be shortened to the usual sign time.
    if (run.noticeUntil != distantFuture)
        run.noticeUntil = now + Seconds(m_timing.noticeTime);
}

// Doors close first, then the vehicle moves: used for leaving soon and for backing out.
VehicleMotion::Instant VehicleMotion::retreatStart(Instant now) const
{
    // By default 0.8 + 1.8, so the vehicle moves 2.6 s from now.
    return now + Seconds(m_timing.doorTime) + Seconds(m_timing.doorsShutBeforeMoving);
}

#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

// The clockwork behind the vehicles along the dock: when a vehicle for a
// departure comes on stage, where it is at any instant, its doors, queueing
// behind the vehicle in front, backing out when its departure slipped, and
// when it is gone. It never reads a clock: every operation is given the
// present instant, so any sequence of instants drives it.
//
// Stage positions are points along a line whose x grows to the right; a
// vehicle's x is its left edge, its front, since vehicles travel leftwards.
// Durations are seconds. Invalid instants are ignored (see each operation).
class VehicleMotion
{
public:
    struct Timing
    {
        double leadTime = 40; // a departure is picked up at most this far ahead
        double approach = 26; // planned drive-in from the right edge to the stop
        double approachEasing = 2.2;
        double minimumDwell = 5;
        double acceleration = 46; // points/s², times the stage scale
        double doorDelay = 0.6;   // after arriving, before the doors start to open
        double doorTime = 0.8;    // to open fully, or to close fully
        double doorsShutBeforeMoving = 1.8;
        double headway = 7;            // departure of one vehicle to arrival of the next
        double queueGap = 14;          // points behind the vehicle in front, times the stage scale
        double passThroughSpeed = 120; // points/s, times the stage scale
        double largeSlip = 90;         // a standing vehicle whose departure is further ahead backs out
        double longestStand = 120;     // a vehicle standing longer backs out
        double restAfterRetreat = 30;  // a backed-out departure is not picked up again this long
        double noticeableSlip = 45;    // a later time moved this much shows a delay sign
        double noticeTime = 10;        // how long the delay sign stays

        friend bool operator==(const Timing &, const Timing &) = default;
    };

    // Where a standing vehicle's front comes to rest. Default: centred.
    class Stop
    {
    public:
        Stop() = default;
        static Stop front(double at) { return Stop(at); }
        static Stop centred() { return Stop(); }

        bool isCentred() const { return !m_frontAt.has_value(); }
        // The front position of front(at:); meaningless when centred.
        double frontAt() const { return m_frontAt.value_or(0); }

        friend bool operator==(const Stop &, const Stop &) = default;

    private:
        explicit Stop(double at)
            : m_frontAt(at)
        {
        }
        std::optional<double> m_frontAt;
    };

    struct Stage
    {
        double width = 0; // the stage spans x from 0 to width
        Stop stop;
        double scale = 1; // multiplies acceleration, queueGap and passThroughSpeed

        friend bool operator==(const Stage &, const Stage &) = default;
    };

    struct Departure
    {
        QString id;                      // stable identity of the departure and of its run
        QDateTime time;                  // expected departure time
        std::optional<int> delayMinutes; // as the departures service reports it

        friend bool operator==(const Departure &, const Departure &) = default;
    };

    struct DelayNotice
    {
        enum class Kind {
            reported, // the service's own delay
            slipped,  // measured from how far the departure time moved
        };

        static DelayNotice reported(int minutes) { return {Kind::reported, minutes}; }
        static DelayNotice slipped(int minutes) { return {Kind::slipped, minutes}; }

        Kind kind = Kind::reported;
        int minutes = 0;

        friend bool operator==(const DelayNotice &, const DelayNotice &) = default;
    };

    // One vehicle in one frame, made only by the timeline.
    struct Vehicle
    {
        QString id;
        double x = 0;
        double doors = 0; // 0 closed ... 1 fully open
        bool isQueued = false;
        bool isRetreating = false;
        bool isGreyed = false; // backing out within doorsShutBeforeMoving
        bool passesThrough = false;
        std::optional<DelayNotice> delayNotice;

        friend bool operator==(const Vehicle &, const Vehicle &) = default;
    };

    struct Frame
    {
        QList<Vehicle> vehicles; // in run order
        QStringList removed;     // runs that ended in this frame

        friend bool operator==(const Frame &, const Frame &) = default;
    };

    // A run's vehicle length in stage points, from its id.
    using LengthOf = std::function<double(const QString &id)>;

    explicit VehicleMotion(const Timing &timing);
    Q_DISABLE_COPY_MOVE(VehicleMotion)

    const Timing &timing() const { return m_timing; }
    bool isIdle() const { return m_runs.empty(); }
    QStringList vehicleIDs() const;
    std::optional<QDateTime> arrival(const QString &id) const;

    // The departure stays handed out: it does not get another vehicle.
    void remove(const QString &id);
    void removeAll();

    // Starts a run unless one with this id exists. Nothing happens when now
    // or departure is invalid.
    void add(const QString &id, const QDateTime &departure, bool passesThrough, bool queuesClosely,
             const QDateTime &now);

    // Adjusts the runs to the current departures and returns those that need
    // a new vehicle, in list order. A departure without a valid time counts as
    // not listed; with an invalid now nothing changes.
    QList<Departure> follow(const QList<Departure> &departures, const QDateTime &now);

    // Makes a standing vehicle back out at once; a passing or already retreating
    // one, an unknown id or an invalid now changes nothing.
    void sendBack(const QString &id, std::optional<int> delayMinutes, double slip, const QDateTime &now);

    // Where every vehicle is at now; drops the runs that ended. An invalid now
    // gives an empty frame and changes nothing.
    Frame frame(const QDateTime &now, const Stage &stage, const LengthOf &length);

    // The earliest instant from which a frame may differ from the frame at
    // now, for as long as nothing else changes the runs: now itself while a
    // vehicle drives or its doors move, none without runs or with an
    // invalid now. Between now and then every frame is the same.
    std::optional<QDateTime> nextChange(const QDateTime &now) const;

private:
    // Milliseconds since the Unix epoch in a double: every QDateTime converts
    // exactly, durations such as 0.6 s add exactly, and the distant past and
    // future are the infinities.
    using Millis = std::chrono::duration<double, std::milli>;
    using Seconds = std::chrono::duration<double>;
    using Instant = std::chrono::time_point<std::chrono::system_clock, Millis>;
    static constexpr Instant distantPast{Millis{-std::numeric_limits<double>::infinity()}};
    static constexpr Instant distantFuture{Millis{std::numeric_limits<double>::infinity()}};

    struct Run
    {
        QString id;
        Instant arrive;
        Instant depart;
        std::optional<Instant> retreat; // when a sent-back vehicle starts to back out
        Instant predicted;              // the departure time last seen
        bool queued = false;            // held behind the vehicle in front in the last frame
        bool listed = false;            // in the list at the last follow
        bool passesThrough = false;
        std::optional<DelayNotice> notice;
        Instant noticeUntil; // distant future while the run retreats
        Instant spawn;
    };

    static Instant instant(const QDateTime &dateTime);
    static DelayNotice noticeFor(std::optional<int> reportedMinutes, double seconds);

    Run *firstRun(const QString &id);
    const Run *firstRun(const QString &id) const;
    const Run *lastStoppingRun() const;
    void followTime(Run &run, const Departure &departure, Instant now);
    void refreshNoticeTimer(Run &run, Instant now) const;
    Instant retreatStart(Instant now) const;

    Timing m_timing;
    std::vector<Run> m_runs;           // in the order they were added
    QSet<QString> m_handled;           // given a run, or handed out for one
    QHash<QString, Instant> m_resting; // not handed out again before the instant
};

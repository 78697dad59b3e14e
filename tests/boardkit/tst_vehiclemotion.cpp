/*
 * Checks a vehicle timeline by giving it explicit instants and comparing the frames it returns, so
 * no test waits for real time. Most tests add vehicles, sometimes feed a departure list through
 * follow() or send one back, and then ask for frames at chosen seconds. The timeline keeps state
 * between calls: frame() also drops vehicles that have left and releases queued ones, so tests
 * about leaving or queueing step through frames in ascending order. Expected values are worked out
 * by hand from the default timing and a fixed stage.
 */
#include "VehicleMotion.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using Motion = VehicleMotion;
using Notice = std::optional<VehicleMotion::DelayNotice>;
using MaybeMinutes = std::optional<int>;

// The toString overloads give QCOMPARE readable failure texts. They stay outside the unnamed
// namespace because QtTest finds them through the argument types, and that lookup would not see
// them in there.
char *toString(const VehicleMotion::DelayNotice &notice)
{
    const char *kind = notice.kind == VehicleMotion::DelayNotice::Kind::reported ? "reported" : "slipped";
    return QTest::toString(QStringLiteral("%1(%2)").arg(QLatin1String(kind)).arg(notice.minutes));
}

char *toString(const Notice &notice)
{
    // QtTest releases the returned text with delete[], so even the fixed word has to be a heap
    // copy made by qstrdup; returning the literal would break that release.
    return notice ? toString(*notice) : qstrdup("none");
}

char *toString(const std::optional<QDateTime> &instant)
{
    return instant ? QTest::toString(*instant) : qstrdup("none");
}

namespace {

// The stage of the tests: 1000 points wide, fronts stop at 200, every vehicle 100 long.
constexpr double stageWidth = 1000;
// Positions are the x of a vehicle's left end. Traffic runs from right to left: in from entryX =
// 1012, down to 200, then on past 0. A vehicle backing out grows in x again, up to rightExit =
// 1042.
constexpr double stopX = 200;
constexpr double carLength = 100;
constexpr double entryX = stageWidth + 12;
constexpr double rightExit = entryX + 30;

// All instants are seconds after a fixed moment.
QDateTime at(double seconds)
{
    // UTC keeps the base free of daylight-saving jumps, so adding seconds gives the same distance
    // on any machine.
    static const QDateTime base(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    // Rounding to whole milliseconds makes values such as 40.001 exact instants (40001 ms) and
    // lets two results of at() be compared for equality.
    return base.addMSecs(qRound64(seconds * 1000));
}

Motion::Stage onDock(double scale = 1, double width = stageWidth)
{
    return {width, Motion::Stop::front(stopX), scale};
}

// Takes the timeline by non-const reference because asking for a frame can change it. The width
// callback answers 100 for every id, so the positions expected below do not depend on pictures.
Motion::Frame frameAt(Motion &motion, double t, const Motion::Stage &stage = onDock())
{
    return motion.frame(at(t), stage, [](const QString &) { return carLength; });
}

// Returns a copy, so the result stays valid after the frame it came from is gone, as when
// vehicleAt() passes a temporary frame.
std::optional<Motion::Vehicle> vehicleIn(const Motion::Frame &frame, const QString &id)
{
    for (const Motion::Vehicle &vehicle : frame.vehicles) {
        if (vehicle.id == id)
            return vehicle;
    }
    return std::nullopt;
}

// The vehicle `id` at t; a test failure when the frame has none.
Motion::Vehicle vehicleAt(Motion &motion, const QString &id, double t, const Motion::Stage &stage = onDock())
{
    const auto vehicle = vehicleIn(frameAt(motion, t, stage), id);
    if (!vehicle) {
        const QString message = QStringLiteral("no vehicle %1 at %2 s").arg(id).arg(t);
        // The location reported is this helper and not the calling test, which is why the message
        // carries the id and the second.
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        // The caller runs on with a default vehicle, since a failure recorded here does not stop
        // the test function. Its later comparisons may then fail as well; the first message is the
        // one to read.
        return {};
    }
    return *vehicle;
}

Motion::Departure departure(const QString &id, double t, MaybeMinutes delayMinutes = {})
{
    // The delay stays empty unless given, which means no delay was reported. That differs from a
    // reported 0, which has rows of its own below.
    return {id, at(t), delayMinutes};
}

// A vehicle added at 0 for a departure 40 s ahead, followed once so that the
// timeline knows its departure is listed: it arrives at 26 and leaves at 40.
void addListed(Motion &motion, const QString &id = QStringLiteral("a"), double time = 40)
{
    motion.add(id, at(time), false, false, at(0));
    // Without this call the vehicle would count as unlisted, and later lists that lack its id
    // would leave its schedule alone, as unlistedVehicleKeepsItsSchedule() shows. The arrival
    // stays 26 for a later `time` too, for example 200.
    motion.follow({departure(id, time)}, at(0.5));
}

// Stands at the stop until `depart`, then drives off to the left.
void verifyDepartsAt(Motion &motion, const QString &id, double depart)
{
    // Two samples pin the instant: 10 ms before it the vehicle has not moved, and one second after
    // it the distance fits only a start at `depart`. A start 0.1 s late would give 0.5 × 46 × 0.81
    // = 18.63 instead of 23.
    QCOMPARE(vehicleAt(motion, id, depart - 0.01).x, stopX);
    QCOMPARE(vehicleAt(motion, id, depart + 1).x, stopX - 23); // ½ × 46 × 1²
}

// Frames every 17 ms from `from` until the run ends; the instant of the frame that removed it.
std::optional<double> removalTime(Motion &motion, const QString &id, double from,
                                  std::optional<Motion::Vehicle> *lastSeen = nullptr,
                                  const Motion::Stage &stage = onDock())
{
    // Counts in whole milliseconds so that thousands of steps add up no rounding error. The limit
    // of 120 s ends the loop when the vehicle is not removed, and the caller then gets an empty
    // result.
    for (qint64 ms = qRound64(from * 1000); ms < qRound64((from + 120) * 1000); ms += 17) {
        const Motion::Frame frame = frameAt(motion, ms / 1000.0, stage);
        if (frame.removed.contains(id))
            return ms / 1000.0;
        // Written only for frames that did not remove the vehicle, so after a removal it holds the
        // state one frame earlier, which is the last position shown.
        if (lastSeen)
            *lastSeen = vehicleIn(frame, id);
    }
    return std::nullopt;
}

} // namespace

// QtTest runs the private slots in the order declared. A slot ending in _data fills a table first,
// and its partner then runs once per row and reads the columns with QFETCH by name and type. Each
// test builds its own timeline, so no state passes between rows.
class TestVehicleMotion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newTimelineIsIdle();
    void recordsCompareByValue();

    void arrivalSchedule_data();
    void arrivalSchedule();
    void headway_data();
    void headway();
    void addingAnExistingIdChangesNothing();
    void removeKeepsTheOtherRunsInOrder();

    void followHandsOutWithinLeadTime_data();
    void followHandsOutWithinLeadTime();
    void followHandsOutOnce();
    void removedDepartureIsNotHandedOutAgain();
    void followMovesTheDeparture_data();
    void followMovesTheDeparture();
    void vanishedDepartureLeavesSoon_data();
    void vanishedDepartureLeavesSoon();
    void unlistedVehicleKeepsItsSchedule();

    void slipRaisesNotice_data();
    void slipRaisesNotice();
    void slipSendsBack_data();
    void slipSendsBack();
    void sentBackDepartureRests();
    void sendBack_data();
    void sendBack();
    void sendBackIgnoresWhatCannotBackOut();

    void doorCurve_data();
    void doorCurve();
    void nextChange_data();
    void nextChange();
    void shortStandNeverOpensFully();
    void zeroDoorTimeSwitchesDoors();
    void stopPosition_data();
    void stopPosition();
    void driveInEasesOut();
    void movingPositions_data();
    void movingPositions();
    void removalAtTheEdges_data();
    void removalAtTheEdges();

    void queueHoldsAndRestartsStand_data();
    void queueHoldsAndRestartsStand();
    void releaseBeforeArrivalKeepsSchedule();
    void passingAndRetreatingVehiclesDoNotHold_data();
    void passingAndRetreatingVehiclesDoNotHold();

    void invalidInstantsAreIgnored();
};

void TestVehicleMotion::newTimelineIsIdle()
{
    Motion motion{Motion::Timing()};
    QVERIFY(motion.isIdle());
    QVERIFY(motion.vehicleIDs().isEmpty());
    QCOMPARE(motion.arrival(QStringLiteral("a")), std::nullopt);
    QCOMPARE(frameAt(motion, 0), Motion::Frame());

    // The overlay relies on exactly these sixteen values.
    const Motion::Timing expected{40, 26, 2.2, 5, 46, 0.6, 0.8, 1.8, 7, 14, 120, 90, 120, 30, 45, 10};
    // The values are matched by position, so the order of the fields in Timing is part of what
    // this checks. Other tests here have these numbers worked into their expected results and
    // change with them.
    QCOMPARE(motion.timing(), expected);
}

void TestVehicleMotion::recordsCompareByValue()
{
    using Stop = Motion::Stop;
    using DelayNotice = Motion::DelayNotice;
    QCOMPARE(Stop::centred(), Stop());
    QCOMPARE(Stop::front(200), Stop::front(200));
    QVERIFY(Stop::front(200) != Stop::front(201));
    // A centred stop must stay distinct from a front stop at 0, as the two put the vehicle in
    // different places: x = 450 against x = 0 on this stage.
    QVERIFY(Stop::centred() != Stop::front(0));
    QVERIFY(DelayNotice::reported(3) != DelayNotice::slipped(3));
    QVERIFY(DelayNotice::slipped(3) != DelayNotice::slipped(4));
}

void TestVehicleMotion::arrivalSchedule_data()
{
    QTest::addColumn<double>("ahead");
    QTest::addColumn<double>("arrive");
    QTest::addColumn<double>("depart");

    // The arrival is the departure minus 5 s of standing, held between 6 and 26 s after the add.
    // For 40 that is 35, cut to 26; for 30 it is 25; for 10 it is 5, raised to 6. The departure is
    // then the later of the requested time and arrival + 5, so 10 becomes 11.
    QTest::newRow("40 s: the approach caps the arrival") << 40.0 << 26.0 << 40.0;
    QTest::newRow("30 s: arrives 5 s before") << 30.0 << 25.0 << 30.0;
    QTest::newRow("10 s: shortest drive-in") << 10.0 << 6.0 << 11.0;
    QTest::newRow("already past") << -20.0 << 6.0 << 11.0;
    QTest::newRow("far ahead: stands until it") << 100.0 << 26.0 << 100.0;
}

void TestVehicleMotion::arrivalSchedule()
{
    QFETCH(double, ahead);
    QFETCH(double, arrive);
    QFETCH(double, depart);

    Motion motion{Motion::Timing()};
    motion.add(QStringLiteral("a"), at(ahead), false, false, at(0));
    QVERIFY(!motion.isIdle());
    QCOMPARE(motion.arrival(QStringLiteral("a")), at(arrive));

    // Spawns at once, at the right edge.
    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), 0).x, entryX);
    // The drive-in has to end exactly on the stop at the arrival instant, whatever its length,
    // here between 6 and 26 s.
    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), arrive).x, stopX);
    verifyDepartsAt(motion, QStringLiteral("a"), depart);
}

void TestVehicleMotion::headway_data()
{
    QTest::addColumn<bool>("queuesClosely");
    QTest::addColumn<bool>("passerBetween");
    QTest::addColumn<double>("arrive");

    // The first vehicle leaves at 40; the second, due at 42, would arrive at 26.
    QTest::newRow("headway after the first departure") << false << false << 47.0;
    // The 47 in the other rows is the first vehicle's departure at 40 plus 7 s of headway.
    // Queueing closely skips that wait, so the arrival is again 42 - 5 = 37, cut to 26.
    QTest::newRow("queues closely") << true << false << 26.0;
    QTest::newRow("a passing vehicle is not waited for") << false << true << 47.0;
}

void TestVehicleMotion::headway()
{
    QFETCH(bool, queuesClosely);
    QFETCH(bool, passerBetween);
    QFETCH(double, arrive);

    Motion motion{Motion::Timing()};
    motion.add(QStringLiteral("a"), at(40), false, false, at(0));
    if (passerBetween)
        motion.add(QStringLiteral("p"), at(60), true, false, at(0));
    // Added last, so with a passer in between the vehicle added just before it is not the one that
    // sets its headway. The timeline has to look past `p` to `a`.
    motion.add(QStringLiteral("b"), at(42), false, queuesClosely, at(0));
    QCOMPARE(motion.arrival(QStringLiteral("b")), at(arrive));

    // It enters a full approach before its arrival, not earlier.
    const double spawn = arrive - 26;
    // Sampled before the spawn frame, so the time runs forward. An arrival of 47 gives a spawn at
    // 21, and at 20.99 the frame must not contain the vehicle yet.
    QVERIFY(!vehicleIn(frameAt(motion, spawn - 0.01), QStringLiteral("b")));
    // Entering together with the first vehicle, it is held behind it.
    const double entry = queuesClosely ? entryX + carLength + 14 : entryX;
    QCOMPARE(vehicleAt(motion, QStringLiteral("b"), spawn).x, entry);
}

void TestVehicleMotion::addingAnExistingIdChangesNothing()
{
    Motion motion{Motion::Timing()};
    motion.add(QStringLiteral("a"), at(40), false, false, at(0));
    // Every argument differs from the first call, so a change would show: a departure at 10 seen
    // from 5 would move the arrival away from 26, and the vehicle would become a passing one.
    motion.add(QStringLiteral("a"), at(10), true, true, at(5));
    QCOMPARE(motion.vehicleIDs(), QStringList{QStringLiteral("a")});
    QCOMPARE(motion.arrival(QStringLiteral("a")), at(26));
    QVERIFY(!vehicleAt(motion, QStringLiteral("a"), 6).passesThrough);
}

void TestVehicleMotion::removeKeepsTheOtherRunsInOrder()
{
    Motion motion{Motion::Timing()};
    // All three share one departure time and queue closely, so the order expected after the
    // removal can only come from the order in which they were added.
    for (const char *id : {"a", "b", "c"})
        motion.add(QLatin1String(id), at(40), false, true, at(0));
    motion.remove(QStringLiteral("b"));
    QCOMPARE(motion.vehicleIDs(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(motion.arrival(QStringLiteral("b")), std::nullopt);
    motion.removeAll();
    QVERIFY(motion.isIdle());
}

void TestVehicleMotion::followHandsOutWithinLeadTime_data()
{
    QTest::addColumn<double>("ahead");
    QTest::addColumn<bool>("handedOut");

    // A departure is handed out when it is more than 2 s and at most 40 s ahead. The near-edge
    // rows differ from the limits by 1 ms, the finest step at() can express.
    QTest::newRow("at the lead time") << 40.0 << true;
    QTest::newRow("just beyond the lead time") << 40.001 << false;
    QTest::newRow("well inside") << 20.0 << true;
    QTest::newRow("just over 2 s") << 2.001 << true;
    QTest::newRow("2 s") << 2.0 << false;
    QTest::newRow("now") << 0.0 << false;
    QTest::newRow("past") << -30.0 << false;
}

void TestVehicleMotion::followHandsOutWithinLeadTime()
{
    QFETCH(double, ahead);
    QFETCH(bool, handedOut);

    Motion motion{Motion::Timing()};
    // The list is seen from 100 and not from 0, which makes the window depend on the distance to
    // `now`. Comparing whole records also shows that the delay of 2 minutes comes back unchanged.
    const QList<Motion::Departure> list{departure(QStringLiteral("a"), 100 + ahead, 2)};
    QCOMPARE(motion.follow(list, at(100)), handedOut ? list : QList<Motion::Departure>());
    QVERIFY(motion.isIdle()); // handing out adds no vehicle
}

void TestVehicleMotion::followHandsOutOnce()
{
    Motion motion{Motion::Timing()};
    const auto x = departure(QStringLiteral("x"), 30);
    const auto y = departure(QStringLiteral("y"), 35);
    // The repeated x is dropped within a single call, so the memory of what was handed out must
    // already apply while the list is being walked. The order of the list is kept.
    QCOMPARE(motion.follow({x, y, x}, at(0)), (QList<Motion::Departure>{x, y}));
    QCOMPARE(motion.follow({x, y}, at(1)), QList<Motion::Departure>());

    // No vehicle was made for them (say, no picture): once they leave the
    // list they are forgotten and handed out when they come back.
    QCOMPARE(motion.follow({y}, at(2)), QList<Motion::Departure>());
    QCOMPARE(motion.follow({x, y}, at(3)), QList<Motion::Departure>{x});
}

void TestVehicleMotion::removedDepartureIsNotHandedOutAgain()
{
    Motion motion{Motion::Timing()};
    const QList<Motion::Departure> list{departure(QStringLiteral("a"), 40)};
    QCOMPARE(motion.follow(list, at(0)), list);
    motion.add(QStringLiteral("a"), at(40), false, false, at(0));
    motion.remove(QStringLiteral("a"));
    // remove() takes away the vehicle but keeps the memory of the departure, so the id still being
    // listed does not bring it straight back.
    QCOMPARE(motion.follow(list, at(1)), QList<Motion::Departure>());
    QVERIFY(motion.isIdle());

    // removeAll() clears that memory too. The departure is then 38 s ahead and inside the window,
    // so it counts as new.
    motion.removeAll();
    QCOMPARE(motion.follow(list, at(2)), list);
}

void TestVehicleMotion::followMovesTheDeparture_data()
{
    QTest::addColumn<double>("now");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("depart");

    // Arrives at 26, leaves at 40.
    QTest::newRow("later") << 30.0 << 50.0 << 50.0;
    QTest::newRow("later while approaching") << 10.0 << 48.0 << 48.0;
    QTest::newRow("earlier: the dwell still counts") << 30.0 << 20.0 << 31.0;
    QTest::newRow("earlier than now: one more second") << 34.0 << 33.0 << 35.0;
    QTest::newRow("in its last second: kept") << 39.5 << 60.0 << 40.0;
}

void TestVehicleMotion::followMovesTheDeparture()
{
    QFETCH(double, now);
    QFETCH(double, time);
    QFETCH(double, depart);

    Motion motion{Motion::Timing()};
    addListed(motion);
    // An empty result shows that a departure which already has a vehicle is updated and not handed
    // out again.
    QCOMPARE(motion.follow({departure(QStringLiteral("a"), time)}, at(now)), QList<Motion::Departure>());
    verifyDepartsAt(motion, QStringLiteral("a"), depart);
    // A failed QCOMPARE in a helper returns from that helper and not from this function, so the
    // test has to ask before it goes on.
    if (QTest::currentTestFailed())
        return;
    // The moves in the table are at most 20 s later, below the 45 s from which a sign goes up, so
    // changing the time alone must not raise one.
    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), depart).delayNotice, Notice());
}

void TestVehicleMotion::vanishedDepartureLeavesSoon_data()
{
    QTest::addColumn<double>("now");
    QTest::addColumn<double>("depart");

    // Arrives at 26, leaves at 40: leaves at the later of 26 + 5 and now + 2.6.
    QTest::newRow("while approaching") << 10.0 << 31.0;
    QTest::newRow("while standing") << 30.0 << 32.6;
    QTest::newRow("in its last second: kept") << 39.5 << 40.0;
}

void TestVehicleMotion::vanishedDepartureLeavesSoon()
{
    QFETCH(double, now);
    QFETCH(double, depart);

    Motion motion{Motion::Timing()};
    addListed(motion);
    motion.follow({}, at(now));
    // It is no longer listed, so a later empty list does not push it again.
    motion.follow({}, at(std::max(now, depart - 1.5)));
    verifyDepartsAt(motion, QStringLiteral("a"), depart);
}

void TestVehicleMotion::unlistedVehicleKeepsItsSchedule()
{
    Motion motion{Motion::Timing()};
    motion.add(QStringLiteral("test-1"), at(40), false, false, at(0));
    motion.follow({}, at(10));
    // The second list is not empty but still lacks the vehicle's id. Neither kind of list may
    // shorten the stay of a vehicle whose departure was not listed before.
    motion.follow({departure(QStringLiteral("b"), 45)}, at(30));
    verifyDepartsAt(motion, QStringLiteral("test-1"), 40);
}

void TestVehicleMotion::slipRaisesNotice_data()
{
    QTest::addColumn<double>("slip");
    QTest::addColumn<MaybeMinutes>("delayMinutes");
    QTest::addColumn<Notice>("notice");

    using DelayNotice = Motion::DelayNotice;
    // A sign needs a slip of at least 45 s. Its minutes are the slip divided by 60 and rounded up,
    // so 45 gives 1 and 61 gives 2. A reported delay above zero replaces the measured one, but
    // cannot raise a sign without such a slip, as the last row shows.
    QTest::newRow("44 s: no sign") << 44.0 << MaybeMinutes() << Notice();
    QTest::newRow("45 s: one minute") << 45.0 << MaybeMinutes() << Notice(DelayNotice::slipped(1));
    QTest::newRow("61 s: rounded up") << 61.0 << MaybeMinutes() << Notice(DelayNotice::slipped(2));
    QTest::newRow("reported delay") << 50.0 << MaybeMinutes(3) << Notice(DelayNotice::reported(3));
    QTest::newRow("reported zero") << 50.0 << MaybeMinutes(0) << Notice(DelayNotice::slipped(1));
    QTest::newRow("earlier") << -0.5 << MaybeMinutes(3) << Notice();
}

void TestVehicleMotion::slipRaisesNotice()
{
    QFETCH(double, slip);
    QFETCH(MaybeMinutes, delayMinutes);
    QFETCH(Notice, notice);

    Motion motion{Motion::Timing()};
    addListed(motion);
    // The largest slip puts the departure at 101, which is 71 s ahead of 30. That stays below the
    // 90 s at which the vehicle would be sent back, so these rows see the sign alone.
    motion.follow({departure(QStringLiteral("a"), 40 + slip, delayMinutes)}, at(30));

    // The change comes at 30 and the sign lasts 10 s, so 40 is the last instant that still shows
    // it, and the sample at 40.01 finds it gone.
    for (double t : {30.0, 40.0}) {
        const auto vehicle = vehicleAt(motion, QStringLiteral("a"), t);
        QVERIFY(!vehicle.isRetreating);
        QCOMPARE(vehicle.delayNotice, notice);
    }
    // Shown for 10 s, then taken down for good.
    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), 40.01).delayNotice, Notice());
    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), 41).delayNotice, Notice());
}

void TestVehicleMotion::slipSendsBack_data()
{
    QTest::addColumn<double>("time"); // at add
    QTest::addColumn<double>("now");
    QTest::addColumn<double>("newTime");
    QTest::addColumn<MaybeMinutes>("delayMinutes");
    QTest::addColumn<bool>("sentBack");
    QTest::addColumn<Notice>("notice");

    using DelayNotice = Motion::DelayNotice;
    // Arrives at 26 in every row.
    QTest::newRow("more than 90 s ahead")
        << 40.0 << 30.0 << 125.0 << MaybeMinutes() << true << Notice(DelayNotice::slipped(2));
    QTest::newRow("exactly 90 s ahead") << 40.0 << 30.0 << 120.0 << MaybeMinutes() << false
                                        << Notice(DelayNotice::slipped(2));
    QTest::newRow("standing only 1.5 s") << 40.0 << 27.5 << 125.0 << MaybeMinutes() << false
                                         << Notice(DelayNotice::slipped(2));
    // The second reason is the time already stood: 147 - 26 = 121 exceeds 120, 145 - 26 = 119 does
    // not. The departure has not moved here, so the slip is 0, and the sign shows the minimum of
    // one minute.
    QTest::newRow("stood over 120 s") << 200.0 << 147.0 << 200.0 << MaybeMinutes() << true
                                      << Notice(DelayNotice::slipped(1));
    QTest::newRow("stood 119 s") << 200.0 << 145.0 << 200.0 << MaybeMinutes() << false << Notice();
    QTest::newRow("stood over 120 s, reported delay")
        << 200.0 << 147.0 << 200.0 << MaybeMinutes(4) << true << Notice(DelayNotice::reported(4));
}

void TestVehicleMotion::slipSendsBack()
{
    QFETCH(double, time);
    QFETCH(double, now);
    QFETCH(double, newTime);
    QFETCH(MaybeMinutes, delayMinutes);
    QFETCH(bool, sentBack);
    QFETCH(Notice, notice);

    Motion motion{Motion::Timing()};
    addListed(motion, QStringLiteral("a"), time);
    motion.follow({departure(QStringLiteral("a"), newTime, delayMinutes)}, at(now));

    // A wide stage keeps the backing-out vehicle in sight past the sign's 10 s.
    const Motion::Stage wide = onDock(1, 5000);
    const auto vehicle = vehicleAt(motion, QStringLiteral("a"), now, wide);
    QCOMPARE(vehicle.isRetreating, sentBack);
    QCOMPARE(vehicle.delayNotice, notice);
    // In every row the doors are fully open at this instant, even at 27.5, just after they finish
    // opening at 27.4. Being sent back starts their closing from here and does not snap them shut.
    QCOMPARE(vehicle.doors, 1.0);
    if (!sentBack)
        return;

    // Doors shut, greyed, then backing out to the right; the sign stays.
    QVERIFY(!vehicleAt(motion, QStringLiteral("a"), now + 0.79, wide).isGreyed);
    const auto greyed = vehicleAt(motion, QStringLiteral("a"), now + 0.8, wide);
    QVERIFY(greyed.isGreyed);
    QCOMPARE(greyed.doors, 0.0);
    const auto backing = vehicleAt(motion, QStringLiteral("a"), now + 12.6, wide);
    // Backing out starts 2.6 s after the decision, 0.8 s for the doors and 1.8 s shut. At now +
    // 12.6 it has moved for 10 s, which gives 200 + 2300 = 2500. The sign is older than 10 s by
    // then, yet it remains on a retreating vehicle.
    QCOMPARE(backing.x, stopX + 0.5 * 46 * 10 * 10);
    QCOMPARE(backing.delayNotice, notice);
    QVERIFY(backing.isGreyed);

    // Further changes of its time no longer move it.
    motion.follow({departure(QStringLiteral("a"), newTime + 100)}, at(now + 13));
    // One second later the same start still holds: 11 s of motion give 200 + 2783 = 2983.
    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), now + 13.6, wide).x, stopX + 0.5 * 46 * 11 * 11);
}

void TestVehicleMotion::sentBackDepartureRests()
{
    Motion motion{Motion::Timing()};
    addListed(motion);
    motion.follow({departure(QStringLiteral("a"), 125)}, at(30));

    std::optional<Motion::Vehicle> lastSeen;
    const auto removed = removalTime(motion, QStringLiteral("a"), 30, &lastSeen);
    QVERIFY(removed);
    // The vehicle may be shown up to 30 points beyond its entry position, so the last frame that
    // had it must lie at 1042 or less.
    QVERIFY(lastSeen && lastSeen->x <= rightExit);
    QVERIFY(motion.isIdle());
    const double gone = *removed;

    // Not picked up again for 30 s after it left, even while due.
    QCOMPARE(motion.follow({departure(QStringLiteral("a"), gone + 29 + 20)}, at(gone + 29)),
             QList<Motion::Departure>());
    const QList<Motion::Departure> back{departure(QStringLiteral("a"), gone + 30.1 + 20)};
    QCOMPARE(motion.follow(back, at(gone + 30.1)), back);
}

void TestVehicleMotion::sendBack_data()
{
    QTest::addColumn<MaybeMinutes>("delayMinutes");
    QTest::addColumn<double>("slip");
    QTest::addColumn<Notice>("notice");

    using DelayNotice = Motion::DelayNotice;
    constexpr int most = std::numeric_limits<int>::max();
    // The minutes follow the same rule as a noticed slip, but there is no 45 s threshold: a sign
    // goes up in any case, with at least one minute. So -30 gives 1, and a reported 0 falls back
    // to 61 s, which gives 2.
    QTest::newRow("reported delay") << MaybeMinutes(4) << 240.0 << Notice(DelayNotice::reported(4));
    QTest::newRow("measured slip") << MaybeMinutes() << 240.0 << Notice(DelayNotice::slipped(4));
    QTest::newRow("reported zero") << MaybeMinutes(0) << 61.0 << Notice(DelayNotice::slipped(2));
    QTest::newRow("negative slip") << MaybeMinutes() << -30.0 << Notice(DelayNotice::slipped(1));
    // Converting a NaN or 1e300 straight to int is undefined in C++, so these rows pin the results
    // at the two ends: 1 minute and the largest int.
    QTest::newRow("slip not a number") << MaybeMinutes() << std::nan("") << Notice(DelayNotice::slipped(1));
    QTest::newRow("slip beyond an int") << MaybeMinutes() << 1e300 << Notice(DelayNotice::slipped(most));
}

void TestVehicleMotion::sendBack()
{
    QFETCH(MaybeMinutes, delayMinutes);
    QFETCH(double, slip);
    QFETCH(Notice, notice);

    // A test vehicle: stands 4 s after its arrival at 26, then is sent back.
    Motion motion{Motion::Timing()};
    // The departure lies 60 s after the arrival, so at 30 the vehicle is standing and its own
    // departure at 86 stays far from all samples below.
    motion.add(QStringLiteral("test-1"), at(26 + 60), false, false, at(0));
    motion.sendBack(QStringLiteral("test-1"), delayMinutes, slip, at(30));
    // A second call changes nothing.
    motion.sendBack(QStringLiteral("test-1"), 9, 900, at(31));

    const Motion::Stage wide = onDock(1, 5000);
    const auto standing = vehicleAt(motion, QStringLiteral("test-1"), 30, wide);
    QVERIFY(standing.isRetreating);
    QVERIFY(!standing.isGreyed);
    QCOMPARE(standing.delayNotice, notice);
    QVERIFY(vehicleAt(motion, QStringLiteral("test-1"), 30.8, wide).isGreyed);
    const auto backing = vehicleAt(motion, QStringLiteral("test-1"), 42.6, wide);
    QCOMPARE(backing.x, stopX + 0.5 * 46 * 10 * 10);
    QCOMPARE(backing.delayNotice, notice);
}

void TestVehicleMotion::sendBackIgnoresWhatCannotBackOut()
{
    Motion motion{Motion::Timing()};
    motion.add(QStringLiteral("p"), at(40), true, false, at(0));
    motion.sendBack(QStringLiteral("p"), 4, 240, at(1));
    // An unknown id must neither fail nor create an entry, which the list of ids at the end
    // confirms.
    motion.sendBack(QStringLiteral("unknown"), 4, 240, at(1));
    const auto passing = vehicleAt(motion, QStringLiteral("p"), 1);
    QVERIFY(!passing.isRetreating);
    QCOMPARE(passing.delayNotice, Notice());
    QCOMPARE(motion.vehicleIDs(), QStringList{QStringLiteral("p")});
}

void TestVehicleMotion::doorCurve_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("doors");

    // Arrives at 26, leaves at 40.
    QTest::newRow("arrival") << 26.0 << 0.0;
    QTest::newRow("door delay over") << 26.6 << 0.0;
    QTest::newRow("half open") << 27.0 << 0.5;
    QTest::newRow("fully open") << 27.4 << 1.0;
    QTest::newRow("open") << 33.0 << 1.0;
    QTest::newRow("closing starts") << 37.4 << 1.0;
    QTest::newRow("half closed") << 37.8 << 0.5;
    QTest::newRow("shut 1.8 s before leaving") << 38.2 << 0.0;
    QTest::newRow("about to leave") << 39.99 << 0.0;
    QTest::newRow("approaching") << 20.0 << 0.0;
    QTest::newRow("moving off") << 41.0 << 0.0;
}

void TestVehicleMotion::doorCurve()
{
    QFETCH(double, t);
    QFETCH(double, doors);

    Motion motion{Motion::Timing()};
    motion.add(QStringLiteral("a"), at(40), false, false, at(0));
    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), t).doors, doors);
}

void TestVehicleMotion::nextChange_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("slip"); // the departure moves this far at 30 s
    QTest::addColumn<double>("next"); // -1: none

    // Arrives at 26, doors open from 26.6 to 27.4, close from 37.4 to 38.2, leaves at 40.
    QTest::newRow("approaching") << 20.0 << 0.0 << 20.0;
    QTest::newRow("arrived") << 26.0 << 0.0 << 26.6;
    QTest::newRow("doors opening") << 27.0 << 0.0 << 27.0;
    QTest::newRow("open") << 33.0 << 0.0 << 37.4;
    QTest::newRow("doors closing") << 37.8 << 0.0 << 37.8;
    QTest::newRow("shut") << 38.2 << 0.0 << 40.0;
    QTest::newRow("driving off") << 41.0 << 0.0 << 41.0;
    QTest::newRow("gone") << 70.0 << 0.0 << -1.0;
    // The sign of a 50-second slip comes down at 40.
    QTest::newRow("delay sign") << 33.0 << 50.0 << 40.0;
}

void TestVehicleMotion::nextChange()
{
    QFETCH(double, t);
    QFETCH(double, slip);
    QFETCH(double, next);

    Motion motion{Motion::Timing()};
    QCOMPARE(motion.nextChange(at(t)), std::optional<QDateTime>());
    addListed(motion);
    if (slip > 0)
        motion.follow({departure(QStringLiteral("a"), 40 + slip)}, at(30));
    if (next < 0) {
        // Vehicles leave the timeline through frame(), so frames have to run until this one is
        // removed before nothing is left to change.
        removalTime(motion, QStringLiteral("a"), 41);
        QCOMPARE(motion.nextChange(at(t)), std::optional<QDateTime>());
        return;
    }
    QCOMPARE(motion.nextChange(at(t)), std::optional(at(next)));
    QCOMPARE(motion.nextChange(QDateTime()), std::optional<QDateTime>());
    // When the answer is the asked instant there is no still stretch to sample.
    if (next == t)
        return;
    // Every frame until then is the frame at t; just after it one differs.
    const Motion::Frame still = frameAt(motion, t);
    // The boundary itself still belongs to the still stretch: at 26.6 the doors are at 0, and at
    // 40 the vehicle has not moved. The 0.05 s added afterwards is enough to show a difference,
    // for example doors at 0.05 / 0.8 = 0.0625.
    for (double s : {t + 0.001, (t + next) / 2, next - 0.001, next})
        QCOMPARE(frameAt(motion, s), still);
    QVERIFY(frameAt(motion, next + 0.05) != still);
}

void TestVehicleMotion::shortStandNeverOpensFully()
{
    Motion::Timing timing;
    // A shorter dwell lets the vehicle arrive at 10 - 3 = 7. The opening ramp from 7.6 to 8.4 then
    // overlaps the closing ramp from 7.4 to 8.2.
    timing.minimumDwell = 3;
    Motion motion{timing};
    motion.add(QStringLiteral("a"), at(10), false, false, at(0)); // stands from 7 to 10

    // Opening would reach 1 at 8.4, closing starts at 7.4: they meet at 7.9.
    double widest = 0;
    for (int ms = 7000; ms <= 10000; ms += 10)
        widest = std::max(widest, vehicleAt(motion, QStringLiteral("a"), ms / 1000.0).doors);
    // The doors follow the lower of the two ramps. At 7.9 opening has reached 0.3 / 0.8 and
    // closing has 0.3 / 0.8 left, both 0.375, and the 10 ms steps hit that instant exactly.
    QCOMPARE(widest, 0.375);
    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), 7.9).doors, 0.375);
}

void TestVehicleMotion::zeroDoorTimeSwitchesDoors()
{
    Motion::Timing timing;
    // With no door time there is no ramp to divide by; dividing 0 by 0 at the switching instant
    // would give NaN, which fails both expected values.
    timing.doorTime = 0;
    Motion motion{timing};
    motion.add(QStringLiteral("a"), at(40), false, false, at(0)); // stands from 26 to 40

    for (int ms = 26000; ms < 40000; ms += 10) {
        const double doors = vehicleAt(motion, QStringLiteral("a"), ms / 1000.0).doors;
        // Open strictly between 26 + 0.6 and 40 - 1.8. At both limits themselves the doors count
        // as shut, matching the ends of the ramps with a normal door time.
        const bool open = ms > 26600 && ms < 38200;
        QVERIFY2(doors == (open ? 1.0 : 0.0), qPrintable(QString::number(ms)));
    }
}

void TestVehicleMotion::stopPosition_data()
{
    QTest::addColumn<Motion::Stop>("stop");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("x");

    // A centred stop depends on the vehicle's width: (1000 - 100) / 2 = 450. A front stop is a
    // stage position and is used as given, not multiplied by the scale or moved onto the stage
    // when negative.
    QTest::newRow("centred") << Motion::Stop::centred() << 1.0 << (stageWidth - carLength) / 2;
    QTest::newRow("front") << Motion::Stop::front(200) << 1.0 << 200.0;
    QTest::newRow("front, scaled stage") << Motion::Stop::front(200) << 1.7 << 200.0;
    QTest::newRow("front left of the stage") << Motion::Stop::front(-5) << 1.0 << -5.0;
}

void TestVehicleMotion::stopPosition()
{
    QFETCH(Motion::Stop, stop);
    QFETCH(double, scale);
    QFETCH(double, x);

    Motion motion{Motion::Timing()};
    motion.add(QStringLiteral("a"), at(40), false, false, at(0));
    const Motion::Stage stage{stageWidth, stop, scale};
    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), 30, stage).x, x);
}

void TestVehicleMotion::driveInEasesOut()
{
    Motion motion{Motion::Timing()};
    motion.add(QStringLiteral("a"), at(40), false, false, at(0)); // from 0 to 26

    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), 0).x, entryX);
    // The share of the way left falls as (1 - progress) to the power 2.2. Half the time leaves
    // about 0.218 of the 812 points, so the vehicle is near 377; at steady speed it would be at
    // 606.
    const double halfway = entryX + (1 - std::pow(0.5, 2.2)) * (stopX - entryX);
    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), 13).x, halfway);
    // A tenth of a second before the arrival it must still be short of the stop, so the curve ends
    // at 26 and not earlier.
    QVERIFY(vehicleAt(motion, QStringLiteral("a"), 25.9).x > stopX);
    QCOMPARE(vehicleAt(motion, QStringLiteral("a"), 26).x, stopX);
}

void TestVehicleMotion::movingPositions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("x");

    // Leaves at 40; sent back at 30 it backs out from 32.6; a passer enters at 0.
    QTest::newRow("driving on") << "depart" << 1.0 << 42.0 << stopX - 0.5 * 46 * 4;
    QTest::newRow("driving on, scaled") << "depart" << 1.7 << 42.0 << stopX - 0.5 * 46 * 1.7 * 4;
    QTest::newRow("backing out") << "retreat" << 1.0 << 34.6 << stopX + 0.5 * 46 * 4;
    QTest::newRow("backing out, scaled") << "retreat" << 1.7 << 34.6 << stopX + 0.5 * 46 * 1.7 * 4;
    QTest::newRow("passing") << "pass" << 1.0 << 2.0 << entryX - 240;
    QTest::newRow("passing, scaled") << "pass" << 1.7 << 2.0 << entryX - 240 * 1.7;
}

void TestVehicleMotion::movingPositions()
{
    QFETCH(QString, kind);
    QFETCH(double, scale);
    QFETCH(double, t);
    QFETCH(double, x);

    Motion motion{Motion::Timing()};
    motion.add(QStringLiteral("a"), at(40), kind == QLatin1String("pass"), false, at(0));
    if (kind == QLatin1String("retreat"))
        motion.sendBack(QStringLiteral("a"), std::nullopt, 60, at(30));

    const auto vehicle = vehicleAt(motion, QStringLiteral("a"), t, onDock(scale));
    QCOMPARE(vehicle.x, x);
    QCOMPARE(vehicle.doors, 0.0);
    QCOMPARE(vehicle.passesThrough, kind == QLatin1String("pass"));
    QCOMPARE(vehicle.isRetreating, kind == QLatin1String("retreat"));
}

void TestVehicleMotion::removalAtTheEdges_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("scale");

    for (const char *kind : {"depart", "retreat", "pass"}) {
        // Row names built from a variable need addRow, which formats and copies the text; newRow
        // takes a finished name.
        QTest::addRow("%s", kind) << QString::fromLatin1(kind) << 1.0;
        QTest::addRow("%s, scaled", kind) << QString::fromLatin1(kind) << 1.7;
    }
}

void TestVehicleMotion::removalAtTheEdges()
{
    QFETCH(QString, kind);
    QFETCH(double, scale);

    Motion motion{Motion::Timing()};
    motion.add(QStringLiteral("a"), at(40), kind == QLatin1String("pass"), false, at(0));
    if (kind == QLatin1String("retreat"))
        motion.sendBack(QStringLiteral("a"), std::nullopt, 60, at(30));

    std::optional<Motion::Vehicle> lastSeen;
    const auto removed = removalTime(motion, QStringLiteral("a"), 0, &lastSeen, onDock(scale));
    QVERIFY(removed);
    QVERIFY(lastSeen);
    if (kind == QLatin1String("retreat"))
        QVERIFY(lastSeen->x <= rightExit);
    else
        QVERIFY(lastSeen->x + carLength >= -30);
    QVERIFY(motion.isIdle());
    QCOMPARE(motion.arrival(QStringLiteral("a")), std::nullopt);
    // The frame after the removal must equal an empty one, including its list of removed ids, so
    // an overlay learns of each removal a single time.
    QCOMPARE(frameAt(motion, *removed + 0.02), Motion::Frame()); // reported once
}

void TestVehicleMotion::queueHoldsAndRestartsStand_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("dock") << 1.0;
    QTest::newRow("full screen") << 1.7;
}

void TestVehicleMotion::queueHoldsAndRestartsStand()
{
    QFETCH(double, scale);
    const Motion::Stage stage = onDock(scale);
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");

    // a stands from 26 to 40; b, queueing closely, would stand there from 26 too.
    Motion motion{Motion::Timing()};
    motion.add(a, at(40), false, false, at(0));
    motion.add(b, at(42), false, true, at(0));

    // Just before 37.4, when a's doors would begin to close. By then b is 11 s past its own
    // arrival at 26, yet it must show as queued with shut doors.
    const Motion::Frame held = frameAt(motion, 37.2, stage);
    const auto standing = vehicleIn(held, a);
    const auto waiting = vehicleIn(held, b);
    QVERIFY(standing && waiting);
    QCOMPARE(standing->doors, 1.0);
    QVERIFY(waiting->isQueued);
    QCOMPARE(waiting->doors, 0.0);
    // The gap of 14 grows with the scale, the vehicle width does not: b waits at 314, or at 323.8
    // in the full-screen row.
    QCOMPARE(waiting->x, stopX + carLength + 14 * scale);

    // Released once a has driven far enough; then b stands its full 5 s.
    double released = 0;
    // Steps through frames because the release is found while drawing one. For scale 1 the place
    // at the stop is clear once a has gone 114 points: 23 × t² = 114, about 2.2 s after 40.
    for (int ms = 38017; ms < 60000 && released == 0; ms += 17) {
        const Motion::Vehicle vehicle = vehicleAt(motion, b, ms / 1000.0, stage);
        if (!vehicle.isQueued) {
            released = ms / 1000.0;
            QCOMPARE(vehicle.doors, 0.0);
        }
    }
    QVERIFY(released > 40);
    // The stand counts from the frame that released b, so its arrival is rewritten to exactly that
    // instant. Doors are then open 0.6 + 0.8 = 1.4 s later, and b leaves after 5 s although its
    // listed time of 42 has passed.
    QCOMPARE(motion.arrival(b), at(released));
    QCOMPARE(vehicleAt(motion, b, released + 1.4, stage).doors, 1.0);
    QCOMPARE(vehicleAt(motion, b, released + 4.99, stage).x, stopX);
    QVERIFY(vehicleAt(motion, b, released + 5.5, stage).x < stopX);
}

void TestVehicleMotion::releaseBeforeArrivalKeepsSchedule()
{
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");

    // a stands from 36 to 50; b drives in from 30 and would arrive at 55.
    Motion motion{Motion::Timing()};
    motion.add(a, at(50), false, false, at(10));
    // Due at 60, b would arrive at 55, after 25 s of driving. Close queueing matters here: with
    // headway it would have to wait until 50 + 7 = 57.
    motion.add(b, at(60), false, true, at(30));

    bool wasQueued = false;
    double released = 0;
    for (int ms = 30000; ms < 55000 && released == 0; ms += 17) {
        const bool queued = vehicleAt(motion, b, ms / 1000.0).isQueued;
        wasQueued = wasQueued || queued;
        // An unqueued frame counts as a release only after a queued one was seen, because b enters
        // with a clear road and catches up with a later.
        if (wasQueued && !queued)
            released = ms / 1000.0;
    }
    QVERIFY(wasQueued);
    QVERIFY(released > 0 && released < 55);
    // Unlike a release after the scheduled arrival, this one leaves arrival and departure as they
    // were, since b is still driving in and has lost none of its stand.
    QCOMPARE(motion.arrival(b), at(55));
    verifyDepartsAt(motion, b, 60);
}

void TestVehicleMotion::passingAndRetreatingVehiclesDoNotHold_data()
{
    QTest::addColumn<QString>("ahead");
    QTest::addColumn<double>("t");

    QTest::newRow("passing") << "pass" << 0.5;
    // At 38 the retreating vehicle has moved for 5.4 s and is at about 871, still short of its
    // removal at 1042, while b stands until 42. Both are in the frame, as the test needs.
    QTest::newRow("retreating") << "retreat" << 38.0;
}

void TestVehicleMotion::passingAndRetreatingVehiclesDoNotHold()
{
    QFETCH(QString, ahead);
    QFETCH(double, t);

    Motion motion{Motion::Timing()};
    if (ahead == QLatin1String("pass")) {
        motion.add(QStringLiteral("a"), at(60), true, false, at(0));
        motion.add(QStringLiteral("b"), at(30), false, false, at(0));
    } else {
        // a backs out from 32.6 while b, queueing closely, stands at the stop.
        motion.add(QStringLiteral("a"), at(40), false, false, at(0));
        motion.add(QStringLiteral("b"), at(42), false, true, at(0));
        motion.sendBack(QStringLiteral("a"), std::nullopt, 60, at(30));
    }
    const Motion::Frame frame = frameAt(motion, t);
    const auto front = vehicleIn(frame, QStringLiteral("a"));
    const auto behind = vehicleIn(frame, QStringLiteral("b"));
    QVERIFY(front && behind);
    // Guards the setup: the two must overlap or be closer than the gap, or the absence of queueing
    // would prove nothing. For the passer at 0.5 s, a is at 952, so a hold would place b at 1066,
    // beyond its own position of about 977.
    QVERIFY(front->x + carLength + 14 > behind->x); // a counted vehicle would hold b here
    QVERIFY(!behind->isQueued);
}

void TestVehicleMotion::invalidInstantsAreIgnored()
{
    Motion motion{Motion::Timing()};
    const QList<Motion::Departure> list{departure(QStringLiteral("a"), 40)};
    QCOMPARE(motion.follow(list, QDateTime()), QList<Motion::Departure>());
    QCOMPARE(motion.follow({{QStringLiteral("b"), QDateTime(), 2}}, at(0)), QList<Motion::Departure>());
    // An invalid departure or an invalid `now` each prevents the add. The idle check afterwards
    // also shows that the id is still free for addListed() below, which would otherwise change
    // nothing.
    motion.add(QStringLiteral("a"), QDateTime(), false, false, at(0));
    motion.add(QStringLiteral("a"), at(40), false, false, QDateTime());
    QVERIFY(motion.isIdle());

    addListed(motion);
    QCOMPARE(motion.frame(QDateTime(), onDock(), [](const QString &) { return carLength; }), Motion::Frame());
    // Ignored as a whole: without a valid instant there is no start for closing the doors or
    // backing out, so the vehicle stays on its schedule.
    motion.sendBack(QStringLiteral("a"), 4, 240, QDateTime());
    QVERIFY(!vehicleAt(motion, QStringLiteral("a"), 30).isRetreating);

    // A departure that lost its time counts as gone: its vehicle leaves soon.
    motion.follow({{QStringLiteral("a"), QDateTime(), std::nullopt}}, at(30));
    // The result is the same as for an empty list at 30: the later of 26 + 5 = 31 and 30 + 2.6 =
    // 32.6.
    verifyDepartsAt(motion, QStringLiteral("a"), 32.6);
}

// Provides a main() without an application object. That is enough because all instants are passed
// in and nothing here needs an event loop. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestVehicleMotion)
#include "tst_vehiclemotion.moc"

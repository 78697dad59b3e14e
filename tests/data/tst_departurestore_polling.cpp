// The store's polling: merged refreshes, stale answers, back-off, activity,
// the network watch and what a fetch keeps, in simulated time; and the
// system's network monitor.
#include "MissingTool.h"
#include "NetworkMonitor.h"
#include "StoreFixture.h"
#include "WorkProgress.h"

#include "DataLog.h"

#include <QNetworkInformation>

using namespace StoreFixture;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Drives the store through its polling with a simulated clock, a fake service that holds each
// request until the test answers it, and a fake network watch. A test usually sends a request,
// answers it with departures or a failure, and then checks the number of requests, the armed
// timers and the state that was kept. Work the store queues for the event loop runs only when
// settle() is called, so its place in a test matters. The last test uses the system's real network
// monitor instead.
Q_DECLARE_METATYPE(std::chrono::milliseconds)

namespace {

// The store's log lines, as they reach stderr by default.
QStringList storeLines;
// The handler that was installed before, kept so that other messages still come out and the
// handler can be put back at the end.
QtMessageHandler passOn = nullptr;

// Collects the enabled lines of the store's own category and hands everything else on. A message
// can arrive without a category, so the pointer is tested before the comparison.
void keepStoreLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArrayView(context.category) == "velbo.data.store" && lcStore().isEnabled(type))
        storeLines.append(message);
    else
        passOn(type, context, message);
}

} // namespace

// Nothing here waits for real time except the last test. Intervals of minutes pass as soon as the
// clock is told to advance.
class TestDepartureStorePolling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoRefreshesSendOneRequest()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        int done = 0;
        // Sends its request at once, without settle(). The second call finds that request still
        // open and only adds its callback to the waiters.
        store.refresh([&] { ++done; });
        store.refresh([&] { ++done; });
        QCOMPARE(rig.service.departuresSent(), 1);
        QCOMPARE(rig.service.lastDepartures().ids, QStringList{DepartureStore::defaultStopID});
        // Callbacks wait for the answer. They are not called when the request goes out.
        QCOMPARE(done, 0);
        rig.service.lastDepartures().answer(response({departureAt("d1", rig.clock.now().addSecs(120))}));
        QCOMPARE(done, 2);
        // Two waiters but a single answer, so the change is reported once.
        QCOMPARE(rig.changes, 1);
        // The next refresh is a request of its own.
        store.refresh();
        QCOMPARE(rig.service.departuresSent(), 2);
    }

    // A toggle while a fetch runs: the old answer, good or bad, changes
    // nothing and arms nothing; the toggle's refresh sends its own request.
    void toggleDuringAFetchDropsTheOldAnswer_data()
    {
        QTest::addColumn<bool>("oldAnswerSucceeds");
        QTest::newRow("old answer good") << true;
        QTest::newRow("old answer bad") << false;
    }

    void toggleDuringAFetchDropsTheOldAnswer()
    {
        QFETCH(bool, oldAnswerSucceeds);
        Rig rig;
        DepartureStore &store = rig.make();
        int oldDone = 0;
        store.refresh([&] { ++oldDone; });
        // Holds on to the first request, so the answer goes to it even when a newer one exists.
        const auto old = rig.service.departures.back();

        store.toggle(platform(QStringLiteral("cz_extra"), QStringLiteral("Flora")));
        // Counted after the toggle, so that a change reported by the toggle itself is not blamed
        // on the old answer.
        const int changes = rig.changes;
        // The good answer brings a departure and a new stop name, and both must be ignored. The
        // bad one must leave neither an error nor a failure count.
        if (oldAnswerSucceeds)
            old->answer(response({departureAt("old", rig.clock.now().addSecs(60))},
                                 {DeparturesResponse::Stop{QStringLiteral("Renamed"), {}, {}, {}}}));
        else
            old->answer(failure());
        QCOMPARE(oldDone, 1); // its waiter still returns
        QCOMPARE(rig.changes, changes);
        QVERIFY(store.departures().isEmpty());
        QCOMPARE(store.lastError(), std::nullopt);
        QCOMPARE(store.failures(), 0);
        QCOMPARE(store.stopName(), DepartureStore::defaultStopName);
        // The old answer must not arm a poll, since the toggle's refresh is still waiting in the
        // event loop and will arm its own after its answer.
        QCOMPARE(rig.clock.pendingTimers(), 0);
        QVERIFY(store.isStale());

        // Now the queued refresh runs. Its request names both platforms, with the original one
        // first.
        settle();
        QCOMPARE(rig.service.departuresSent(), 2);
        QCOMPARE(rig.service.lastDepartures().ids,
                 (QStringList{DepartureStore::defaultStopID, QStringLiteral("cz_extra")}));
        rig.service.lastDepartures().answer(response({departureAt("new", rig.clock.now().addSecs(60))}));
        QCOMPARE(store.departures().first().id, QStringLiteral("new"));
        QCOMPARE(rig.clock.nextTimerIn(), milliseconds(20s));
    }

    // Joining depends on what was selected when the open request was sent. A refresh that joined
    // the older one would wait for departures of the wrong set of platforms.
    void refreshAfterAToggleDoesNotJoinTheOlderFlight()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        store.refresh();
        store.toggle(platform(QStringLiteral("cz_extra")));
        store.refresh(); // same generation as the toggle: a new flight
        QCOMPARE(rig.service.departuresSent(), 2);
        settle(); // the toggle's own refresh joins it
        QCOMPARE(rig.service.departuresSent(), 2);
    }

    void failingServiceIsLoggedOnChange()
    {
        // A service down for hours: its first failure, each change of reason
        // and the recovery, one line each, not one for every poll.
        Rig rig;
        DepartureStore &store = rig.make();
        storeLines.clear();
        // Installed only for this stretch of the test; the returned handler is what
        // keepStoreLines() passes other messages to.
        passOn = qInstallMessageHandler(keepStoreLines);
        // Each call answers the open request and then runs the clock to the next poll, which sends
        // a new one. There is thus always an unanswered request for the next step.
        const auto fail = [&](const QString &reason) {
            rig.service.lastDepartures().answer(failure(reason));
            QVERIFY(rig.clock.advanceToNextTimer());
        };
        store.refresh();
        for (int i = 0; i < 3; ++i)
            fail(QStringLiteral("Connection closed"));
        // Three failures with the first reason and two with this one make the 5 in the recovery
        // line. A change of reason does not restart the count.
        for (int i = 0; i < 2; ++i)
            fail(QStringLiteral("Host example.invalid not found"));
        rig.service.lastDepartures().answer(response({departureAt("a", rig.clock.now().addSecs(60))}));
        QVERIFY(rig.clock.advanceToNextTimer());
        // A second success in a row must add no line.
        rig.service.lastDepartures().answer(response({departureAt("a", rig.clock.now().addSecs(60))}));
        QVERIFY(rig.clock.advanceToNextTimer());
        // The same reason as at the very start. It is logged again because the recovery in between
        // ended the earlier outage.
        rig.service.lastDepartures().answer(failure(QStringLiteral("Connection closed")));
        // Put back before the comparison, so that a failed check is printed through the usual
        // handler.
        qInstallMessageHandler(passOn);
        QCOMPARE(storeLines,
                 (QStringList{
                     QStringLiteral("departures unavailable: Connection closed"),
                     QStringLiteral("departures unavailable: Host example.invalid not found"),
                     QStringLiteral("departures back after 5 failed requests"),
                     QStringLiteral("departures unavailable: Connection closed"),
                 }));
    }

    // The normal 20 s double with each failure in a row: 40, 80, 160. The fourth would be 320 and
    // is held at 300, as are all later ones.
    void backOff_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<milliseconds>("interval");
        QTest::newRow("1") << 1 << milliseconds(40s);
        QTest::newRow("2") << 2 << milliseconds(80s);
        QTest::newRow("3") << 3 << milliseconds(160s);
        QTest::newRow("4") << 4 << milliseconds(300s);
        QTest::newRow("5") << 5 << milliseconds(300s);
        // Doubling 2000 times would overflow any integer, so the limit has to hold however long
        // the outage lasts.
        QTest::newRow("2000") << 2000 << milliseconds(300s);
    }

    void backOff()
    {
        QFETCH(int, failures);
        QFETCH(milliseconds, interval);
        Rig rig;
        DepartureStore &store = rig.make();
        store.refresh();
        for (int i = 1; i <= failures; ++i) {
            rig.service.lastDepartures().answer(failure(QStringLiteral("boom %1").arg(i)));
            QCOMPARE(store.failures(), i);
            // Each failure leaves exactly one timer. A second one would multiply the requests with
            // every round.
            QCOMPARE(rig.clock.pendingTimers(), 1);
            // After the last failure the clock stays put, so its timer is still pending for the
            // checks below.
            if (i < failures) {
                const int sent = rig.service.departuresSent();
                QVERIFY(rig.clock.advanceToNextTimer());
                QCOMPARE(rig.service.departuresSent(), sent + 1);
            }
        }
        QCOMPARE(rig.clock.nextTimerIn(), interval);
        QCOMPARE(store.lastError(), QStringLiteral("boom %1").arg(failures));
        // Each failure reports one change, even when the store was already in error.
        QCOMPARE(rig.changes, failures);

        // The timer fires exactly then, not before.
        const int sent = rig.service.departuresSent();
        // One millisecond short of the interval nothing may be sent; the next millisecond
        // completes it.
        rig.clock.advance(interval - 1ms);
        QCOMPARE(rig.service.departuresSent(), sent);
        rig.clock.advance(1ms);
        QCOMPARE(rig.service.departuresSent(), sent + 1);

        // One success and the poll is back to 20 s.
        rig.service.lastDepartures().answer(response({}));
        // An answer without departures is still a success: it clears the count and the error.
        QCOMPARE(store.failures(), 0);
        QCOMPARE(store.lastError(), std::nullopt);
        QCOMPARE(rig.clock.nextTimerIn(), milliseconds(20s));
        QCOMPARE(rig.clock.pendingTimers(), 1);
    }

    void failureKeepsTheLastDepartures()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        store.refresh();
        rig.service.lastDepartures().answer(response({departureAt("d1", rig.clock.now().addSecs(600))}));
        // Remembered before the clock moves on. The failed poll happens later, so an unchanged
        // value shows that a failure does not touch it.
        const QDateTime success = store.lastSuccess();
        QCOMPARE(success, rig.clock.now());
        rig.clock.advanceToNextTimer();
        rig.service.lastDepartures().answer(failure());
        QCOMPARE(store.departures().size(), 1);
        QCOMPARE(store.lastSuccess(), success);
        QVERIFY(store.lastError());
    }

    void inactiveDuringAFetchAppliesTheAnswerButArmsNothing()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        store.refresh();
        // Going inactive does not cancel the request under way. Its answer is still used, but no
        // further poll follows.
        store.setActive(false);
        rig.service.lastDepartures().answer(response({departureAt("d1", rig.clock.now().addSecs(120))}));
        QCOMPARE(store.departures().size(), 1);
        QCOMPARE(rig.changes, 1);
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    // The limit of 20 s counts as stale itself: one millisecond less and the store waits for its
    // timer.
    void becomingActive_data()
    {
        QTest::addColumn<milliseconds>("sinceSuccess");
        QTest::addColumn<bool>("fetchesAtOnce");
        QTest::newRow("5 s") << milliseconds(5s) << false;
        QTest::newRow("19.999 s") << milliseconds(19999ms) << false;
        QTest::newRow("20 s") << milliseconds(20s) << true;
        QTest::newRow("an hour") << milliseconds(1h) << true;
    }

    void becomingActive()
    {
        QFETCH(milliseconds, sinceSuccess);
        QFETCH(bool, fetchesAtOnce);
        Rig rig;
        DepartureStore &store = rig.make();
        store.refresh();
        rig.service.lastDepartures().answer(response({}));
        store.setActive(false);
        QCOMPARE(rig.clock.pendingTimers(), 0);
        rig.clock.advance(sinceSuccess);
        QCOMPARE(rig.service.departuresSent(), 1); // nothing polls while inactive

        store.setActive(true);
        settle();
        // When it fetches, no timer is pending, because the next one is armed only after the
        // answer. Otherwise a full interval starts from now: after 5 s of rest the next poll is 20
        // s away, not 15.
        if (fetchesAtOnce) {
            QCOMPARE(rig.service.departuresSent(), 2);
            QCOMPARE(rig.clock.pendingTimers(), 0);
        } else {
            QCOMPARE(rig.service.departuresSent(), 1);
            QCOMPARE(rig.clock.nextTimerIn(), milliseconds(20s));
        }
    }

    void settingTheSameActivityDoesNothing()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        // A new store is already active, so this is no change and must not send a request, even
        // though nothing has been fetched yet.
        store.setActive(true);
        settle();
        QCOMPARE(rig.service.departuresSent(), 0);
        // Before any success the store is stale: back to active fetches at once.
        store.setActive(false);
        store.setActive(true);
        settle();
        QCOMPARE(rig.service.departuresSent(), 1);
    }

    // Staleness is measured on the monotonic clock: setting the system time
    // neither stalls polling nor floods it.
    void wallClockJumpsDoNotChangeStaleness_data()
    {
        QTest::addColumn<qint64>("jumpSeconds");
        QTest::newRow("back a day") << qint64(-86400);
        QTest::newRow("forward a day") << qint64(86400);
    }

    void wallClockJumpsDoNotChangeStaleness()
    {
        QFETCH(qint64, jumpSeconds);
        Rig rig;
        DepartureStore &store = rig.make();
        store.refresh();
        rig.service.lastDepartures().answer(response({}));
        rig.clock.advance(5s);
        // Moves only the system time. The monotonic time still says that 5 s have passed since the
        // success.
        rig.clock.setWallClock(rig.clock.now().addSecs(jumpSeconds));
        QVERIFY(!store.isStale());
        store.refreshIfStale();
        settle();
        QCOMPARE(rig.service.departuresSent(), 1);
        // refreshIfStale() found fresh data and armed a full interval from now, not the 15 s that
        // were left.
        QCOMPARE(rig.clock.nextTimerIn(), milliseconds(20s));
        rig.clock.advance(20s);
        QCOMPARE(rig.service.departuresSent(), 2);
        // 25 s after the success and with the new request unanswered, the data is stale. Sending
        // alone does not make it fresh.
        QVERIFY(store.isStale());
    }

    // The network report leads to a request only when three things hold together: the last fetch
    // failed, the store is active and the network is usable. Each of the other rows takes one of
    // them away.
    void networkComingBack_data()
    {
        QTest::addColumn<bool>("failedBefore");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("satisfied");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("after failures") << true << true << true << true;
        QTest::newRow("no failures") << false << true << true << false;
        QTest::newRow("inactive") << true << false << true << false;
        QTest::newRow("not satisfied") << true << true << false << false;
    }

    void networkComingBack()
    {
        QFETCH(bool, failedBefore);
        QFETCH(bool, active);
        QFETCH(bool, satisfied);
        QFETCH(bool, refreshes);
        Rig rig;
        DepartureStore &store = rig.make();
        store.start();
        QCOMPARE(rig.network->starts, 1);
        // start() begins the network watch directly but queues its first fetch, so the request
        // appears only after settle().
        settle();
        QCOMPARE(rig.service.departuresSent(), 1);
        if (failedBefore)
            rig.service.lastDepartures().answer(failure());
        else
            rig.service.lastDepartures().answer(response({}));
        store.setActive(active);
        // The clock has not moved since the answer, so a second request can come only from this
        // report and not from a poll.
        rig.network->report(satisfied);
        settle();
        QCOMPARE(rig.service.departuresSent(), refreshes ? 2 : 1);
    }

    // The kept order follows the predicted time where there is one: "early" is scheduled at 600 s
    // but predicted at 100 s and goes before "b" at 200 s. Canceled departures and those without a
    // time are dropped. Equal times stay in the order of the answer.
    void fetchKeepsUpcomingDeparturesInTimeOrder()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        const QDateTime now = rig.clock.now();
        store.refresh();

        DepartureSpec canceled = spec(QStringLiteral("canceled"), now.addSecs(60));
        canceled.canceled = true;
        // An explicit false must be treated like a missing value. Dropping whatever carries the
        // field at all would lose this one.
        DepartureSpec notCanceled = spec(QStringLiteral("notCanceled"), now.addSecs(300));
        notCanceled.canceled = false;
        DepartureSpec noTime = spec(QStringLiteral("noTime"), std::nullopt);
        // Predicted before its scheduled time, and before "b".
        DepartureSpec early = spec(QStringLiteral("early"), now.addSecs(600), now.addSecs(100));
        rig.service.lastDepartures().answer(response({
            departureAt("b", now.addSecs(200)),
            departure(canceled),
            departureAt("tie1", now.addSecs(400)),
            departure(noTime),
            departure(notCanceled),
            departure(early),
            departureAt("tie2", now.addSecs(400)),
        }));
        QStringList ids;
        for (const Departure &d : store.departures())
            ids.append(d.id);
        QCOMPARE(ids, (QStringList{"early", "b", "notCanceled", "tie1", "tie2"}));
    }

    // The store keeps 12 departures for one platform and 20 for two, however many the service
    // sends.
    void keepsNoMoreDeparturesThanAskedFor_data()
    {
        QTest::addColumn<int>("additional");
        QTest::addColumn<int>("kept");
        QTest::newRow("one platform") << 0 << 12;
        QTest::newRow("two platforms") << 1 << 20;
    }

    void keepsNoMoreDeparturesThanAskedFor()
    {
        QFETCH(int, additional);
        QFETCH(int, kept);
        Rig rig;
        DepartureStore &store = rig.make();
        for (int i = 0; i < additional; ++i)
            store.toggle(platform(QStringLiteral("extra%1").arg(i)));
        // Runs the refresh queued by a toggle, and the refresh() below joins it. With no
        // additional platform nothing is queued, and refresh() sends the request.
        settle();
        store.refresh();
        // Latest first, so the kept ones must be chosen by time, not by place.
        const QDateTime now = rig.clock.now();
        QList<Departure> flood;
        // The id is the number of seconds until departure, so the kept ones must be exactly 1 up
        // to the limit. They stand at the very end of the answer.
        for (int i = 9000; i > 0; --i)
            flood.append(departureAt(QString::number(i), now.addSecs(i)));
        rig.service.lastDepartures().answer(response(flood));
        QCOMPARE(store.departures().size(), kept);
        QCOMPARE(store.departures().first().id, QStringLiteral("1"));
        QCOMPARE(store.departures().last().id, QString::number(kept));
    }

    void stopDetailsFromTheAnswer_data()
    {
        QTest::addColumn<bool>("withAdditional");
        QTest::newRow("one platform: renamed") << false;
        QTest::newRow("several platforms: kept") << true;
    }

    // With one platform the answer's stop details replace the stored ones, and a missing platform
    // code clears the "A". With several platforms the answer could describe either, so name and
    // code stay as selected.
    void stopDetailsFromTheAnswer()
    {
        QFETCH(bool, withAdditional);
        Rig rig;
        DepartureStore &store = rig.make();
        if (withAdditional)
            store.toggle(platform(QStringLiteral("cz_extra")));
        store.refresh();
        rig.service.lastDepartures().answer(
            response({},
                     {DeparturesResponse::Stop{QStringLiteral("Šumavská (renamed)"), std::nullopt,
                                               QStringLiteral("tram"), std::nullopt}}));
        QCOMPARE(store.stopName(),
                 withAdditional ? DepartureStore::defaultStopName : QStringLiteral("Šumavská (renamed)"));
        QCOMPARE(store.platformCode(), withAdditional ? std::optional<QString>(QStringLiteral("A")) : std::nullopt);
        // Memory only: the stored name changes with the next selection.
        QCOMPARE(rig.defaults().text(QStringLiteral("stopName")), std::nullopt);
    }

    // The first departure that carries a zone decides, also when the zone is unknown. In that case
    // Prague stays, and the valid Asia/Tokyo further on is not tried.
    void zoneFromTheFirstDepartureThatNamesOne_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("known") << "America/New_York" << QByteArray("America/New_York");
        QTest::newRow("unknown: nothing changes, later ones unread") << "Mars/Olympus" << QByteArray("Europe/Prague");
    }

    void zoneFromTheFirstDepartureThatNamesOne()
    {
        QFETCH(QString, first);
        QFETCH(QByteArray, expected);
        Rig rig;
        DepartureStore &store = rig.make();
        store.refresh();
        const QDateTime now = rig.clock.now();
        DepartureSpec dropped = spec(QStringLiteral("dropped"), now.addSecs(60));
        dropped.canceled = true;
        dropped.zone = first; // dropped departures count for the zone
        DepartureSpec later = spec(QStringLiteral("later"), now.addSecs(120));
        later.zone = QStringLiteral("Asia/Tokyo");
        // The first departure has no zone and is passed over, so the canceled one is the first to
        // name one. The zone must therefore be read before canceled departures are removed.
        rig.service.lastDepartures().answer(
            response({departureAt("nozone", now.addSecs(30)), departure(dropped), departure(later)}));
        QCOMPARE(store.timeZone()->id(), expected);
    }

    void inactiveStoreArmsNoTimerAfterFailures()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        store.refresh();
        rig.service.lastDepartures().answer(failure());
        QCOMPARE(rig.clock.pendingTimers(), 1);
        // Going inactive also cancels the timer that the failure has already armed.
        store.setActive(false);
        QCOMPARE(rig.clock.pendingTimers(), 0);
        // Called directly to show that scheduleNext() checks the activity itself and does not rely
        // on its callers.
        store.scheduleNext();
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    void destroyedStoreIgnoresLateAnswers()
    {
        Rig rig;
        rig.make();
        rig.store->start();
        settle();
        // Keeps the request alive beyond the store. The answer then arrives for a store that no
        // longer exists, and its callback must not touch it.
        auto call = rig.service.departures.back();
        rig.store.reset();
        call->answer(response({}));
        QCOMPARE(rig.changes, 0);
    }

    // The monitor has to report the state it finds at the start. If it reported changes only, a
    // machine with a steady network would never get a call.
    void systemNetworkMonitorReportsThePresentState()
    {
        const auto monitor = NetworkMonitor::system();
        int reports = 0;
        monitor->start([&](bool) { ++reports; });
        // Qt returns null here when no backend is loaded, and then there is nothing that could
        // report.
        if (!QNetworkInformation::instance())
            VELBO_MISSING_TOOL("no network information backend here");
        // Runs the event loop while it waits, since the report may arrive through it. It returns
        // at the first report, so the limit matters only when none comes.
        QVERIFY(QTest::qWaitFor([&] { return reports > 0; }, WorkProgress::hungMs));
    }
};

// A core application is enough: the network backend and the waiting need an event loop but no
// display.
QTEST_GUILESS_MAIN(TestDepartureStorePolling)
#include "tst_departurestore_polling.moc"

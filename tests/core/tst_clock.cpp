// The clock seam: the real clock and timers, and the fake clock other suites
// rely on.
#include "Clock.h"
#include "FakeClock.h"
#include "WorkProgress.h"

#include <QTest>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// Arms a system timer 20 ms out and waits until it fires: every timer due
// before it has had its turn by then, so what has not fired will not.
bool laterTimerFires()
{
    // The callback writes to this local through a reference, which holds because the timer is
    // dropped when the function returns.
    bool fired = false;
    // The handle must be kept until the wait ends: a dropped timer never fires, and the flag would
    // stay false.
    const auto marker = Clock::system().singleShot(20ms, [&fired] { fired = true; });
    // Gives false only when hungMs runs out first, so a stuck event loop fails the caller's check
    // and does not hang it.
    return QTest::qWaitFor([&fired] { return fired; }, WorkProgress::hungMs);
}

} // namespace

// The system tests run in real time on the event loop, with short timers and a generous limit; the
// fake ones move time by hand and wait for nothing.
class TestClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void systemSingleShotFiresOnce()
    {
        Clock &clock = Clock::system();
        int fired = 0;
        const auto timer = clock.singleShot(1ms, [&] { ++fired; });
        QVERIFY(timer->isActive());
        // Waits for at least one shot, not exactly one, so that a timer which wrongly repeats is
        // caught by the count further down.
        QTRY_VERIFY_WITH_TIMEOUT(fired > 0, WorkProgress::hungMs);
        QVERIFY(laterTimerFires());
        QCOMPARE(fired, 1);
        QVERIFY(!timer->isActive());
    }

    void systemTimerDroppedBeforeItFires()
    {
        int fired = 0;
        auto timer = Clock::system().singleShot(1ms, [&] { ++fired; });
        // No event loop has run since the timer was armed, so it cannot have fired yet, even if
        // its 1 ms is already over.
        timer.reset();
        QVERIFY(laterTimerFires());
        QCOMPARE(fired, 0);
    }

    void systemTimerMayDropItselfWhileFiring()
    {
        std::unique_ptr<Clock::Timer> timer;
        int fired = 0;
        // A repeating timer, so that it would fire again if the reset did not stop it. The count
        // goes up first, and nothing in the callback runs once its own timer is gone.
        timer = Clock::system().repeating(1ms, [&] {
            ++fired;
            timer.reset();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!timer, WorkProgress::hungMs);
        QVERIFY(laterTimerFires());
        QCOMPARE(fired, 1);
    }

    void systemClocks()
    {
        Clock &clock = Clock::system();
        QCOMPARE(clock.now().timeSpec(), Qt::UTC);
        QVERIFY(qAbs(clock.now().msecsTo(QDateTime::currentDateTimeUtc())) < 5000);
        const milliseconds before = clock.monotonic();
        // Two readings may fall in the same millisecond, so this retries until the clock has moved
        // on.
        QTRY_VERIFY(clock.monotonic() > before);
    }

    void fakeTimersFireInOrderAtTheirOwnMoments()
    {
        FakeClock clock;
        const QDateTime start = clock.now();
        QStringList log;
        const auto record = [&](const QString &name) {
            // Whole seconds since the start, read inside the callback: it shows that the clock
            // stands at each timer's own moment, not at the end of the advance.
            log.append(QStringLiteral("%1@%2").arg(name).arg(start.secsTo(clock.now())));
        };
        std::unique_ptr<Clock::Timer> chained;
        const auto late = clock.singleShot(30s, [&] { record("late"); });
        const auto early = clock.singleShot(10s, [&] {
            record("early");
            // Armed from a callback and due within the same advance.
            chained = clock.singleShot(5s, [&] { record("chained"); });
        });
        const auto tick = clock.repeating(12s, [&] { record("tick"); });
        auto cancelled = clock.singleShot(20s, [&] { record("cancelled"); });
        cancelled.reset();

        // One advance covers it all: 10, 12, 10 + 5 = 15, 24, and 30, which is due exactly at the
        // end and still fires. The cancelled one would have shown up at 20.
        clock.advance(30s);
        QCOMPARE(log, (QStringList{"early@10", "tick@12", "chained@15", "tick@24", "late@30"}));
        QCOMPARE(start.secsTo(clock.now()), 30);
        QCOMPARE(clock.pendingTimers(), 1); // the repeating tick
        // The tick is next due at 36, and 36 - 30 = 6.
        QCOMPARE(clock.nextTimerIn(), milliseconds(6s));
        QVERIFY(!late->isActive());
        QVERIFY(tick->isActive());
    }

    void fakeWallClockJumpsAlone()
    {
        FakeClock clock;
        const milliseconds monotonic = clock.monotonic();
        const auto timer = clock.singleShot(10s, [] {});
        clock.setWallClock(clock.now().addDays(-1));
        QCOMPARE(clock.monotonic(), monotonic);
        QCOMPARE(clock.nextTimerIn(), milliseconds(10s));
        // The jump back by a day moves neither the monotonic clock nor the timer's remaining 10 s,
        // so this step goes forward by just those 10 s.
        QVERIFY(clock.advanceToNextTimer());
        QCOMPARE(clock.monotonic(), monotonic + 10s);
        QCOMPARE(clock.now(), FakeClock::defaultStart().addDays(-1).addSecs(10));
        // The single shot is spent, so there is no timer left to go to.
        QVERIFY(!clock.advanceToNextTimer());
    }

    void fakeTimerOutlivingItsClock()
    {
        std::unique_ptr<Clock::Timer> timer;
        {
            FakeClock clock;
            timer = clock.singleShot(1s, [] {});
        }
        // The clock is gone by now: asking the timer, and destroying it after that, must both work
        // without it.
        QVERIFY(!timer->isActive());
        timer.reset();
    }
};

// The system timers need an event loop but no display, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"

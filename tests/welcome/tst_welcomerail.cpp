/*
 * Drives WelcomeRailDirector on a simulated clock and checks where the tram stands, which door
 * picture it shows and which tram it is at exact moments. A step change with a tram on the rail
 * runs as a chain: doors shut, roll out to the left, swap the tram, roll in from the right, doors
 * open. The tests cover that chain undisturbed, interrupted, started from an empty rail and cut
 * off by close() or destruction. They also cover the still mode, where the tram stands at once.
 * Pending timers on the fake clock reveal orders left behind.
 */
#include "FakeClock.h"
#include "WelcomeRailDirector.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// Small stand-in pictures: the rail's timing does not depend on the drawing.
// Pictures with doors beyond `openUpTo` cannot be drawn.
WelcomeRailDirector::PictureSource pictures(double openUpTo = 1)
{
    // The limit is captured by value because the director calls this function long after
    // pictures() has returned. A null image is the sign that a picture cannot be drawn.
    return [openUpTo](const WelcomeRailDirector::Visitor &, double doors) {
        if (doors > openUpTo)
            return QImage();
        QImage image(8, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    };
}

// The clock is declared before the rail so that it is destroyed after it: the director is built on
// a reference to this clock.
struct Rig
{
    FakeClock clock;
    std::unique_ptr<WelcomeRailDirector> rail;
    milliseconds elapsed{0};

    explicit Rig(bool animates = true, double openUpTo = 1)
        : rail(std::make_unique<WelcomeRailDirector>(clock, animates, pictures(openUpTo)))
    {
    }

    // Moves to `at`, counted from the rig's start.
    void to(milliseconds at)
    {
        // The clock moves only by the difference, so successive calls must name times in rising
        // order.
        clock.advance(at - elapsed);
        elapsed = at;
    }
};

} // namespace

class TestWelcomeRail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstArrival_data();
    void firstArrival();
    void stepChangeTimeline_data();
    void stepChangeTimeline();
    void quickStepChangesLeaveOnlyTheLastTram();
    void stillPictureStandsAtOnce_data();
    void stillPictureStandsAtOnce();
    void stepTwoIsEmptyAndLeavingItOrdersAtOnce();
    void changeBeforeRollInSendsTheWaitingTramAcross();
    void fewerPicturesOpenToTheLastDrawn();
    void closedRailIgnoresPendingCallbacks();
    void drawnPicturesHaveTheShownProportions();
};

void TestWelcomeRail::firstArrival_data()
{
    QTest::addColumn<int>("atMs");
    QTest::addColumn<int>("doorFrame");
    QTest::addColumn<double>("x"); // NaN: somewhere between the ends
    QTest::addColumn<bool>("moving");

    // The tram sets off at 300 ms and stands by 2700. The first door picture comes 210 ms after
    // that and the others at steps of 110 ms: 2910, 3020, 3130, 3240. Rows one millisecond before
    // a change pin its exact moment.
    QTest::newRow("waiting off the right edge") << 299 << 0 << 800.0 << false;
    QTest::newRow("rolling in") << 1500 << 0 << qQNaN() << true;
    QTest::newRow("standing") << 2700 << 0 << 0.0 << false;
    QTest::newRow("before the first door picture") << 2909 << 0 << 0.0 << false;
    QTest::newRow("door picture 1") << 2910 << 1 << 0.0 << false;
    QTest::newRow("door picture 2") << 3020 << 2 << 0.0 << false;
    QTest::newRow("door picture 3") << 3130 << 3 << 0.0 << false;
    QTest::newRow("door picture 4") << 3240 << 4 << 0.0 << false;
    QTest::newRow("stays open") << 60000 << 4 << 0.0 << false;
}

void TestWelcomeRail::firstArrival()
{
    QFETCH(int, atMs);
    QFETCH(int, doorFrame);
    QFETCH(double, x);
    QFETCH(bool, moving);

    Rig rig;
    rig.rail->appear(0);
    QCOMPARE(rig.rail->family(), QStringLiteral("tram_skoda_15t_yellow"));
    // Drawn as the tram sets off, not while it waits off the edge.
    QVERIFY(rig.rail->frames().isEmpty());
    rig.to(milliseconds(atMs));
    // Five pictures are the shut doors at index 0 and four stages of opening, so doorFrame() ends
    // at 4.
    QCOMPARE(rig.rail->frames().size(), atMs < 300 ? 0 : 5);
    QCOMPARE(rig.rail->doorFrame(), doorFrame);
    QCOMPARE(rig.rail->isMoving(), moving);
    if (qIsNaN(x))
        QVERIFY(rig.rail->x() > 0 && rig.rail->x() < 800);
    else
        QCOMPARE(rig.rail->x(), x);
}

void TestWelcomeRail::stepChangeTimeline_data()
{
    QTest::addColumn<int>("atMs");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("doorFrame");
    QTest::addColumn<double>("x"); // NaN: somewhere between the ends

    const QString skoda = QStringLiteral("tram_skoda_15t_yellow");
    const QString tatra = QStringLiteral("tram_tatra_t3_classic");
    const double between = qQNaN();
    // Times count from the step change. The doors shut in four stages of 70 ms (280), the roll-out
    // starts 100 ms later (380) and takes 1100 ms (1480). After 50 ms more the next tram waits off
    // the right edge (1530), stands at 3980 and opens its doors from 4190 to 4520, at the pace of
    // a first arrival.
    QTest::newRow("doors 3") << 70 << skoda << 3 << 0.0;
    QTest::newRow("doors 2") << 140 << skoda << 2 << 0.0;
    QTest::newRow("doors 1") << 210 << skoda << 1 << 0.0;
    QTest::newRow("doors shut") << 280 << skoda << 0 << 0.0;
    QTest::newRow("roll-out not yet") << 379 << skoda << 0 << 0.0;
    QTest::newRow("rolling out") << 900 << skoda << 0 << between;
    QTest::newRow("gone") << 1480 << skoda << 0 << -920.0;
    QTest::newRow("next tram off the right edge") << 1530 << tatra << 0 << 800.0;
    QTest::newRow("next tram rolling in") << 2500 << tatra << 0 << between;
    QTest::newRow("next tram standing") << 3980 << tatra << 0 << 0.0;
    QTest::newRow("next doors 1") << 4190 << tatra << 1 << 0.0;
    QTest::newRow("next doors 4") << 4520 << tatra << 4 << 0.0;
}

void TestWelcomeRail::stepChangeTimeline()
{
    QFETCH(int, atMs);
    QFETCH(QString, family);
    QFETCH(int, doorFrame);
    QFETCH(double, x);

    Rig rig;
    rig.rail->appear(0);
    rig.to(10s);
    QCOMPARE(rig.rail->doorFrame(), 4);
    // Only the rig's own count goes back to zero; the clock stays at 10 s. The times in the table
    // can then be measured from the step change.
    rig.elapsed = 0ms;
    rig.rail->setStep(1);
    rig.to(milliseconds(atMs));
    QCOMPARE(rig.rail->family(), family);
    QCOMPARE(rig.rail->doorFrame(), doorFrame);
    if (qIsNaN(x))
        QVERIFY(rig.rail->isMoving() && rig.rail->x() > -920 && rig.rail->x() < 800);
    else
        QCOMPARE(rig.rail->x(), x);
}

void TestWelcomeRail::quickStepChangesLeaveOnlyTheLastTram()
{
    Rig rig;
    rig.rail->appear(0);
    rig.to(10s);
    QStringList arrived;
    // Notes the tram at each change signal and skips repeats, so a tram that showed up even
    // briefly would leave its name in the list.
    QObject::connect(rig.rail.get(), &WelcomeRailDirector::changed, rig.rail.get(), [&] {
        if (arrived.isEmpty() || arrived.last() != rig.rail->family())
            arrived.append(rig.rail->family());
    });
    rig.rail->setStep(1);
    rig.to(10s + 200ms);
    // The earlier change is still under way: its doors need 280 ms to shut. The new step must
    // replace the tram on order, not queue behind it, so the Tatra of step 1 never appears.
    rig.rail->setStep(2);
    rig.to(10s + 400ms);
    rig.rail->setStep(3);
    rig.to(30s);
    QCOMPARE(arrived, QStringList({QStringLiteral("tram_skoda_15t_yellow"), QStringLiteral("tram_lubricating_5572")}));
    QCOMPARE(rig.rail->doorFrame(), 4);
    QCOMPARE(rig.rail->x(), 0.0);
    QCOMPARE(rig.clock.pendingTimers(), 0);
}

void TestWelcomeRail::stillPictureStandsAtOnce_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("doorFrame");

    QTest::newRow("intro") << 0 << 5 << 4;
    QTest::newRow("platform") << 1 << 5 << 4;
    // The -1 is not compared: with no pictures the test skips the door and position checks.
    QTest::newRow("phone: the track alone") << 2 << 0 << -1;
    QTest::newRow("ready") << 3 << 5 << 4;
    QTest::newRow("beyond the list: the last visitor") << 9 << 5 << 4;
}

void TestWelcomeRail::stillPictureStandsAtOnce()
{
    QFETCH(int, step);
    QFETCH(int, frames);
    QFETCH(int, doorFrame);

    Rig rig(false);
    rig.rail->setStep(step); // a still picture has nothing to take away first
    QCOMPARE(rig.rail->frames().size(), frames);
    if (frames > 0) {
        QCOMPARE(rig.rail->doorFrame(), doorFrame);
        QCOMPARE(rig.rail->x(), 0.0);
    }
    QCOMPARE(rig.rail->currentPicture().has_value(), frames > 0);
    QCOMPARE(rig.clock.pendingTimers(), 0);
}

void TestWelcomeRail::stepTwoIsEmptyAndLeavingItOrdersAtOnce()
{
    Rig rig;
    rig.rail->appear(1);
    rig.to(10s);
    rig.rail->setStep(2);
    rig.to(20s);
    QVERIFY(rig.rail->frames().isEmpty());
    QVERIFY(!rig.rail->currentPicture());
    QCOMPARE(rig.clock.pendingTimers(), 0);

    // Forward to the works tram and back to the Tatra: both roll in without waiting.
    rig.rail->setStep(3);
    // No tram has to leave first, so the new one is in place off the right edge as soon as
    // setStep() returns, before the clock has moved.
    QCOMPARE(rig.rail->family(), QStringLiteral("tram_lubricating_5572"));
    QCOMPARE(rig.rail->x(), 800.0);
    rig.to(20s + 50ms);
    QVERIFY(rig.rail->isMoving());
}

void TestWelcomeRail::changeBeforeRollInSendsTheWaitingTramAcross()
{
    Rig rig;
    rig.rail->appear(0);
    rig.to(200ms);
    rig.rail->setStep(1);                   // the Škoda still waits off the right edge, doors shut
    QCOMPARE(rig.rail->frames().size(), 5); // and crosses on its pictures
    rig.to(299ms);
    QCOMPARE(rig.rail->x(), 800.0);
    // The crossing starts 100 ms after the change, the same pause as after shut doors, and takes
    // 1100 ms from 800 to -920. The next tram takes over 50 ms later, at 1450.
    rig.to(300ms);
    QVERIFY(rig.rail->isMoving()); // from 800 straight to the exit
    rig.to(1400ms);
    QCOMPARE(rig.rail->x(), -920.0);
    QCOMPARE(rig.rail->family(), QStringLiteral("tram_skoda_15t_yellow"));
    rig.to(1449ms);
    QCOMPARE(rig.rail->family(), QStringLiteral("tram_skoda_15t_yellow"));
    rig.to(1450ms); // 1.25 s after the change
    QCOMPARE(rig.rail->family(), QStringLiteral("tram_tatra_t3_classic"));
}

void TestWelcomeRail::fewerPicturesOpenToTheLastDrawn()
{
    Rig rig(true, 0.25);
    rig.rail->appear(0);
    rig.to(10s);
    // The shut doors and one open stage are within the limit of 0.25. The doors then stop at index
    // 1 instead of pointing past the last picture.
    QCOMPARE(rig.rail->frames().size(), 2);
    QCOMPARE(rig.rail->doorFrame(), 1);

    // A limit of -1 refuses even the shut doors, so there is nothing to show at any time.
    Rig none(true, -1);
    none.rail->appear(0);
    QVERIFY(none.rail->frames().isEmpty());
    none.to(10s);
    QVERIFY(!none.rail->currentPicture());
}

void TestWelcomeRail::closedRailIgnoresPendingCallbacks()
{
    Rig rig;
    rig.rail->appear(0);
    // One second is in the middle of the roll-in, with the door openings still to come.
    rig.to(1s);
    const double x = rig.rail->x();
    rig.rail->close();
    QCOMPARE(rig.clock.pendingTimers(), 0);
    QSignalSpy changes(rig.rail.get(), &WelcomeRailDirector::changed);
    rig.to(10s);
    QCOMPARE(changes.count(), 0);
    // Without close() the doors would have been fully open by 3240 ms.
    QCOMPARE(rig.rail->doorFrame(), 0);
    // The movement already under way ends where it was going; no new order runs.
    QVERIFY(rig.rail->x() <= x);

    // A rail destroyed with orders pending leaves nothing behind to fire.
    rig.rail->setStep(1);
    rig.rail.reset();
    QCOMPARE(rig.clock.pendingTimers(), 0);
    // Moving the clock on would run any callback still aimed at the destroyed rail.
    rig.to(20s);
}

void TestWelcomeRail::drawnPicturesHaveTheShownProportions()
{
    // The real family table: two pixels per shown point.
    const auto &visitors = WelcomeRailDirector::visitors();
    for (int step = 0; step < int(visitors.size()); ++step) {
        const auto &visitor = visitors[step];
        // The phone step has no visitor, so its entry is empty and must not be dereferenced.
        if (!visitor)
            continue;
        const QImage picture = WelcomeRailDirector::drawPicture(*visitor, 1);
        QVERIFY2(!picture.isNull(), qPrintable(visitor->family));
        FakeClock clock;
        // The picture is captured by reference and handed out for every door stage, so it has to
        // outlive this rail. In still mode setStep() takes it over at once.
        WelcomeRailDirector rail(clock, false, [&](const auto &, double) { return picture; });
        rail.setStep(step);
        QCOMPARE(rail.family(), visitor->family);
        const QSizeF shown = rail.shownSize();
        // One pixel of difference is allowed, since a picture has whole pixels while the shown
        // size may be fractional.
        QVERIFY(qAbs(picture.width() - 2 * shown.width()) <= 1);
        QVERIFY(qAbs(picture.height() - 2 * shown.height()) <= 1);
    }
}

QTEST_MAIN(TestWelcomeRail)
#include "tst_welcomerail.moc"

// Vehicles along the dock with a fake clock, the real timeline and plain
// block pictures: which departures get one, their label texts, test and
// early vehicles, delay signs and greying, fading out, and the snapshot.

#include "OverlayBench.h"

#include "L.h"
#include "OverlayPictures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace OverlayFixture;

namespace {

// The departure comes in by value, so the caller's own copy stays untouched and one bus can serve
// several rows with different vehicles. Without a model no profile is set at all, rather than a
// profile with an empty model.
Departure withVehicle(Departure d, const QString &family, std::optional<QString> registration,
                      std::optional<QString> model, std::optional<QString> vehicleId)
{
    VehicleInfo vehicle;
    vehicle.vehicleVisualFamily = family;
    vehicle.vehicleRegistrationNumber = std::move(registration);
    if (model) {
        VehicleInfo::Profile profile;
        profile.vehicleModel = model;
        vehicle.vehicleProfile = profile;
    }
    vehicle.vehicleId = std::move(vehicleId);
    d.trip.vehicle = vehicle;
    return d;
}

// The front of a run's vehicle, or none while it is off stage.
std::optional<double> frontOf(Bench &bench, const TramRun &run)
{
    // The scene's layer is looked up afresh on each call, so the answer is that of the last frame
    // run. A hidden layer gives no position, which keeps callers from comparing a place the
    // vehicle is not shown at.
    const OverlayScene::Layer layer = bench.overlay->scene().layer(run.layer);
    if (layer.hidden)
        return std::nullopt;
    return layer.position.x();
}

} // namespace

// Each test builds its own Bench, so clock, settings, runs and recorded pictures never carry over
// from one test to the next. Qt Test pairs a test with its rows by name: spawnTexts reads what
// spawnTexts_data adds, and the two must be renamed together.
class TestOverlayVehicles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { L::overrideForTesting(false); }
    void spawnTexts_data();
    void spawnTexts();
    void missingPicturesGiveNoRun();
    void worksTramPassesThrough();
    void vehiclesStopBesideTheBoard();
    void lateSpawnKeepsItsTimetable();
    void fadeOutStopsTheAnimator();
    void standingVehicleRestsTheFrames();
    void vehiclesOffSendsThemAway();
    void delayedTestVehicleBacksOutGreyed();
    void testVehicleWithoutDepartures();
    void paradeWrapsAround();
    void floodOfVehiclesWaitsBounded_data();
    void floodOfVehiclesWaitsBounded();
    void floodOfLongTrainsHoldsWithinBudget();
    void worksTramLights_data();
    void worksTramLights();
    void earlyVehiclesNeverRepeat();
    void nothingWhileVehiclesOff();
    void fullScreenPicturesShrinkOnLeaving_data();
    void fullScreenPicturesShrinkOnLeaving();
    void snapshot_data();
    void snapshot();
    void snapshotToUnwritablePath();
};

void TestOverlayVehicles::spawnTexts_data()
{
    QTest::addColumn<Departure>("departure");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");

    // With pick-up 40 s ahead, a departure at second 60 is taken up at second 20, inside the 25
    // seconds the test lets pass.
    const QDateTime at = startTime().addSecs(60);
    Departure tram = departureAt(QStringLiteral("tram"), at, QStringLiteral("9"));
    QTest::newRow("unknown tram: no detail") << tram << true << QStringLiteral("9  Sídliště Spořilov") << QString();

    Departure bus = departureAt(QStringLiteral("bus"), at, QStringLiteral("136"));
    bus.route.type = 3;
    QTest::newRow("known bus: model and number")
        << withVehicle(bus, QStringLiteral("bus_sor_nb12"), QStringLiteral("1234"), QStringLiteral("SOR NB 12"),
                       QStringLiteral("v-1"))
        << true << QStringLiteral("136  Sídliště Spořilov") << QStringLiteral("SOR NB 12 · 1234");
    QTest::newRow("known bus without registration: the vehicle id")
        << withVehicle(bus, QStringLiteral("bus_sor_nb12"), std::nullopt, QStringLiteral("SOR NB 12"),
                       QStringLiteral("77"))
        << true << QStringLiteral("136  Sídliště Spořilov") << QStringLiteral("SOR NB 12 · 77");
    // Registration and model are both given here, yet no detail is expected: the generic family
    // alone decides that the vehicle is not known.
    QTest::newRow("generic family: not known")
        << withVehicle(tram, QStringLiteral("tram_generic"), QStringLiteral("9999"), QStringLiteral("X"), std::nullopt)
        << true << QStringLiteral("9  Sídliště Spořilov") << QString();

    // A copy of the first row's tram that differs only in its route type, so a missing run can
    // come from nothing else.
    Departure cable = tram;
    cable.route.type = 5;
    QTest::newRow("cable car: no vehicle") << cable << false << QString() << QString();
    Departure untyped = tram;
    // Resetting the optional leaves the type absent, a different case from a type that gets no
    // vehicle.
    untyped.route.type.reset();
    QTest::newRow("no route type: no vehicle") << untyped << false << QString() << QString();
}

void TestOverlayVehicles::spawnTexts()
{
    QFETCH(Departure, departure);
    QFETCH(bool, runs);
    Bench bench;
    bench.overlay->start();
    bench.rig.store->start();
    settle();
    bench.answer({departure});
    // Picked up 40 s ahead of its departure.
    bench.tickSeconds(25);
    // The rows without a vehicle end after this check, as front() on an empty collection is
    // undefined. Their empty title and detail are never compared.
    QCOMPARE(bench.overlay->runs().size(), size_t(runs ? 1 : 0));
    if (!runs)
        return;
    const TramRun &run = bench.overlay->runs().front();
    QCOMPARE(run.id, departure.id);
    QTEST(run.title, "title");
    QTEST(run.detail, "detail");
    QCOMPARE(run.frames.size(), 5);
    QVERIFY(bench.overlay->isAnimating());
}

void TestOverlayVehicles::missingPicturesGiveNoRun()
{
    Bench bench;
    // Marked as failing before the overlay starts, so the very first request for this family
    // already gets no pictures.
    bench.failing.insert(QStringLiteral("bus_sor_nb12"));
    bench.overlay->start();
    bench.rig.store->start();
    settle();
    Departure bus = departureAt(QStringLiteral("bus"), startTime().addSecs(60), QStringLiteral("136"));
    bus.route.type = 3;
    bench.answer({withVehicle(bus, QStringLiteral("bus_sor_nb12"), std::nullopt, std::nullopt, std::nullopt)});
    bench.tickSeconds(25);
    QVERIFY(bench.overlay->runs().empty());
    // The count of requests so far. It must be above zero, or the empty runs would only show that
    // nobody had asked for a picture.
    const qsizetype asked = bench.pictures.size();
    QVERIFY(asked > 0);
    // Handed out once: not offered again while it stays listed.
    bench.tickSeconds(10);
    // An unchanged count shows that the failed departure is not tried again on later ticks, even
    // though it is still listed.
    QCOMPARE(bench.pictures.size(), asked);
    QVERIFY(bench.overlay->runs().empty());
}

void TestOverlayVehicles::worksTramPassesThrough()
{
    Bench bench;
    bench.overlay->start();
    // The first argument picks the vehicle that gets delayed and backs out; false gives the plain
    // one. Naming a family bypasses the rotation of test vehicles.
    bench.overlay->spawnTestTram(false, QStringLiteral("tram_lubricating_5572"));
    QCOMPARE(bench.overlay->runs().size(), size_t(1));
    QCOMPARE(bench.overlay->runs().front().title, QStringLiteral("Mazačka"));
    QCOMPARE(bench.overlay->runs().front().detail, QStringLiteral("5572"));
    // Once on stage it only ever moves left: it never stops at the board.
    // Glints trail it.
    std::optional<double> previous;
    bool glinted = false;
    // A cap of 2400 steps of 16 ms, or 38.4 s, so a tram that never leaves ends in a failed check
    // below and not in an endless loop.
    for (int i = 0; i < 60 * 40 && !bench.overlay->runs().empty(); ++i) {
        bench.run(16);
        // Gathered over all steps, because the glint layer is hidden again by the end and a single
        // look could miss it.
        glinted = glinted || !bench.overlay->scene().layer(bench.overlay->glintLayer()).hidden;
        // The step just run may have removed the last run, so emptiness is checked again before
        // front() is used.
        if (bench.overlay->runs().empty())
            break;
        const std::optional<double> x = frontOf(bench, bench.overlay->runs().front());
        // Strictly less: standing still for even one frame fails. Frames before the tram is on
        // stage have no position and are skipped.
        if (x && previous)
            QVERIFY2(*x < *previous, qPrintable(QStringLiteral("stood at %1").arg(*x)));
        if (x)
            previous = x;
    }
    // Without a recorded position the loop above would have compared nothing and passed for a tram
    // that never showed.
    QVERIFY(previous);
    QVERIFY(glinted);
    // The last glints live out their lives, then the animation stops.
    QVERIFY(bench.overlay->runs().empty());
    bench.run(4000);
    QVERIFY(bench.overlay->scene().layer(bench.overlay->glintLayer()).hidden);
    QVERIFY(!bench.overlay->isAnimating());
}

void TestOverlayVehicles::vehiclesStopBesideTheBoard()
{
    Bench bench;
    bench.overlay->start();
    // The board stands on the panel at (404, 51), 250 wide: vehicles stop
    // 10 points right of it.
    QCOMPARE(bench.overlay->stopX(), 404 + 250 + 10.0);
    bench.overlay->spawnTestTram(false, QStringLiteral("tram_skoda_15t_yellow"));
    // The approach takes 26 s, so after 27 s the tram has stood for about a second.
    bench.run(27000);
    const std::optional<double> x = frontOf(bench, bench.overlay->runs().front());
    QVERIFY(x);
    QCOMPARE(*x, 664.0);
    QCOMPARE(bench.overlay->scene().layer(bench.overlay->runs().front().layer).position.y(), 50.0);
}

void TestOverlayVehicles::lateSpawnKeepsItsTimetable()
{
    // Planned 5 s ago but fired only now (a busy start-up): the tram stands
    // at the board 5 s sooner than one spawned now.
    Bench bench;
    bench.overlay->start();
    // The last argument is the planned time, 5 s in the past; the empty braces before it leave the
    // theme unset.
    bench.overlay->spawnTestTram(false, QStringLiteral("tram_skoda_15t_yellow"), {}, bench.rig.clock.now().addSecs(-5));
    // 22 s run plus the 5 s already gone make the same 27 s as in vehiclesStopBesideTheBoard.
    // Counted from now, the tram would still be on its 26-second approach.
    bench.run(22000);
    const std::optional<double> x = frontOf(bench, bench.overlay->runs().front());
    QVERIFY(x);
    QCOMPARE(*x, 664.0);
}

void TestOverlayVehicles::fadeOutStopsTheAnimator()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->spawnTestTram(false, QStringLiteral("tram_skoda_15t_yellow"));
    bench.run(27000);
    // The layer's id is copied out first, since fadeOutRuns empties the runs at once and there
    // would be no run left to ask.
    const OverlayScene::LayerID layer = bench.overlay->runs().front().layer;
    bench.overlay->fadeOutRuns();
    QVERIFY(bench.overlay->runs().empty());
    // Runs and motion are cleared straight away, while the layer stays in the scene for its fade.
    // That is why the animator can stop before the picture is gone.
    QVERIFY(bench.overlay->motion().isIdle());
    bench.run(20);
    QVERIFY(!bench.overlay->isAnimating());
    // Fading, then gone.
    QVERIFY(bench.overlay->scene().contains(layer));
    // Together with the 20 ms above, the fade gets 470 ms to finish and take the layer out of the
    // scene.
    bench.run(450);
    QVERIFY(!bench.overlay->scene().contains(layer));
}

void TestOverlayVehicles::standingVehicleRestsTheFrames()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->spawnTestTram(false, QStringLiteral("tram_skoda_15t_yellow"));
    const QString id = bench.overlay->runs().front().id;
    // Read while the vehicle is still on its way, as the fixed point from which the later times in
    // this test are counted.
    const QDateTime arrival = *bench.overlay->motion().arrival(id);
    const VehicleMotion::Timing &timing = bench.overlay->motion().timing();
    // The test tram stands 7 s; its doors start to close this long before it leaves.
    const auto toMs = [](double seconds) { return qint64(std::llround(seconds * 1000)); };
    // Counted back from the departure at arrival plus 7000 ms: first the time the doors stand shut
    // before moving, then the time they take to close.
    const QDateTime closing = arrival.addMSecs(7000 - toMs(timing.doorsShutBeforeMoving) - toMs(timing.doorTime));

    // Doors fully open: nothing moves until they start to close.
    bench.run(int(bench.rig.clock.now().msecsTo(arrival)) + toMs(timing.doorDelay + timing.doorTime) + 100);
    QVERIFY(bench.overlay->isAnimating());
    // At rest the run still counts as animating, but no frames are drawn. The two states must stay
    // apart: the animation has to remain alive to wake up for the doors.
    QVERIFY(!bench.overlay->isDrawingFrames());
    const int open = bench.overlay->runs().front().shownFrame;
    // The last frame is the one with the doors fully open, so a smaller frame number later means
    // that they are closing.
    QCOMPARE(open, bench.overlay->runs().front().frames.size() - 1);
    // The ticks of the clock leave the rest alone.
    bench.run(int(bench.rig.clock.now().msecsTo(closing)) - 1);
    QVERIFY(!bench.overlay->isDrawingFrames());
    QCOMPARE(bench.overlay->runs().front().shownFrame, open);
    // Woken exactly as the doors start to close; they close on the next frames.
    bench.run(1);
    QVERIFY(bench.overlay->isDrawingFrames());
    bench.run(300);
    QVERIFY(bench.overlay->runs().front().shownFrame < open);
    // Shut: resting again until it drives off, then frames until it is gone.
    bench.run(700);
    QVERIFY(!bench.overlay->isDrawingFrames());
    // One millisecond past the end of the 7 s stand, when the vehicle must have woken from its
    // second rest.
    bench.run(int(bench.rig.clock.now().msecsTo(arrival.addSecs(7))) + 1);
    QVERIFY(bench.overlay->isDrawingFrames());
    bench.run(20000);
    QVERIFY(bench.overlay->runs().empty());
    QVERIFY(!bench.overlay->isAnimating());
}

void TestOverlayVehicles::vehiclesOffSendsThemAway()
{
    Bench bench;
    bench.overlay->start();
    bench.rig.store->start();
    settle();
    bench.answer({departureAt(QStringLiteral("a"), startTime().addSecs(60))});
    // Second 50 lies after the pick-up at second 20 and before the departure at second 60, so the
    // vehicle is out when vehicles are switched off.
    bench.tickSeconds(50);
    QCOMPARE(bench.overlay->runs().size(), size_t(1));
    bench.overlay->setShowsVehicles(false);
    // The ticks now hand the timeline nothing: the listed vehicle leaves.
    bench.tickSeconds(40);
    QVERIFY(bench.overlay->runs().empty());
    QVERIFY(!bench.overlay->isAnimating());
}

void TestOverlayVehicles::delayedTestVehicleBacksOutGreyed()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->spawnTestTram(true, QStringLiteral("tram_skoda_14t"));
    const QString id = bench.overlay->runs().front().id;
    QVERIFY(id.startsWith(QLatin1String("test-")));
    // Arrives after the 26-second approach and stands.
    bench.run(27000);
    QCOMPARE(frontOf(bench, bench.overlay->runs().front()), std::optional(664.0));
    QVERIFY(!bench.overlay->runs().front().badge);
    // Four seconds later its departure slips by four minutes.
    bench.run(3500);
    // This reference is used only up to the next bench.run; after that the run is fetched anew
    // through front().
    const TramRun &run = bench.overlay->runs().front();
    QVERIFY(run.badge);
    QCOMPARE(run.badgeNotice, std::optional(VehicleMotion::DelayNotice::reported(4)));
    // A copy of the layer, so the first sign's picture is still at hand for the comparison after
    // more frames have run.
    const OverlayScene::Layer badge = bench.overlay->scene().layer(*run.badge);
    QVERIFY(!badge.image.isNull());
    QCOMPARE(badge.z, 13.0);
    // The same notice on the next frames: the sign is not drawn again.
    bench.run(100);
    // The cache key tells a reused image from a redrawn one, even where both have the same pixels.
    QCOMPARE(bench.overlay->scene().layer(*bench.overlay->runs().front().badge).image.cacheKey(),
             badge.image.cacheKey());
    // Greyed once it backs out, and it leaves to the right.
    bool greyed = false;
    double rightmost = 0;
    // Up to 1800 steps of 16 ms, or 28.8 s, for the vehicle to back out and be removed.
    for (int i = 0; i < 60 * 30 && !bench.overlay->runs().empty(); ++i) {
        bench.run(16);
        if (bench.overlay->runs().empty())
            break;
        const TramRun &r = bench.overlay->runs().front();
        // Kept once seen, since the run and its grey flag are gone by the time of the check.
        greyed = greyed || r.shownGrey;
        if (const auto x = frontOf(bench, r))
            rightmost = std::max(rightmost, *x);
    }
    QVERIFY(greyed);
    // The stop is at 664, and tracking began with the vehicle standing there. A front beyond 700
    // can thus only come from leaving to the right, not from its arrival.
    QVERIFY(rightmost > 700);
}

void TestOverlayVehicles::testVehicleWithoutDepartures()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->spawnTestTram(false, QStringLiteral("tram_skoda_14t"));
    const TramRun &run = bench.overlay->runs().front();
    // The store is not started here, so title and detail cannot come from a listed departure and
    // must belong to the test vehicle itself.
    QCOMPARE(run.title, QStringLiteral("10  Sídliště Řepy"));
    QCOMPARE(run.detail, QStringLiteral("14T · 9135"));
}

void TestOverlayVehicles::floodOfVehiclesWaitsBounded_data()
{
    QTest::addColumn<bool>("early");
    QTest::addColumn<bool>("drawnLater");
    QTest::newRow("test vehicles") << false << false;
    QTest::newRow("early vehicles") << true << false;
    // Pictures drawn slower than vehicles are asked for.
    QTest::newRow("test vehicles, drawn later") << false << true;
    QTest::newRow("early vehicles, drawn later") << true << true;
}

void TestOverlayVehicles::floodOfVehiclesWaitsBounded()
{
    QFETCH(bool, early);
    QFETCH(bool, drawnLater);
    constexpr int bound = VehicleRuns::maximumWaiting;
    Bench bench;
    bench.overlay->start();
    // With drawing held, picture jobs pile up in heldDrawings until the test runs them; otherwise
    // that list stays empty.
    bench.holdDrawing = drawnLater;
    const auto send = [&] {
        if (early)
            bench.overlay->sendEarlyVehicle();
        else
            bench.overlay->spawnTestTram(false);
    };
    for (int i = 0; i < bound; ++i)
        send();
    const auto drawHeld = [&] {
        // The list is swapped for an empty one before the jobs run, so a job that queues another
        // does not change the list being walked. With nothing held this does nothing.
        for (const auto &drawing : std::exchange(bench.heldDrawings, {}))
            drawing();
    };
    // Checked before the held pictures are drawn: a vehicle whose pictures are still to come takes
    // up a waiting place too. Otherwise slow drawing would let any number through.
    QCOMPARE(bench.overlay->waitingVehicles(), bound);
    drawHeld();
    // What a full queue holds, the mark against which the flood is measured.
    const qsizetype held = bench.overlay->vehiclePictureBytes();
    QVERIFY(held > 0);

    // A flood, as a client of the application's bus can send: nothing more
    // is drawn or held, and the rotation stays where it was.
    for (int i = 0; i < 500; ++i)
        send();
    // A refused vehicle must not even queue a drawing job, or the jobs themselves would grow with
    // the flood.
    QCOMPARE(bench.heldDrawings.size(), size_t(0));
    QCOMPARE(bench.overlay->pendingSpawns(), 0);
    QCOMPARE(int(bench.overlay->runs().size()), bound);
    QCOMPARE(bench.overlay->vehiclePictureBytes(), held);
    QCOMPARE(bench.spawnedFamilies().size(), bound);

    // Once the first has come in to its stop, one more may wait.
    for (int second = 0; second < 60 && bench.overlay->waitingVehicles() == bound; ++second)
        bench.run(1000);
    // Exactly one place is free: the vehicles come in one after another, so a one-second step must
    // not release two.
    QCOMPARE(bench.overlay->waitingVehicles(), bound - 1);
    send();
    drawHeld();
    QCOMPARE(int(bench.overlay->runs().size()), bound + 1);
    QCOMPARE(bench.overlay->waitingVehicles(), bound);
    // The filled queue took rotation places 0 to bound - 1, so the next is place bound, wrapped at
    // the end of the list. Had the 500 refused calls moved the rotation, another family would
    // come. Early vehicles do not follow it, hence the condition.
    if (!early)
        QCOMPARE(bench.spawnedFamilies().constLast(), TestVehicles::parade().at(bound % TestVehicles::parade().size()));
}

void TestOverlayVehicles::floodOfLongTrainsHoldsWithinBudget()
{
    // Seven-car trains with light strings hold many times a tram: fewer of
    // them wait, and what they hold stays within the budget.
    Bench bench;
    bench.overlay->start();
    for (int i = 0; i < 500; ++i)
        bench.overlay->spawnTestTram(false, QStringLiteral("train_pendolino"), VehicleTheme::christmas);
    const qsizetype runs = qsizetype(bench.overlay->runs().size());
    // More than one train got in, but fewer than the count limit allows, so it was the byte budget
    // that turned the rest away.
    QVERIFY(runs > 1 && runs < VehicleRuns::maximumWaiting);
    QVERIFY(bench.overlay->runs().front().lights.size() > 0);
    const qsizetype held = bench.overlay->vehiclePictureBytes();
    // No time has passed, so every train is still waiting and the waiting bytes are all the bytes
    // held.
    QCOMPARE(bench.overlay->waitingBytes(), held);
    // The last train let in may go over the budget, so one train's share is taken off first. With
    // a budget of 100 and trains of 30, a fourth is let in at 90 and makes 120; 120 - 30 = 90 is
    // below 100 and passes.
    QVERIFY2(held - held / runs < VehicleRuns::maximumWaitingBytes, QByteArray::number(held).constData());
}

void TestOverlayVehicles::paradeWrapsAround()
{
    Bench bench;
    bench.overlay->start();
    // No time passes between the spawns, so all 28 vehicles of this test wait at once. The limit
    // on waiting vehicles and the byte budget must both leave room for them, or the counts here
    // fall short.
    for (int i = 0; i < 26; ++i)
        bench.overlay->spawnTestTram(false);
    const QStringList families = bench.spawnedFamilies();
    QCOMPARE(families.size(), 26);
    // The first and the 26th are the same family, so the rotation has 25 places.
    QCOMPARE(families.at(0), QStringLiteral("tram_skoda_15t_yellow"));
    QCOMPARE(families.at(25), QStringLiteral("tram_skoda_15t_yellow"));
    // Metro and trains get their car count.
    QVERIFY(families.at(3).startsWith(QLatin1String("metro_m1#")));
    QVERIFY(families.at(18).startsWith(QLatin1String("train_pendolino#")));
    // An explicit family does not move the rotation on.
    bench.overlay->spawnTestTram(false, QStringLiteral("bus_sor_nb12"));
    bench.overlay->spawnTestTram(false);
    // After 26 spawns the next place is the second. The bus in between did not count, or the third
    // place would come up here.
    QCOMPARE(bench.spawnedFamilies().constLast(), QStringLiteral("tram_skoda_52t"));
}

void TestOverlayVehicles::worksTramLights_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("themed");
    QTest::addColumn<bool>("lights");
    const QTime noon(12, 0);
    QTest::newRow("summer") << QDateTime(QDate(2026, 7, 1), noon) << false << false;
    // No theme is given, so the lights come from the date of the bench's clock alone; the themed
    // row shows that a theme brings them in summer too.
    QTest::newRow("15 December") << QDateTime(QDate(2026, 12, 15), noon) << false << true;
    QTest::newRow("summer, themed") << QDateTime(QDate(2026, 7, 1), noon) << true << true;
}

void TestOverlayVehicles::worksTramLights()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, themed);
    QFETCH(bool, lights);
    Bench bench({}, now);
    bench.overlay->start();
    bench.overlay->spawnTestTram(false, QStringLiteral("tram_lubricating_5572"),
                                 themed ? std::optional(VehicleTheme::christmas) : std::nullopt);
    QCOMPARE(bench.overlay->runs().front().lights.size(), lights ? 16 : 0);
    // The layer for the lights exists only when there are lights, so code using it must check the
    // optional first.
    QCOMPARE(bench.overlay->runs().front().lightsLayer.has_value(), lights);
}

void TestOverlayVehicles::earlyVehiclesNeverRepeat()
{
    Bench bench;
    bench.overlay->start();
    for (int i = 0; i < 40; ++i) {
        // Room in the queue of those waiting to come in.
        while (bench.overlay->waitingVehicles() >= VehicleRuns::maximumWaiting)
            bench.run(1000);
        bench.overlay->sendEarlyVehicle();
    }
    const QStringList families = bench.spawnedFamilies();
    QCOMPARE(families.size(), 40);
    for (qsizetype i = 1; i < families.size(); ++i) {
        // The part from '#' on is the car count. It is cut off so that the same family with
        // another number of cars still counts as a repeat.
        const QString a = families.at(i - 1).section(QLatin1Char('#'), 0, 0);
        const QString b = families.at(i).section(QLatin1Char('#'), 0, 0);
        QVERIFY2(a != b, qPrintable(a));
        QVERIFY(!b.contains(QLatin1String("lubricating")));
    }
    // Only the vehicles still on their way are left to look at here; those gone earlier live on
    // only in the list of families.
    for (const TramRun &run : bench.overlay->runs()) {
        QVERIFY(run.id.startsWith(QLatin1String("early-")));
        QCOMPARE(run.title, QStringLiteral("Velbo"));
    }
}

void TestOverlayVehicles::nothingWhileVehiclesOff()
{
    // The setting is handed to the bench as settings text, so vehicles are off before the overlay
    // starts, unlike in vehiclesOffSendsThemAway.
    Bench bench("showsVehicles=false\n");
    bench.overlay->start();
    bench.overlay->spawnTestTram(false);
    bench.overlay->sendEarlyVehicle();
    QVERIFY(bench.overlay->runs().empty());
    // Vehicles that are switched off must not cost any drawing either, so no picture may have been
    // asked for.
    QVERIFY(bench.pictures.isEmpty());
}

void TestOverlayVehicles::fullScreenPicturesShrinkOnLeaving_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("lights");
    QTest::addColumn<bool>("backsOut");
    // How long it runs before full screen is left; 0: until it is greyed.
    QTest::addColumn<int>("runMs");
    // Its pictures are drawn only after full screen was left.
    QTest::addColumn<bool>("drawnLate");
    const QString tram = QStringLiteral("tram_skoda_15t_yellow");
    QTest::newRow("arriving") << tram << false << false << 5000 << false;
    QTest::newRow("standing, doors open") << tram << false << false << 28000 << false;
    QTest::newRow("light strings") << tram << true << false << 28000 << false;
    QTest::newRow("greyed, backing out") << QStringLiteral("tram_skoda_14t") << false << true << 0 << false;
    QTest::newRow("drawn after leaving") << tram << false << false << 5000 << true;
}

// A vehicle spawned in full screen holds, once full screen is left, what the
// same vehicle spawned at the dock holds.
void TestOverlayVehicles::fullScreenPicturesShrinkOnLeaving()
{
    QFETCH(QString, family);
    QFETCH(bool, lights);
    QFETCH(bool, backsOut);
    QFETCH(int, runMs);
    QFETCH(bool, drawnLate);
    // Puts both benches through the same steps and times, the only difference being full screen,
    // so what they hold at the end can be compared directly.
    const auto stage = [&](Bench &bench, bool fullScreen) {
        bench.overlay->start();
        if (fullScreen)
            bench.overlay->toggleFullScreen();
        bench.holdDrawing = drawnLate;
        bench.overlay->spawnTestTram(backsOut, family, lights ? std::optional(VehicleTheme::christmas) : std::nullopt);
        // Full screen is left while the pictures are still held back, so they were asked for in
        // full screen but arrive at the dock.
        if (drawnLate) {
            if (fullScreen)
                bench.overlay->toggleFullScreen();
            for (const std::function<void()> &draw : std::exchange(bench.heldDrawings, {}))
                draw();
        }
        // A failing QCOMPARE returns only from this lambda, not from the test. That is why
        // currentTestFailed is asked before the runs are compared.
        QCOMPARE(bench.overlay->runs().size(), std::size_t(1));
        if (runMs > 0)
            bench.run(runMs);
        // Runs only for rows with runMs 0, until the vehicle is greyed or 3600 steps of 16 ms,
        // 57.6 s, have passed.
        for (int i = 0; runMs == 0 && i < 60 * 60 && !bench.overlay->runs().front().shownGrey; ++i)
            bench.run(16);
        QCOMPARE(bench.overlay->runs().size(), std::size_t(1));
        // In the rows drawn late full screen was already left above, and a second toggle would
        // switch it back on.
        if (fullScreen && !drawnLate)
            bench.overlay->toggleFullScreen();
        QVERIFY(!bench.overlay->isFullScreen());
    };
    Bench left;
    stage(left, true);
    Bench dock;
    stage(dock, false);
    if (QTest::currentTestFailed())
        return;

    const TramRun &run = left.overlay->runs().front();
    const TramRun &expected = dock.overlay->runs().front();
    QCOMPARE(run.greyFrames.has_value(), expected.greyFrames.has_value());
    QCOMPARE(run.lights.size(), expected.lights.size());
    QCOMPARE(run.frames.size(), expected.frames.size());
    for (qsizetype i = 0; i < run.frames.size(); ++i) {
        QCOMPARE(run.frames.at(i).size(), expected.frames.at(i).size());
        // The pixel size alone is not enough: with another pixel ratio the same pixels would cover
        // a different area on screen.
        QCOMPARE(run.frames.at(i).devicePixelRatio(), expected.frames.at(i).devicePixelRatio());
    }
    // The shadow's blur margin rounds a little differently.
    const qsizetype bytes = left.overlay->vehiclePictureBytes();
    const qsizetype expectedBytes = dock.overlay->vehiclePictureBytes();
    // A difference of up to a fiftieth, 2 %, is allowed: for 5,000,000 bytes at the dock that is
    // 100,000.
    QVERIFY2(std::abs(bytes - expectedBytes) <= expectedBytes / 50,
             qPrintable(QStringLiteral("%1 bytes, %2 at the dock").arg(bytes).arg(expectedBytes)));

    // It looks as it did: the same size on screen, the same picture shown.
    const OverlayScene::Layer layer = left.overlay->scene().layer(run.layer);
    const OverlayScene::Layer dockLayer = dock.overlay->scene().layer(expected.layer);
    const QSizeF onScreen = OverlayScene::frameOf(layer).size();
    const QSizeF dockOnScreen = OverlayScene::frameOf(dockLayer).size();
    QVERIFY(qFuzzyCompare(onScreen.width(), dockOnScreen.width()));
    QVERIFY(qFuzzyCompare(onScreen.height(), dockOnScreen.height()));
    QCOMPARE(layer.image.size(), dockLayer.image.size());
    const QPoint middle(layer.image.width() / 2, layer.image.height() / 2);
    QCOMPARE(layer.image.pixelColor(middle), dockLayer.image.pixelColor(middle));
    // Both shadows must be there before the next lines reach through the optionals.
    QVERIFY(layer.shadow && dockLayer.shadow);
    QVERIFY(std::abs(layer.shadow->offset.x() - dockLayer.shadow->offset.x()) < 0.5);
    QVERIFY(std::abs(layer.shadow->offset.y() - dockLayer.shadow->offset.y()) < 0.5);
}

void TestOverlayVehicles::snapshot_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QColor>("corner");
    QTest::newRow("at the dock: blue-grey desktop") << false << QColor(51, 71, 92);
    QTest::newRow("full screen: black backdrop") << true << QColor(Qt::black);
}

void TestOverlayVehicles::snapshot()
{
    QFETCH(bool, fullScreen);
    Bench bench;
    bench.overlay->start();
    if (fullScreen)
        bench.overlay->toggleFullScreen();
    bench.overlay->spawnTestTram(false, QStringLiteral("tram_skoda_15t_yellow"));
    // 26 s of approach and 2 s of standing, well within the 7 s a test tram stays at the board.
    bench.run(28000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("overlay.png"));
    bench.overlay->snapshot(path);
    const QImage picture(path);
    QVERIFY(!picture.isNull());
    const double scale = bench.overlay->window()->devicePixelRatioF();
    // The saved picture is in device pixels: at a scale of 2 the 1440 by 900 points become 2880 by
    // 1800.
    QCOMPARE(picture.size(), (QSizeF(1440, 900) * scale).toSize());
    QTEST(QColor(picture.pixel(2, 2)), "corner");
    // The standing vehicle's label shows.
    QCOMPARE(bench.overlay->hoveredRunID(), bench.overlay->runs().front().id);
    QCOMPARE(bench.overlay->scene().targetOpacity(bench.overlay->label()), 1.0);
}

void TestOverlayVehicles::snapshotToUnwritablePath()
{
    Bench bench;
    bench.overlay->start();
    QTemporaryDir dir;
    // Two folder levels that do not exist, so the file cannot be opened for writing.
    const QString path = dir.filePath(QStringLiteral("missing/folder/overlay.png"));
    bench.overlay->snapshot(path);
    QVERIFY(!QFileInfo::exists(path));
    // The folder must still be empty: a failed snapshot neither creates the missing folders nor
    // leaves a partial file behind.
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The test class with Q_OBJECT lives in this .cpp and not in a header, so its moc output has to be
// included below, after the class.
QTEST_MAIN(TestOverlayVehicles)
#include "tst_overlayvehicles.moc"

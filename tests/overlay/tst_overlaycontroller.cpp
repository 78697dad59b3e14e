// The overlay controller with a fake clock, store, desktop and window
// system: when it lays out, when it redraws, and what it keeps in the settings.

#include "OverlayBench.h"

#include "BoardSpeech.h"
#include "L.h"

#include <QApplication>
#include <QTest>

using namespace StoreFixture;
using namespace OverlayFixture;

// The tests each build a Bench, some with settings text, drive the controller through the fake
// clock, panel and store, and compare its state with the render count and with what the window
// shaper was told. Positions are in points with y upwards, so the topLeft() of a board rectangle
// is its lower left corner: a panel with its top at 48 puts the ground line at 50 and the board's
// lower edge at 51.
class TestOverlayController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsSettings_data();
    void readsSettings();
    void startStandsAtTheDock();
    void mapsInItsFinalPlace();
    void firstPaintWaitsNoLongerThanTwoSeconds();
    void redrawsOnlyWhenContentChanges();
    void relayoutEveryFiveSecondsWithoutRuns();
    void rowChangeResizes();
    void dockMove_data();
    void dockMove();
    void dockHiddenAndShown();
    void draggedPosition_data();
    void draggedPosition();
    void resetForgetsPosition();
    void chosenDisplayGone();
    void boardSizeSetterClamps();
    void boardVisibility();
    void staysOnDesktop();
    void fallsBackWithoutCompositor();
    void accessibleText();
};

void TestOverlayController::initTestCase()
{
    L::overrideForTesting(false);
}

// A size is held to 0 to 2, so 7 becomes 2 and -3 becomes 0, while text that is no number gives
// the default 0. Vehicles are shown unless the setting says false.
void TestOverlayController::readsSettings_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("boardSize");
    QTest::addColumn<bool>("onDesktop");
    QTest::addColumn<bool>("onEdge");
    QTest::addColumn<bool>("showsVehicles");

    QTest::newRow("nothing stored") << QByteArray() << 0 << false << false << true;
    QTest::newRow("all set") << QByteArray(
        "boardSize=2\nboardOnDesktop=true\nrunsOnScreenEdge=true\nshowsVehicles=false\n")
                             << 2 << true << true << false;
    QTest::newRow("size past the three") << QByteArray("boardSize=7\n") << 2 << false << false << true;
    QTest::newRow("negative size") << QByteArray("boardSize=-3\n") << 0 << false << false << true;
    QTest::newRow("size not a number") << QByteArray("boardSize=large\n") << 0 << false << false << true;
    // Only a written-out flag counts: "1" is not read as one, and the default stays.
    QTest::newRow("vehicles not a flag") << QByteArray("showsVehicles=1\n") << 0 << false << false << true;
}

void TestOverlayController::readsSettings()
{
    QFETCH(QByteArray, settings);
    Bench bench(settings);
    QTEST(bench.overlay->boardSize(), "boardSize");
    QTEST(bench.overlay->staysOnDesktop(), "onDesktop");
    QTEST(bench.overlay->runsOnScreenEdge(), "onEdge");
    QTEST(bench.overlay->showsVehicles(), "showsVehicles");
    // The settings are read on construction; the window comes with start().
    QVERIFY(!bench.overlay->window());
}

void TestOverlayController::startStandsAtTheDock()
{
    Bench bench;
    // Before any layout: the fixed spot.
    QCOMPARE(bench.overlay->boardOrigin(), QPointF(200, 80));
    bench.overlay->start();
    QVERIFY(bench.overlay->window());
    QVERIFY(bench.overlay->window()->isVisible());
    const std::optional<DockGeometry> &g = bench.overlay->geometry();
    QVERIFY(g);
    // Tells a ground line taken from the panel from the fallback that dockHiddenAndShown() gets.
    QVERIFY(g->isExact);
    QCOMPARE(g->groundY, 50.0);
    QCOMPARE(bench.boardRect(), QRectF(404, 51, 250, 126.76));
    // The layout draws once; the first tick finds nothing new.
    QCOMPARE(bench.renders, 1);
    // Click-through from the start, on every desktop, above other windows.
    QCOMPARE(bench.shaper->input, std::optional(QRegion()));
    QCOMPARE(bench.shaper->level, std::optional(WindowShaper::Level::aboveWindows));
}

// Catches a window that is mapped first and moved, sized or drawn afterwards. Looking after
// start() could not tell the difference, so a filter records the state while the show event is
// being delivered.
void TestOverlayController::mapsInItsFinalPlace()
{
    // What the window holds at the moment it is shown.
    struct ShowWatch : QObject
    {
        std::optional<QRect> frame;
        QRectF board;
        bool painted = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // A filter on the application sees the events of every object, hence the cast; !frame
            // keeps the first showing and ignores later ones.
            if (auto *w = qobject_cast<OverlayWindow *>(watched); w && event->type() == QEvent::Show && !frame) {
                frame = w->geometry();
                board = w->boardRect();
                painted = !w->boardPicture().isNull();
            }
            // False lets the event go on to its receiver, so watching does not change how the
            // window is shown.
            return false;
        }
    } watch;
    // Installed before start(), which shows the window and so sends the event.
    qApp->installEventFilter(&watch);
    Bench bench;
    bench.overlay->start();
    qApp->removeEventFilter(&watch);
    QVERIFY(watch.frame);
    QCOMPARE(*watch.frame, bench.overlay->window()->geometry());
    // The window spans the whole screen; the board is only a rectangle inside it.
    QCOMPARE(watch.frame->size(), screenFrame.size().toSize());
    QCOMPARE(watch.board, QRectF(404, 51, 250, 126.76));
    QVERIFY(watch.painted);
}

void TestOverlayController::firstPaintWaitsNoLongerThanTwoSeconds()
{
    // A window the display never paints: the event loop does not run, so no
    // paint arrives, and the wait ends on the overlay's clock.
    Bench bench;
    bench.overlay->start();
    QVERIFY(bench.overlay->window()->isVisible());
    int painted = 0;
    bench.overlay->afterFirstPaint([&painted] { ++painted; });
    // One millisecond short of the limit, then exactly on it: 1999 calls nothing, 2000 calls once.
    bench.rig.clock.advance(std::chrono::milliseconds(1999));
    QCOMPARE(painted, 0);
    bench.rig.clock.advance(std::chrono::milliseconds(1));
    QCOMPARE(painted, 1);
    // The paint that comes later calls nothing again.
    QCoreApplication::processEvents();
    bench.rig.clock.advance(std::chrono::seconds(5));
    QCOMPARE(painted, 1);
}

void TestOverlayController::redrawsOnlyWhenContentChanges()
{
    Bench bench;
    bench.overlay->start();
    bench.rig.store->start();
    settle();
    // Counted after the store has started and settled, so that only the redraws caused by the
    // answers below are measured.
    const int before = bench.renders;

    // New departures: one redraw. Leaving in 5¾ minutes, so that the
    // minutes shown stay the same for the next seconds.
    const QDateTime leaves = startTime().addSecs(345);
    bench.answer({departureAt(QStringLiteral("a"), leaves)});
    // With 345 seconds to go the board shows whole minutes; three ticks later 342 are left, still
    // between 5 and 6 minutes.
    QCOMPARE(bench.renders, before + 1);
    QCOMPARE(bench.overlay->lastBoard()->rows.size(), 1);

    // Ticks in the same minute, before the next five-second mark: nothing.
    bench.tickSeconds(3);
    QCOMPARE(bench.renders, before + 1);

    // The same departures again: the store announces, the board stays.
    bench.rig.store->refresh();
    bench.answer({departureAt(QStringLiteral("a"), leaves)});
    QCOMPARE(bench.renders, before + 1);
}

// A sideways move of the panel leaves the ground line alone, so it does not lay out at once as the
// larger moves in dockMove() do. It is picked up by the periodic relayout.
void TestOverlayController::relayoutEveryFiveSecondsWithoutRuns()
{
    Bench bench;
    bench.overlay->start();
    const int before = bench.renders;
    // The panel grows to the left on the same ground line: no tick moves the
    // board before the relayout at 08:00:05.
    bench.movePanel(QRectF(300, 0, 740, 48));
    bench.tickSeconds(3);
    // The board stands 4 points in from the panel's left edge: 400 gives 404 now, and 300 gives
    // 304 after the relayout.
    QCOMPARE(bench.boardRect().x(), 404.0);
    bench.tickSeconds(1);
    QCOMPARE(bench.rig.clock.now().time().second(), 5);
    QCOMPARE(bench.boardRect().x(), 304.0);
    // The same board at the same scale is not drawn again.
    QCOMPARE(bench.renders, before);
}

void TestOverlayController::rowChangeResizes()
{
    Bench bench;
    bench.overlay->start();
    const int before = bench.renders;
    bench.rig.store->setRowCount(6);
    // One redraw straight from the setter, with no tick in between. The width stays 250; only the
    // height follows the number of rows.
    QCOMPARE(bench.renders, before + 1);
    QCOMPARE(bench.boardRect().size(), QSizeF(250, BoardPlacement::naturalHeight(6)));
    QCOMPARE(bench.overlay->lastBoard()->rowCount, 6);
}

// The ground line has to move by more than half a point, up or down, before the board follows.
// Exactly 0.5 still counts as standing still.
void TestOverlayController::dockMove_data()
{
    QTest::addColumn<double>("rise");
    QTest::addColumn<bool>("relayout");
    QTest::newRow("0.4 points: stays") << 0.4 << false;
    QTest::newRow("0.5 points: stays") << 0.5 << false;
    QTest::newRow("0.6 points: lays out") << 0.6 << true;
    QTest::newRow("10 points down: lays out") << -10.0 << true;
}

void TestOverlayController::dockMove()
{
    QFETCH(double, rise);
    QFETCH(bool, relayout);
    Bench bench;
    bench.overlay->start();
    const int before = bench.renders;
    bench.movePanel(QRectF(400, 0, 640, 48 + rise));
    // Moved, not drawn again: the board shows what it showed.
    QCOMPARE(bench.renders, before);
    // A rise of 0.6 gives a ground line of 50.6 and a board at 51.6; a fall of 10 gives 40 and 41.
    // In the rows that stay, the old geometry is kept whole, so both values remain at 50 and 51.
    QCOMPARE(bench.overlay->geometry()->groundY, relayout ? 50 + rise : 50.0);
    QCOMPARE(bench.boardRect().y(), relayout ? 51 + rise : 51.0);
}

void TestOverlayController::dockHiddenAndShown()
{
    Bench bench;
    bench.overlay->start();
    // No panel: the fallback along the bottom edge, a stretch in the middle.
    bench.movePanel(std::nullopt);
    QVERIFY(!bench.overlay->geometry()->isExact);
    QCOMPARE(bench.overlay->geometry()->groundY, 3.0);
    // One point above the ground line here too: 3 gives 4.
    QCOMPARE(bench.boardRect().topLeft(), QPointF(470, 4));
    bench.movePanel(panel);
    QCOMPARE(bench.boardRect().topLeft(), QPointF(404, 51));
}

// "custom" is the stored position as read, "origin" where the board ends up. The stored value is
// not corrected; only the placement is kept on the screen.
void TestOverlayController::draggedPosition_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<std::optional<QPointF>>("custom");
    QTest::addColumn<QPointF>("origin");

    QTest::newRow("none") << QByteArray() << std::optional<QPointF>() << QPointF(404, 51);
    QTest::newRow("dragged") << QByteArray("boardX=700\nboardY=300\n") << std::optional(QPointF(700, 300))
                             << QPointF(700, 300);
    // boardX lies 50 points left of the screen and the absent boardY counts as 0. The board is
    // held at x 0.
    QTest::newRow("below the screen") << QByteArray("boardX=-50\n") << std::optional(QPointF(-50, 0)) << QPointF(0, 0);
    // The furthest x that keeps the board on the screen is 1440 - 250 = 1190.
    QTest::newRow("past the right edge") << QByteArray("boardX=100000\nboardY=10\n")
                                         << std::optional(QPointF(100000, 10)) << QPointF(1190, 10);
    // One coordinate that is not finite discards the pair, here and in the next row, and the board
    // stands at the panel as if none were stored.
    QTest::newRow("x not a number") << QByteArray("boardX=nan\nboardY=10\n") << std::optional<QPointF>()
                                    << QPointF(404, 51);
    QTest::newRow("y infinite") << QByteArray("boardX=10\nboardY=inf\n") << std::optional<QPointF>()
                                << QPointF(404, 51);
}

void TestOverlayController::draggedPosition()
{
    QFETCH(QByteArray, settings);
    Bench bench(settings);
    // Read before start(), so no layout has taken part yet.
    QTEST(bench.overlay->customBoardOrigin(), "custom");
    bench.overlay->start();
    QTEST(bench.boardRect().topLeft(), "origin");
}

void TestOverlayController::resetForgetsPosition()
{
    Bench bench("boardX=700\nboardY=300\nboardDisplay=LAPTOP\n");
    bench.overlay->start();
    QCOMPARE(bench.boardRect().topLeft(), QPointF(700, 300));
    // Clears the position and the display both in memory and in the settings, and lays out again
    // without being asked to.
    bench.overlay->resetBoardPosition();
    QVERIFY(!bench.overlay->customBoardOrigin());
    QVERIFY(!bench.overlay->boardDisplayID());
    const Defaults defaults = bench.rig.defaults();
    for (const char *key : {"boardX", "boardY", "boardDisplay"})
        QVERIFY2(!defaults.contains(QString::fromLatin1(key)), key);
    QCOMPARE(bench.boardRect().topLeft(), QPointF(404, 51));
}

// A stored position belongs to its display. Without that display the board goes to the panel, and
// the settings must survive this untouched.
void TestOverlayController::chosenDisplayGone()
{
    Bench bench("boardX=700\nboardY=300\nboardDisplay=PROJECTOR\n");
    bench.overlay->start();
    QVERIFY(!bench.overlay->isOnChosenDisplay());
    QCOMPARE(bench.boardRect().topLeft(), QPointF(404, 51));
    // Kept for when the display is back.
    QVERIFY(bench.rig.defaults().contains(QStringLiteral("boardDisplay")));
    QCOMPARE(bench.rig.defaults().number(QStringLiteral("boardX")), std::optional(700.0));
}

// The setter holds its value to the same 0 to 2 as reading the settings does, so 99 gives 2 and -1
// gives 0.
void TestOverlayController::boardSizeSetterClamps()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->setBoardSize(99);
    QCOMPARE(bench.overlay->boardSize(), 2);
    bench.overlay->layout();
    // Size 2 enlarges the board by 1.75: 250 becomes 437.5 and 126.76 becomes 221.83.
    QCOMPARE(bench.boardRect().size(), QSizeF(437.5, 126.76 * 1.75));
    // The picture is drawn in device pixels, so the screen's pixel ratio multiplies the zoom.
    QCOMPARE(bench.lastScale, bench.overlay->boardZoom() * bench.overlay->window()->devicePixelRatioF());
    bench.overlay->setBoardSize(-1);
    QCOMPARE(bench.overlay->boardSize(), 0);
}

// The callback reports changes, not calls: showing a visible board or hiding a hidden one must
// stay silent.
void TestOverlayController::boardVisibility()
{
    Bench bench;
    int calls = 0;
    bench.overlay->setOnBoardVisibilityChange([&] { ++calls; });
    bench.overlay->start();
    bench.overlay->setBoardVisible(true);
    QCOMPARE(calls, 0);
    bench.overlay->setBoardVisible(false);
    QCOMPARE(calls, 1);
    QVERIFY(!bench.overlay->window()->isVisible());
    bench.overlay->setBoardVisible(false);
    QCOMPARE(calls, 1);
    const int before = bench.renders;
    bench.overlay->setBoardVisible(true);
    QCOMPARE(calls, 2);
    QVERIFY(bench.overlay->window()->isVisible());
    // Shown again: laid out; the picture it kept is still the board's.
    QCOMPARE(bench.renders, before);
}

void TestOverlayController::staysOnDesktop()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->setStaysOnDesktop(true);
    QCOMPARE(bench.rig.defaults().boolean(QStringLiteral("boardOnDesktop")), std::optional(true));
    QCOMPARE(bench.shaper->level, std::optional(WindowShaper::Level::desktop));
    bench.overlay->setStaysOnDesktop(false);
    // False is written out; the key is not removed, which would read back as an empty optional.
    QCOMPARE(bench.rig.defaults().boolean(QStringLiteral("boardOnDesktop")), std::optional(false));
    QCOMPARE(bench.shaper->level, std::optional(WindowShaper::Level::aboveWindows));
}

void TestOverlayController::fallsBackWithoutCompositor()
{
    Bench bench;
    // Set before start(), whose first layout already decides on the shape.
    bench.shaper->compositor = false;
    bench.overlay->start();
    // Cut to the board, so no black screen covers the desktop.
    QVERIFY(bench.shaper->bounding);
    // The board's edges fall between pixels, so the shape may differ from the painted rectangle by
    // one pixel on each side.
    const QRect painted = bench.overlay->window()->paintedBoardRect();
    // An empty shape would leave nothing of the window to see.
    QVERIFY(!bench.shaper->bounding->isEmpty());
    QVERIFY(painted.adjusted(-1, -1, 1, 1).contains(bench.shaper->bounding->boundingRect()));

    // A compositor starts: the next layout shows the whole window again.
    bench.shaper->compositor = true;
    bench.overlay->layout();
    // An empty optional means no shape at all, unlike an optional holding an empty region.
    QCOMPARE(bench.shaper->bounding, std::optional<QRegion>());
}

void TestOverlayController::accessibleText()
{
    Bench bench;
    bench.overlay->start();
    const OverlayWindow &window = *bench.overlay->window();
    QCOMPARE(window.windowTitle(), QStringLiteral("Velbo departure board"));
    QCOMPARE(window.accessibleName(), QStringLiteral("Departure board"));
    // Built from the same store and clock as the window's text, so the comparison holds whatever
    // the wording. The stop name checked last makes sure that the text says something.
    QCOMPARE(window.accessibleValue(),
             BoardSpeech::stopSentence(*bench.rig.store, bench.rig.clock) + QLatin1Char(' ')
                 + BoardSpeech::departuresText(*bench.rig.store, bench.rig.clock));
    QVERIFY(window.accessibleValue().contains(bench.rig.store->stopName()));
}

int main(int argc, char **argv)
{
    // The application has to exist before any widget, and it outlives the suite because it is
    // declared first.
    QApplication app(argc, argv);
    TestOverlayController test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_overlaycontroller.moc"

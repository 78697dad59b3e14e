// The hover controls, dimming and the full-screen board, with a pointer the
// test moves and a fake clock.

#include "OverlayBench.h"

#include "BoardSpeech.h"
#include "L.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

Q_DECLARE_METATYPE(DesktopInfo::DockWindow)

using namespace OverlayFixture;
using HoverLayout::Button;

namespace {

// The board stands on the panel at (404, 51), 250 × 126.76; the buttons sit
// 4 points above it, at y 181.76.
const QPointF boardCentre(529, 114);
const QPointF settingsButton(644, 191.76);
const QPointF closeButton(414, 191.76);
const QPointF fullButton(440, 191.76);
const QPointF dimButton(470, 191.76);

// Counts the keys that reach a widget.
class KeySink final : public QWidget
{
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

QKeyEvent keyEvent(int key, quint32 scanCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, scanCode, 0, 0);
}

} // namespace

class TestOverlayHover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nearness_data();
    void nearness();
    void panelsKeepTheirClicks_data();
    void panelsKeepTheirClicks();
    void reportingWatchIsNotPolled();
    void clicksMatchPressAndRelease();
    void switchButtonNeedsASibling();
    void dragMovesAndStoresTheBoard();
    void hoverLabelFollowsThePointer();
    void dimming();
    void neverDimsInFullScreen();
    void fullScreenGeometry();
    void fullScreenRescalesRunningVehicles();
    void fullScreenRebuildsSigns();
    void fullScreenKeys();
    void enteringWhileHiddenDoesNothing();
    void hidingLeavesFullScreen();
    void restingPointerHidesControls();
    void fullScreenChecksRestWithThePointer_data();
    void fullScreenChecksRestWithThePointer();
    void fullScreenChecksFollowVehicles();
};

void TestOverlayHover::initTestCase()
{
    L::overrideForTesting(false);
}

void TestOverlayHover::nearness_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("watching");
    QTest::addColumn<bool>("controls");

    QTest::newRow("over the board") << boardCentre << true << true;
    QTest::newRow("3 points above the board") << QPointF(529, 180.5) << true << true;
    QTest::newRow("50 points above the board: near, still click-through") << QPointF(529, 227.76) << true << false;
    QTest::newRow("far away") << QPointF(1100, 700) << false << false;
}

void TestOverlayHover::nearness()
{
    QFETCH(QPointF, pointer);
    Bench bench;
    bench.overlay->start();
    bench.pointAt(pointer);
    QTEST(bench.overlay->isHoverWatching(), "watching");
    QFETCH(bool, controls);
    QCOMPARE(bench.overlay->window()->acceptsMouse(), controls);
    const OverlayScene::LayerID close = bench.overlay->buttonLayer(Button::close);
    QCOMPARE(bench.overlay->scene().targetOpacity(close), controls ? 1.0 : 0.0);
    // Leaving again stops the fast check and makes the window click-through
    // (within one hover check, as long as the window took the pointer).
    bench.pointAt(QPointF(1100, 700));
    bench.run(60);
    QVERIFY(!bench.overlay->isHoverWatching());
    QVERIFY(!bench.overlay->window()->acceptsMouse());
}

void TestOverlayHover::panelsKeepTheirClicks_data()
{
    QTest::addColumn<DesktopInfo::DockWindow>("dock");
    QTest::addColumn<QRectF>("hole");
    // A panel takes clicks on its whole frame.
    const DesktopInfo::DockWindow plain = panelWindow(panel);
    QTest::newRow("panel") << plain << panel;
    // A dock whose window is far larger than the shelf it draws takes clicks
    // on the shelf alone: the board standing inside its window keeps its own.
    DesktopInfo::DockWindow shelf{7, QRectF(0, 0, 1440, 140), {}, QRectF(628, 0, 184, 60)};
    QTest::newRow("dock larger than its shelf") << shelf << QRectF(628, 0, 184, 60);
}

void TestOverlayHover::panelsKeepTheirClicks()
{
    QFETCH(DesktopInfo::DockWindow, dock);
    QFETCH(QRectF, hole);
    Bench bench;
    bench.desktop->setDockWindows({dock});
    bench.probe->sample();
    QCoreApplication::processEvents();
    bench.overlay->start();
    const QRectF board = bench.boardRect();
    bench.pointAt(board.center());
    QVERIFY(bench.overlay->window()->acceptsMouse());
    QCOMPARE(bench.overlay->window()->mouseHoles(), QList<QRectF>{hole});
}

void TestOverlayHover::reportingWatchIsNotPolled()
{
    // A watch that reports every move: at rest nothing asks for the pointer.
    Bench bench;
    bench.pointer->reportsMoves = true;
    bench.overlay->start();
    const QRect frame = bench.overlay->window()->geometry();
    const auto at = [&frame](QPointF p) {
        return QPoint(frame.x() + qRound(p.x()), frame.y() + frame.height() - qRound(p.y()));
    };
    bench.pointer->position = at(boardCentre);
    bench.run(2000);
    QVERIFY(!bench.overlay->isHoverWatching());
    // Its report is heard at once.
    bench.pointAt(boardCentre);
    QVERIFY(bench.overlay->isHoverWatching());
    bench.pointAt(QPointF(1100, 700));
    bench.run(60);
    QVERIFY(!bench.overlay->isHoverWatching());

    // A vehicle may come under a pointer that stands still: checked while
    // one is on stage.
    bench.overlay->spawnTestTram(false, QStringLiteral("tram_skoda_14t"));
    bench.run(27000);
    const QRectF vehicle = bench.overlay->scene().frame(bench.overlay->runs().front().layer);
    bench.pointer->position = at(QPointF(vehicle.center().x(), vehicle.y() + 20));
    bench.run(600);
    QVERIFY(bench.overlay->isHoverWatching());
}

void TestOverlayHover::clicksMatchPressAndRelease()
{
    Bench bench;
    int settings = 0;
    OverlayController &overlay = *bench.overlay;
    bench.overlay->setOnCommand([&settings, &overlay](Command command) {
        if (command == Command::showSettings)
            ++settings;
        else
            overlay.perform(command);
    });
    bench.overlay->start();
    bench.pointAt(boardCentre);
    // Pressed on the gear, released over the close button: nothing.
    bench.overlay->mouseDown(settingsButton);
    bench.overlay->mouseUp(closeButton);
    QCOMPARE(settings, 0);
    QVERIFY(bench.overlay->boardVisible());
    // Within the slop around the gear: a click.
    bench.overlay->mouseDown(settingsButton + QPointF(13, 0));
    bench.overlay->mouseUp(settingsButton + QPointF(0, 14));
    QCOMPARE(settings, 1);
    bench.overlay->mouseDown(closeButton);
    bench.overlay->mouseUp(closeButton);
    QVERIFY(!bench.overlay->boardVisible());
}

void TestOverlayHover::switchButtonNeedsASibling()
{
    Bench bench;
    int switches = 0;
    bench.overlay->setOnCommand([&switches](Command command) { switches += command == Command::switchPlatform; });
    bench.overlay->start();
    const OverlayScene::LayerID layer = bench.overlay->buttonLayer(Button::switchPlatform);
    QVERIFY(bench.overlay->scene().layer(layer).hidden);
    const QPointF at = bench.overlay->scene().frame(layer).center();
    bench.overlay->mouseDown(at);
    bench.overlay->mouseUp(at);
    QCOMPARE(switches, 0);
}

void TestOverlayHover::dragMovesAndStoresTheBoard()
{
    Bench bench;
    bench.overlay->start();
    bench.pointAt(boardCentre);
    bench.overlay->mouseDown(boardCentre);
    bench.overlay->mouseDragged(boardCentre + QPointF(100, 200));
    bench.overlay->mouseUp(boardCentre + QPointF(100, 200));
    QCOMPARE(bench.boardRect().topLeft(), QPointF(504, 251));
    QCOMPARE(bench.rig.defaults().number(QStringLiteral("boardX")), std::optional(504.0));
    QCOMPARE(bench.rig.defaults().number(QStringLiteral("boardY")), std::optional(251.0));
    // Dropped within 12 points of the panel's top: snaps onto it.
    bench.overlay->mouseDown(boardCentre + QPointF(100, 200));
    bench.overlay->mouseDragged(boardCentre + QPointF(100, 8));
    bench.overlay->mouseUp(boardCentre + QPointF(100, 8));
    QCOMPARE(bench.boardRect().topLeft(), QPointF(504, 51));
    // A press and release without movement writes nothing.
    bench.rig.defaults().remove(QStringLiteral("boardX"));
    bench.overlay->mouseDown(QPointF(600, 100));
    bench.overlay->mouseUp(QPointF(600, 100));
    QVERIFY(!bench.rig.defaults().contains(QStringLiteral("boardX")));
}

void TestOverlayHover::hoverLabelFollowsThePointer()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->spawnTestTram(false, QStringLiteral("tram_skoda_14t"));
    bench.run(27000);
    const TramRun &run = bench.overlay->runs().front();
    const QRectF vehicle = bench.overlay->scene().frame(run.layer);
    // Over the vehicle's lower part: the amber label with its texts.
    bench.pointAt(QPointF(vehicle.center().x(), vehicle.y() + 20));
    bench.run(60);
    QCOMPARE(bench.overlay->hoveredRunID(), run.id);
    const OverlayScene::Layer label = bench.overlay->scene().layer(bench.overlay->label());
    QVERIFY(!label.image.isNull());
    QCOMPARE(bench.overlay->scene().targetOpacity(bench.overlay->label()), 1.0);
    // Its left edge at the vehicle's front, 2 points above the picture.
    QCOMPARE(label.position.x(), vehicle.x() + label.bounds.width() / 2);
    QCOMPARE(label.position.y(), 50 + 69.96 + 2);
    // Off the vehicle: gone.
    bench.pointAt(QPointF(vehicle.center().x(), 600));
    bench.run(60);
    QVERIFY(bench.overlay->hoveredRunID().isEmpty());
    QCOMPARE(bench.overlay->scene().targetOpacity(bench.overlay->label()), 0.0);
}

void TestOverlayHover::dimming()
{
    Bench bench;
    bench.overlay->start();
    bench.pointAt(dimButton);
    bench.overlay->mouseDown(dimButton);
    bench.overlay->mouseUp(dimButton);
    QVERIFY(bench.overlay->isDimmed());
    QCOMPARE(bench.rig.defaults().boolean(QStringLiteral("cinemaMode")), std::optional(true));
    // Right after switching on, with the pointer still on the button: dim.
    bench.run(400);
    QCOMPARE(bench.overlay->rootOpacity(), 0.4);
    QCOMPARE(bench.overlay->window()->rootOpacity(), 0.4);
    // Away, then back: bright again while near.
    bench.pointAt(QPointF(1100, 700));
    bench.run(400);
    QCOMPARE(bench.overlay->rootOpacity(), 0.4);
    bench.pointAt(boardCentre);
    bench.run(400);
    QCOMPARE(bench.overlay->rootOpacity(), 1.0);
    bench.pointAt(QPointF(1100, 700));
    bench.run(400);
    QCOMPARE(bench.overlay->rootOpacity(), 0.4);
    bench.overlay->setDimmed(false);
    bench.run(400);
    QCOMPARE(bench.overlay->rootOpacity(), 1.0);
}

void TestOverlayHover::neverDimsInFullScreen()
{
    Bench bench("cinemaMode=true\n");
    bench.overlay->start();
    bench.run(300);
    QCOMPARE(bench.overlay->rootOpacity(), 0.4);
    bench.overlay->toggleFullScreen();
    bench.run(300);
    QCOMPARE(bench.overlay->rootOpacity(), 1.0);
    QVERIFY(bench.overlay->scene().layer(bench.overlay->buttonLayer(Button::dim)).hidden);
}

void TestOverlayHover::fullScreenGeometry()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->toggleFullScreen();
    QVERIFY(bench.overlay->isFullScreen());
    // min(0.62 × 1440 / 250, 0.56 × 900 / 126.76) = 3.5712.
    QCOMPARE(bench.overlay->boardZoom(), 3.5712);
    const QRectF board = bench.boardRect();
    QCOMPARE(board.x(), 273.6);
    QVERIFY(qAbs(board.y() - 283.66) < 0.01);
    QVERIFY(qAbs(board.width() - 892.8) < 0.01);
    QVERIFY(qAbs(board.height() - 452.69) < 0.01);
    QCOMPARE(bench.shaper->level, std::optional(WindowShaper::Level::fullScreen));
    QVERIFY(bench.overlay->window()->acceptsMouse());
    QCOMPARE(bench.overlay->stopX(), 720 - 353.6);
    const OverlayScene &scene = bench.overlay->scene();
    QCOMPARE(scene.frame(bench.overlay->buttonLayer(Button::close)).topLeft(), QPointF(24, 854));
    QCOMPARE(scene.frame(bench.overlay->buttonLayer(Button::full)).topLeft(), QPointF(50, 854));
    QCOMPARE(scene.frame(bench.overlay->buttonLayer(Button::dots)).topLeft(), QPointF(1370, 854));
    QCOMPARE(scene.frame(bench.overlay->buttonLayer(Button::settings)).topLeft(), QPointF(1396, 854));

    bench.overlay->toggleFullScreen();
    QCOMPARE(bench.boardRect(), QRectF(404, 51, 250, 126.76));
    QCOMPARE(bench.shaper->level, std::optional(WindowShaper::Level::aboveWindows));
}

void TestOverlayHover::fullScreenRescalesRunningVehicles()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->spawnTestTram(false, QStringLiteral("tram_skoda_15t_yellow"));
    bench.run(27000);
    const qsizetype drawn = bench.pictures.size();
    bench.overlay->toggleFullScreen();
    const TramRun &run = bench.overlay->runs().front();
    const OverlayScene::Layer layer = bench.overlay->scene().layer(run.layer);
    // Scaled, not drawn again, and standing on the new ground line.
    QCOMPARE(layer.scale, 1.7);
    QCOMPARE(bench.pictures.size(), drawn);
    QCOMPARE(layer.position.y(), 2.0);
}

void TestOverlayHover::fullScreenRebuildsSigns()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->spawnTestTram(true, QStringLiteral("tram_skoda_14t"));
    // Standing, then sent back with its delay sign.
    bench.run(31000);
    const TramRun &run = bench.overlay->runs().front();
    QVERIFY(run.badge);
    const OverlayScene::Layer before = bench.overlay->scene().layer(*run.badge);
    bench.overlay->toggleFullScreen();
    const OverlayScene::Layer after = bench.overlay->scene().layer(*run.badge);
    // Drawn anew for the larger scale, not stretched.
    QCOMPARE(after.scale, 1.5);
    QCOMPARE(after.bounds, before.bounds);
    QVERIFY(qAbs(after.image.width() - before.image.width() * 1.5) <= 2);
    bench.overlay->toggleFullScreen();
    QCOMPARE(bench.overlay->scene().layer(*run.badge).image.width(), before.image.width());
}

void TestOverlayHover::fullScreenKeys()
{
    Bench bench;
    bench.overlay->start();
    KeySink sink;
    // Outside full screen every key reaches the application.
    QKeyEvent escape = keyEvent(Qt::Key_Escape, 9);
    QCoreApplication::sendEvent(&sink, &escape);
    QCOMPARE(sink.presses, 1);

    bench.overlay->toggleFullScreen();
    // The top-row 1 on a Czech layout types "+": still the key that reads.
    QKeyEvent plus = keyEvent(Qt::Key_Plus, 10);
    QCoreApplication::sendEvent(&sink, &plus);
    QCOMPARE(sink.presses, 1);
    // Keypad 1 without a screen reader is left to others.
    QKeyEvent keypad = keyEvent(Qt::Key_End, 87, Qt::KeypadModifier);
    QCoreApplication::sendEvent(&sink, &keypad);
    QCOMPARE(sink.presses, 2);
    // The 1 read nothing aloud: no screen reader runs.
    QCoreApplication::processEvents();
    QCOMPARE(bench.synthesizer.calls, QList<FakeSpeechSynthesizer::Call>());
    // With one, keypad 1 reads the stop aloud through the speech handed over.
    bench.screenReader.setRunning(true);
    QCoreApplication::sendEvent(&sink, &keypad);
    QCOMPARE(sink.presses, 2);
    QTRY_COMPARE(bench.synthesizer.calls.size(), 1);
    bench.rig.clock.advance(BoardSpeech::delayOtherwise);
    const QString stop = BoardSpeech::stopSentence(*bench.rig.store, bench.rig.clock);
    QCOMPARE(bench.synthesizer.calls.last(),
             FakeSpeechSynthesizer::Call::speaking(stop, SpeechSynthesizer::Language::english));
    bench.screenReader.setRunning(false);
    // Escape leaves, from the event loop.
    QKeyEvent leave = keyEvent(Qt::Key_Escape, 9);
    QCoreApplication::sendEvent(&sink, &leave);
    QCOMPARE(sink.presses, 2);
    QCoreApplication::processEvents();
    QVERIFY(!bench.overlay->isFullScreen());
    // The monitor is gone with the mode.
    QKeyEvent again = keyEvent(Qt::Key_Escape, 9);
    QCoreApplication::sendEvent(&sink, &again);
    QCOMPARE(sink.presses, 3);
}

void TestOverlayHover::enteringWhileHiddenDoesNothing()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->setBoardVisible(false);
    bench.overlay->toggleFullScreen();
    QVERIFY(!bench.overlay->isFullScreen());
    KeySink sink;
    QKeyEvent escape = keyEvent(Qt::Key_Escape, 9);
    QCoreApplication::sendEvent(&sink, &escape);
    QCOMPARE(sink.presses, 1);
}

void TestOverlayHover::hidingLeavesFullScreen()
{
    Bench bench;
    int calls = 0;
    bench.overlay->setOnBoardVisibilityChange([&] {
        ++calls;
        // Full screen has ended by the time the shell hears of it.
        QVERIFY(!bench.overlay->isFullScreen());
    });
    bench.overlay->start();
    bench.overlay->toggleFullScreen();
    bench.overlay->setBoardVisible(false);
    QCOMPARE(calls, 1);
    QVERIFY(!bench.overlay->isFullScreen());
    QCOMPARE(bench.shaper->level, std::optional(WindowShaper::Level::aboveWindows));
    QVERIFY(!bench.overlay->window()->isVisible());
}

void TestOverlayHover::restingPointerHidesControls()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->toggleFullScreen();
    bench.pointAt(QPointF(700, 500));
    bench.run(100);
    const OverlayScene::LayerID close = bench.overlay->buttonLayer(Button::close);
    QCOMPARE(bench.overlay->scene().targetOpacity(close), 1.0);
    bench.run(3200);
    QCOMPARE(bench.overlay->scene().targetOpacity(close), 0.0);
    bench.pointAt(QPointF(710, 500));
    bench.run(100);
    QCOMPARE(bench.overlay->scene().targetOpacity(close), 1.0);
}

void TestOverlayHover::fullScreenChecksRestWithThePointer_data()
{
    QTest::addColumn<bool>("reported");
    QTest::newRow("move reported by the watch") << true;
    QTest::newRow("move seen only by the periodic check") << false;
}

void TestOverlayHover::fullScreenChecksRestWithThePointer()
{
    QFETCH(bool, reported);
    Bench bench;
    bench.overlay->start();
    bench.overlay->toggleFullScreen();
    bench.pointAt(QPointF(700, 500));
    bench.run(100);
    QVERIFY(bench.overlay->isHoverWatching());
    const OverlayScene::LayerID close = bench.overlay->buttonLayer(Button::close);

    // The pointer rests: the cursor and the controls go, then the checks stop.
    bench.run(3200);
    QVERIFY(bench.overlay->window()->isCursorHidden());
    QCOMPARE(bench.overlay->scene().targetOpacity(close), 0.0);
    QVERIFY(!bench.overlay->isHoverWatching());
    bench.run(5000);
    QVERIFY(!bench.overlay->isHoverWatching());
    QVERIFY(bench.overlay->window()->isCursorHidden());

    // Moved again: the checks resume and bring back the cursor and controls.
    if (reported) {
        bench.pointAt(QPointF(710, 500));
    } else {
        const QRect frame = bench.overlay->window()->geometry();
        bench.pointer->position = QPoint(frame.x() + 710, frame.y() + frame.height() - 500);
    }
    bench.run(reported ? 60 : 560);
    QVERIFY(bench.overlay->isHoverWatching());
    QVERIFY(!bench.overlay->window()->isCursorHidden());
    QCOMPARE(bench.overlay->scene().targetOpacity(close), 1.0);
}

void TestOverlayHover::fullScreenChecksFollowVehicles()
{
    Bench bench;
    bench.overlay->start();
    bench.overlay->toggleFullScreen();
    // Low on the right, where an arriving vehicle passes under it.
    bench.pointAt(QPointF(1300, 30));
    bench.run(3500);
    QVERIFY(!bench.overlay->isHoverWatching());

    bench.overlay->spawnTestTram(false, QStringLiteral("tram_skoda_15t_yellow"));
    QVERIFY(bench.overlay->isHoverWatching());
    bool labelled = false;
    for (int i = 0; i < 270 && !labelled; ++i) {
        bench.run(100);
        labelled = !bench.overlay->hoveredRunID().isEmpty();
    }
    QVERIFY(labelled);
}

QTEST_MAIN(TestOverlayHover)
#include "tst_overlayhover.moc"

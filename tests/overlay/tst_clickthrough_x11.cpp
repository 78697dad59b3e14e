// The board on a desktop as users have it: a private Xvfb with a window
// manager and a compositor, real XTEST input, and the effect checked where the
// user sees it: the window below got the click, the welcome window moved on,
// the board entered full screen.
//
// openbox with xcompmgr unless told otherwise: VELBO_TEST_WM names another
// window manager (fluxbox, icewm, xfwm4, metacity) or none,
// VELBO_TEST_COMPOSITOR=none leaves the compositor out
// (scripts/check-clickthrough runs it under each).

#include "MissingTool.h"
#include "WorkProgress.h"
#include "X11Board.h"

#include "DockProbe.h"
#include "FakeClock.h"
#include "L.h"
#include "OverlayController.h"
#include "OverlayScene.h"
#include "OverlayWindow.h"
#include "VelboButtonStyle.h"
#include "WelcomeView.h"
#include "WelcomeWindow.h"
#include "X11DesktopInfo.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

using HoverLayout::Button;

namespace {

constexpr QSize rootSize(1440, 900);
constexpr uint8_t escapeKeycode = 9;
constexpr uint8_t leftButton = 1;
constexpr uint8_t wheelUp = 4;
constexpr uint8_t wheelDown = 5;
constexpr int startTimeoutMs = WorkProgress::hungMs;
X11TestServer *server = nullptr;

QString windowManager()
{
    return qEnvironmentVariable("VELBO_TEST_WM", QStringLiteral("openbox"));
}

bool withCompositor()
{
    return qEnvironmentVariable("VELBO_TEST_COMPOSITOR") != QLatin1String("none");
}

} // namespace

class TestClickThroughX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void boardIsUnmanaged();
    void stacksAtItsLevel_data();
    void stacksAtItsLevel();
    void levelChanges_data();
    void levelChanges();
    void outsideInputReachesWindowBelow_data();
    void outsideInputReachesWindowBelow();
    void boardButtonTakesClickAndFullScreenTheKeyboard();
    void ownWindowTakesClick();

private:
    QPoint onRoot(QPointF yUp) const { return {qRound(yUp.x()), rootSize.height() - qRound(yUp.y())}; }
    xcb_window_t board() const { return xcb_window_t(m_board->overlay->window()->winId()); }
    // Stacking index among the root's children, frames included.
    qsizetype stackIndex(xcb_window_t window) const { return m_x11->rootChildren().indexOf(m_x11->topLevelOf(window)); }
    void click(QPoint at, uint8_t button = leftButton) const;
    xcb_window_t focus() const;

    std::unique_ptr<X11Probe> m_x11;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_compositor;
    std::unique_ptr<X11Board> m_board;
    // An ordinary window of another client across the board's band.
    xcb_window_t m_below = XCB_NONE;
};

void TestClickThroughX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    L::overrideForTesting(false);
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
    if (!m_x11->hasXTest())
        VELBO_MISSING_TOOL("the X server has no XTEST");

    const QString manager = windowManager();
    if (manager != QLatin1String("none")) {
        if (!X11TestServer::installed(manager))
            VELBO_MISSING_TOOL("the window manager is not installed");
        m_windowManager = server->launchWindowManager(manager);
        QVERIFY2(m_windowManager, qPrintable(manager));
    }
    if (withCompositor() && !m_x11->selectionOwned("_NET_WM_CM_S0")) {
        VELBO_REQUIRE_PROGRAM("xcompmgr");
        m_compositor = server->launchCompositor();
        QVERIFY(m_compositor);
    }

    m_board = std::make_unique<X11Board>(server->display());
    m_board->overlay->start();
    QVERIFY(QTest::qWaitForWindowExposed(m_board->overlay->window()));
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->isViewable(board()), WorkProgress::hungMs);
    // Translucent over the whole screen where a compositor runs: the case
    // where a window manager's frame would cover everything.
    if (withCompositor())
        QTRY_VERIFY_WITH_TIMEOUT((m_board->overlay->layout(), !m_x11->boundingShaped(board())), startTimeoutMs);

    m_below = m_x11->createClientWindow(QRect(0, 500, rootSize.width(), 400));
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->isViewable(m_below), startTimeoutMs);
}

void TestClickThroughX11::cleanupTestCase()
{
    m_board.reset();
    m_x11.reset();
    if (m_compositor)
        X11TestServer::stopProcess(*m_compositor);
    if (m_windowManager)
        X11TestServer::stopProcess(*m_windowManager);
}

void TestClickThroughX11::click(QPoint at, uint8_t button) const
{
    m_x11->moveTo(at);
    m_x11->fakeInput(XCB_BUTTON_PRESS, button);
    m_x11->fakeInput(XCB_BUTTON_RELEASE, button);
}

xcb_window_t TestClickThroughX11::focus() const
{
    xcb_connection_t *c = m_x11->connection();
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_NONE);
    std::free(reply);
    return window;
}

void TestClickThroughX11::boardIsUnmanaged()
{
    // No frame of a window manager's around it, and so in no taskbar or pager.
    QCOMPARE(m_x11->topLevelOf(board()), board());
    QVERIFY(!m_x11->clients().contains(board()));
    QTRY_COMPARE_WITH_TIMEOUT(m_x11->rootGeometry(board()), QRect(QPoint(0, 0), rootSize), WorkProgress::hungMs);
}

void TestClickThroughX11::stacksAtItsLevel_data()
{
    QTest::addColumn<bool>("onDesktop");
    QTest::newRow("above windows") << false;
    QTest::newRow("on the desktop") << true;
}

void TestClickThroughX11::stacksAtItsLevel()
{
    QFETCH(bool, onDesktop);
    m_board->overlay->setStaysOnDesktop(onDesktop);
    // A desktop of the desktop's own (icons), and a window that comes later
    // and goes on top.
    const xcb_window_t desktop =
        m_x11->createClientWindow(QRect(QPoint(0, 0), rootSize), "_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_window_t later = m_x11->createClientWindow(QRect(300, 300, 400, 300));
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->isViewable(desktop) && m_x11->isViewable(later), startTimeoutMs);

    // The keeper restacks after the manager has: on a loaded machine that
    // takes as long as the two take.
    QStringList working{QStringLiteral("self"), server->processId()};
    if (m_windowManager)
        working << QString::number(m_windowManager->processId());
    const auto below = [&](xcb_window_t lower, xcb_window_t upper) {
        return WorkProgress::waitWhileWorking([&] { return stackIndex(lower) < stackIndex(upper); }, working);
    };
    if (onDesktop) {
        QVERIFY(below(board(), later));
        QVERIFY(below(board(), m_below));
        QVERIFY(below(desktop, board()));
    } else {
        QVERIFY(below(later, board()));
        QVERIFY(below(m_below, board()));
    }

    xcb_destroy_window(m_x11->connection(), later);
    xcb_destroy_window(m_x11->connection(), desktop);
    m_x11->sync();
    m_board->overlay->setStaysOnDesktop(false);
    QVERIFY(below(m_below, board()));
}

void TestClickThroughX11::levelChanges_data()
{
    QTest::addColumn<bool>("onDesktop");
    QTest::newRow("above windows") << false;
    QTest::newRow("on the desktop") << true;
}

void TestClickThroughX11::levelChanges()
{
    QFETCH(bool, onDesktop);
    m_board->overlay->setStaysOnDesktop(onDesktop);
    const auto atLevel = [&] {
        return onDesktop ? stackIndex(board()) < stackIndex(m_below) : stackIndex(m_below) < stackIndex(board());
    };
    // Read once when it holds: while the manager and the keeper each restack
    // after a change, a second reading can catch them midway.
    QVERIFY(QTest::qWaitFor(atLevel, WorkProgress::hungMs));
    // Full screen goes over everything, windows of no manager included, and
    // back to where it came from.
    m_board->overlay->toggleFullScreen();
    QVERIFY(
        QTest::qWaitFor([&] { return stackIndex(board()) == m_x11->rootChildren().size() - 1; }, WorkProgress::hungMs));
    m_board->overlay->toggleFullScreen();
    QVERIFY(QTest::qWaitFor(atLevel, WorkProgress::hungMs));
    m_board->overlay->setStaysOnDesktop(false);
}

void TestClickThroughX11::outsideInputReachesWindowBelow_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("onDesktop");
    // The band under the board and the vehicles' road, beside the board, and
    // above it; at both levels.
    QTest::newRow("beside the board") << QPoint(1300, 820) << false;
    QTest::newRow("above the board") << QPoint(120, 560) << false;
    QTest::newRow("middle of the band") << QPoint(1000, 860) << false;
    QTest::newRow("beside the board, on the desktop") << QPoint(1300, 820) << true;
}

void TestClickThroughX11::outsideInputReachesWindowBelow()
{
    QFETCH(QPoint, at);
    QFETCH(bool, onDesktop);
    m_board->overlay->setStaysOnDesktop(onDesktop);
    const QRect below = m_x11->rootGeometry(m_below);
    QVERIFY2(below.contains(at), "the window manager placed the test window elsewhere");
    QVERIFY(!m_board->overlay->window()->paintedBoardRect().adjusted(-20, -60, 20, 20).contains(at));
    // Through the board's window, where it lies over the other.
    if (!onDesktop)
        QTRY_VERIFY_WITH_TIMEOUT(stackIndex(m_below) < stackIndex(board()), WorkProgress::hungMs);
    m_x11->takeInput(m_below);

    click(at);
    click(at, wheelUp);
    click(at, wheelDown);
    m_x11->moveTo(at + QPoint(5, 5));
    const QList<uint8_t> buttons{leftButton, wheelUp, wheelDown};
    X11Probe::Input got;
    const auto allArrived = [&] {
        const X11Probe::Input more = m_x11->takeInput(m_below);
        got.presses += more.presses;
        got.releases += more.releases;
        got.motions += more.motions;
        return got.releases.size() >= buttons.size() && got.motions > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allArrived(), startTimeoutMs);
    QCOMPARE(got.presses, buttons);
    QCOMPARE(got.releases, buttons);
    QVERIFY(!m_board->overlay->isFullScreen());
    m_board->overlay->setStaysOnDesktop(false);
}

void TestClickThroughX11::boardButtonTakesClickAndFullScreenTheKeyboard()
{
    // Someone else has the keyboard first.
    xcb_set_input_focus(m_x11->connection(), XCB_INPUT_FOCUS_POINTER_ROOT, m_below, XCB_CURRENT_TIME);
    m_x11->sync();
    QTRY_COMPARE_WITH_TIMEOUT(focus(), m_below, WorkProgress::hungMs);
    const xcb_window_t before = focus();

    const QPoint full = onRoot(m_board->overlay->scene().frame(m_board->overlay->buttonLayer(Button::full)).center());
    m_x11->moveTo(full);
    QTRY_VERIFY_WITH_TIMEOUT(m_board->overlay->window()->acceptsMouse(), WorkProgress::hungMs);
    // The board takes the press only once the server has its input shape.
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->inputExtents(board()).contains(full), WorkProgress::hungMs);
    m_x11->takeInput(m_below);
    click(full);
    QTRY_VERIFY_WITH_TIMEOUT(m_board->overlay->isFullScreen(), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(focus(), board(), WorkProgress::hungMs);
    QVERIFY(m_x11->takeInput(m_below).presses.isEmpty());
    // Over everything now.
    QTRY_COMPARE_WITH_TIMEOUT(stackIndex(board()), m_x11->rootChildren().size() - 1, WorkProgress::hungMs);

    m_x11->fakeInput(XCB_KEY_PRESS, escapeKeycode);
    m_x11->fakeInput(XCB_KEY_RELEASE, escapeKeycode);
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->overlay->isFullScreen(), WorkProgress::hungMs);
    // The keyboard goes back where it was.
    QTRY_COMPARE_WITH_TIMEOUT(focus(), before, WorkProgress::hungMs);
    m_x11->moveTo(QPoint(1300, 820));
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->overlay->window()->acceptsMouse(), WorkProgress::hungMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->inputExtents(board()).isEmpty(), WorkProgress::hungMs);
}

void TestClickThroughX11::ownWindowTakesClick()
{
    FakeClock clock;
    WelcomeWindow window;
    WelcomeInputs inputs;
    inputs.board = [] { return BoardContent(QStringLiteral("Anděl"), std::nullopt, {}, {}, {}, 4); };
    inputs.boardSizeNames = {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")};
    inputs.onDone = [] {};
    inputs.animates = false;
    // The phone step (counted from 0): its continue button leads to the last.
    inputs.step = 2;
    inputs.clock = &clock;
    inputs.resourceFolder = QStringLiteral(VELBO_SOURCE_DIR "/Resources");
    window.setView(new WelcomeView(std::move(inputs)));
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WelcomeView &view = *window.view();
    QCOMPARE(view.step(), 2);

    const VelboButtonStyle &button = view.continueButton();
    QTRY_VERIFY_WITH_TIMEOUT(button.isVisible() && button.isEnabled(), WorkProgress::hungMs);
    // The button's place as the server has it, once the window stands still.
    const auto buttonOnRoot = [&] { return QRect(button.mapToGlobal(QPoint(0, 0)), button.size()).center(); };
    QTRY_VERIFY_WITH_TIMEOUT(
        m_x11->rootGeometry(m_x11->topLevelOf(xcb_window_t(window.winId()))).contains(buttonOnRoot()),
        WorkProgress::hungMs);
    click(buttonOnRoot());
    QTRY_COMPARE_WITH_TIMEOUT(view.step(), 3, startTimeoutMs);
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestClickThroughX11, QApplication>(argc, argv, rootSize, server);
}

#include "tst_clickthrough_x11.moc"

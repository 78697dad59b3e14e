// The stack keeper against a real X server: a private Xvfb, with or without a
// window manager, a board window no manager manages, and another program's
// window that is raised (or lowered) over and over. The keeper's pauses run
// on a fake clock, advanced here.

#include "MissingTool.h"

#include "FakeClock.h"
#include "WorkProgress.h"
#include "WindowShaper.h"
#include "X11Probe.h"
#include "X11StackKeeper.h"
#include "X11TestServer.h"
#include "X11WindowShaper.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <xcb/xcb.h>

namespace {

const QSize rootSize(1440, 900);
// Waits follow the manager's and the server's work: this only ends a hung run.
constexpr int startTimeoutMs = WorkProgress::hungMs;
// Longer than any pause the keeper takes.
constexpr std::chrono::seconds pauseOver{10};
// The other program's burst: a hundred restacks.
constexpr int burstRestacks = 100;

X11TestServer *server = nullptr;

// What the keeper tells of its work.
int restacks = 0;
bool stoodBack = false;
QtMessageHandler passOn = nullptr;

void countStacking(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "velbo.platform.stacking") {
        if (message.startsWith(QLatin1String("restacking")))
            ++restacks;
        if (message.contains(QLatin1String("standing back")))
            stoodBack = true;
        return;
    }
    passOn(type, context, message);
}

} // namespace

class TestStackKeeperX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void burstEndsWithBoardInPlace_data();
    void burstEndsWithBoardInPlace();
    void pausesGrowWhileEachLookStartsABurst();
    void managerLosesDesktopLevel_data();
    void managerLosesDesktopLevel();
    void newWindowStandsOverBoardOnDesktop_data();
    void newWindowStandsOverBoardOnDesktop();
    void panelStandsOverBoard_data();
    void panelStandsOverBoard();

private:
    qsizetype stackIndex(xcb_window_t window) const { return m_x11->rootChildren().indexOf(m_x11->topLevelOf(window)); }
    xcb_window_t createBoard() const;
    // An ordinary window, mapped without awaiting the server: the keeper
    // hears of it while the manager takes it in, as in the application.
    xcb_window_t openWindow() const;
    // Runs the event loop itself until `done`, checked now and then, so that
    // the keeper reads every event the moment it comes (a QTRY wait reads
    // them only between its naps). False when the time runs out first.
    static bool waitInEventLoop(const std::function<bool()> &done);
    void restackOther(xcb_window_t window, bool raise) const;
    // Pushes `window` past the board until the keeper stands back, each
    // push once the keeper has answered the one before; the pushes made.
    int pushUntilKeeperStandsBack(xcb_window_t window, bool raise);

    std::unique_ptr<X11Probe> m_x11;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_panel;
    QList<xcb_window_t> m_windows;
};

void TestStackKeeperX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
    QLoggingCategory::setFilterRules(QStringLiteral("velbo.platform.stacking.debug=true"));
    passOn = qInstallMessageHandler(countStacking);
}

void TestStackKeeperX11::cleanupTestCase()
{
    qInstallMessageHandler(passOn);
    m_x11.reset();
}

void TestStackKeeperX11::cleanup()
{
    for (const xcb_window_t window : std::as_const(m_windows))
        xcb_destroy_window(m_x11->connection(), window);
    m_windows.clear();
    m_x11->sync();
    if (m_panel)
        X11TestServer::stopProcess(*m_panel);
    m_panel.reset();
    if (m_windowManager)
        X11TestServer::stopProcess(*m_windowManager);
    m_windowManager.reset();
    // A manager may leave a program of its own behind (fluxbox a message
    // box), whose window would stand among the next case's.
    xcb_connection_t *c = m_x11->connection();
    const xcb_setup_t *setup = xcb_get_setup(c);
    for (const xcb_window_t window : m_x11->rootChildren()) {
        if ((window & ~setup->resource_id_mask) != setup->resource_id_base && m_x11->isViewable(window))
            xcb_kill_client(c, window);
    }
    m_x11->sync();
}

xcb_window_t TestStackKeeperX11::createBoard() const
{
    // Unmanaged, as the overlay is.
    xcb_connection_t *c = m_x11->connection();
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, m_x11->root(), 0, 600, uint16_t(rootSize.width()), 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    m_x11->sync();
    return window;
}

xcb_window_t TestStackKeeperX11::openWindow() const
{
    xcb_connection_t *c = m_x11->connection();
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {m_x11->screen()->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, m_x11->root(), 200, 500, 800, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    xcb_map_window(c, window);
    xcb_flush(c);
    return window;
}

bool TestStackKeeperX11::waitInEventLoop(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(50);
    QTimer::singleShot(startTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void TestStackKeeperX11::restackOther(xcb_window_t window, bool raise) const
{
    // As a program does it: a request on its own window, which a window
    // manager receives and carries out on the window's frame.
    const uint32_t mode = raise ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
    xcb_configure_window(m_x11->connection(), window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    m_x11->sync();
}

int TestStackKeeperX11::pushUntilKeeperStandsBack(xcb_window_t window, bool raise)
{
    stoodBack = false;
    int pushes = 0;
    while (!stoodBack && pushes < burstRestacks) {
        const int answered = restacks;
        restackOther(window, raise);
        ++pushes;
        // On a loaded machine the keeper's round trips take a while: waited
        // for as long as the keeper and the server work.
        if (!WorkProgress::waitWhileWorking([&] { return restacks > answered; },
                                            {QStringLiteral("self"), server->processId()})) {
            QTest::qFail("the keeper did not answer a restack", __FILE__, __LINE__);
            break;
        }
    }
    return pushes;
}

void TestStackKeeperX11::burstEndsWithBoardInPlace_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<bool>("aboveWindows");

    QTest::newRow("no manager, above windows") << QString() << true;
    QTest::newRow("no manager, below windows") << QString() << false;
    for (const char *wm : {"openbox", "fluxbox", "icewm", "i3"}) {
        QTest::addRow("%s, above windows", wm) << QString::fromLatin1(wm) << true;
        QTest::addRow("%s, below windows", wm) << QString::fromLatin1(wm) << false;
    }
}

void TestStackKeeperX11::burstEndsWithBoardInPlace()
{
    QFETCH(QString, manager);
    QFETCH(bool, aboveWindows);
    if (!manager.isEmpty()) {
        if (!X11TestServer::installed(manager))
            VELBO_MISSING_TOOL("the window manager is not installed");
        m_windowManager = server->launchWindowManager(manager);
        QVERIFY2(m_windowManager, qPrintable(manager));
    }
    const xcb_window_t other = m_x11->createClientWindow(QRect(200, 500, 800, 400));
    m_windows.append(other);
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->isViewable(other), startTimeoutMs);
    const xcb_window_t board = createBoard();
    m_windows.append(board);

    FakeClock clock;
    const std::unique_ptr<X11StackKeeper> keeper = X11StackKeeper::connect(server->display(), clock);
    QVERIFY(keeper);
    const auto inPlace = [&] {
        const qsizetype b = stackIndex(board);
        const qsizetype o = stackIndex(other);
        return b >= 0 && o >= 0 && (aboveWindows ? o < b : b < o);
    };
    keeper->keep(board, aboveWindows ? X11StackKeeper::Level::aboveWindows : X11StackKeeper::Level::desktop);
    QTRY_VERIFY_WITH_TIMEOUT(inPlace(), WorkProgress::hungMs);

    // The other program pushes its window past the board again and again.
    // Without a manager nothing stops it, and the keeper puts the board back
    // each time until it stands back: no duel. A manager restacks a client
    // only among its own windows, past which the unmanaged board stands.
    restacks = 0;
    stoodBack = false;
    int pushes = m_windowManager ? 0 : pushUntilKeeperStandsBack(other, aboveWindows);
    QCOMPARE(stoodBack, !m_windowManager);
    const int answered = restacks;
    for (; pushes < burstRestacks; ++pushes)
        restackOther(other, aboveWindows);
    // The server has sent the keeper every change (it flushes all clients
    // before it answers the last round trip): the keeper reads them now,
    // and the last thing it hears of is the board pushed away.
    QCoreApplication::processEvents();
    QCOMPARE(restacks, answered);
    QCOMPARE(inPlace(), !stoodBack);

    // The burst is over and nothing changes any more: when the pause ends,
    // the board is back at its level.
    clock.advance(pauseOver);
    QTRY_VERIFY_WITH_TIMEOUT(inPlace(), WorkProgress::hungMs);
}

void TestStackKeeperX11::pausesGrowWhileEachLookStartsABurst()
{
    // Without a manager: the other program, like a manager that answers
    // every restack of ours with its own, starts again the moment the
    // keeper looks.
    const xcb_window_t other = m_x11->createClientWindow(QRect(200, 500, 800, 400));
    m_windows.append(other);
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->isViewable(other), startTimeoutMs);
    const xcb_window_t board = createBoard();
    m_windows.append(board);
    FakeClock clock;
    const std::unique_ptr<X11StackKeeper> keeper = X11StackKeeper::connect(server->display(), clock);
    QVERIFY(keeper);
    const auto inPlace = [&] { return stackIndex(other) < stackIndex(board); };
    // As long as the keeper and the server work on it, however loaded the machine.
    const auto becomesInPlace = [&] {
        return WorkProgress::waitWhileWorking(inPlace, {QStringLiteral("self"), server->processId()});
    };
    keeper->keep(board, X11StackKeeper::Level::aboveWindows);
    QVERIFY(becomesInPlace());
    const auto pushedAway = [&] {
        const int answered = restacks;
        restackOther(other, true);
        QCoreApplication::processEvents();
        return restacks == answered && !inPlace();
    };

    pushUntilKeeperStandsBack(other, true);
    QVERIFY(stoodBack);
    QVERIFY(pushedAway());
    clock.advance(std::chrono::seconds(5));
    QVERIFY(becomesInPlace());

    // The look starts the next burst: the next pause is twice as long.
    pushUntilKeeperStandsBack(other, true);
    QVERIFY(stoodBack);
    QVERIFY(pushedAway());
    clock.advance(std::chrono::seconds(5));
    QVERIFY(pushedAway());
    clock.advance(std::chrono::seconds(5));
    QVERIFY(becomesInPlace());
}

void TestStackKeeperX11::managerLosesDesktopLevel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loses");

    // As the managers name themselves in _NET_WM_NAME.
    QTest::newRow("metacity") << QStringLiteral("Metacity") << true;
    QTest::newRow("mutter") << QStringLiteral("Mutter") << true;
    QTest::newRow("gnome shell") << QStringLiteral("GNOME Shell") << true;
    QTest::newRow("marco") << QStringLiteral("Metacity (Marco)") << false;
    QTest::newRow("cinnamon's muffin") << QStringLiteral("Mutter (Muffin)") << false;
    QTest::newRow("openbox") << QStringLiteral("Openbox") << false;
    QTest::newRow("no manager") << QString() << false;
    // Odd spellings of the same names, and names that only contain them.
    QTest::newRow("marco, bare") << QStringLiteral("Marco") << false;
    QTest::newRow("metacity, lower case") << QStringLiteral("metacity") << true;
    QTest::newRow("gnome shell, upper case") << QStringLiteral("GNOME SHELL") << true;
    QTest::newRow("metacity with a version") << QStringLiteral("Metacity 3.46") << false;
    QTest::newRow("mutter inside a word") << QStringLiteral("Mutterless") << false;
    QTest::newRow("gnome shell, dashed") << QStringLiteral("gnome-shell-extension") << false;
}

void TestStackKeeperX11::managerLosesDesktopLevel()
{
    QFETCH(QString, name);
    QFETCH(bool, loses);
    QCOMPARE(X11WindowShaper::losesDesktopLevel(name), loses);
}

void TestStackKeeperX11::newWindowStandsOverBoardOnDesktop_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<bool>("panel");

    QTest::newRow("no manager") << QString() << false;
    QTest::newRow("openbox") << QStringLiteral("openbox") << false;
    // Openbox maps a new client's frame before it lists the client.
    QTest::newRow("openbox with tint2") << QStringLiteral("openbox") << true;
    // Marco names itself after metacity, but keeps the level.
    QTest::newRow("marco") << QStringLiteral("marco") << false;
    QTest::newRow("marco with tint2") << QStringLiteral("marco") << true;
}

void TestStackKeeperX11::newWindowStandsOverBoardOnDesktop()
{
    QFETCH(QString, manager);
    QFETCH(bool, panel);
    if (!manager.isEmpty()) {
        if (!X11TestServer::installed(manager))
            VELBO_MISSING_TOOL("the window manager is not installed");
        m_windowManager = server->launchWindowManager(manager);
        QVERIFY2(m_windowManager, qPrintable(manager));
    }
    QList<xcb_window_t> others;
    if (panel) {
        VELBO_REQUIRE_PROGRAM("tint2");
        m_panel = server->launchTint2();
        QVERIFY(m_panel);
        // The panel as the wait saw it: the list is read from the server anew.
        QTRY_VERIFY_WITH_TIMEOUT(!(others = m_x11->clients()).isEmpty(), startTimeoutMs);
    }
    const xcb_window_t desktop =
        m_x11->createClientWindow(QRect(QPoint(0, 0), rootSize), "_NET_WM_WINDOW_TYPE_DESKTOP");
    m_windows.append(desktop);
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->isViewable(desktop), startTimeoutMs);
    const xcb_window_t board = createBoard();
    m_windows.append(board);

    FakeClock clock;
    const std::unique_ptr<X11StackKeeper> keeper = X11StackKeeper::connect(server->display(), clock);
    QVERIFY(keeper);
    stoodBack = false;
    keeper->keep(board, X11StackKeeper::Level::desktop);
    // Over the desktop, under every other window, the panel's included.
    const auto levelHeld = [&] {
        const qsizetype b = stackIndex(board);
        if (b < 0 || stackIndex(desktop) >= b)
            return false;
        return std::all_of(others.cbegin(), others.cend(), [&](xcb_window_t w) { return stackIndex(w) > b; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(levelHeld(), startTimeoutMs);

    // A window opened after the board goes over it.
    const xcb_window_t window = openWindow();
    m_windows.append(window);
    others.append(window);
    QVERIFY(waitInEventLoop([&] { return m_x11->isViewable(window) && levelHeld(); }));
    // And stays there: the manager does not answer by restacking its own.
    m_x11->sync();
    QCoreApplication::processEvents();
    QVERIFY(levelHeld());
    QVERIFY(!stoodBack);
    // Nor is the level said to fail under it.
    QCOMPARE(WindowShaper::managerWithoutDesktopLevel(), std::nullopt);
}

void TestStackKeeperX11::panelStandsOverBoard_data()
{
    QTest::addColumn<X11StackKeeper::Level>("level");
    QTest::addColumn<bool>("overPanel");

    QTest::newRow("above windows") << X11StackKeeper::Level::aboveWindows << false;
    QTest::newRow("full screen") << X11StackKeeper::Level::fullScreen << true;
}

void TestStackKeeperX11::panelStandsOverBoard()
{
    QFETCH(X11StackKeeper::Level, level);
    QFETCH(bool, overPanel);
    VELBO_REQUIRE_PROGRAM("openbox");
    VELBO_REQUIRE_PROGRAM("tint2");
    m_windowManager = server->launchWindowManager();
    QVERIFY(m_windowManager);
    m_panel = server->launchTint2();
    QVERIFY(m_panel);
    // The panel as the wait saw it: the list is read from the server anew.
    xcb_window_t panel = XCB_NONE;
    QTRY_VERIFY_WITH_TIMEOUT((panel = m_x11->clients().value(0, XCB_NONE)) != XCB_NONE && m_x11->isViewable(panel),
                             startTimeoutMs);
    const xcb_window_t window = openWindow();
    m_windows.append(window);
    // The manager keeps its panels over the windows.
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->isViewable(window) && stackIndex(window) < stackIndex(panel), startTimeoutMs);
    const xcb_window_t board = createBoard();
    m_windows.append(board);

    FakeClock clock;
    const std::unique_ptr<X11StackKeeper> keeper = X11StackKeeper::connect(server->display(), clock);
    QVERIFY(keeper);
    keeper->keep(board, level);
    // Over the window; under the panel, which takes its own clicks, unless
    // the board is the full-screen one.
    const auto held = [&] {
        const qsizetype b = stackIndex(board);
        return stackIndex(window) < b && (stackIndex(panel) < b) == overPanel;
    };
    QVERIFY(waitInEventLoop(held));
    // The window raised: the board over it again, where it was.
    restackOther(window, true);
    QVERIFY(waitInEventLoop(held));
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestStackKeeperX11, QGuiApplication>(argc, argv, rootSize, server);
}

#include "tst_stackkeeper_x11.moc"

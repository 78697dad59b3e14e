// The stack keeper against a real X server: a private Xvfb, with or without a
// window manager, a board window no manager manages, and another program's
// window that is raised (or lowered) over and over. The keeper's pauses run
// on a fake clock, advanced here.

#include "MissingTool.h"

#include "FakeClock.h"
#include "X11Probe.h"
#include "X11StackKeeper.h"
#include "X11TestServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTest>

#include <xcb/xcb.h>

namespace {

const QSize rootSize(1440, 900);
constexpr int startTimeoutMs = 10000;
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

private:
    qsizetype stackIndex(xcb_window_t window) const { return m_x11->rootChildren().indexOf(m_x11->topLevelOf(window)); }
    xcb_window_t createBoard() const;
    void restackOther(xcb_window_t window, bool raise) const;
    // Pushes `window` past the board until the keeper stands back, each
    // push once the keeper has answered the one before; the pushes made.
    int pushUntilKeeperStandsBack(xcb_window_t window, bool raise);

    std::unique_ptr<X11Probe> m_x11;
    std::unique_ptr<QProcess> m_windowManager;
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
    if (m_windowManager)
        X11TestServer::stopProcess(*m_windowManager);
    m_windowManager.reset();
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
        // Generous: on a loaded machine the keeper's round trips take a while.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(restacks > answered, startTimeoutMs); }();
        if (QTest::currentTestFailed())
            break;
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
    QTRY_VERIFY(inPlace());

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
    QTRY_VERIFY(inPlace());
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
    keeper->keep(board, X11StackKeeper::Level::aboveWindows);
    QTRY_VERIFY(inPlace());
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
    QTRY_VERIFY(inPlace());

    // The look starts the next burst: the next pause is twice as long.
    pushUntilKeeperStandsBack(other, true);
    QVERIFY(stoodBack);
    QVERIFY(pushedAway());
    clock.advance(std::chrono::seconds(5));
    QVERIFY(pushedAway());
    clock.advance(std::chrono::seconds(5));
    QTRY_VERIFY(inPlace());
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestStackKeeperX11, QGuiApplication>(argc, argv, rootSize, server);
}

#include "tst_stackkeeper_x11.moc"

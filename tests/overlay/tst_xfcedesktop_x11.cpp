// The board on Xfce's own desktop, as its users have it: xfwm4 (with its
// compositor or without), and xfce4-panel whose launcher dock at the bottom
// hides "intelligently" while a window covers it, leaving a strip of a few
// pixels that shows it again when the pointer pushes against it. A private
// Xvfb and session bus; every program started here and stopped by its PID;
// real XTEST input, and the effect checked where the user sees it: the dock
// shows, its button acts, the screen shows the board drawn anew.

#include "MissingTool.h"
#include "PrivateBus.h"
#include "WorkProgress.h"
#include "X11Board.h"

#include "DockProbe.h"
#include "L.h"
#include "OverlayController.h"
#include "OverlayWindow.h"
#include "X11DesktopInfo.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

constexpr QSize rootSize(1440, 900);
constexpr uint8_t leftButton = 1;
constexpr int startTimeoutMs = WorkProgress::hungMs;
// The dock hides and shows after delays of its own, and draws its launchers
// once GTK has laid them out.
constexpr int panelTimeoutMs = WorkProgress::hungMs;
X11TestServer *server = nullptr;

// A panel's frame in root pixels (top-down), from its desktop points (y up).
QRect onRoot(const QRectF &yUp)
{
    return QRectF(yUp.x(), rootSize.height() - yUp.y() - yUp.height(), yUp.width(), yUp.height()).toRect();
}

} // namespace

class TestXfceDesktopX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void dockThatShowsStandsOverBoard_data();
    void dockThatShowsStandsOverBoard();
    void boardDrawnAgainAfterManagerReplaced();

private:
    std::unique_ptr<QProcess> launchXfwm(bool compositor, bool replace = false);
    void startBoard();
    xcb_window_t board() const { return xcb_window_t(m_board->overlay->window()->winId()); }
    qsizetype stackIndex(xcb_window_t window) const { return m_x11->rootChildren().indexOf(m_x11->topLevelOf(window)); }
    // The board window's input shape, as the server holds it.
    QRegion inputRegion() const;
    // The launcher dock on the bottom edge: shown, or hidden to its strip.
    struct Dock
    {
        xcb_window_t window = XCB_NONE;
        QRect frame; // root pixels
    };
    std::optional<Dock> bottomDock() const;
    void maximise(xcb_window_t window) const;
    // What the screen shows there, as the user sees it (the compositor's
    // picture where one runs).
    static QImage grab(const QRect &rect);
    // Saved for a look when VELBO_TEST_SHOTS names a folder.
    static void keep(const QImage &image, const QString &name);

    std::unique_ptr<X11Probe> m_x11;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_replacement;
    std::unique_ptr<QProcess> m_settings;
    std::unique_ptr<QProcess> m_panel;
    std::unique_ptr<X11Board> m_board;
    QList<xcb_window_t> m_windows;
};

void TestXfceDesktopX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    VELBO_REQUIRE_PROGRAM("xfwm4");
    L::overrideForTesting(false);
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
    if (!m_x11->hasXTest())
        VELBO_MISSING_TOOL("the X server has no XTEST");
}

void TestXfceDesktopX11::cleanup()
{
    m_board.reset();
    for (const xcb_window_t window : std::as_const(m_windows))
        xcb_destroy_window(m_x11->connection(), window);
    m_windows.clear();
    m_x11->sync();
    for (auto *process : {&m_panel, &m_settings, &m_replacement, &m_windowManager}) {
        if (*process)
            X11TestServer::stopProcess(**process);
        process->reset();
    }
    m_bus.reset();
    // What a manager leaves on the root behind it, which the next one (and
    // the dock's show-desktop button) would take for the desktop's state.
    for (const char *left : {"_NET_WORKAREA", "_NET_SHOWING_DESKTOP"})
        xcb_delete_property(m_x11->connection(), m_x11->root(), m_x11->atom(left));
    m_x11->sync();
    QTRY_VERIFY_WITH_TIMEOUT(!m_x11->selectionOwned("WM_S0") && !m_x11->selectionOwned("_NET_WM_CM_S0"),
                             startTimeoutMs);
}

std::unique_ptr<QProcess> TestXfceDesktopX11::launchXfwm(bool compositor, bool replace)
{
    // Its settings come over the session bus, which the panel shares.
    QProcessEnvironment env;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    QStringList arguments{compositor ? QStringLiteral("--compositor=on") : QStringLiteral("--compositor=off")};
    if (replace)
        arguments.append(QStringLiteral("--replace"));
    return server->launch(QStringLiteral("xfwm4"), arguments, {}, env);
}

void TestXfceDesktopX11::startBoard()
{
    m_board = std::make_unique<X11Board>(server->display());
    m_board->overlay->start();
    QVERIFY(QTest::qWaitForWindowExposed(m_board->overlay->window()));
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->isViewable(board()), WorkProgress::hungMs);
}

QRegion TestXfceDesktopX11::inputRegion() const
{
    xcb_connection_t *c = m_x11->connection();
    xcb_shape_get_rectangles_reply_t *reply =
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, board(), XCB_SHAPE_SK_INPUT), nullptr);
    QRegion region;
    if (!reply)
        return region;
    const xcb_rectangle_t *r = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < int(reply->rectangles_len); ++i)
        region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
    std::free(reply);
    return region;
}

std::optional<TestXfceDesktopX11::Dock> TestXfceDesktopX11::bottomDock() const
{
    X11DesktopInfo::Options options;
    options.displayName = server->display();
    const X11DesktopInfo desktop(options);
    for (const DesktopInfo::DockWindow &dock : desktop.dockWindows()) {
        if (dock.frame.y() == 0 && dock.frame.width() > 50 && dock.frame.width() < rootSize.width())
            return Dock{dock.window, onRoot(dock.frame)};
    }
    return std::nullopt;
}

void TestXfceDesktopX11::maximise(xcb_window_t window) const
{
    // As a user's click on the maximise button asks: EWMH's state message.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = m_x11->atom("_NET_WM_STATE");
    event.data.data32[0] = 1; // add
    event.data.data32[1] = m_x11->atom("_NET_WM_STATE_MAXIMIZED_VERT");
    event.data.data32[2] = m_x11->atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    event.data.data32[3] = 1; // an application
    xcb_send_event(m_x11->connection(), 0, m_x11->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    m_x11->sync();
}

QImage TestXfceDesktopX11::grab(const QRect &rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

void TestXfceDesktopX11::keep(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("VELBO_TEST_SHOTS");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

void TestXfceDesktopX11::dockThatShowsStandsOverBoard_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::newRow("compositor off") << false;
    QTest::newRow("compositor on") << true;
}

void TestXfceDesktopX11::dockThatShowsStandsOverBoard()
{
    QFETCH(bool, compositor);
    VELBO_REQUIRE_PROGRAM("xfce4-panel");
    if (X11TestServer::xfconfDaemon().isEmpty())
        VELBO_MISSING_TOOL("xfconfd is not installed");
    m_bus = std::make_unique<PrivateBus>();
    m_bus->start();
    VELBO_REQUIRE_BUS(*m_bus);
    // The panel's layout as its package installs it: the launcher dock at
    // the bottom hides intelligently.
    m_settings = server->launchXfconf(m_bus->address());
    QVERIFY(m_settings);
    {
        const BusClient client(m_bus->address(), QStringLiteral("velbo-xfconf-watch"));
        QTRY_VERIFY_WITH_TIMEOUT(client.connection.interface()->isServiceRegistered(QStringLiteral("org.xfce.Xfconf")),
                                 startTimeoutMs);
    }
    m_windowManager = launchXfwm(compositor);
    QVERIFY(m_windowManager);
    QVERIFY(m_x11->awaitWindowManager(startTimeoutMs));
    if (compositor)
        QTRY_VERIFY_WITH_TIMEOUT(m_x11->selectionOwned("_NET_WM_CM_S0"), startTimeoutMs);
    m_panel = server->launchXfcePanel(m_bus->address());
    QVERIFY(m_panel);
    // Each check reads the dock once: it is read from the server anew.
    std::optional<Dock> dockSeen;
    QTRY_VERIFY_WITH_TIMEOUT((dockSeen = bottomDock()) && dockSeen->frame.height() >= 40, panelTimeoutMs);

    // A maximised window over it: the dock hides to its strip.
    m_x11->warpTo(QPoint(rootSize.width() / 2, 200));
    const xcb_window_t window = m_x11->createClientWindow(QRect(100, 100, 800, 500));
    m_windows.append(window);
    maximise(window);
    QTRY_VERIFY_WITH_TIMEOUT((dockSeen = bottomDock()) && dockSeen->frame.height() < 10, panelTimeoutMs);
    const QRect strip = dockSeen->frame;
    qInfo("the hidden dock's strip: %dx%d+%d+%d", strip.width(), strip.height(), strip.x(), strip.y());

    // The board stands on the screen's bottom edge, beside the strip's left
    // end and over part of it.
    startBoard();
    QTRY_VERIFY_WITH_TIMEOUT(m_board->overlay->geometry() && m_board->overlay->geometry()->groundY == 3,
                             startTimeoutMs);
    const QRect boardOnRoot = m_board->overlay->window()->paintedBoardRect();
    QVERIFY2(boardOnRoot.right() > strip.left() && boardOnRoot.left() < strip.left(),
             qPrintable(QStringLiteral("board %1..%2").arg(boardOnRoot.left()).arg(boardOnRoot.right())));
    const QImage hidden = grab(QRect(QPoint(0, 0), rootSize));
    keep(hidden, QStringLiteral("dock-hidden"));

    // The pointer comes down over the board towards the screen's edge: the
    // board takes clicks about itself, never on the strip (nor on the dock,
    // should it show meanwhile).
    const auto described = [this] {
        QString text;
        for (const QRect &r : inputRegion())
            text += QStringLiteral("%1x%2+%3+%4 ").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
        return text.toUtf8();
    };
    const QPoint beside(strip.left() - 40, strip.top() - 20);
    m_x11->moveTo(QPoint(beside.x(), boardOnRoot.center().y()));
    m_x11->moveTo(beside);
    QTRY_VERIFY2_WITH_TIMEOUT(inputRegion().contains(beside), described().constData(), startTimeoutMs);
    QVERIFY2(!inputRegion().intersects(strip), described().constData());

    // Pushed against the strip, the dock shows, over the board.
    const int x = strip.left() + 20;
    m_x11->moveTo(QPoint(x, strip.top() - 20));
    m_x11->moveTo(QPoint(x, rootSize.height() - 1));
    QTRY_VERIFY_WITH_TIMEOUT((dockSeen = bottomDock()) && dockSeen->frame.height() >= 40, panelTimeoutMs);
    const Dock shown = *dockSeen;
    const QRect dock = shown.frame;
    // Over the maximised window still, under the dock.
    QTRY_VERIFY_WITH_TIMEOUT(stackIndex(window) < stackIndex(board()) && stackIndex(board()) < stackIndex(shown.window),
                             startTimeoutMs);
    keep(grab(QRect(QPoint(0, 0), rootSize)), QStringLiteral("dock-shown"));

    // Its first button (show the desktop) takes the click: the maximised
    // window leaves the screen, as the user asked.
    const QRect middle(rootSize.width() / 2 - 10, rootSize.height() / 2 - 10, 20, 20);
    const QImage covered = grab(middle);
    const QPoint first(dock.left() + dock.height() / 2, dock.center().y());
    // Once the dock has drawn its button there.
    const QRect button(first - QPoint(8, 8), QSize(16, 16));
    QTRY_VERIFY_WITH_TIMEOUT(grab(button) != hidden.copy(button), panelTimeoutMs);
    m_x11->moveTo(first);
    keep(grab(QRect(QPoint(0, 0), rootSize)), QStringLiteral("dock-click"));
    m_x11->fakeInput(XCB_BUTTON_PRESS, leftButton);
    m_x11->fakeInput(XCB_BUTTON_RELEASE, leftButton);
    const auto state = [&] {
        return QStringLiteral("board %1, dock %2, window %3; input at the button %4; dock %5")
            .arg(stackIndex(board()))
            .arg(stackIndex(shown.window))
            .arg(stackIndex(window))
            .arg(inputRegion().contains(first))
            .arg(bottomDock().value_or(Dock{XCB_NONE, QRect(0, 0, 0, -1)}).frame.height())
            .toUtf8();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(grab(middle) != covered, state().constData(), panelTimeoutMs);
    keep(grab(QRect(QPoint(0, 0), rootSize)), QStringLiteral("dock-clicked"));
}

void TestXfceDesktopX11::boardDrawnAgainAfterManagerReplaced()
{
    m_bus = std::make_unique<PrivateBus>();
    m_bus->start();
    VELBO_REQUIRE_BUS(*m_bus);
    m_windowManager = launchXfwm(true);
    QVERIFY(m_windowManager);
    QVERIFY(m_x11->awaitWindowManager(startTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->selectionOwned("_NET_WM_CM_S0"), startTimeoutMs);
    m_x11->warpTo(QPoint(rootSize.width() / 2, 200));
    startBoard();
    const QRect boardOnRoot = m_board->overlay->window()->paintedBoardRect();
    // The board and the room its controls take above it.
    const QRect area = boardOnRoot.adjusted(-10, -40, 10, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!grab(boardOnRoot).isNull() && grab(boardOnRoot) != grab(boardOnRoot.translated(0, -300)),
                             startTimeoutMs);
    const QImage before = grab(area);
    keep(before, QStringLiteral("before-replace"));

    // Another xfwm4 takes over, with a compositor of its own.
    const xcb_window_t first = board();
    m_replacement = launchXfwm(true, true);
    QVERIFY(m_replacement);
    QTRY_VERIFY_WITH_TIMEOUT(m_windowManager->state() == QProcess::NotRunning, startTimeoutMs);
    QVERIFY(m_x11->awaitWindowManager(startTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->selectionOwned("_NET_WM_CM_S0"), startTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->isViewable(board()), startTimeoutMs);
    qInfo("board window %x, then %x", first, board());

    // The board drawn again, and live: a larger board shows on the screen.
    m_board->overlay->setBoardSize(2);
    m_board->overlay->layout();
    const QRect larger = m_board->overlay->window()->paintedBoardRect();
    QVERIFY(larger.height() > boardOnRoot.height());
    const auto shownLarger = [&] {
        // The board's top rows where the small board showed nothing.
        const QRect top(larger.x() + 20, larger.y() + 10, larger.width() - 40, 20);
        return grab(top) != grab(top.translated(0, -200));
    };
    QTRY_VERIFY_WITH_TIMEOUT(shownLarger(), startTimeoutMs);
    keep(grab(larger.adjusted(-10, -40, 10, 0)), QStringLiteral("after-replace"));

    // The controls show where the window takes the pointer.
    m_x11->moveTo(larger.center());
    QTRY_VERIFY_WITH_TIMEOUT(inputRegion().contains(larger.center()), startTimeoutMs);
    const QRect controls(larger.x(), larger.y() - 30, larger.width(), 26);
    QVERIFY(inputRegion().intersects(controls));
    QTRY_VERIFY_WITH_TIMEOUT(grab(controls) != grab(controls.translated(0, -200)), startTimeoutMs);
    keep(grab(larger.adjusted(-10, -40, 10, 0)), QStringLiteral("controls-after-replace"));
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestXfceDesktopX11, QApplication>(argc, argv, rootSize, server);
}

#include "tst_xfcedesktop_x11.moc"

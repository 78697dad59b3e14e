// The board's ground on the desktops users run, each with its own taskbar: a
// private Xvfb, then per row a window manager (and tint2 where the manager
// brings no bar), all started here and stopped by their PIDs.
//
// Their taskbars tell of themselves in different ways: openbox lists tint2
// as a client of the dock type; i3 lists no panel at all and frames it;
// icewm's and fluxbox's own bars are unmanaged windows of no type that only
// the work area's bottom band points at. Xfce's launcher dock reserves no
// band at all: only its window on the bottom edge tells of it. A short
// panel at the right end of the bottom edge (tint2 so configured, trayer)
// leaves no room for the board beside its left end.

#include "BoardOnScreen.h"
#include "MissingTool.h"

#include "BoardPlacement.h"
#include "DockGeometry.h"
#include "DockProbe.h"
#include "PrivateBus.h"
#include "WorkProgress.h"
#include "X11DesktopInfo.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include <QDBusConnectionInterface>

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QSize rootSize(1440, 900);
// Waits follow what the desktop's programs do: this only ends a hung run.
constexpr int startTimeoutMs = WorkProgress::hungMs;

X11TestServer *server = nullptr;

} // namespace

class TestDockDesktopsX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void boardRestsOnTaskbar_data();
    void boardRestsOnTaskbar();
    void boardStandsOnXfceDock();
    void boardBesidePanelAtRightEnd_data();
    void boardBesidePanelAtRightEnd();

private:
    std::unique_ptr<X11Probe> m_x11;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_panel;
    // Xfce's settings, on a session bus of the test's own.
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<QProcess> m_settings;
};

void TestDockDesktopsX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
}

void TestDockDesktopsX11::cleanup()
{
    for (auto *process : {&m_panel, &m_settings, &m_windowManager}) {
        if (*process)
            X11TestServer::stopProcess(**process);
        process->reset();
    }
    m_bus.reset();
    // A manager that ends leaves its work area behind; the next one may
    // keep none.
    if (m_x11) {
        xcb_delete_property(m_x11->connection(), m_x11->root(), m_x11->atom("_NET_WORKAREA"));
        m_x11->sync();
    }
}

void TestDockDesktopsX11::boardRestsOnTaskbar_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<bool>("tint2");

    QTest::newRow("icewm and its taskbar") << QStringLiteral("icewm") << false;
    QTest::newRow("fluxbox and its toolbar") << QStringLiteral("fluxbox") << false;
    QTest::newRow("i3 and tint2") << QStringLiteral("i3") << true;
    QTest::newRow("openbox and tint2") << QStringLiteral("openbox") << true;
}

void TestDockDesktopsX11::boardRestsOnTaskbar()
{
    QFETCH(QString, manager);
    QFETCH(bool, tint2);
    if (!X11TestServer::installed(manager))
        VELBO_MISSING_TOOL("the window manager is not installed");
    if (tint2)
        VELBO_REQUIRE_PROGRAM("tint2");
    m_windowManager = server->launchWindowManager(manager);
    QVERIFY2(m_windowManager, qPrintable(manager));
    if (tint2) {
        m_panel = server->launchTint2();
        QVERIFY(m_panel);
    }

    X11DesktopInfo::Options options;
    options.displayName = server->display();
    X11DesktopInfo desktop(options);
    QVERIFY(desktop.isConnected());
    // The bar's height, as it reserves it along the bottom edge.
    const auto band = [&desktop] {
        const QList<DesktopInfo::Screen> screens = desktop.screens();
        return screens.isEmpty() ? 0.0 : screens.first().availableFrame.y() - screens.first().frame.y();
    };
    QTRY_VERIFY_WITH_TIMEOUT(band() >= 10, startTimeoutMs);

    // Measured from the bar's own frame: the whole bottom edge, as high as
    // the band; the vehicles stand on its top edge, the board 1 above.
    const double height = band();
    const QList<DesktopInfo::Screen> screens = desktop.screens();
    const QList<DesktopInfo::DockWindow> docks = desktop.dockWindows();
    QVERIFY(DockGeometry::readDockShowing(screens, docks));
    QCOMPARE(DockGeometry::readDockFrame(screens, docks), std::optional(QRectF(0, 0, rootSize.width(), height)));
    DockProbe probe(std::make_unique<X11DesktopInfo>(options));
    const std::optional<DockGeometry> g = DockGeometry::current(desktop, probe);
    QVERIFY(g);
    QVERIFY(g->isExact);
    QCOMPARE(g->groundY, height + 2);
    QCOMPARE(g->pillMinX, -6.0);
    QCOMPARE(g->pillMaxX, rootSize.width() + 6.0);
}

void TestDockDesktopsX11::boardStandsOnXfceDock()
{
    VELBO_REQUIRE_PROGRAM("xfce4-panel");
    VELBO_REQUIRE_PROGRAM("openbox");
    if (X11TestServer::xfconfDaemon().isEmpty())
        VELBO_MISSING_TOOL("xfconfd is not installed");
    m_bus = std::make_unique<PrivateBus>();
    m_bus->start();
    VELBO_REQUIRE_BUS(*m_bus);
    m_windowManager = server->launchWindowManager();
    QVERIFY(m_windowManager);
    m_settings = server->launchXfconf(m_bus->address());
    QVERIFY(m_settings);
    {
        const BusClient client(m_bus->address(), QStringLiteral("velbo-xfconf-watch"));
        QTRY_VERIFY_WITH_TIMEOUT(client.connection.interface()->isServiceRegistered(QStringLiteral("org.xfce.Xfconf")),
                                 startTimeoutMs);
    }
    m_panel = server->launchXfcePanel(m_bus->address());
    QVERIFY(m_panel);

    X11DesktopInfo::Options options;
    options.displayName = server->display();
    X11DesktopInfo desktop(options);
    QVERIFY(desktop.isConnected());
    // The launcher dock: on the bottom edge, as high as a panel.
    const auto launcherDock = [&desktop]() -> std::optional<DesktopInfo::DockWindow> {
        for (const DesktopInfo::DockWindow &dock : desktop.dockWindows()) {
            if (dock.frame.y() == 0 && dock.frame.height() >= 10 && dock.frame.width() < rootSize.width())
                return dock;
        }
        return std::nullopt;
    };
    // Waits follow the work of the panel, its settings and the server:
    // Xfce places its panels in steps, later on a loaded machine.
    const auto settled = [&](const std::function<bool()> &done) {
        QStringList pids{QStringLiteral("self"), server->processId()};
        for (const auto *process : {&m_panel, &m_settings, &m_windowManager})
            pids.append(QString::number((*process)->processId()));
        return WorkProgress::waitWhileWorking(done, pids);
    };
    // Both panels placed: the launcher dock on the bottom edge, and the top
    // panel's band the only one reserved.
    const auto placed = [&] {
        const std::optional<DesktopInfo::DockWindow> dock = launcherDock();
        return dock && dock->struts == DesktopInfo::Struts{}
        && desktop.screens().first().availableFrame == QRectF(0, 0, 1440, 873);
    };
    QVERIFY(settled(placed));

    // With the pointer elsewhere, as the user keeps it most of the time.
    m_x11->warpTo(QPoint(rootSize.width() / 2, rootSize.height() / 2));
    X11DesktopInfo::Options following = options;
    following.followsChanges = true;
    DockProbe probe(std::make_unique<X11DesktopInfo>(following), std::chrono::milliseconds(50));
    probe.start();
    // The dock's frame and the geometry measured from it, read together: the
    // panel may still be laying its launchers out.
    struct OnDock
    {
        QRectF frame;
        DockGeometry geometry;
    };
    const auto measured = [&]() -> std::optional<OnDock> {
        const std::optional<DesktopInfo::DockWindow> dock = launcherDock();
        const std::optional<DockGeometry> g = DockGeometry::current(desktop, probe);
        const bool onIt = dock && g && g->isExact && g->groundY == dock->frame.y() + dock->frame.height() + 2
            && g->pillMinX == dock->frame.x() - 6 && g->pillMaxX == dock->frame.x() + dock->frame.width() + 6;
        return onIt ? std::optional(OnDock{dock->frame, *g}) : std::nullopt;
    };
    // What was seen instead, should the wait fail.
    const auto seen = [&] {
        QString text;
        for (const DesktopInfo::DockWindow &d : desktop.dockWindows())
            text += QStringLiteral("panel %1x%2 at %3,%4; ")
                        .arg(d.frame.width())
                        .arg(d.frame.height())
                        .arg(d.frame.x())
                        .arg(d.frame.y());
        if (const std::optional<DockGeometry> g = DockGeometry::current(desktop, probe))
            text += QStringLiteral("ground %1, pill %2…%3, exact %4")
                        .arg(g->groundY)
                        .arg(g->pillMinX)
                        .arg(g->pillMaxX)
                        .arg(g->isExact);
        return text.toUtf8();
    };
    // What the wait saw is what is checked: the dock may move again after.
    std::optional<OnDock> found;
    QVERIFY2(settled([&] { return (found = measured()).has_value(); }), seen().constData());
    const QRectF dock = found->frame;
    qInfo("Xfce's launcher dock %gx%g at %g,%g (desktop points, y up)", dock.width(), dock.height(), dock.x(),
          dock.y());

    // The board stands on the dock's top edge at its left end, clear of it.
    BoardPlacement::Inputs inputs;
    inputs.geometry = found->geometry;
    const QRectF board(BoardPlacement::boardOrigin(inputs), BoardPlacement::boardSize(inputs));
    QVERIFY(!board.intersects(dock));
    const double top = dock.y() + dock.height();
    QVERIFY2(board.y() > top && board.y() <= top + 4, qPrintable(QString::number(board.y())));
    QVERIFY2(std::abs(board.x() - dock.x()) <= 10, qPrintable(QString::number(board.x())));

    // The active window over the dock hides it (Xfce hides it
    // "intelligently"): the ground falls back to the screen's edge, and
    // comes back with the dock once the window moves off it.
    const xcb_window_t cover = m_x11->createClientWindow(QRect(200, 500, 1000, 380));
    const std::optional<DockGeometry> estimate(DockGeometry{desktop.screens().first(), 3, 460, 980, false});
    QVERIFY2(settled([&] { return DockGeometry::current(desktop, probe) == estimate; }), seen().constData());
    const uint32_t higher[] = {200, 100};
    xcb_configure_window(m_x11->connection(), cover, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, higher);
    m_x11->sync();
    QVERIFY2(settled([&] { return measured().has_value(); }), seen().constData());
    xcb_destroy_window(m_x11->connection(), cover);
    m_x11->sync();
}

void TestDockDesktopsX11::boardBesidePanelAtRightEnd_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<QString>("panel");

    QTest::newRow("tint2 at the bottom right, openbox") << QStringLiteral("openbox") << QStringLiteral("tint2");
    QTest::newRow("trayer at the right end, openbox") << QStringLiteral("openbox") << QStringLiteral("trayer");
    QTest::newRow("trayer at the right end, xfwm4") << QStringLiteral("xfwm4") << QStringLiteral("trayer");
}

void TestDockDesktopsX11::boardBesidePanelAtRightEnd()
{
    QFETCH(QString, manager);
    QFETCH(QString, panel);
    if (!X11TestServer::installed(manager))
        VELBO_MISSING_TOOL("the window manager is not installed");
    if (!X11TestServer::installed(panel))
        VELBO_MISSING_TOOL("the panel is not installed");
    m_windowManager = server->launchWindowManager(manager);
    QVERIFY2(m_windowManager, qPrintable(manager));
    // 200 points wide at the right end of the bottom edge. tint2 reserves its
    // band; trayer reserves none and stands on the edge.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    if (panel == QLatin1String("tint2")) {
        QFile shipped(QStringLiteral("/etc/xdg/tint2/tint2rc"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(shipped.readAll());
        text.replace(QRegularExpression(QStringLiteral("^panel_size = .*$"), QRegularExpression::MultilineOption),
                     QStringLiteral("panel_size = 200 30"));
        text.replace(QRegularExpression(QStringLiteral("^panel_position = .*$"), QRegularExpression::MultilineOption),
                     QStringLiteral("panel_position = bottom right horizontal"));
        QFile file(config.filePath(QStringLiteral("tint2rc")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0);
        file.close();
        m_panel = server->launch(QStringLiteral("tint2"), {QStringLiteral("-c"), file.fileName()});
    } else {
        m_panel = server->launchTrayHost({QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                                          QStringLiteral("right"), QStringLiteral("--widthtype"),
                                          QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("200"),
                                          QStringLiteral("--height"), QStringLiteral("32")});
    }
    QVERIFY(m_panel);
    // With the pointer elsewhere, as the user keeps it most of the time.
    m_x11->warpTo(QPoint(rootSize.width() / 2, rootSize.height() / 2));

    X11DesktopInfo::Options options;
    options.displayName = server->display();
    X11DesktopInfo desktop(options);
    QVERIFY(desktop.isConnected());
    // Sampled at each look, the desktop read afresh.
    DockProbe probe(std::make_unique<X11DesktopInfo>(options));
    std::optional<DockGeometry> g;
    const auto onPanel = [&] {
        probe.sample();
        g = DockGeometry::current(desktop, probe);
        return g && g->isExact && g->pillMinX == rootSize.width() - 206.0 && g->pillMaxX == rootSize.width() + 6.0;
    };
    const auto seen = [&] {
        return g ? QStringLiteral("ground %1, pill %2…%3, exact %4")
                       .arg(g->groundY)
                       .arg(g->pillMinX)
                       .arg(g->pillMaxX)
                       .arg(g->isExact)
                       .toUtf8()
                 : QByteArray("no geometry");
    };
    QVERIFY2(QTest::qWaitFor(onPanel, startTimeoutMs), seen().constData());
    qInfo("%s", seen().constData());

    // The board rests on the panel, wholly on the screen with its controls,
    // flush with the right edge.
    BoardPlacement::Inputs inputs;
    inputs.geometry = g;
    const QString off = offScreen(inputs);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    const QPointF origin = BoardPlacement::boardOrigin(inputs);
    QCOMPARE(origin.y(), g->groundY + 1);
    QCOMPARE(origin.x() + BoardPlacement::boardSize(inputs).width(), double(rootSize.width()));
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestDockDesktopsX11, QGuiApplication>(argc, argv, rootSize, server);
}

#include "tst_dockdesktops_x11.moc"

// The dock probe against a real X server: a private Xvfb, openbox as the
// window manager and velbo-dockpanel as the panel, all started here.

#include "MissingTool.h"
#include "DockGeometry.h"
#include "DockProbe.h"
#include "WorkProgress.h"
#include "X11DesktopInfo.h"
#include "X11TestServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

const QSize rootSize(1440, 900);
const QRectF laptop(0, 0, 1440, 900);
// 640 × 48 at x 400 on the bottom edge, reserving its height.
const QRectF panelFrame(400, 0, 640, 48);
const QStringList panelArguments{QStringLiteral("dock"), QStringLiteral("400"), QStringLiteral("640"),
                                 QStringLiteral("48")};

X11TestServer *server = nullptr;

} // namespace

class TestDockProbeX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void bareServerFallsBack();
    void panelWithoutWindowManager();
    void ownPanelIsIgnored();
    void panelUnderWindowManager();
    void runningApplicationsCountByClass();
    void panelGoneFallsBack();
    void windowManagerGone();

private:
    X11DesktopInfo::Options options() const;

    std::unique_ptr<X11DesktopInfo> m_desktop;
    std::unique_ptr<DockProbe> m_probe;
    std::unique_ptr<QProcess> m_panel;
    std::unique_ptr<QProcess> m_windowManager;
    std::vector<std::unique_ptr<QProcess>> m_windows;
};

X11DesktopInfo::Options TestDockProbeX11::options() const
{
    X11DesktopInfo::Options o;
    o.displayName = server->display();
    return o;
}

void TestDockProbeX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_desktop = std::make_unique<X11DesktopInfo>(options());
    QVERIFY(m_desktop->isConnected());
    // The probe samples on its own connection, which follows the desktop's
    // changes as the application's does; m_desktop asks each time.
    X11DesktopInfo::Options following = options();
    following.followsChanges = true;
    m_probe = std::make_unique<DockProbe>(std::make_unique<X11DesktopInfo>(following), std::chrono::milliseconds(50));
}

void TestDockProbeX11::cleanupTestCase()
{
    m_probe.reset();
    for (auto &window : m_windows)
        X11TestServer::stopProcess(*window);
    if (m_panel)
        X11TestServer::stopProcess(*m_panel);
    if (m_windowManager)
        X11TestServer::stopProcess(*m_windowManager);
}

void TestDockProbeX11::bareServerFallsBack()
{
    const QList<DesktopInfo::Screen> screens = m_desktop->screens();
    QCOMPARE(screens.size(), 1);
    QCOMPARE(screens[0].frame, laptop);
    QCOMPARE(screens[0].availableFrame, laptop);
    QVERIFY(!screens[0].name.isEmpty());
    // No EDID on a virtual output: its name identifies it.
    QCOMPARE(screens[0].persistentID, std::optional(screens[0].name));
    QVERIFY(m_desktop->dockWindows().isEmpty());
    QVERIFY(!m_desktop->workArea());

    QCOMPARE(m_probe->current(), (DockProbe::Sample{false, std::nullopt}));
    const std::optional<DockGeometry> g = DockGeometry::current(*m_desktop, *m_probe);
    QVERIFY(g);
    QCOMPARE(g->groundY, 3.0);
    QCOMPARE(g->pillMinX, 460.0);
    QCOMPARE(g->pillMaxX, 980.0);
    QVERIFY(!g->isExact);
}

void TestDockProbeX11::panelWithoutWindowManager()
{
    m_panel = server->launchPanel(panelArguments);
    QVERIFY(m_panel);

    // No client list without a window manager: found among the root's children.
    const QList<DesktopInfo::DockWindow> docks = m_desktop->dockWindows();
    QCOMPARE(docks.size(), 1);
    QCOMPARE(docks[0].frame, panelFrame);
    QCOMPARE(docks[0].struts, (DesktopInfo::Struts{0, 0, 0, 48}));
    const QList<DesktopInfo::Screen> screens = m_desktop->screens();
    QCOMPARE(screens.size(), 1);
    QCOMPARE(screens.first().availableFrame, QRectF(0, 48, 1440, 852));
    // Read together, as the probe reads them: the same answers.
    QCOMPARE(m_desktop->snapshot(), (DesktopInfo::Snapshot{screens, docks}));

    const std::optional<DockGeometry> g = DockGeometry::current(*m_desktop, DockProbe::Sample{true, panelFrame});
    QVERIFY(g);
    QCOMPARE(g->groundY, 50.0);
    QCOMPARE(g->pillMinX, 394.0);
    QCOMPARE(g->pillMaxX, 1046.0);
    QVERIFY(g->isExact);
}

void TestDockProbeX11::ownPanelIsIgnored()
{
    QVERIFY(m_panel);
    X11DesktopInfo::Options o = options();
    o.ownPid = m_panel->processId();
    X11DesktopInfo asPanel(o);
    QVERIFY(asPanel.dockWindows().isEmpty());
    QCOMPARE(m_desktop->dockWindows().size(), 1);
}

void TestDockProbeX11::panelUnderWindowManager()
{
    VELBO_REQUIRE_PROGRAM("openbox");
    QVERIFY(m_panel);
    m_windowManager = server->launchWindowManager();
    QVERIFY(m_windowManager);
    // openbox publishes the work area once it manages the screen.
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop->workArea().has_value(), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->workArea(), std::optional(QRectF(0, 48, 1440, 852)), WorkProgress::hungMs);

    QSignalSpy spy(m_probe.get(), &DockProbe::changed);
    m_probe->start();
    // The probe's first sample, on the bare server, found no panel: this is a change.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, WorkProgress::hungMs);
    QCOMPARE(m_probe->last(), (DockProbe::Sample{true, panelFrame}));

    const std::optional<DockGeometry> g = DockGeometry::current(*m_desktop, *m_probe);
    QVERIFY(g);
    QVERIFY(g->isExact);
    QCOMPARE(g->groundY, 50.0);
    QCOMPARE(g->pillMinX, 394.0);
    QCOMPARE(g->pillMaxX, 1046.0);
    const QList<DesktopInfo::Screen> screens = m_desktop->screens();
    QCOMPARE(screens.size(), 1);
    QCOMPARE(DockGeometry::on(screens.first(), true, *m_desktop, *m_probe), *g);
    QCOMPARE(m_desktop->snapshot(), (DesktopInfo::Snapshot{screens, m_desktop->dockWindows()}));
    // The overlay lays out from the screens the probe's sample saw.
    QCOMPARE(m_probe->screens(), screens);
}

void TestDockProbeX11::runningApplicationsCountByClass()
{
    if (!m_windowManager)
        VELBO_MISSING_TOOL("needs the window manager");
    QCOMPARE(m_desktop->estimateInputs().extra, 0);
    for (const char *cls : {"Alpha", "Alpha", "Beta"}) {
        m_windows.push_back(server->launchPanel({QStringLiteral("normal"), QString::fromLatin1(cls)}));
        QVERIFY(m_windows.back());
    }
    // Managed clients, whatever their map state; the panel is no application.
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->estimateInputs(), (DesktopInfo::EstimateInputs{0, 0, 2, std::nullopt}),
                              WorkProgress::hungMs);
}

void TestDockProbeX11::panelGoneFallsBack()
{
    QVERIFY(m_panel);
    if (!m_probe->sampled())
        m_probe->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_probe->sampled(), WorkProgress::hungMs);
    QSignalSpy spy(m_probe.get(), &DockProbe::changed);
    QThread *announcedOn = nullptr;
    // The connection ends with this function, the probe lives on.
    QObject scope;
    connect(m_probe.get(), &DockProbe::changed, &scope, [&] { announcedOn = QThread::currentThread(); });

    X11TestServer::stopProcess(*m_panel);
    m_panel.reset();
    // The manager gives the panel's band back a moment after the panel goes,
    // so a sample in between may still see the band reserved: one change or
    // two, ending with the panel gone.
    QTRY_COMPARE_WITH_TIMEOUT(m_probe->last(), (DockProbe::Sample{false, std::nullopt}), WorkProgress::hungMs);
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 1, WorkProgress::hungMs);
    QCOMPARE(announcedOn, QThread::currentThread());

    const std::optional<DockGeometry> g = DockGeometry::current(*m_desktop, *m_probe);
    QVERIFY(g);
    QCOMPARE(g->groundY, 3.0);
    QCOMPARE(g->pillMinX, 460.0);
    QCOMPARE(g->pillMaxX, 980.0);
    QVERIFY(!g->isExact);

    // Later samples find the same and stay quiet: a change found here would
    // be announced by the time the queued calls are delivered.
    QCoreApplication::sendPostedEvents(m_probe.get());
    const qsizetype announced = spy.count();
    const DockProbe::Sample now = m_probe->last();
    for (int i = 0; i < 3; ++i)
        m_probe->sample();
    QCoreApplication::sendPostedEvents(m_probe.get());
    QCOMPARE(m_probe->last(), now);
    QCOMPARE(spy.count(), announced);
}

void TestDockProbeX11::windowManagerGone()
{
    if (!m_windowManager)
        VELBO_MISSING_TOOL("needs the window manager");
    // Killed, openbox leaves its client list and work area on the root window.
    m_windowManager->kill();
    QVERIFY(m_windowManager->waitForFinished());
    m_panel = server->launchPanel(panelArguments);
    QVERIFY(m_panel);

    QList<DesktopInfo::DockWindow> docks;
    QTRY_COMPARE_WITH_TIMEOUT((docks = m_desktop->dockWindows()).size(), 1, WorkProgress::hungMs);
    QCOMPARE(docks.first().frame, panelFrame);
    QVERIFY(!m_desktop->workArea());
    QTRY_COMPARE_WITH_TIMEOUT(m_probe->last(), (DockProbe::Sample{true, panelFrame}), WorkProgress::hungMs);
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestDockProbeX11, QGuiApplication>(argc, argv, rootSize, server);
}

#include "tst_dockprobe_x11.moc"

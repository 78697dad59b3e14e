// The board's ground on the desktops users run, each with its own taskbar: a
// private Xvfb, then per row a window manager (and tint2 where the manager
// brings no bar), all started here and stopped by their PIDs.
//
// Their taskbars tell of themselves in different ways: openbox lists tint2
// as a client of the dock type; i3 lists no panel at all and frames it;
// icewm's and fluxbox's own bars are unmanaged windows of no type that only
// the work area's bottom band points at.

#include "MissingTool.h"

#include "DockGeometry.h"
#include "DockProbe.h"
#include "X11DesktopInfo.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include <QGuiApplication>
#include <QTest>

namespace {

const QSize rootSize(1440, 900);
constexpr int startTimeoutMs = 10000;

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

private:
    std::unique_ptr<X11Probe> m_x11;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_panel;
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
    for (auto *process : {&m_panel, &m_windowManager}) {
        if (*process)
            X11TestServer::stopProcess(**process);
        process->reset();
    }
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

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestDockDesktopsX11, QGuiApplication>(argc, argv, rootSize, server);
}

#include "tst_dockdesktops_x11.moc"

// The dock probe on a desktop source that follows the X server's change
// events: a panel appearing, moving its strut and going, under no window
// manager and under openbox, and a change of screen through RandR all reach
// the probe's samples. The waits are far shorter than the source's periodic
// full read, so only the events can bring the changes in time; what no event
// tells of waits for that full read.

#include "DockGeometry.h"
#include "DockProbe.h"
#include "MissingTool.h"
#include "WorkProgress.h"
#include "X11DesktopInfo.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

const QSize rootSize(1440, 900);
const QByteArray mapped("mapped");
// A launcher dock reserving nothing: 300 × 49 at x 400 on the bottom edge.
const QStringList launcherArguments{QStringLiteral("launcher"), QStringLiteral("400"), QStringLiteral("300"),
                                    QStringLiteral("49")};
const QRectF launcherFrame(400, 0, 300, 49);

X11TestServer *server = nullptr;

template<typename R>
struct Freed
{
    R *reply = nullptr;
    ~Freed() { std::free(reply); }
    R *operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// The primary output shows `size` from the top-left corner, and the root
// window is that size: as when a monitor is swapped for a smaller one.
bool setScreenSize(const QByteArray &display, QSize size)
{
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    bool done = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        const Freed<xcb_randr_get_screen_resources_current_reply_t> resources{
            xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr)};
        if (resources && resources->num_outputs > 0 && resources->num_crtcs > 0) {
            xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(resources.reply)[0];
            const xcb_randr_crtc_t crtc = xcb_randr_get_screen_resources_current_crtcs(resources.reply)[0];
            const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            xcb_randr_mode_info_t info{};
            info.width = uint16_t(size.width());
            info.height = uint16_t(size.height());
            info.dot_clock = uint32_t(size.width() * size.height() * 60);
            info.hsync_start = info.hsync_end = info.htotal = info.width;
            info.vsync_start = info.vsync_end = info.vtotal = info.height;
            info.name_len = uint16_t(name.size());
            const Freed<xcb_randr_create_mode_reply_t> mode{xcb_randr_create_mode_reply(
                c, xcb_randr_create_mode(c, root, info, uint32_t(name.size()), name.constData()), nullptr)};
            if (mode) {
                xcb_randr_add_output_mode(c, output, mode->mode);
                const Freed<xcb_randr_set_crtc_config_reply_t> set{xcb_randr_set_crtc_config_reply(
                    c,
                    xcb_randr_set_crtc_config(c, crtc, XCB_CURRENT_TIME, resources->config_timestamp, 0, 0, mode->mode,
                                              XCB_RANDR_ROTATION_ROTATE_0, 1, &output),
                    nullptr)};
                const Freed<xcb_generic_error_t> error{xcb_request_check(
                    c,
                    xcb_randr_set_screen_size_checked(c, root, uint16_t(size.width()), uint16_t(size.height()),
                                                      uint32_t(size.width() / 4), uint32_t(size.height() / 4)))};
                done = set && set->status == XCB_RANDR_SET_CONFIG_SUCCESS && !error;
            }
        }
    }
    xcb_disconnect(c);
    return done;
}

} // namespace

class TestDesktopChangesX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void panelAppears();
    void panelMovesItsStrut_data();
    void panelMovesItsStrut();
    void panelGoes();
    void windowTurnsIntoPanel();
    void launcherDockHides_data();
    void launcherDockHides();
    void launcherDockUnderPointer();
    void screenChanges();

private:
    X11DesktopInfo::Options following() const;
    std::unique_ptr<QProcess> launchPanel(const QStringList &arguments);
    // Sends a command to a panel and waits until it is carried out.
    static void send(QProcess &panel, const QByteArray &command);
    void expectPanel(const QRectF &frame, double reserved);
    // The primary screen as the probe's last sample saw it.
    DesktopInfo::Screen firstScreen() const;
    // The ground as the probe's last sample gives it.
    std::optional<DockGeometry> ground() const;
    // Where vehicles stand on the launcher dock, and along the screen's edge.
    DockGeometry onLauncher() const;
    DockGeometry alongTheEdge() const;

    std::unique_ptr<DockProbe> m_probe;
    std::unique_ptr<QProcess> m_panel;
    std::unique_ptr<QProcess> m_windowManager;
};

void TestDesktopChangesX11::initTestCase()
{
    if (!server || !server->isRunning())
        VELBO_MISSING_TOOL("Xvfb is not installed or did not start");
    m_probe = std::make_unique<DockProbe>(std::make_unique<X11DesktopInfo>(following()), std::chrono::milliseconds(50));
    m_probe->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_probe->sampled(), WorkProgress::hungMs);
    QCOMPARE(m_probe->last(), (DockProbe::Sample{false, std::nullopt}));
}

void TestDesktopChangesX11::cleanupTestCase()
{
    m_probe.reset();
    if (m_panel)
        X11TestServer::stopProcess(*m_panel);
    if (m_windowManager)
        X11TestServer::stopProcess(*m_windowManager);
}

X11DesktopInfo::Options TestDesktopChangesX11::following() const
{
    X11DesktopInfo::Options options;
    options.displayName = server->display();
    options.followsChanges = true;
    return options;
}

std::unique_ptr<QProcess> TestDesktopChangesX11::launchPanel(const QStringList &arguments)
{
    return server->launch(QStringLiteral(VELBO_DOCKPANEL_PATH), arguments, mapped);
}

void TestDesktopChangesX11::send(QProcess &panel, const QByteArray &command)
{
    panel.readAllStandardOutput();
    panel.write(command + '\n');
    QByteArray out;
    while (!out.contains("done") && panel.waitForReadyRead(WorkProgress::hungMs))
        out += panel.readAllStandardOutput();
    QVERIFY(out.contains("done"));
}

DesktopInfo::Screen TestDesktopChangesX11::firstScreen() const
{
    const QList<DesktopInfo::Screen> screens = m_probe->screens();
    return screens.isEmpty() ? DesktopInfo::Screen{} : screens.first();
}

std::optional<DockGeometry> TestDesktopChangesX11::ground() const
{
    return DockGeometry::current(m_probe->desktop(), m_probe->last());
}

DockGeometry TestDesktopChangesX11::onLauncher() const
{
    return {firstScreen(), 51, 394, 706, true};
}

DockGeometry TestDesktopChangesX11::alongTheEdge() const
{
    return {firstScreen(), 3, 460, 980, false};
}

void TestDesktopChangesX11::expectPanel(const QRectF &frame, double reserved)
{
    QTRY_COMPARE_WITH_TIMEOUT(m_probe->last(), (DockProbe::Sample{true, frame}), WorkProgress::hungMs);
    const QRectF available(0, reserved, rootSize.width(), rootSize.height() - reserved);
    QTRY_COMPARE_WITH_TIMEOUT(firstScreen().availableFrame, available, WorkProgress::hungMs);
    // The source's own list follows its events, not the probe's samples.
    QList<DesktopInfo::DockWindow> docks;
    QTRY_COMPARE_WITH_TIMEOUT((docks = m_probe->desktop().dockWindows()).size(), 1, WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT((docks = m_probe->desktop().dockWindows()).value(0).struts,
                              (DesktopInfo::Struts{0, 0, 0, reserved}), WorkProgress::hungMs);
    QCOMPARE(docks.size(), 1);
}

void TestDesktopChangesX11::panelAppears()
{
    // Found among the root window's children: no window manager keeps a list.
    QSignalSpy spy(m_probe.get(), &DockProbe::changed);
    m_panel = launchPanel({QStringLiteral("dock"), QStringLiteral("400"), QStringLiteral("640"), QStringLiteral("48")});
    QVERIFY(m_panel);
    expectPanel(QRectF(400, 0, 640, 48), 48);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, WorkProgress::hungMs);
}

void TestDesktopChangesX11::panelMovesItsStrut_data()
{
    QTest::addColumn<bool>("managed");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("without a window manager") << false << 200 << 800 << 60;
    // openbox lists the panel among its clients and keeps a work area.
    QTest::newRow("under a window manager") << true << 100 << 900 << 40;
}

void TestDesktopChangesX11::panelMovesItsStrut()
{
    QFETCH(bool, managed);
    QFETCH(int, x);
    QFETCH(int, width);
    QFETCH(int, height);
    if (managed && !m_windowManager) {
        if (!X11TestServer::installed(QStringLiteral("openbox")))
            VELBO_MISSING_TOOL("openbox is not installed");
        m_windowManager = server->launch(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(m_windowManager);
        QTRY_VERIFY_WITH_TIMEOUT(m_probe->desktop().workArea().has_value(), WorkProgress::hungMs);
    }
    QVERIFY(m_panel);
    QSignalSpy spy(m_probe.get(), &DockProbe::changed);
    send(*m_panel, QStringLiteral("move %1 %2 %3").arg(x).arg(width).arg(height).toLatin1());
    expectPanel(QRectF(x, 0, width, height), height);
    // Announced on the main thread after the sample is stored: wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 1, WorkProgress::hungMs);
    if (managed)
        QTRY_COMPARE_WITH_TIMEOUT(m_probe->desktop().workArea(), std::optional(QRectF(0, height, 1440, 900 - height)),
                                  WorkProgress::hungMs);
}

void TestDesktopChangesX11::panelGoes()
{
    QVERIFY(m_panel);
    QSignalSpy spy(m_probe.get(), &DockProbe::changed);
    X11TestServer::stopProcess(*m_panel);
    m_panel.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_probe->last(), (DockProbe::Sample{false, std::nullopt}), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(firstScreen().availableFrame, QRectF(QPointF(0, 0), rootSize), WorkProgress::hungMs);
    // Under the window manager the panel may go in two steps (unmapped, then
    // unlisted), each a sample of its own.
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 1, WorkProgress::hungMs);
}

void TestDesktopChangesX11::windowTurnsIntoPanel()
{
    // Only panels are watched for their properties: an ordinary window that
    // becomes one later is found by the periodic full read.
    X11DesktopInfo::Options options = following();
    options.fullReadEvery = std::chrono::milliseconds(300);
    DockProbe probe(std::make_unique<X11DesktopInfo>(options), std::chrono::milliseconds(50));
    std::unique_ptr<QProcess> window = launchPanel({QStringLiteral("normal"), QStringLiteral("Gamma")});
    QVERIFY(window);
    probe.start();
    QTRY_VERIFY_WITH_TIMEOUT(probe.sampled(), WorkProgress::hungMs);
    QCOMPARE(probe.last().showing, false);
    send(*window, "dock");
    QTRY_VERIFY_WITH_TIMEOUT(probe.last().showing, WorkProgress::hungMs);
    QVERIFY(probe.last().frame);
    X11TestServer::stopProcess(*window);
    QTRY_COMPARE_WITH_TIMEOUT(probe.last(), (DockProbe::Sample{false, std::nullopt}), WorkProgress::hungMs);
}

void TestDesktopChangesX11::launcherDockHides_data()
{
    QTest::addColumn<QByteArray>("hide");
    QTest::addColumn<QByteArray>("show");
    QTest::newRow("unmapped") << QByteArray("hide") << QByteArray("show");
    QTest::newRow("moved below the screen") << QByteArray("place 400 969") << QByteArray("place 400 851");
    QTest::newRow("lowered partly off the screen") << QByteArray("place 400 870") << QByteArray("place 400 851");
    QTest::newRow("lifted off the bottom edge") << QByteArray("place 400 800") << QByteArray("place 400 851");
    // What Xfce's dock leaves on the edge when it hides: a handle, not a panel.
    QTest::newRow("shrunk to a strip") << QByteArray("move 400 300 3") << QByteArray("move 400 300 49");
}

void TestDesktopChangesX11::launcherDockHides()
{
    QFETCH(QByteArray, hide);
    QFETCH(QByteArray, show);
    const X11Probe x11(server->display());
    QVERIFY(x11.isConnected());
    // The pointer elsewhere: the dock shows by itself.
    x11.warpTo(QPoint(720, 300));
    std::unique_ptr<QProcess> launcher = launchPanel(launcherArguments);
    QVERIFY(launcher);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe->last(), (DockProbe::Sample{true, launcherFrame}), WorkProgress::hungMs);
    // No band reserved, and yet the vehicles stand on it.
    QCOMPARE(firstScreen().availableFrame, QRectF(QPointF(0, 0), rootSize));
    QCOMPARE(ground(), std::optional(onLauncher()));

    send(*launcher, hide);
    QTRY_COMPARE_WITH_TIMEOUT(ground(), std::optional(alongTheEdge()), WorkProgress::hungMs);
    send(*launcher, show);
    QTRY_COMPARE_WITH_TIMEOUT(ground(), std::optional(onLauncher()), WorkProgress::hungMs);
    X11TestServer::stopProcess(*launcher);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe->last(), (DockProbe::Sample{false, std::nullopt}), WorkProgress::hungMs);
}

void TestDesktopChangesX11::launcherDockUnderPointer()
{
    const X11Probe x11(server->display());
    QVERIFY(x11.isConnected());
    // A panel that hides whenever the pointer leaves it shows only under
    // the pointer: seen so, the dock does not count.
    x11.warpTo(QPoint(550, 880));
    std::unique_ptr<QProcess> launcher = launchPanel(launcherArguments);
    QVERIFY(launcher);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe->last(), (DockProbe::Sample{true, std::nullopt}), WorkProgress::hungMs);
    for (int i = 0; i < 3; ++i)
        m_probe->sample();
    QCOMPARE(m_probe->last(), (DockProbe::Sample{true, std::nullopt}));
    QCOMPARE(ground(), std::optional(alongTheEdge()));

    // Left on screen with the pointer elsewhere, it is kept: it counts, and
    // the pointer coming back over it changes nothing.
    x11.warpTo(QPoint(720, 300));
    QTRY_COMPARE_WITH_TIMEOUT(ground(), std::optional(onLauncher()), WorkProgress::hungMs);
    x11.warpTo(QPoint(550, 880));
    for (int i = 0; i < 3; ++i)
        m_probe->sample();
    QCOMPARE(ground(), std::optional(onLauncher()));
    X11TestServer::stopProcess(*launcher);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe->last(), (DockProbe::Sample{false, std::nullopt}), WorkProgress::hungMs);
}

void TestDesktopChangesX11::screenChanges()
{
    const QSize smaller(1280, 800);
    QVERIFY(setScreenSize(server->display(), smaller));
    QTRY_COMPARE_WITH_TIMEOUT(firstScreen().frame, QRectF(QPointF(0, 0), smaller), WorkProgress::hungMs);
    // A panel on the new screen is measured against it.
    m_panel = launchPanel({QStringLiteral("dock"), QStringLiteral("300"), QStringLiteral("500"), QStringLiteral("50")});
    QVERIFY(m_panel);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe->last(), (DockProbe::Sample{true, QRectF(300, 0, 500, 50)}),
                              WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(firstScreen().availableFrame, QRectF(0, 50, 1280, 750), WorkProgress::hungMs);
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestDesktopChangesX11, QGuiApplication>(argc, argv, rootSize, server);
}

#include "tst_desktopchanges_x11.moc"

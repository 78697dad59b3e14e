// The board's window against a real X server: a private Xvfb, then a
// compositor (xcompmgr), a window manager (openbox) and a panel
// (velbo-dockpanel), each started here and stopped by its PID.

#include "MissingTool.h"
#include "StoreFixture.h"
#include "WorkProgress.h"

#include "DockProbe.h"
#include "FakeClock.h"
#include "L.h"
#include "OverlayController.h"
#include "OverlayScene.h"
#include "OverlayWindow.h"
#include "X11DesktopInfo.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include <QApplication>
#include <QTest>

#include <xcb/xcb.h>

using namespace StoreFixture;

namespace {

const QSize rootSize(1440, 900);
const QStringList panelArguments{QStringLiteral("dock"), QStringLiteral("400"), QStringLiteral("640"),
                                 QStringLiteral("48")};
// Without a panel: a stretch of 520 points centred, the ground 3 up.
const QPointF fallbackOrigin(470, 4);
// At the panel: its left end less 6, plus 10; its top plus 2, plus 1.
const QPointF panelOrigin(404, 51);

X11TestServer *server = nullptr;

QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A window of its own beside the controller's, over the whole screen, with
// a 250 × 120 board at (100, 100): top-down at (100, 680).
std::unique_ptr<OverlayWindow> ownWindow()
{
    auto window = std::make_unique<OverlayWindow>(WindowShaper::createNative());
    window->setScreenFrame(QRect(QPoint(0, 0), rootSize));
    window->setBoardRect(QRectF(100, 100, 250, 120));
    window->setBoardPicture(solid(QSize(250, 120), Qt::darkGray));
    return window;
}

} // namespace

class TestOverlayWindowX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void bareServerCutsWindowToBoard();
    void bareServerCutsWindowToSprites();
    void acceptsMouseTakesClicks();
    void compositorShowsWholeWindow();
    void boardStandsAtPanel();
    void boardFollowsPanelAway();
    void onlyFullScreenTakesFocus();

private:
    X11DesktopInfo::Options options() const;
    xcb_window_t window() const { return xcb_window_t(m_overlay->window()->winId()); }

    // Reads the windows over the test's own connection, as any other client sees them.
    std::unique_ptr<X11Probe> m_x11;
    std::unique_ptr<Rig> m_rig;
    std::unique_ptr<X11DesktopInfo> m_desktop;
    std::unique_ptr<DockProbe> m_probe;
    std::unique_ptr<OverlayController> m_overlay;
    std::unique_ptr<QProcess> m_compositor;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_panel;
};

X11DesktopInfo::Options TestOverlayWindowX11::options() const
{
    X11DesktopInfo::Options o;
    o.displayName = server->display();
    return o;
}

void TestOverlayWindowX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    L::overrideForTesting(false);
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());

    m_rig = std::make_unique<Rig>();
    DepartureStore &store = m_rig->make();
    m_desktop = std::make_unique<X11DesktopInfo>(options());
    m_probe = std::make_unique<DockProbe>(std::make_unique<X11DesktopInfo>(options()), std::chrono::milliseconds(50));
    OverlayController::Services services;
    services.desktop = m_desktop.get();
    services.clock = &m_rig->clock;
    services.defaults = m_rig->defaults();
    m_overlay = std::make_unique<OverlayController>(store, *m_probe, std::move(services));
    m_overlay->start();
}

void TestOverlayWindowX11::cleanupTestCase()
{
    m_overlay.reset();
    m_probe.reset();
    for (auto *process : {&m_panel, &m_windowManager, &m_compositor}) {
        if (*process)
            X11TestServer::stopProcess(**process);
    }
    m_x11.reset();
}

void TestOverlayWindowX11::bareServerCutsWindowToBoard()
{
    QVERIFY(m_overlay->window()->isVisible());
    QCOMPARE(m_overlay->window()->boardRect().topLeft(), fallbackOrigin);
    QCOMPARE(m_x11->rootGeometry(window()), QRect(QPoint(0, 0), rootSize));
    // Click-through: an empty input shape, whatever the window shows.
    QCOMPARE(m_x11->inputRectangles(window()), 0);
    // No compositor: only the board's own pixels show, no black screen.
    QRect extents;
    QVERIFY(m_x11->boundingShaped(window(), &extents));
    const QRect board = m_overlay->window()->paintedBoardRect();
    QVERIFY2(board.contains(extents),
             qPrintable(QStringLiteral("%1,%2 %3×%4")
                            .arg(extents.x())
                            .arg(extents.y())
                            .arg(extents.width())
                            .arg(extents.height())));
    QVERIFY(extents.width() > 240 && extents.height() > 120);
    QCOMPARE(board.top(), 900 - 4 - 127);
}

void TestOverlayWindowX11::bareServerCutsWindowToSprites()
{
    FakeClock clock;
    OverlayScene scene(clock);
    auto own = ownWindow();
    own->setScene(&scene);
    own->present();
    const auto w = xcb_window_t(own->winId());
    QRect extents;
    QTRY_VERIFY_WITH_TIMEOUT(m_x11->boundingShaped(w, &extents), WorkProgress::hungMs);
    QCOMPARE(extents, QRect(100, 680, 250, 120));

    // A vehicle far from the board: the cut takes it in.
    OverlayScene::Layer vehicle;
    vehicle.bounds = QSizeF(100, 40);
    vehicle.position = QPointF(900, 300);
    vehicle.image = solid(QSize(100, 40), Qt::red);
    const auto id = scene.add(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT((m_x11->boundingShaped(w, &extents), extents == QRect(100, 560, 900, 240)),
                             WorkProgress::hungMs);
    // The backdrop: the whole window.
    OverlayScene::Layer backdrop;
    backdrop.bounds = QSizeF(rootSize);
    backdrop.fill = Qt::black;
    const auto full = scene.add(backdrop);
    QTRY_VERIFY_WITH_TIMEOUT((m_x11->boundingShaped(w, &extents), extents == QRect(QPoint(0, 0), rootSize)),
                             WorkProgress::hungMs);
    scene.remove(full);
    scene.modify(id, [](OverlayScene::Layer &l) { l.hidden = true; });
    QTRY_VERIFY_WITH_TIMEOUT((m_x11->boundingShaped(w, &extents), extents == QRect(100, 680, 250, 120)),
                             WorkProgress::hungMs);
    // Click-through all along.
    QCOMPARE(m_x11->inputRectangles(w), 0);
}

void TestOverlayWindowX11::acceptsMouseTakesClicks()
{
    auto own = ownWindow();
    QList<QPointF> downs;
    QList<QPointF> ups;
    own->onDown = [&downs](QPointF p) { downs.append(p); };
    own->onUp = [&ups](QPointF p) { ups.append(p); };
    own->present();
    QVERIFY(QTest::qWaitForWindowExposed(own.get()));
    const auto w = xcb_window_t(own->winId());
    QCOMPARE(m_x11->inputRectangles(w), 0);

    own->setAcceptsMouse(true);
    QTRY_COMPARE_WITH_TIMEOUT(m_x11->inputExtents(w), QRect(QPoint(0, 0), rootSize), WorkProgress::hungMs);
    m_x11->sendButton(w, true, QPoint(150, 700));
    m_x11->sendButton(w, false, QPoint(150, 700));
    QTRY_COMPARE_WITH_TIMEOUT(ups.size(), 1, WorkProgress::hungMs);
    QCOMPARE(downs, QList<QPointF>{QPointF(150, 200)});
    QCOMPARE(ups, QList<QPointF>{QPointF(150, 200)});

    own->setAcceptsMouse(false);
    QTRY_COMPARE_WITH_TIMEOUT(m_x11->inputRectangles(w), 0, WorkProgress::hungMs);
}

void TestOverlayWindowX11::compositorShowsWholeWindow()
{
    VELBO_REQUIRE_PROGRAM("xcompmgr");
    m_compositor = server->launchCompositor();
    QVERIFY(m_compositor);
    // Noticed at the next layout.
    QTRY_VERIFY_WITH_TIMEOUT((m_overlay->layout(), !m_x11->boundingShaped(window())), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_x11->inputRectangles(window()), 0, WorkProgress::hungMs);
}

void TestOverlayWindowX11::boardStandsAtPanel()
{
    VELBO_REQUIRE_PROGRAM("openbox");
    m_windowManager = server->launchWindowManager();
    QVERIFY(m_windowManager);
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop->workArea().has_value(), WorkProgress::hungMs);
    m_panel = server->launchPanel(panelArguments);
    QVERIFY(m_panel);

    // The probe notices the panel; the board moves onto it.
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->window()->boardRect().topLeft(), panelOrigin, WorkProgress::hungMs);
    const std::optional<DockGeometry> onPanel = m_overlay->geometry();
    QVERIFY(onPanel);
    QVERIFY(onPanel->isExact);
    // Never framed by the manager, so in no taskbar or pager; still over the
    // whole screen and click-through, also when shown again.
    m_overlay->setBoardVisible(false);
    m_overlay->setBoardVisible(true);
    QTRY_COMPARE_WITH_TIMEOUT(m_x11->rootGeometry(window()), QRect(QPoint(0, 0), rootSize), WorkProgress::hungMs);
    QCOMPARE(m_x11->topLevelOf(window()), window());
    QVERIFY(!m_x11->stacking().contains(window()));
    // The shape is set again when the window is shown again.
    QTRY_COMPARE_WITH_TIMEOUT(m_x11->inputRectangles(window()), 0, WorkProgress::hungMs);
}

void TestOverlayWindowX11::boardFollowsPanelAway()
{
    if (!m_panel)
        VELBO_MISSING_TOOL("needs the panel");
    X11TestServer::stopProcess(*m_panel);
    m_panel.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->window()->boardRect().topLeft(), fallbackOrigin, WorkProgress::hungMs);
    const std::optional<DockGeometry> fallback = m_overlay->geometry();
    QVERIFY(fallback);
    QVERIFY(!fallback->isExact);
}

void TestOverlayWindowX11::onlyFullScreenTakesFocus()
{
    if (!m_windowManager)
        VELBO_MISSING_TOOL("needs the window manager");
    auto own = ownWindow();
    own->present();
    QVERIFY(QTest::qWaitForWindowExposed(own.get()));
    const auto w = xcb_window_t(own->winId());
    // At the dock a click must leave the focus where it is.
    QTRY_COMPARE_WITH_TIMEOUT(m_x11->inputHint(w), std::optional<bool>(false), WorkProgress::hungMs);

    own->setLevel(OverlayWindow::Level::fullScreen);
    own->activate();
    QTRY_COMPARE_WITH_TIMEOUT(m_x11->inputHint(w), std::optional<bool>(true), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), own.get(), WorkProgress::hungMs);

    own->setLevel(OverlayWindow::Level::aboveWindows);
    QTRY_COMPARE_WITH_TIMEOUT(m_x11->inputHint(w), std::optional<bool>(false), WorkProgress::hungMs);
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestOverlayWindowX11, QApplication>(argc, argv, rootSize, server);
}

#include "tst_overlaywindow_x11.moc"

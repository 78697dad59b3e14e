// The board under a real pointer and keyboard: a private Xvfb, input sent
// through the XTEST extension as a device's would be, the real pointer watch,
// click-through shape and focus. The pointer comes near and the buttons show,
// a click on the full-screen button enters full screen, Escape leaves it.

#include "MissingTool.h"
#include "StoreFixture.h"

#include "DockProbe.h"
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
using HoverLayout::Button;

namespace {

constexpr QSize rootSize(1440, 900);
constexpr uint8_t escapeKeycode = 9;
constexpr uint8_t leftButton = 1;
X11TestServer *server = nullptr;

} // namespace

class TestOverlayInteractionX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // First: no device motion yet, which would tell of a warp in the same
    // half second itself.
    void warpedPointerShowsButtons();
    void pointerNearShowsButtons();
    void clickEntersFullScreenAndEscapeLeaves();

private:
    // A point in the window's y-up points as the root window's pixels.
    QPoint onRoot(QPointF p) const { return {qRound(p.x()), rootSize.height() - qRound(p.y())}; }
    void moveTo(QPoint at) const { m_x11->moveTo(at); }
    void send(uint8_t type, uint8_t detail) const { m_x11->fakeInput(type, detail); }
    int inputRectangles() const;

    std::unique_ptr<X11Probe> m_x11;
    std::unique_ptr<Rig> m_rig;
    std::unique_ptr<X11DesktopInfo> m_desktop;
    std::unique_ptr<DockProbe> m_probe;
    std::unique_ptr<OverlayController> m_overlay;
};

void TestOverlayInteractionX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    L::overrideForTesting(false);
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
    if (!m_x11->hasXTest())
        VELBO_MISSING_TOOL("the X server has no XTEST");

    X11DesktopInfo::Options options;
    options.displayName = server->display();
    m_rig = std::make_unique<Rig>();
    DepartureStore &store = m_rig->make();
    m_desktop = std::make_unique<X11DesktopInfo>(options);
    m_probe = std::make_unique<DockProbe>(std::make_unique<X11DesktopInfo>(options), std::chrono::milliseconds(50));
    // The real clock: the pointer watch and the hover checks run as in use.
    OverlayController::Services services;
    services.desktop = m_desktop.get();
    services.defaults = m_rig->defaults();
    m_overlay = std::make_unique<OverlayController>(store, *m_probe, std::move(services));
    m_overlay->start();
    QVERIFY(QTest::qWaitForWindowExposed(m_overlay->window()));
}

void TestOverlayInteractionX11::cleanupTestCase()
{
    m_overlay.reset();
    m_probe.reset();
    m_x11.reset();
}

int TestOverlayInteractionX11::inputRectangles() const
{
    return m_x11->inputRectangles(xcb_window_t(m_overlay->window()->winId()));
}

void TestOverlayInteractionX11::pointerNearShowsButtons()
{
    const OverlayScene &scene = m_overlay->scene();
    const OverlayScene::LayerID close = m_overlay->buttonLayer(Button::close);
    moveTo(QPoint(5, 5));
    QTRY_VERIFY(!m_overlay->window()->acceptsMouse());
    QTRY_COMPARE(inputRectangles(), 0);
    QTRY_COMPARE(scene.targetOpacity(close), 0.0);

    // Over the board: the buttons fade in and the window takes the pointer.
    moveTo(onRoot(m_overlay->window()->boardRect().center()));
    QTRY_VERIFY(m_overlay->window()->acceptsMouse());
    QTRY_COMPARE(scene.targetOpacity(close), 1.0);
    QTRY_VERIFY(inputRectangles() > 0);

    // Away again: click-through.
    moveTo(QPoint(5, 5));
    QTRY_VERIFY(!m_overlay->window()->acceptsMouse());
    QTRY_COMPARE(inputRectangles(), 0);
    QTRY_COMPARE(scene.targetOpacity(close), 0.0);
}

void TestOverlayInteractionX11::warpedPointerShowsButtons()
{
    // Put there by a program, not moved by a device: no motion to hear of,
    // and no vehicle on stage to keep the board looking. The periodic check
    // finds it.
    QVERIFY(m_overlay->runs().empty());
    const OverlayScene &scene = m_overlay->scene();
    const OverlayScene::LayerID close = m_overlay->buttonLayer(Button::close);
    m_x11->warpTo(QPoint(5, 5));
    QTRY_VERIFY(!m_overlay->window()->acceptsMouse());
    QTRY_COMPARE(scene.targetOpacity(close), 0.0);

    m_x11->warpTo(onRoot(m_overlay->window()->boardRect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(m_overlay->window()->acceptsMouse(), 5000);
    QTRY_COMPARE(scene.targetOpacity(close), 1.0);
    QTRY_VERIFY(inputRectangles() > 0);

    m_x11->warpTo(QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!m_overlay->window()->acceptsMouse(), 5000);
    QTRY_COMPARE(scene.targetOpacity(close), 0.0);
}

void TestOverlayInteractionX11::clickEntersFullScreenAndEscapeLeaves()
{
    const QPoint full = onRoot(m_overlay->scene().frame(m_overlay->buttonLayer(Button::full)).center());
    moveTo(full);
    QTRY_VERIFY(m_overlay->window()->acceptsMouse());
    // The window takes the press only once the server has its input shape.
    QTRY_VERIFY(inputRectangles() > 0);
    send(XCB_BUTTON_PRESS, leftButton);
    send(XCB_BUTTON_RELEASE, leftButton);
    QTRY_VERIFY(m_overlay->isFullScreen());
    QTRY_VERIFY(m_overlay->window()->isActiveWindow());

    send(XCB_KEY_PRESS, escapeKeycode);
    send(XCB_KEY_RELEASE, escapeKeycode);
    QTRY_VERIFY(!m_overlay->isFullScreen());
    // Back at the dock, click-through once the pointer is away.
    moveTo(QPoint(5, 5));
    QTRY_VERIFY(!m_overlay->window()->acceptsMouse());
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestOverlayInteractionX11, QApplication>(argc, argv, rootSize, server);
}

#include "tst_overlayinteraction_x11.moc"

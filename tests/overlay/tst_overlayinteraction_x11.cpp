// The board under a real pointer and keyboard: a private Xvfb, input sent
// through the XTEST extension as a device's would be, the real pointer watch,
// click-through shape and focus. The pointer comes near and the buttons show,
// a click on the full-screen button enters full screen, Escape leaves it.

#include "MissingTool.h"
#include "WorkProgress.h"
#include "X11Board.h"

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
    std::unique_ptr<X11Board> m_board;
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

    // The real clock: the pointer watch and the hover checks run as in use.
    m_board = std::make_unique<X11Board>(server->display());
    m_board->overlay->start();
    QVERIFY(QTest::qWaitForWindowExposed(m_board->overlay->window()));
}

void TestOverlayInteractionX11::cleanupTestCase()
{
    m_board.reset();
    m_x11.reset();
}

int TestOverlayInteractionX11::inputRectangles() const
{
    return m_x11->inputRectangles(xcb_window_t(m_board->overlay->window()->winId()));
}

void TestOverlayInteractionX11::pointerNearShowsButtons()
{
    const OverlayScene &scene = m_board->overlay->scene();
    const OverlayScene::LayerID close = m_board->overlay->buttonLayer(Button::close);
    moveTo(QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->overlay->window()->acceptsMouse(), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(inputRectangles(), 0, WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(scene.targetOpacity(close), 0.0, WorkProgress::hungMs);

    // Over the board: the buttons fade in and the window takes the pointer.
    moveTo(onRoot(m_board->overlay->window()->boardRect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(m_board->overlay->window()->acceptsMouse(), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(scene.targetOpacity(close), 1.0, WorkProgress::hungMs);
    QTRY_VERIFY_WITH_TIMEOUT(inputRectangles() > 0, WorkProgress::hungMs);

    // Away again: click-through.
    moveTo(QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->overlay->window()->acceptsMouse(), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(inputRectangles(), 0, WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(scene.targetOpacity(close), 0.0, WorkProgress::hungMs);
}

void TestOverlayInteractionX11::warpedPointerShowsButtons()
{
    // Put there by a program, not moved by a device: no motion to hear of,
    // and no vehicle on stage to keep the board looking. The periodic check
    // finds it.
    QVERIFY(m_board->overlay->runs().empty());
    const OverlayScene &scene = m_board->overlay->scene();
    const OverlayScene::LayerID close = m_board->overlay->buttonLayer(Button::close);
    m_x11->warpTo(QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->overlay->window()->acceptsMouse(), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(scene.targetOpacity(close), 0.0, WorkProgress::hungMs);

    m_x11->warpTo(onRoot(m_board->overlay->window()->boardRect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(m_board->overlay->window()->acceptsMouse(), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(scene.targetOpacity(close), 1.0, WorkProgress::hungMs);
    QTRY_VERIFY_WITH_TIMEOUT(inputRectangles() > 0, WorkProgress::hungMs);

    m_x11->warpTo(QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->overlay->window()->acceptsMouse(), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(scene.targetOpacity(close), 0.0, WorkProgress::hungMs);
}

void TestOverlayInteractionX11::clickEntersFullScreenAndEscapeLeaves()
{
    const QPoint full = onRoot(m_board->overlay->scene().frame(m_board->overlay->buttonLayer(Button::full)).center());
    moveTo(full);
    QTRY_VERIFY_WITH_TIMEOUT(m_board->overlay->window()->acceptsMouse(), WorkProgress::hungMs);
    // The window takes the press only once the server has its input shape.
    QTRY_VERIFY_WITH_TIMEOUT(inputRectangles() > 0, WorkProgress::hungMs);
    send(XCB_BUTTON_PRESS, leftButton);
    send(XCB_BUTTON_RELEASE, leftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_board->overlay->isFullScreen(), WorkProgress::hungMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_board->overlay->window()->isActiveWindow(), WorkProgress::hungMs);

    send(XCB_KEY_PRESS, escapeKeycode);
    send(XCB_KEY_RELEASE, escapeKeycode);
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->overlay->isFullScreen(), WorkProgress::hungMs);
    // Back at the dock, click-through once the pointer is away.
    moveTo(QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->overlay->window()->acceptsMouse(), WorkProgress::hungMs);
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestOverlayInteractionX11, QApplication>(argc, argv, rootSize, server);
}

#include "tst_overlayinteraction_x11.moc"

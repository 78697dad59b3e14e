// The board's window against a real X server: a private Xvfb, then a
// compositor (xcompmgr), a window manager (openbox) and a panel
// (velbo-dockpanel), each started here and stopped by its PID.

#include "MissingTool.h"
#include "../data/tst_departurestore_fixture.h"

#include "DockProbe.h"
#include "FakeClock.h"
#include "L.h"
#include "OverlayController.h"
#include "OverlayScene.h"
#include "OverlayWindow.h"
#include "X11DesktopInfo.h"
#include "X11TestServer.h"

#include <QApplication>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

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
    // Queried over the test's own connection, as any other client sees it;
    // of the controller's window unless told another.
    int inputRectangles(xcb_window_t w = XCB_NONE) const;
    QRect inputExtents(xcb_window_t w) const;
    bool boundingShaped(QRect *extents = nullptr, xcb_window_t w = XCB_NONE) const;
    std::optional<bool> inputHint(xcb_window_t w) const;
    void sendButton(xcb_window_t w, bool press, QPoint at) const;
    QRect rootGeometry() const;
    QList<QByteArray> netWmState() const;
    std::optional<quint32> cardinal(xcb_window_t w, const char *property) const;
    bool rootSupports(const char *name) const;
    xcb_atom_t atom(const char *name) const;

    xcb_connection_t *m_x = nullptr;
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
    if (!server || !server->isRunning())
        VELBO_MISSING_TOOL("Xvfb is not installed or did not start");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    L::overrideForTesting(false);
    m_x = xcb_connect(server->display().constData(), nullptr);
    QVERIFY(!xcb_connection_has_error(m_x));

    m_rig = std::make_unique<Rig>();
    DepartureStore &store = m_rig->make();
    m_desktop = std::make_unique<X11DesktopInfo>(options());
    m_probe = std::make_unique<DockProbe>(std::make_unique<X11DesktopInfo>(options()), std::chrono::milliseconds(50));
    OverlayController::Services services;
    services.desktop = m_desktop.get();
    services.clock = &m_rig->clock;
    services.defaults = m_rig->defaults();
    m_overlay = std::make_unique<OverlayController>(store, *m_probe, std::move(services));
    store.setOnChange([this] { m_overlay->storeChanged(); });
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
    if (m_x)
        xcb_disconnect(m_x);
}

int TestOverlayWindowX11::inputRectangles(xcb_window_t w) const
{
    Reply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        m_x, xcb_shape_get_rectangles(m_x, w == XCB_NONE ? window() : w, XCB_SHAPE_SK_INPUT), nullptr));
    return reply ? int(reply->rectangles_len) : -1;
}

QRect TestOverlayWindowX11::inputExtents(xcb_window_t w) const
{
    Reply<xcb_shape_get_rectangles_reply_t> reply(
        xcb_shape_get_rectangles_reply(m_x, xcb_shape_get_rectangles(m_x, w, XCB_SHAPE_SK_INPUT), nullptr));
    QRect extents;
    if (!reply)
        return extents;
    const xcb_rectangle_t *r = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < int(reply->rectangles_len); ++i)
        extents |= QRect(r[i].x, r[i].y, r[i].width, r[i].height);
    return extents;
}

std::optional<bool> TestOverlayWindowX11::inputHint(xcb_window_t w) const
{
    // WM_HINTS: flags, then input; InputHint is the flags' lowest bit.
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr));
    if (!prop || xcb_get_property_value_length(prop.get()) < 8)
        return std::nullopt;
    const auto *hints = static_cast<const quint32 *>(xcb_get_property_value(prop.get()));
    if (!(hints[0] & 1))
        return std::nullopt;
    return hints[1] != 0;
}

void TestOverlayWindowX11::sendButton(xcb_window_t w, bool press, QPoint at) const
{
    // Sent to the window itself: what the server would deliver for a click
    // there, without a pointer to move.
    xcb_button_press_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
    event.detail = 1;
    event.time = XCB_CURRENT_TIME;
    event.root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
    event.event = w;
    event.child = XCB_NONE;
    event.root_x = int16_t(at.x());
    event.root_y = int16_t(at.y());
    event.event_x = int16_t(at.x());
    event.event_y = int16_t(at.y());
    event.state = press ? 0 : XCB_BUTTON_MASK_1;
    event.same_screen = 1;
    xcb_send_event(m_x, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(m_x);
}

bool TestOverlayWindowX11::boundingShaped(QRect *extents, xcb_window_t w) const
{
    Reply<xcb_shape_query_extents_reply_t> reply(
        xcb_shape_query_extents_reply(m_x, xcb_shape_query_extents(m_x, w == XCB_NONE ? window() : w), nullptr));
    if (!reply)
        return false;
    if (extents) {
        *extents = QRect(reply->bounding_shape_extents_x, reply->bounding_shape_extents_y,
                         reply->bounding_shape_extents_width, reply->bounding_shape_extents_height);
    }
    return reply->bounding_shaped;
}

QRect TestOverlayWindowX11::rootGeometry() const
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, window()), nullptr));
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(m_x, xcb_translate_coordinates(m_x, window(), root, 0, 0), nullptr));
    if (!geometry || !at)
        return {};
    return {at->dst_x, at->dst_y, geometry->width, geometry->height};
}

xcb_atom_t TestOverlayWindowX11::atom(const char *name) const
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_NONE);
}

std::optional<quint32> TestOverlayWindowX11::cardinal(xcb_window_t w, const char *property) const
{
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, w, atom(property), XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!prop || xcb_get_property_value_length(prop.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32 *>(xcb_get_property_value(prop.get()));
}

bool TestOverlayWindowX11::rootSupports(const char *name) const
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!prop)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(prop.get()));
    const int n = xcb_get_property_value_length(prop.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + n, atom(name)) != atoms + n;
}

QList<QByteArray> TestOverlayWindowX11::netWmState() const
{
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, window(), atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
    QList<QByteArray> names;
    if (!prop)
        return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(prop.get()));
    const int n = xcb_get_property_value_length(prop.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < n; ++i) {
        Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(m_x, xcb_get_atom_name(m_x, atoms[i]), nullptr));
        if (name)
            names.append(QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())));
    }
    return names;
}

void TestOverlayWindowX11::bareServerCutsWindowToBoard()
{
    QVERIFY(m_overlay->window()->isVisible());
    QCOMPARE(m_overlay->window()->boardRect().topLeft(), fallbackOrigin);
    QCOMPARE(rootGeometry(), QRect(QPoint(0, 0), rootSize));
    // Click-through: an empty input shape, whatever the window shows.
    QCOMPARE(inputRectangles(), 0);
    // No compositor: only the board's own pixels show, no black screen.
    QRect extents;
    QVERIFY(boundingShaped(&extents));
    const QRect board = m_overlay->window()->paintedBoardRect();
    QVERIFY2(board.contains(extents), qPrintable(QStringLiteral("%1,%2 %3×%4").arg(extents.x()).arg(extents.y())
                                                     .arg(extents.width()).arg(extents.height())));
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
    QTRY_VERIFY(boundingShaped(&extents, w));
    QCOMPARE(extents, QRect(100, 680, 250, 120));

    // A vehicle far from the board: the cut takes it in.
    OverlayScene::Layer vehicle;
    vehicle.bounds = QSizeF(100, 40);
    vehicle.position = QPointF(900, 300);
    vehicle.image = solid(QSize(100, 40), Qt::red);
    const auto id = scene.add(vehicle);
    QTRY_VERIFY((boundingShaped(&extents, w), extents == QRect(100, 560, 900, 240)));
    // The backdrop: the whole window.
    OverlayScene::Layer backdrop;
    backdrop.bounds = QSizeF(rootSize);
    backdrop.fill = Qt::black;
    const auto full = scene.add(backdrop);
    QTRY_VERIFY((boundingShaped(&extents, w), extents == QRect(QPoint(0, 0), rootSize)));
    scene.remove(full);
    scene.modify(id, [](OverlayScene::Layer &l) { l.hidden = true; });
    QTRY_VERIFY((boundingShaped(&extents, w), extents == QRect(100, 680, 250, 120)));
    // Click-through all along.
    QCOMPARE(inputRectangles(w), 0);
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
    QCOMPARE(inputRectangles(w), 0);

    own->setAcceptsMouse(true);
    QTRY_COMPARE(inputExtents(w), QRect(QPoint(0, 0), rootSize));
    sendButton(w, true, QPoint(150, 700));
    sendButton(w, false, QPoint(150, 700));
    QTRY_COMPARE(ups.size(), 1);
    QCOMPARE(downs, QList<QPointF>{QPointF(150, 200)});
    QCOMPARE(ups, QList<QPointF>{QPointF(150, 200)});

    own->setAcceptsMouse(false);
    QTRY_COMPARE(inputRectangles(w), 0);
}

void TestOverlayWindowX11::compositorShowsWholeWindow()
{
    if (!X11TestServer::installed(QStringLiteral("xcompmgr")))
        VELBO_MISSING_TOOL("xcompmgr is not installed");
    m_compositor = server->launch(QStringLiteral("xcompmgr"), {});
    QVERIFY(m_compositor);
    // Noticed at the next layout.
    QTRY_VERIFY_WITH_TIMEOUT((m_overlay->layout(), !boundingShaped()), 10000);
    QCOMPARE(inputRectangles(), 0);
}

void TestOverlayWindowX11::boardStandsAtPanel()
{
    if (!X11TestServer::installed(QStringLiteral("openbox")))
        VELBO_MISSING_TOOL("openbox is not installed");
    m_windowManager = server->launch(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(m_windowManager);
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop->workArea().has_value(), 10000);
    m_panel = server->launch(QStringLiteral(VELBO_DOCKPANEL_PATH), panelArguments, "mapped");
    QVERIFY(m_panel);

    // The probe notices the panel; the board moves onto it.
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->window()->boardRect().topLeft(), panelOrigin, 10000);
    QVERIFY(m_overlay->geometry()->isExact);
    // Managed now, still over the whole screen and click-through.
    QTRY_COMPARE(rootGeometry(), QRect(QPoint(0, 0), rootSize));
    QCOMPARE(inputRectangles(), 0);
    // Re-shown windows get their hints again: on every desktop, in no
    // taskbar or pager, above other windows.
    m_overlay->setBoardVisible(false);
    m_overlay->setBoardVisible(true);
    for (const QByteArray &state : {QByteArray("_NET_WM_STATE_SKIP_TASKBAR"), QByteArray("_NET_WM_STATE_SKIP_PAGER"),
                                    QByteArray("_NET_WM_STATE_ABOVE")})
        QTRY_VERIFY2(netWmState().contains(state), state.constData());
    // All desktops: the desktop number 0xFFFFFFFF, and the sticky state where
    // the window manager keeps one (openbox does not).
    QTRY_COMPARE(cardinal(window(), "_NET_WM_DESKTOP"), std::optional<quint32>(0xFFFFFFFF));
    if (rootSupports("_NET_WM_STATE_STICKY"))
        QTRY_VERIFY(netWmState().contains("_NET_WM_STATE_STICKY"));
    QCOMPARE(inputRectangles(), 0);
}

void TestOverlayWindowX11::boardFollowsPanelAway()
{
    if (!m_panel)
        VELBO_MISSING_TOOL("needs the panel");
    X11TestServer::stopProcess(*m_panel);
    m_panel.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->window()->boardRect().topLeft(), fallbackOrigin, 10000);
    QVERIFY(!m_overlay->geometry()->isExact);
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
    QTRY_COMPARE(inputHint(w), std::optional<bool>(false));

    own->setLevel(OverlayWindow::Level::fullScreen);
    own->activate();
    QTRY_COMPARE(inputHint(w), std::optional<bool>(true));
    QTRY_COMPARE(QApplication::activeWindow(), own.get());

    own->setLevel(OverlayWindow::Level::aboveWindows);
    QTRY_COMPARE(inputHint(w), std::optional<bool>(false));
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestOverlayWindowX11, QApplication>(argc, argv, rootSize, server);
}

#include "tst_overlaywindow_x11.moc"

// The board's window against a real X server: a private Xvfb, then a
// compositor (xcompmgr), a window manager (openbox) and a panel
// (velbo-dockpanel), each started here and stopped by its PID.

#include "../data/tst_departurestore_fixture.h"

#include "DockProbe.h"
#include "L.h"
#include "OverlayController.h"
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

} // namespace

class TestOverlayWindowX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void bareServerCutsWindowToBoard();
    void compositorShowsWholeWindow();
    void boardStandsAtPanel();
    void boardFollowsPanelAway();

private:
    X11DesktopInfo::Options options() const;
    xcb_window_t window() const { return xcb_window_t(m_overlay->window()->winId()); }
    // Queried over the test's own connection, as any other client sees it.
    int inputRectangles() const;
    bool boundingShaped(QRect *extents = nullptr) const;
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
        QSKIP("Xvfb is not installed or did not start");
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

int TestOverlayWindowX11::inputRectangles() const
{
    Reply<xcb_shape_get_rectangles_reply_t> reply(
        xcb_shape_get_rectangles_reply(m_x, xcb_shape_get_rectangles(m_x, window(), XCB_SHAPE_SK_INPUT), nullptr));
    return reply ? int(reply->rectangles_len) : -1;
}

bool TestOverlayWindowX11::boundingShaped(QRect *extents) const
{
    Reply<xcb_shape_query_extents_reply_t> reply(
        xcb_shape_query_extents_reply(m_x, xcb_shape_query_extents(m_x, window()), nullptr));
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

void TestOverlayWindowX11::compositorShowsWholeWindow()
{
    if (!X11TestServer::installed(QStringLiteral("xcompmgr")))
        QSKIP("xcompmgr is not installed");
    m_compositor = server->launch(QStringLiteral("xcompmgr"), {});
    QVERIFY(m_compositor);
    // Noticed at the next layout.
    QTRY_VERIFY_WITH_TIMEOUT((m_overlay->layout(), !boundingShaped()), 10000);
    QCOMPARE(inputRectangles(), 0);
}

void TestOverlayWindowX11::boardStandsAtPanel()
{
    if (!X11TestServer::installed(QStringLiteral("openbox")))
        QSKIP("openbox is not installed");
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
        QSKIP("needs the panel");
    X11TestServer::stopProcess(*m_panel);
    m_panel.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->window()->boardRect().topLeft(), fallbackOrigin, 10000);
    QVERIFY(!m_overlay->geometry()->isExact);
}

// The X server has to exist before the application connects to it: start it
// first, run the suite on it, and stop it only after the application is gone.
int main(int argc, char **argv)
{
    X11TestServer xserver;
    if (xserver.start(rootSize)) {
        qputenv("DISPLAY", xserver.display());
        qputenv("QT_QPA_PLATFORM", "xcb");
        server = &xserver;
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        TestOverlayWindowX11 test;
        status = QTest::qExec(&test, argc, argv);
    }
    xserver.stop();
    return status;
}

#include "tst_overlaywindow_x11.moc"

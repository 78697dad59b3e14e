// The board on launcher docks that, under a compositor, make their window far
// larger than what they draw: plank and cairo-dock, for real, on a private
// Xvfb with openbox and xcompmgr, all started here and stopped by their PIDs.
//
// Both keep their input shape on the shelf they draw and shrink it to a strip
// along the bottom edge while they hide: the shelf is where the board and the
// vehicles stand. Plank zooming its launchers under the pointer takes input
// on the zoomed ones too, above its shelf: the shelf stays what they stand on.

#include "BoardOnScreen.h"
#include "MissingTool.h"
#include "WorkProgress.h"

#include "BoardPlacement.h"
#include "DockGeometry.h"
#include "DockProbe.h"
#include "PrivateBus.h"
#include "X11DesktopInfo.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QSize rootSize(1440, 900);
constexpr int startTimeoutMs = WorkProgress::hungMs;
// Where the board goes while no dock shows: a stretch in the middle of the
// bottom edge.
const DockGeometry hiddenDock{{}, 3, rootSize.width() / 2 - 260.0, rootSize.width() / 2 + 260.0, false};

X11TestServer *server = nullptr;

QString describe(const QRectF &r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

QByteArray describe(const std::optional<DockGeometry> &g)
{
    if (!g)
        return "no geometry";
    return QStringLiteral("ground %1, pill %2…%3, exact %4")
        .arg(g->groundY)
        .arg(g->pillMinX)
        .arg(g->pillMaxX)
        .arg(g->isExact)
        .toUtf8();
}

} // namespace

class TestLauncherDocksX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void boardStandsOnShelf_data();
    void boardStandsOnShelf();
    void boardKeepsPlaceWhileDockZooms();

private:
    // `keys`: lines of plank's settings (a key file's), none for its own.
    std::unique_ptr<QProcess> launchDock(const QString &dock, const QByteArray &keys = {});
    // The dock's window and the shelf it draws (its input shape), in desktop
    // points, as a client sees them; none until it has a window.
    struct Seen
    {
        xcb_window_t window = XCB_NONE;
        QRectF frame;
        QRectF shelf;
    };
    std::optional<Seen> seen() const;
    // Waits until the dock has finished appearing: a shelf within its window,
    // the same at many looks in a row, the dock's animation frames apart.
    bool awaitSettledShelf() const;
    // Real motion, in steps, as a hand on a mouse makes it.
    void moveAlong(QPoint from, QPoint to) const;
    // LAUNCHERDOCKS_PICTURES=folder keeps the screen, with the board's place
    // drawn over it, for a look.
    void keepPicture(const QString &name, const QRectF &board) const;

    std::unique_ptr<X11Probe> m_x11;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_compositor;
    std::unique_ptr<QProcess> m_dock;
    std::unique_ptr<PrivateBus> m_bus;
    // The dock's home and settings: fresh for each row.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestLauncherDocksX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    VELBO_REQUIRE_PROGRAM("openbox");
    VELBO_REQUIRE_PROGRAM("xcompmgr");
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
    m_windowManager = server->launchWindowManager();
    QVERIFY(m_windowManager);
    // Without a compositor these docks keep their window to what they draw.
    m_compositor = server->launchCompositor();
    QVERIFY(m_compositor);
}

void TestLauncherDocksX11::cleanupTestCase()
{
    for (auto *process : {&m_compositor, &m_windowManager}) {
        if (*process)
            X11TestServer::stopProcess(**process);
        process->reset();
    }
}

void TestLauncherDocksX11::cleanup()
{
    if (m_dock)
        X11TestServer::stopProcess(*m_dock);
    m_dock.reset();
    m_bus.reset();
    m_home.reset();
}

std::unique_ptr<QProcess> TestLauncherDocksX11::launchDock(const QString &dock, const QByteArray &keys)
{
    m_home = std::make_unique<QTemporaryDir>();
    if (!m_home->isValid())
        return nullptr;
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    // No accessibility bus on the private one: GTK would wait for it.
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    if (dock == QLatin1String("plank")) {
        // Its settings from a key file of the row's own, never the user's.
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        const QDir settings(m_home->filePath(QStringLiteral(".config/glib-2.0/settings")));
        QFile keyfile(settings.filePath(QStringLiteral("keyfile")));
        if (!settings.mkpath(QStringLiteral(".")) || !keyfile.open(QIODevice::WriteOnly))
            return nullptr;
        if (!keys.isEmpty())
            keyfile.write("[net/launchpad/plank/docks/dock1]\n" + keys);
        keyfile.close();
        return server->launch(QStringLiteral("plank"), {}, {}, env);
    }
    // Drawn with cairo: Xvfb has no OpenGL to offer.
    return server->launch(QStringLiteral("cairo-dock"), {QStringLiteral("-c")}, {}, env);
}

std::optional<TestLauncherDocksX11::Seen> TestLauncherDocksX11::seen() const
{
    // Openbox frames docks as it frames any client.
    const QList<xcb_window_t> clients = m_x11->clients();
    for (const xcb_window_t child : clients) {
        if (!m_x11->isViewable(child))
            continue;
        const QRect frame = m_x11->rootGeometry(child);
        // The dock's window: across the whole bottom edge.
        if (frame.width() != rootSize.width() || frame.bottom() != rootSize.height() - 1 || frame.height() < 10
            || frame.height() > rootSize.height() / 3)
            continue;
        const QRect input = m_x11->inputExtents(child).translated(frame.topLeft()).intersected(frame);
        const QRectF primary(QPointF(0, 0), rootSize);
        return Seen{child, DesktopInfo::fromTopDown(frame, primary), DesktopInfo::fromTopDown(input, primary)};
    }
    return std::nullopt;
}

bool TestLauncherDocksX11::awaitSettledShelf() const
{
    std::optional<QRectF> last;
    int same = 0;
    return QTest::qWaitFor(
        [&] {
            const std::optional<Seen> now = seen();
            // Until its first layout a dock's input covers its whole window,
            // and a busy machine can hold that back for many looks.
            const std::optional<QRectF> shelf =
                now && now->shelf != now->frame ? std::optional(now->shelf) : std::nullopt;
            same = shelf && shelf == last ? same + 1 : 0;
            last = shelf;
            return same >= 20;
        },
        startTimeoutMs);
}

void TestLauncherDocksX11::moveAlong(QPoint from, QPoint to) const
{
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i)
        m_x11->moveTo(from + (to - from) * i / steps);
}

void TestLauncherDocksX11::keepPicture(const QString &name, const QRectF &board) const
{
    const QString folder = qEnvironmentVariable("LAUNCHERDOCKS_PICTURES");
    if (folder.isEmpty())
        return;
    QTest::qWait(300); // drawn by the server before it is read back
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QPainter painter(&shot);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawRect(DesktopInfo::fromTopDown(board, QRectF(QPointF(0, 0), rootSize)));
    painter.end();
    shot.save(folder + u'/' + name + QStringLiteral(".png"));
}

void TestLauncherDocksX11::boardStandsOnShelf_data()
{
    QTest::addColumn<QString>("dock");
    QTest::addColumn<QByteArray>("settings");
    // Whether the active window over the dock hides it.
    QTest::addColumn<bool>("hides");
    // Whether it reserves a band as high as its shelf (its window is higher).
    QTest::addColumn<bool>("reserves");

    QTest::newRow("plank as it comes") << QStringLiteral("plank") << QByteArray() << true << false;
    QTest::newRow("plank never hiding") << QStringLiteral("plank") << QByteArray("hide-mode='none'\n") << false << true;
    // Its shelf ends at the right edge of the screen.
    QTest::newRow("plank at the right end")
        << QStringLiteral("plank") << QByteArray("alignment='end'\n") << true << false;
    // It keeps showing under Xvfb, whatever its settings.
    QTest::newRow("cairo-dock") << QStringLiteral("cairo-dock") << QByteArray() << false << false;
}

void TestLauncherDocksX11::boardStandsOnShelf()
{
    QFETCH(QString, dock);
    QFETCH(QByteArray, settings);
    QFETCH(bool, hides);
    QFETCH(bool, reserves);
    if (!X11TestServer::installed(dock))
        VELBO_MISSING_TOOL("the dock is not installed");
    m_bus = std::make_unique<PrivateBus>();
    m_bus->start();
    VELBO_REQUIRE_BUS(*m_bus);
    // With the pointer elsewhere, as the user keeps it most of the time.
    m_x11->warpTo(QPoint(rootSize.width() / 2, rootSize.height() / 3));
    m_dock = launchDock(dock, settings);
    QVERIFY(m_dock);
    QVERIFY(awaitSettledShelf());
    // Its window, far larger than the shelf it draws.
    QVERIFY(seen()->shelf.width() < rootSize.width() / 2);
    QVERIFY(seen()->shelf.height() >= 10);
    qInfo("%s: window %s, shelf %s (desktop points, y up)", qPrintable(dock), qPrintable(describe(seen()->frame)),
          qPrintable(describe(seen()->shelf)));

    X11DesktopInfo::Options options;
    options.displayName = server->display();
    X11DesktopInfo desktop(options);
    QVERIFY(desktop.isConnected());
    if (reserves) {
        const auto band = [&] {
            const QList<DesktopInfo::Screen> screens = desktop.screens();
            return screens.isEmpty() ? 0.0 : screens.first().availableFrame.y() - screens.first().frame.y();
        };
        QTRY_COMPARE_WITH_TIMEOUT(band(), seen()->shelf.height(), startTimeoutMs);
    }
    X11DesktopInfo::Options following = options;
    following.followsChanges = true;
    DockProbe probe(std::make_unique<X11DesktopInfo>(following), std::chrono::milliseconds(50));
    probe.start();

    // The geometry and the shelf, read together: the dock may still be
    // laying its launchers out.
    struct OnShelf
    {
        QRectF shelf;
        DockGeometry geometry;
    };
    const auto onShelf = [&]() -> std::optional<OnShelf> {
        const std::optional<Seen> now = seen();
        const std::optional<DockGeometry> g = DockGeometry::current(desktop, probe);
        if (!now || !g)
            return std::nullopt;
        const QRectF &shelf = now->shelf;
        const bool onIt = g->isExact && g->groundY == shelf.y() + shelf.height() + 2 && g->pillMinX == shelf.x() - 6
            && g->pillMaxX == shelf.x() + shelf.width() + 6;
        return onIt ? std::optional(OnShelf{shelf, *g}) : std::nullopt;
    };
    const auto measured = [&] {
        QString text;
        if (const std::optional<Seen> now = seen())
            text = QStringLiteral("window %1, shelf %2; ").arg(describe(now->frame), describe(now->shelf));
        if (const std::optional<DockGeometry> g = DockGeometry::current(desktop, probe))
            text += QStringLiteral("ground %1, pill %2…%3, exact %4")
                        .arg(g->groundY)
                        .arg(g->pillMinX)
                        .arg(g->pillMaxX)
                        .arg(g->isExact);
        return text.toUtf8();
    };
    // Asked once per look: the window and the probe are read apart.
    std::optional<OnShelf> found;
    QVERIFY2(QTest::qWaitFor([&] { return bool(found = onShelf()); }, startTimeoutMs), measured().constData());
    const QRectF shelf = found->shelf;

    // The board stands on the shelf's top edge at its left end, clear of it,
    // and wholly on the screen with its controls: beside a shelf that ends at
    // the right edge it is pulled back flush with that edge.
    BoardPlacement::Inputs inputs;
    inputs.geometry = found->geometry;
    const QRectF board(BoardPlacement::boardOrigin(inputs), BoardPlacement::boardSize(inputs));
    keepPicture(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + QStringLiteral("-shown"), board);
    QVERIFY2(!board.intersects(shelf), qPrintable(describe(board)));
    const double top = shelf.y() + shelf.height();
    QVERIFY2(board.y() > top && board.y() <= top + 4, qPrintable(describe(board)));
    const QString off = offScreen(inputs);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    if (shelf.x() + shelf.width() < rootSize.width())
        QVERIFY2(std::abs(board.x() - shelf.x()) <= 10, qPrintable(describe(board)));
    else
        QVERIFY2(board.x() + board.width() == rootSize.width(), qPrintable(describe(board)));

    if (!hides)
        return;
    // The active window over the dock hides it; its window stays, and the
    // board goes where it goes while no dock shows. It comes back onto the
    // shelf once the window moves off the dock.
    const xcb_window_t cover = m_x11->createClientWindow(QRect(100, 300, 1240, 580));
    const auto hidden = [&] {
        std::optional<DockGeometry> g = DockGeometry::current(desktop, probe);
        if (g)
            g->screen = {};
        return g == hiddenDock;
    };
    QVERIFY2(QTest::qWaitFor(hidden, startTimeoutMs), measured().constData());
    QVERIFY(seen());
    inputs.geometry = DockGeometry::current(desktop, probe);
    keepPicture(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + QStringLiteral("-hidden"),
                QRectF(BoardPlacement::boardOrigin(inputs), BoardPlacement::boardSize(inputs)));
    const uint32_t higher[] = {100, 100, 400};
    xcb_configure_window(m_x11->connection(), cover,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_HEIGHT, higher);
    m_x11->sync();
    QVERIFY(awaitSettledShelf());
    QVERIFY2(QTest::qWaitFor([&] { return bool(found = onShelf()); }, startTimeoutMs), measured().constData());
    inputs.geometry = found->geometry;
    keepPicture(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + QStringLiteral("-back"),
                QRectF(BoardPlacement::boardOrigin(inputs), BoardPlacement::boardSize(inputs)));
    xcb_destroy_window(m_x11->connection(), cover);
    m_x11->sync();
}

void TestLauncherDocksX11::boardKeepsPlaceWhileDockZooms()
{
    if (!X11TestServer::installed(QStringLiteral("plank")))
        VELBO_MISSING_TOOL("plank is not installed");
    if (!m_x11->hasXTest())
        VELBO_MISSING_TOOL("the X server has no XTEST");
    m_bus = std::make_unique<PrivateBus>();
    m_bus->start();
    VELBO_REQUIRE_BUS(*m_bus);
    const QPoint away(rootSize.width() / 2, rootSize.height() / 3);
    m_x11->warpTo(away);
    m_dock = launchDock(QStringLiteral("plank"), "zoom-enabled=true\nzoom-percent=150\n");
    QVERIFY(m_dock);
    QVERIFY(awaitSettledShelf());
    const QRectF shelf = seen()->shelf;

    X11DesktopInfo::Options options;
    options.displayName = server->display();
    X11DesktopInfo desktop(options);
    QVERIFY(desktop.isConnected());
    // Sampled here, each time the geometry is asked for: at the moments that
    // matter, the desktop read afresh.
    DockProbe probe(std::make_unique<X11DesktopInfo>(options));
    const auto sampled = [&] {
        probe.sample();
        return DockGeometry::current(desktop, probe);
    };
    std::optional<DockGeometry> resting;
    const auto onShelf = [&] {
        resting = sampled();
        return resting && resting->isExact && resting->groundY == shelf.y() + shelf.height() + 2;
    };
    QVERIFY(QTest::qWaitFor(onShelf, startTimeoutMs));
    BoardPlacement::Inputs inputs;
    inputs.geometry = resting;
    const QPointF origin = BoardPlacement::boardOrigin(inputs);
    const auto boardOrigin = [&](const std::optional<DockGeometry> &g) {
        BoardPlacement::Inputs in;
        in.geometry = g;
        return BoardPlacement::boardOrigin(in);
    };

    // The pointer comes onto a launcher: the dock zooms it, and takes input
    // on it above the shelf.
    const QPoint onLauncher = DesktopInfo::fromTopDown(shelf, QRectF(QPointF(0, 0), rootSize)).center().toPoint();
    moveAlong(away, onLauncher);
    QTRY_VERIFY_WITH_TIMEOUT(seen() && seen()->shelf.height() > shelf.height(), startTimeoutMs);
    QVERIFY(awaitSettledShelf());
    qInfo("zoomed: input %s over the shelf %s", qPrintable(describe(seen()->shelf)), qPrintable(describe(shelf)));
    // However often sampled meanwhile, the board and the vehicles stay.
    for (int i = 0; i < 3; ++i) {
        const std::optional<DockGeometry> g = sampled();
        QVERIFY2(g == resting, describe(g).constData());
        QCOMPARE(boardOrigin(g), origin);
    }

    // And once the pointer has left and the zoom is gone.
    moveAlong(onLauncher, away);
    QTRY_VERIFY_WITH_TIMEOUT(seen() && seen()->shelf == shelf, startTimeoutMs);
    for (int i = 0; i < 3; ++i) {
        const std::optional<DockGeometry> g = sampled();
        QVERIFY2(g == resting, describe(g).constData());
        QCOMPARE(boardOrigin(g), origin);
    }
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestLauncherDocksX11, QGuiApplication>(argc, argv, rootSize, server);
}

#include "tst_launcherdocks_x11.moc"

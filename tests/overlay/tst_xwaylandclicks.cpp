// Velbo on Wayland desktops, where it runs through XWayland: its real binary
// against the stand-in service, in a headless compositor with a native
// terminal maximised below the board that reports every click it gets, and
// real pointer input through the compositor's own device path. What counts
// is where the user's click lands: beside the board or a vehicle, in the
// window below; on the board, Velbo's own controls and drag.
//
// Each compositor starts once, on first use, and serves every test; Velbo
// starts anew for each case, with settings of its own.

#include "MissingTool.h"
#include "StandinProcess.h"
#include "VelboRun.h"
#include "WaylandSession.h"
#include "X11Probe.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <memory>

using Compositor = WaylandSession::Compositor;

namespace {

constexpr QSize screenSize(1440, 900);
// A loaded machine starts Velbo, draws its board or sends its demo tram in
// seconds: a limit only for a run where it never shows.
constexpr int appearTimeoutMs = 45000;
// How far beside the board (or above a vehicle) a click lands: outside
// anything drawn and the shadow, inside the band Velbo watches the pointer in.
constexpr int besideDistance = 12;
// Where nothing of Velbo's is: clicks there reach the window below on any
// build, so one that comes after another tells the other has been delivered.
constexpr QPoint farFromBoard(200, 150);
// What Velbo draws opaquely (the board, a vehicle), and what a hover button's
// face reaches (its background is 95 % opaque).
constexpr int opaque = 250;
constexpr int buttonFace = 200;

// A component of opaque pixels: its bounding rectangle.
QList<QRect> opaqueAreas(const QImage &picture)
{
    const int w = picture.width();
    const int h = picture.height();
    QList<QRect> areas;
    std::vector<bool> seen(size_t(w) * size_t(h));
    const auto isOpaque = [&](int x, int y) { return qAlpha(picture.pixel(x, y)) >= opaque; };
    std::vector<QPoint> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[size_t(y) * size_t(w) + size_t(x)] || !isOpaque(x, y))
                continue;
            QRect area(x, y, 1, 1);
            stack.push_back({x, y});
            seen[size_t(y) * size_t(w) + size_t(x)] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                area |= QRect(p, QSize(1, 1));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h)
                        continue;
                    const size_t i = size_t(q.y()) * size_t(w) + size_t(q.x());
                    if (!seen[i] && isOpaque(q.x(), q.y())) {
                        seen[i] = true;
                        stack.push_back(q);
                    }
                }
            }
            areas.append(area);
        }
    }
    return areas;
}

// Pixels at least `alpha` opaque inside `rect`.
int countAtLeast(const QImage &picture, const QRect &rect, int alpha)
{
    int count = 0;
    const QRect inside = rect & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qAlpha(picture.pixel(x, y)) >= alpha ? 1 : 0;
    }
    return count;
}

// A compositor with its click target (or Plasma's shell) and a client of the test's own on its
// XWayland.
struct Desk
{
    WaylandSession session;
    std::unique_ptr<WaylandSession::PlasmaShell> plasma;
    std::unique_ptr<WaylandSession::ClickTarget> target;
    std::unique_ptr<X11Probe> x11;
    QString failure;
};

} // namespace

class TestXWaylandClicks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void clickBesideBoardReachesWindowBelow_data();
    void clickBesideBoardReachesWindowBelow();
    void clickBesideBoardReachesXClient_data();
    void clickBesideBoardReachesXClient();
    void everyLaunchLetsClicksBesideBoardThrough_data();
    void everyLaunchLetsClicksBesideBoardThrough();
    void clickBesideMovingVehicleReachesWindowBelow_data();
    void clickBesideMovingVehicleReachesWindowBelow();
    void hoverShowsControls_data();
    void hoverShowsControls();
    void dragMovesBoard_data();
    void dragMovesBoard();
    void clickOnPanelBesideBoardReachesPanel_data();
    void clickOnPanelBesideBoardReachesPanel();

private:
    static void addCompositorRows();
    // The running desk of a compositor, started on first use; null (with
    // the reason in `why`) when it cannot run.
    Desk *desk(Compositor compositor, QString &why);
    // KWin with Plasma's shell and its panel, started on first use.
    Desk *plasmaDesk(QString &why);
    // Everything Velbo's viewable X windows show, in root pixels.
    static QImage velboPicture(const X11Probe &x11, qint64 pid);
    // The board of the Velbo run: waits for it on the screen.
    static bool awaitBoard(const Desk &desk, const VelboRun &velbo, QRect &board);
    // Clicks at `at`, then far from the board, and waits for the second to
    // reach the target; true when the first did too.
    static bool clickReachesTarget(Desk &desk, QPoint at);

    std::map<Compositor, std::unique_ptr<Desk>> m_desks;
    std::unique_ptr<Desk> m_plasmaDesk;
    std::unique_ptr<StandinProcess> m_standin;
};

void TestXWaylandClicks::initTestCase()
{
    // Every answer a failure: the board shows its no-connection row and no
    // departure sends a vehicle; only the demo's tram rolls in.
    m_standin = std::make_unique<StandinProcess>(QStringList{QStringLiteral("--status"), QStringLiteral("503")});
    VELBO_REQUIRE_STANDIN(*m_standin);
}

void TestXWaylandClicks::cleanupTestCase()
{
    m_desks.clear();
    m_plasmaDesk.reset();
    m_standin.reset();
}

void TestXWaylandClicks::addCompositorRows()
{
    QTest::addColumn<Compositor>("compositor");
    for (const Compositor compositor : {Compositor::sway, Compositor::kwin, Compositor::mutter, Compositor::gnome})
        QTest::newRow(qPrintable(WaylandSession::name(compositor))) << compositor;
}

Desk *TestXWaylandClicks::desk(Compositor compositor, QString &why)
{
    std::unique_ptr<Desk> &desk = m_desks[compositor];
    if (desk && desk->failure.isEmpty() && desk->session.isRunning()) {
        return desk.get();
    }
    if (desk && !desk->failure.isEmpty()) {
        why = desk->failure;
        return nullptr;
    }
    desk = std::make_unique<Desk>();
    if (!desk->session.start(compositor, screenSize)) {
        desk->failure = desk->session.failure();
    } else if (desk->target = desk->session.launchClickTarget(farFromBoard); !desk->target) {
        desk->failure = desk->session.failure();
    } else {
        desk->x11 = std::make_unique<X11Probe>(desk->session.xDisplay());
        if (!desk->x11->isConnected())
            desk->failure = QStringLiteral("no connection to XWayland");
    }
    why = desk->failure;
    return why.isEmpty() ? desk.get() : nullptr;
}

Desk *TestXWaylandClicks::plasmaDesk(QString &why)
{
    if (m_plasmaDesk && m_plasmaDesk->failure.isEmpty() && m_plasmaDesk->session.isRunning())
        return m_plasmaDesk.get();
    if (m_plasmaDesk && !m_plasmaDesk->failure.isEmpty()) {
        why = m_plasmaDesk->failure;
        return nullptr;
    }
    m_plasmaDesk = std::make_unique<Desk>();
    Desk &desk = *m_plasmaDesk;
    if (!desk.session.start(Compositor::kwin, screenSize)) {
        desk.failure = desk.session.failure();
    } else if (desk.plasma = desk.session.launchPlasmaShell(); !desk.plasma) {
        desk.failure = desk.session.failure();
    } else {
        desk.x11 = std::make_unique<X11Probe>(desk.session.xDisplay());
        if (!desk.x11->isConnected())
            desk.failure = QStringLiteral("no connection to XWayland");
    }
    why = desk.failure;
    return why.isEmpty() ? &desk : nullptr;
}

QImage TestXWaylandClicks::velboPicture(const X11Probe &x11, qint64 pid)
{
    QImage picture(screenSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    xcb_connection_t *c = x11.connection();
    // Its windows are the root's children (or, framed by a manager, theirs),
    // bottom to top.
    const QList<xcb_window_t> windows = x11.rootChildrenAndTheirs();
    QPainter painter(&picture);
    for (const xcb_window_t window : std::as_const(windows)) {
        if (x11.cardinal(window, "_NET_WM_PID") != std::optional<quint32>(quint32(pid)) || !x11.isViewable(window))
            continue;
        const QRect at = x11.rootGeometry(window);
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        const int depth = geometry ? geometry->depth : 0;
        std::free(geometry);
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(at.width()), uint16_t(at.height()), ~0u),
            nullptr);
        if (!image)
            continue;
        // 32 bits a pixel for both depths; without an alpha channel the
        // window is opaque.
        const QImage contents(xcb_get_image_data(image), at.width(), at.height(), at.width() * 4,
                              depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (xcb_get_image_data_length(image) >= at.width() * at.height() * 4)
            painter.drawImage(at.topLeft(), contents);
        std::free(image);
    }
    painter.end();
    return picture;
}

bool TestXWaylandClicks::awaitBoard(const Desk &desk, const VelboRun &velbo, QRect &board)
{
    // The board stands alone in the picture (no departure sends a vehicle),
    // drawn 250 points wide at its default size.
    return QTest::qWaitFor(
               [&] {
                   const QList<QRect> areas = opaqueAreas(velboPicture(*desk.x11, velbo.process.processId()));
                   for (const QRect &area : areas) {
                       if (area.width() >= 240 && area.width() <= 260)
                           board = area;
                   }
                   return !board.isNull() || velbo.process.state() != QProcess::Running;
               },
               appearTimeoutMs)
        && !board.isNull();
}

bool TestXWaylandClicks::clickReachesTarget(Desk &desk, QPoint at)
{
    // Where a click far from the board lands in the target now: a compositor
    // may still place the target anew after it took its first click.
    const qsizetype known = desk.target->presses().size();
    if (!desk.session.click(farFromBoard)
        || !QTest::qWaitFor([&] { return desk.target->presses().size() > known; }, appearTimeoutMs))
        return false;
    const QPoint farPress = desk.target->presses().constLast();
    const QList<QPoint> before = desk.target->presses();
    if (!desk.session.click(at) || !desk.session.click(farFromBoard))
        return false;
    // The compositor delivers in order: once the second has come, the first
    // has come before it, or never will.
    const auto cameLast = [&] {
        const QList<QPoint> now = desk.target->presses();
        return now.size() > before.size() && now.constLast() == farPress;
    };
    const bool came = QTest::qWaitFor(cameLast, appearTimeoutMs);
    const QList<QPoint> now = desk.target->presses();
    if (!came || now.size() != before.size() + 2 || now[now.size() - 2] == farPress) {
        QString seen;
        for (const QPoint p : now.mid(known))
            seen += QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
        qWarning("the target got, from the click far from the board on:%s", qPrintable(seen));
        return false;
    }
    return true;
}

void TestXWaylandClicks::clickBesideBoardReachesWindowBelow_data()
{
    addCompositorRows();
}

void TestXWaylandClicks::clickBesideBoardReachesWindowBelow()
{
    QFETCH(Compositor, compositor);
    VELBO_REQUIRE_COMPOSITOR(compositor);
    QString why;
    Desk *d = desk(compositor, why);
    QVERIFY2(d, qPrintable(why));

    VelboRun velbo(d->session, *m_standin, VelboRun::welcomed);
    QRect board;
    QVERIFY2(awaitBoard(*d, velbo, board), velbo.errors().constData());
    const QPoint left(board.left() - besideDistance, board.center().y());
    const QPoint right(board.right() + besideDistance, board.center().y());
    QVERIFY2(clickReachesTarget(*d, left), "left of the board");
    QVERIFY2(clickReachesTarget(*d, right), "right of the board");
}

void TestXWaylandClicks::clickBesideBoardReachesXClient_data()
{
    addCompositorRows();
}

void TestXWaylandClicks::clickBesideBoardReachesXClient()
{
    QFETCH(Compositor, compositor);
    VELBO_REQUIRE_COMPOSITOR(compositor);
    QString why;
    Desk *d = desk(compositor, why);
    QVERIFY2(d, qPrintable(why));

    // An X client over the whole screen, mapped before Velbo starts: its
    // windows come above it, as they would over any window the user has.
    // A dialog, so that a tiling manager floats it.
    const QRect screen(QPoint(), screenSize);
    const xcb_window_t window = d->x11->createClientWindow(screen, "_NET_WM_WINDOW_TYPE_DIALOG");
    const auto destroy = qScopeGuard([&] {
        xcb_destroy_window(d->x11->connection(), window);
        d->x11->sync();
    });
    QTRY_VERIFY_WITH_TIMEOUT(d->x11->isViewable(window), appearTimeoutMs);

    VelboRun velbo(d->session, *m_standin, VelboRun::welcomed);
    QRect board;
    QVERIFY2(awaitBoard(*d, velbo, board), velbo.errors().constData());
    const QPoint beside(board.left() - besideDistance, board.center().y());
    // Both clicks land in the client (a manager may frame or place it a
    // little apart from where it asked).
    const QRect client = d->x11->rootGeometry(window);
    QVERIFY2(client.contains(beside) && client.contains(farFromBoard),
             qPrintable(QStringLiteral("client at %1,%2 %3x%4")
                            .arg(client.x())
                            .arg(client.y())
                            .arg(client.width())
                            .arg(client.height())));
    d->x11->takeInput(window);
    // The right button far from the board comes last: once it has, the left
    // one beside the board came before it or never will.
    constexpr quint32 rightButton = 0x111;
    QVERIFY(d->session.click(beside));
    QVERIFY(d->session.click(farFromBoard, rightButton));
    QList<uint8_t> presses;
    QTRY_VERIFY_WITH_TIMEOUT((presses += d->x11->takeInput(window).presses).contains(uint8_t(XCB_BUTTON_INDEX_3)),
                             appearTimeoutMs);
    QCOMPARE(presses, QList<uint8_t>({XCB_BUTTON_INDEX_1, XCB_BUTTON_INDEX_3}));
}

void TestXWaylandClicks::everyLaunchLetsClicksBesideBoardThrough_data()
{
    addCompositorRows();
}

void TestXWaylandClicks::everyLaunchLetsClicksBesideBoardThrough()
{
    QFETCH(Compositor, compositor);
    VELBO_REQUIRE_COMPOSITOR(compositor);
    QString why;
    Desk *d = desk(compositor, why);
    QVERIFY2(d, qPrintable(why));

    // Audits saw clicks lost in some launches only.
    for (int launch = 1; launch <= 10; ++launch) {
        VelboRun velbo(d->session, *m_standin, VelboRun::welcomed);
        QRect board;
        QVERIFY2(awaitBoard(*d, velbo, board),
                 qPrintable(QStringLiteral("launch %1: %2").arg(launch).arg(QString::fromUtf8(velbo.errors()))));
        QVERIFY2(clickReachesTarget(*d, QPoint(board.left() - besideDistance, board.center().y())),
                 qPrintable(QStringLiteral("launch %1").arg(launch)));
    }
}

void TestXWaylandClicks::clickBesideMovingVehicleReachesWindowBelow_data()
{
    addCompositorRows();
}

void TestXWaylandClicks::clickBesideMovingVehicleReachesWindowBelow()
{
    QFETCH(Compositor, compositor);
    VELBO_REQUIRE_COMPOSITOR(compositor);
    QString why;
    Desk *d = desk(compositor, why);
    QVERIFY2(d, qPrintable(why));

    // The demo sends its tram in a second after the start.
    VelboRun velbo(d->session, *m_standin, VelboRun::welcomed, {QStringLiteral("--demo")});
    // The board stands still; the tram is what is drawn opaquely beside it
    // and moves between two looks.
    QRect vehicle;
    QList<QRect> previous;
    QImage look;
    const bool moving = QTest::qWaitFor(
        [&] {
            look = velboPicture(*d->x11, velbo.process.processId());
            const QList<QRect> areas = opaqueAreas(look);
            QRect still;
            QRect moved;
            for (const QRect &area : areas) {
                if (previous.contains(area))
                    still |= area;
                else
                    moved |= area;
            }
            previous = areas;
            // Wholly on the screen, clear of the board. What reaches the edge
            // may be a vehicle still coming in, its clear nose or tail on
            // the screen and its pantograph off it; a vehicle is also longer
            // than it is tall.
            const QRect inside = QRect(QPoint(), screenSize).adjusted(besideDistance, 1, -besideDistance, -1);
            if (!still.isNull() && !moved.isNull() && !moved.intersects(still) && inside.contains(moved)
                && moved.width() > moved.height()) {
                vehicle = moved;
                return true;
            }
            return velbo.process.state() != QProcess::Running;
        },
        appearTimeoutMs);
    QVERIFY2(moving && !vehicle.isNull(), velbo.errors().constData());
    // Above all it draws (a pantograph reaches above the roof), where it
    // moves along: nothing drawn there.
    int drawnTop = vehicle.top();
    for (int y = 0; y < vehicle.top() && drawnTop == vehicle.top(); ++y) {
        for (int x = std::max(0, vehicle.left()); x <= std::min(look.width() - 1, vehicle.right()); ++x) {
            if (qAlpha(look.pixel(x, y)) > 0) {
                drawnTop = y;
                break;
            }
        }
    }
    const QPoint above(vehicle.center().x(), drawnTop - besideDistance);
    QVERIFY2(clickReachesTarget(*d, above),
             qPrintable(QStringLiteral("above the vehicle at %1,%2 %3×%4")
                            .arg(vehicle.x())
                            .arg(vehicle.y())
                            .arg(vehicle.width())
                            .arg(vehicle.height())));
}

void TestXWaylandClicks::hoverShowsControls_data()
{
    addCompositorRows();
}

void TestXWaylandClicks::hoverShowsControls()
{
    QFETCH(Compositor, compositor);
    VELBO_REQUIRE_COMPOSITOR(compositor);
    QString why;
    Desk *d = desk(compositor, why);
    QVERIFY2(d, qPrintable(why));

    VelboRun velbo(d->session, *m_standin, VelboRun::welcomed);
    QRect board;
    QVERIFY2(awaitBoard(*d, velbo, board), velbo.errors().constData());
    // The buttons stand in a row 4 points above the board, 20 high.
    const QRect buttonRow(board.left(), board.top() - 24, board.width(), 20);
    QCOMPARE(countAtLeast(velboPicture(*d->x11, velbo.process.processId()), buttonRow, buttonFace), 0);
    QVERIFY(d->session.moveTo(board.center()));
    // Once seen they have shown: a window read while it is being resized
    // shows nothing, and the check is read more than once.
    bool shown = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        shown = shown
            || countAtLeast(velboPicture(*d->x11, velbo.process.processId()), buttonRow, buttonFace) > 4 * 20 * 20 / 2,
        appearTimeoutMs);
    // And go when it leaves.
    QVERIFY(d->session.moveTo(farFromBoard));
    QTRY_COMPARE_WITH_TIMEOUT(countAtLeast(velboPicture(*d->x11, velbo.process.processId()), buttonRow, buttonFace), 0,
                              appearTimeoutMs);
}

void TestXWaylandClicks::dragMovesBoard_data()
{
    addCompositorRows();
}

void TestXWaylandClicks::dragMovesBoard()
{
    QFETCH(Compositor, compositor);
    VELBO_REQUIRE_COMPOSITOR(compositor);
    QString why;
    Desk *d = desk(compositor, why);
    QVERIFY2(d, qPrintable(why));

    VelboRun velbo(d->session, *m_standin, VelboRun::welcomed);
    QRect board;
    QVERIFY2(awaitBoard(*d, velbo, board), velbo.errors().constData());
    // The board takes the press once its controls show: the pointer is on it.
    const QRect buttonRow(board.left(), board.top() - 24, board.width(), 20);
    QVERIFY(d->session.moveTo(board.center()));
    bool shown = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        shown = shown || countAtLeast(velboPicture(*d->x11, velbo.process.processId()), buttonRow, buttonFace) > 0,
        appearTimeoutMs);

    // Towards the middle of the screen: a board dragged past an edge stops there.
    const QPoint by(board.center().x() < screenSize.width() / 2 ? 150 : -150, -120);
    // A hand is never quite still: under sway a press on a window that grew
    // under a pointer at rest can go astray.
    QVERIFY(d->session.moveTo(board.center() + QPoint(1, 0)) && d->session.moveTo(board.center()));
    QVERIFY(d->session.press());
    // As a hand that presses, then moves: the board holds the pointer with
    // one window over the whole screen before the pointer moves on.
    const QRect screen(QPoint(), screenSize);
    QTRY_VERIFY2_WITH_TIMEOUT(
        std::ranges::any_of(d->x11->rootChildren(),
                            [&](xcb_window_t w) { return d->x11->isViewable(w) && d->x11->rootGeometry(w) == screen; }),
        velbo.errors().constData(), appearTimeoutMs);
    for (int step = 1; step <= 10; ++step)
        QVERIFY(d->session.moveTo(board.center() + by * step / 10));
    QVERIFY(d->session.release());
    const QRect moved = board.translated(by);
    QList<QRect> areas;
    const auto describe = [&] {
        QString text = QStringLiteral("board at %1,%2 %3x%4 moved by %5,%6; drawn:")
                           .arg(board.x())
                           .arg(board.y())
                           .arg(board.width())
                           .arg(board.height())
                           .arg(by.x())
                           .arg(by.y());
        for (const QRect &a : std::as_const(areas)) {
            if (a.width() < 40 || a.height() < 40)
                continue;
            text += QStringLiteral(" %1,%2 %3x%4").arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height());
        }
        return text + QStringLiteral("; Velbo said: ") + QString::fromLocal8Bit(velbo.errors());
    };
    QTRY_VERIFY2_WITH_TIMEOUT((areas = opaqueAreas(velboPicture(*d->x11, velbo.process.processId()))).contains(moved),
                              qPrintable(describe()), appearTimeoutMs);
}

void TestXWaylandClicks::clickOnPanelBesideBoardReachesPanel_data()
{
    QTest::addColumn<bool>("onLauncher");
    QTest::addColumn<quint32>("button");
    // The launcher at the panel's left end opens its menu on the left button.
    QTest::newRow("launcher") << true << WaylandSession::leftButton;
    // Straight below the board, in the band Velbo watches the pointer in:
    // the panel's own menu on the right button.
    QTest::newRow("below the board") << false << WaylandSession::rightButton;
}

void TestXWaylandClicks::clickOnPanelBesideBoardReachesPanel()
{
    QFETCH(bool, onLauncher);
    QFETCH(quint32, button);
    VELBO_REQUIRE_COMPOSITOR(Compositor::kwin);
    if (const QString missing = WaylandSession::missingPlasmaShell(); !missing.isEmpty())
        VELBO_MISSING_TOOL(qPrintable(missing));
    QString why;
    Desk *d = plasmaDesk(why);
    QVERIFY2(d, qPrintable(why));

    VelboRun velbo(d->session, *m_standin, VelboRun::welcomed);
    QRect board;
    QVERIFY2(awaitBoard(*d, velbo, board), velbo.errors().constData());
    const QRect panel = d->plasma->panel();
    // The board stands on the panel's top edge.
    QVERIFY2(std::abs(board.bottom() - panel.top()) <= 2,
             qPrintable(QStringLiteral("board at %1,%2 %3x%4, panel from %5")
                            .arg(board.x())
                            .arg(board.y())
                            .arg(board.width())
                            .arg(board.height())
                            .arg(panel.top())));
    const QPoint at = onLauncher ? d->plasma->launcher() : QPoint(board.center().x(), board.bottom() + besideDistance);
    QVERIFY(panel.contains(at));

    // What the user sees: a menu over the desktop, outside all Velbo draws
    // (its controls come and go with the pointer).
    const qint64 pid = velbo.process.processId();
    QImage desktop;
    const auto screen = [&](QImage &drawn) {
        drawn = velboPicture(*d->x11, pid);
        const QImage now = d->session.screenshot();
        QPainter painter(&drawn);
        painter.drawImage(0, 0, velboPicture(*d->x11, pid));
        painter.end();
        return now;
    };
    const auto popupShows = [&] {
        QImage drawn;
        const QImage now = screen(drawn);
        return d->plasma->showsPopup(now, drawn, desktop);
    };
    // The desktop before the click, once it holds still: with what came up
    // since the shell started (a window's map animation, a notice of the
    // shell's own) settled into it.
    const QRect aboveThePanel(0, 0, panel.width(), panel.top());
    int still = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        !d->plasma->isRunning() ||
            [&] {
                QImage drawn;
                const QImage now = screen(drawn);
                still = !desktop.isNull() && WaylandSession::changedPixels(desktop, now, aboveThePanel, drawn) == 0
                    ? still + 1
                    : 0;
                desktop = now;
                return still >= 2;
            }(),
        appearTimeoutMs);
    // With the shell gone the desktop changes for good: say so at once.
    QVERIFY2(d->plasma->isRunning(), qPrintable(d->plasma->howItEnded()));
    QVERIFY(d->session.click(at, button));
    // Once seen it has opened: the check reads the screen more than once.
    bool opened = false;
    QTRY_VERIFY_WITH_TIMEOUT(opened = opened || popupShows(), appearTimeoutMs);
    QVERIFY2(d->plasma->isRunning(), qPrintable(d->plasma->howItEnded()));
    // A click on the desktop beside a popup closes it, for the next case; one
    // that comes while the popup still opens is lost.
    const bool closed = d->session.clickUntil(
        farFromBoard, [&] { return !popupShows(); }, appearTimeoutMs);
    // XWAYLANDCLICKS_PICTURES=folder keeps what the row judged by when the
    // popup did not close: a busy machine's faults show only there.
    if (const QString folder = qEnvironmentVariable("XWAYLANDCLICKS_PICTURES"); !closed && !folder.isEmpty()) {
        QImage drawn;
        screen(drawn).save(folder + QStringLiteral("/screen.png"));
        drawn.save(folder + QStringLiteral("/velbo.png"));
        desktop.save(folder + QStringLiteral("/desktop-before.png"));
    }
    QVERIFY(closed);
}

QTEST_MAIN(TestXWaylandClicks)

#include "tst_xwaylandclicks.moc"

// Velbo's windows under sway, where it runs through XWayland: the onboarding
// beside tiled native windows, and the tray menu from waybar's tray. What
// counts is what sway shows: its tree of windows, and pictures of its output.

#include "MissingTool.h"
#include "StandinProcess.h"
#include "VelboRun.h"
#include "WaylandSession.h"
#include "X11Probe.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using Compositor = WaylandSession::Compositor;

namespace {

constexpr QSize screenSize(1440, 900);
// A loaded machine starts Velbo and shows its windows in seconds: a limit
// only for a run where they never show.
constexpr int appearTimeoutMs = 45000;
constexpr QSize onboardingSize(760, 600);
const QString onboardingTitle = QStringLiteral("Welcome to Velbo");
constexpr int barHeight = 30;
const QColor barBackground(0x12, 0x34, 0x56);
// A menu at the icon opens right above it, within this reach.
constexpr int menuReach = 120;

// The geometry of a shown X window of `pid` titled `title` (any, when empty).
std::optional<QRect> xWindowTitled(const X11Probe &x11, qint64 pid, const QString &title)
{
    xcb_connection_t *c = x11.connection();
    const xcb_atom_t name = x11.atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = x11.atom("UTF8_STRING");
    const QList<xcb_window_t> windows = x11.rootChildrenAndTheirs();
    for (const xcb_window_t window : std::as_const(windows)) {
        if (x11.cardinal(window, "_NET_WM_PID") != std::optional<quint32>(quint32(pid)) || !x11.isViewable(window))
            continue;
        if (title.isEmpty())
            return x11.rootGeometry(window);
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, utf8, 0, 1024), nullptr);
        if (!reply)
            continue;
        const QString text = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                               xcb_get_property_value_length(reply));
        std::free(reply);
        if (text == title)
            return x11.rootGeometry(window);
    }
    return std::nullopt;
}

// Where `picture` differs from `before` by more than a trace, within `area`
// and outside `ignored`.
QRect changedWithin(const QImage &before, const QImage &picture, const QRect &area, const QRect &ignored = {})
{
    QRect changed;
    const QRect inside = area & before.rect() & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (ignored.contains(x, y))
                continue;
            const QRgb a = before.pixel(x, y);
            const QRgb b = picture.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24)
                changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

// What the tray shows on the bar: everything not of the bar's background.
QRect trayIcons(const QImage &picture)
{
    QRect icons;
    for (int y = picture.height() - barHeight; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (QColor(picture.pixel(x, y)) != barBackground)
                icons |= QRect(x, y, 1, 1);
        }
    }
    return icons;
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestSwayWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void onboardingFloatsAtItsSize_data();
    void onboardingFloatsAtItsSize();
    void trayMenuOpensAtIconAndClosesOnClickElsewhere();

private:
    std::unique_ptr<StandinProcess> m_standin;
};

void TestSwayWindows::initTestCase()
{
    VELBO_REQUIRE_COMPOSITOR(Compositor::sway);
    for (const char *tool : {"waybar", "grim"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            VELBO_MISSING_TOOL(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
    }
    // Every answer a failure: the board shows its no-connection row.
    m_standin = std::make_unique<StandinProcess>(QStringList{QStringLiteral("--status"), QStringLiteral("503")});
    VELBO_REQUIRE_STANDIN(*m_standin);
}

void TestSwayWindows::cleanupTestCase()
{
    m_standin.reset();
}

void TestSwayWindows::onboardingFloatsAtItsSize_data()
{
    QTest::addColumn<int>("tiled");
    // Users saw it tiled 718 pixels wide beside one window, 288 beside four.
    QTest::newRow("beside one window") << 1;
    QTest::newRow("beside four windows") << 4;
}

void TestSwayWindows::onboardingFloatsAtItsSize()
{
    QFETCH(int, tiled);
    WaylandSession session;
    // As on a user's desktop: X windows tile as native ones do.
    session.setTilesXWindows(true);
    QVERIFY2(session.start(Compositor::sway, screenSize), qPrintable(session.failure()));
    std::vector<std::unique_ptr<QProcess>> windows;
    const auto stopWindows = qScopeGuard([&] {
        for (const auto &window : windows) {
            if (window)
                WaylandSession::stopProcess(*window);
        }
    });
    for (int i = 1; i <= tiled; ++i) {
        windows.push_back(session.launchWindow(QStringLiteral("tiled %1").arg(i)));
        QVERIFY(windows.back());
    }
    const auto tiledCount = [&] {
        const QList<WaylandSession::SwayWindow> shown = session.swayWindows();
        return std::ranges::count_if(shown, [](const auto &w) { return w.title.startsWith(u"tiled ") && !w.floating; });
    };
    QTRY_COMPARE_WITH_TIMEOUT(tiledCount(), tiled, appearTimeoutMs);

    // A first start: the onboarding shows.
    VelboRun velbo(session, *m_standin, VelboRun::firstStart);
    std::optional<WaylandSession::SwayWindow> onboarding;
    const auto find = [&] {
        for (const WaylandSession::SwayWindow &w : session.swayWindows()) {
            if (w.pid == velbo.process.processId() && w.title == onboardingTitle)
                onboarding = w;
        }
        return onboarding.has_value();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(find(), velbo.errors().constData(), appearTimeoutMs);
    const auto describeOnboarding = [&] {
        return QStringLiteral("%1 at %2, its window %3×%4")
            .arg(onboarding->floating ? QStringLiteral("floating") : QStringLiteral("tiled"),
                 describe(onboarding->rect))
            .arg(onboarding->content.width())
            .arg(onboarding->content.height());
    };
    // sway settles the window's size after it maps.
    QTRY_VERIFY2_WITH_TIMEOUT(find() && onboarding->floating && onboarding->content == onboardingSize,
                              qPrintable(describeOnboarding()), appearTimeoutMs);
    QVERIFY2(QRect(QPoint(), screenSize).contains(onboarding->rect), qPrintable(describeOnboarding()));
    // The other windows keep their tiles beside it.
    QCOMPARE(tiledCount(), tiled);

    // XWayland's window has that size too.
    X11Probe x11(session.xDisplay());
    QVERIFY(x11.isConnected());
    std::optional<QRect> xWindow;
    QTRY_VERIFY_WITH_TIMEOUT((xWindow = xWindowTitled(x11, velbo.process.processId(), onboardingTitle))
                                 && xWindow->size() == onboardingSize,
                             appearTimeoutMs);
}

void TestSwayWindows::trayMenuOpensAtIconAndClosesOnClickElsewhere()
{
    WaylandSession session;
    QVERIFY2(session.start(Compositor::sway, screenSize), qPrintable(session.failure()));
    // A native window over the whole screen above the bar, that reports clicks.
    auto target = session.launchClickTarget({200, 150});
    QVERIFY2(target, qPrintable(session.failure()));
    auto bar = session.launchTrayBar(barHeight, barBackground);
    QVERIFY2(bar, qPrintable(session.failure()));
    const auto stopBar = qScopeGuard([&] { WaylandSession::stopProcess(*bar); });

    VelboRun velbo(session, *m_standin, VelboRun::welcomed);
    QImage picture;
    QRect icons;
    QTRY_VERIFY2_WITH_TIMEOUT(!(icons = trayIcons(picture = session.screenshot())).isNull(), velbo.errors().constData(),
                              appearTimeoutMs);
    const QPoint icon = icons.center();
    QVERIFY2(icon.x() > screenSize.width() / 2, qPrintable(describe(icons)));

    // The pointer was last over an X window far from the icon: the board.
    X11Probe x11(session.xDisplay());
    QVERIFY(x11.isConnected());
    std::optional<QRect> board;
    QTRY_VERIFY_WITH_TIMEOUT((board = xWindowTitled(x11, velbo.process.processId(), {})).has_value(), appearTimeoutMs);
    QVERIFY(session.moveTo(board->center()) && session.moveTo(board->center() + QPoint(1, 0)));
    // Its controls come and go as the pointer passes: a menu is looked for
    // elsewhere (one at the last pointer position over it reaches beyond).
    const QRect boardArea = board->adjusted(0, -40, 0, 0);

    QVERIFY(session.moveTo(icon));
    const QImage before = session.screenshot();
    QVERIFY(session.click(icon));
    // Opened: above the bar, and nowhere but right above the icon.
    const QRect aboveBar(0, 0, screenSize.width(), screenSize.height() - barHeight);
    const QRect nearIcon = QRect(QPoint(icon.x() - 400, icon.y() - 600), QPoint(icon.x() + menuReach, icon.y()));
    QRect menu;
    QTRY_VERIFY_WITH_TIMEOUT((menu = changedWithin(before, picture = session.screenshot(), aboveBar, boardArea)).width()
                                     > 60
                                 && menu.height() > 60,
                             appearTimeoutMs);
    QVERIFY2(nearIcon.contains(menu) && menu.bottom() >= aboveBar.bottom() - menuReach,
             qPrintable(QStringLiteral("menu at %1, icon at %2").arg(describe(menu), describe(icons))));

    // A click on the window beside it closes it.
    QVERIFY(session.click({200, 150}));
    QTRY_VERIFY_WITH_TIMEOUT(changedWithin(before, session.screenshot(), menu).isNull(), appearTimeoutMs);
}

QTEST_MAIN(TestSwayWindows)

#include "tst_swaywindows.moc"

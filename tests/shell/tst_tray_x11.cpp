// The tray item on a private X server with a tray host (trayer): the icon
// docks and reads on the tray's ground, and a click on it opens the menu with
// the next departure.

#include "AppDelegate.h"
#include "AppHider.h"
#include "AppIdentity.h"
#include "FakeActivityObserver.h"
#include "MissingTool.h"
#include "TrayItem.h"
#include "WorkProgress.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include "PanelBand.h"
#include "StoreFixture.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

using namespace StoreFixture;

namespace {

X11TestServer *server = nullptr;
constexpr uint8_t rightButton = 3;

} // namespace

class TestTrayX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iconDocksAndMenuListsDepartures();
    void arrowReadsOnTheTray_data();
    void arrowReadsOnTheTray();
};

void TestTrayX11::iconDocksAndMenuListsDepartures()
{
    if (!server) {
        VELBO_REQUIRE_PROGRAM("Xvfb");
        QFAIL("the private X server did not start");
    }
    VELBO_REQUIRE_PROGRAM("trayer");
    const X11Probe x11(server->display());
    QVERIFY(x11.isConnected());
    if (!x11.hasXTest())
        VELBO_MISSING_TOOL("the X server has no XTEST");
    const std::unique_ptr<QProcess> trayer = server->launchTrayHost(
        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
         QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("32")});
    QVERIFY(trayer);
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), WorkProgress::hungMs);

    // The project's icons, as the entry point finds them.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << AppIdentity::iconDirectory());
    QVERIFY(!QIcon::fromTheme(TrayItem::iconName).isNull());
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    FakeService service;
    AppDelegate::Options options;
    options.client = service.client();
    options.makeActivityObserver = [] { return std::make_unique<FakeActivityObserver>(); };
    AppDelegate delegate(LaunchOptions{}, std::move(options));
    delegate.applicationDidFinishLaunching();
    // The tray comes once the board is painted.
    QTRY_VERIFY_WITH_TIMEOUT(delegate.isLaunched(), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(service.departuresSent(), 1, WorkProgress::hungMs);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    service.lastDepartures().answer(response({departureAt(QStringLiteral("a"), now.addSecs(7 * 60 + 30), "22")}));

    QSystemTrayIcon &icon = delegate.tray()->trayIcon();
    QTRY_VERIFY_WITH_TIMEOUT(!icon.geometry().isEmpty(), WorkProgress::hungMs);
    QVERIFY(delegate.tray()->statusLine().startsWith(QLatin1String("visible: true window: (")));

    // The icon's own window: the host reparents and maps it some time after
    // the geometry is first known, and a click before that hits the panel.
    QWidget *iconWindow = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys"))
            iconWindow = widget;
    }
    QVERIFY(iconWindow);
    QVERIFY(QTest::qWaitForWindowExposed(iconWindow, 10000));

    // A real click of the second button on the docked icon. The panel sizes
    // itself to its icons and may still move once the icon shows: click again
    // only where the icon went since, never twice on the same spot.
    QMenu &menu = delegate.tray()->menu();
    QRect clickedAt;
    const auto clickWhereTheIconIs = [&] {
        const QRect at = icon.geometry();
        if (menu.isVisible() || at == clickedAt)
            return;
        clickedAt = at;
        x11.moveTo(at.center());
        x11.fakeInput(XCB_BUTTON_PRESS, rightButton);
        x11.fakeInput(XCB_BUTTON_RELEASE, rightButton);
        x11.sync();
    };
    QTRY_VERIFY_WITH_TIMEOUT((clickWhereTheIconIs(), menu.isVisible()), WorkProgress::hungMs);
    QStringList titles;
    for (const QAction *action : menu.actions())
        titles.append(action->text());
    QVERIFY2(titles.size() > 3, qPrintable(titles.join(u'|')));
    QVERIFY2(titles[1].startsWith(QStringLiteral("22  Sídliště Spořilov  \u00b7  7 min")), qPrintable(titles[1]));
    QVERIFY(titles.contains(QStringLiteral("Choose Stop…")));

    // A store change while the menu is open: it stays open, and every action
    // in it lives; the change shows at the next opening.
    QList<QPointer<QAction>> shown;
    for (QAction *action : menu.actions())
        shown << action;
    const int sent = service.departuresSent();
    delegate.store().refresh();
    QTRY_COMPARE_WITH_TIMEOUT(service.departuresSent(), sent + 1, WorkProgress::hungMs);
    service.lastDepartures().answer(response({departureAt(QStringLiteral("b"), now.addSecs(3 * 60 + 30), "7")}));
    QTRY_VERIFY_WITH_TIMEOUT(!delegate.store().departures().isEmpty()
                                 && delegate.store().departures().first().route.shortName == QStringLiteral("7"),
                             WorkProgress::hungMs);
    QVERIFY(menu.isVisible());
    QVERIFY(std::all_of(shown.begin(), shown.end(), [](const QPointer<QAction> &a) { return !a.isNull(); }));
    QCOMPARE(menu.actions().size(), shown.size());
    QVERIFY2(menu.actions().at(1)->text().startsWith(QStringLiteral("22  ")), qPrintable(menu.actions().at(1)->text()));

    if (qEnvironmentVariableIsSet("VELBO_TRAY_SHOT")) {
        // A picture for people to look at, taken once the screen shows the
        // menu as it paints itself.
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage painted = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTRY_VERIFY_WITH_TIMEOUT(menu.screen()
                                         ->grabWindow(0, menu.x(), menu.y(), menu.width(), menu.height())
                                         .toImage()
                                         .convertToFormat(QImage::Format_RGB32)
                                     == painted,
                                 10000);
        QProcess shot;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server->display()));
        shot.setProcessEnvironment(env);
        shot.start(QStringLiteral(VELBO_SCREENSHOT_PATH), {qEnvironmentVariable("VELBO_TRAY_SHOT")});
        shot.waitForFinished(WorkProgress::hungMs);
    }
    menu.hide();
    delegate.tray()->rebuild();
    QVERIFY2(menu.actions().at(1)->text().startsWith(QStringLiteral("7  ")), qPrintable(menu.actions().at(1)->text()));

    // Hide and unhide: the icon stays docked throughout.
    const QRect docked = icon.geometry();
    delegate.hider().hide();
    QVERIFY(iconWindow->isVisible());
    delegate.hider().unhide();
    QVERIFY(iconWindow->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(iconWindow, 10000));
    QCOMPARE(icon.geometry(), docked);
    QVERIFY(delegate.tray()->statusLine().startsWith(QLatin1String("visible: true window: (")));
    X11TestServer::stopProcess(*trayer);
}

void TestTrayX11::arrowReadsOnTheTray_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QColor>("ground"); // once tinted; any where invalid
    QTest::newRow("the theme's light grey") << QStringList() << QColor();
    const QStringList tinted{QStringLiteral("--transparent"), QStringLiteral("true"), QStringLiteral("--alpha"),
                             QStringLiteral("0"), QStringLiteral("--tint")};
    QTest::newRow("white") << tinted + QStringList{QStringLiteral("0xffffff")} << QColor(0xff, 0xff, 0xff);
    QTest::newRow("dark") << tinted + QStringList{QStringLiteral("0x202020")} << QColor(0x20, 0x20, 0x20);
}

void TestTrayX11::arrowReadsOnTheTray()
{
    // The tray draws the pictures as they are, on its own ground, whatever
    // that is: the arrow stands out at 3:1 or more on light and dark alike.
    VELBO_REQUIRE_X11(server);
    VELBO_REQUIRE_PROGRAM("trayer");
    QFETCH(QStringList, arguments);
    QFETCH(QColor, ground);
    PanelBand band(QRect(0, 0, 200, 32));
    const std::unique_ptr<QProcess> trayer = server->launchTrayHost(
        QStringList{QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("left"),
                    QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                    QStringLiteral("200"), QStringLiteral("--height"), QStringLiteral("32")}
        + arguments);
    QVERIFY(trayer);
    const auto stop = qScopeGuard([&trayer] { X11TestServer::stopProcess(*trayer); });
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), WorkProgress::hungMs);
    QVERIFY(QTest::qWaitFor([&] { return band.groundShows(ground); }, WorkProgress::hungMs));

    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << AppIdentity::iconDirectory());
    TrayItem tray(TrayItem::Hooks{});
    tray.show();
    QVERIFY2(band.symbolReads(3, 20000), qPrintable(band.described()));
    band.report(QStringLiteral("trayer-") + QString::fromLatin1(QTest::currentDataTag()));
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestTrayX11, QApplication>(argc, argv, QSize(1024, 768), server);
}

#include "tst_tray_x11.moc"

// The ordinary windows on a small screen, framed by a window manager, with a
// panel along the bottom edge: each, title bar and border included, stays in
// the screen's free area, in both languages; the settings' footer shows.
#include "ConfigHome.h"
#include "FakeClock.h"
#include "PickerFixture.h"
#include "SettingsFixture.h"
#include "WelcomeFixture.h"
#include "WorkProgress.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include "L.h"
#include "SettingsView.h"
#include "SettingsWindow.h"
#include "StopPickerView.h"
#include "StopPickerWindow.h"
#include "WelcomeView.h"
#include "WelcomeWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

X11TestServer *server = nullptr;
constexpr QSize rootSize(1280, 720);
constexpr int panelHeight = 30;

QString describe(const QRect &r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

} // namespace

class TestWindowFitX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void framedWindowInsideTheFreeArea_data();
    void framedWindowInsideTheFreeArea();

private:
    // The window's frame as the manager has it now, read from the server:
    // Qt's frameGeometry() keeps margins it read before the manager's last
    // change. An empty rectangle while there is none.
    QRect frameOf(const QWidget &window) const
    {
        return m_x11->managedFrame(xcb_window_t(window.winId())).value_or(QRect());
    }
    QRect clientOf(const QWidget &window) const { return m_x11->rootGeometry(xcb_window_t(window.winId())); }

    ConfigHome m_home;
    std::unique_ptr<X11Probe> m_x11;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_panel;
    FakeClock m_clock;
    FakePickerService m_service;
};

void TestWindowFitX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    VELBO_REQUIRE_PROGRAM("openbox");
    QVERIFY(m_home.reset());
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
    m_windowManager = server->launchWindowManager();
    QVERIFY(m_windowManager);
    m_panel = server->launchPanel(
        {QStringLiteral("dock"), QStringLiteral("0"), QString::number(rootSize.width()), QString::number(panelHeight)});
    QVERIFY(m_panel);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->availableGeometry(),
                              QRect(0, 0, rootSize.width(), rootSize.height() - panelHeight), WorkProgress::hungMs);
}

void TestWindowFitX11::cleanupTestCase()
{
    m_x11.reset();
    for (auto *process : {&m_panel, &m_windowManager})
        if (*process)
            X11TestServer::stopProcess(**process);
}

void TestWindowFitX11::cleanup()
{
    L::overrideForTesting(std::nullopt);
}

void TestWindowFitX11::framedWindowInsideTheFreeArea_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("czech");
    for (const char *window : {"settings", "picker", "welcome"})
        for (const bool czech : {false, true})
            QTest::addRow("%s %s", window, czech ? "cs" : "en") << QString::fromLatin1(window) << czech;
}

void TestWindowFitX11::framedWindowInsideTheFreeArea()
{
    QFETCH(QString, window);
    QFETCH(bool, czech);
    L::overrideForTesting(czech);
    std::unique_ptr<QWidget> shown;
    if (window == u"settings") {
        // An installed copy whose board was dragged: every optional row.
        auto settings = std::make_unique<SettingsWindow>();
        SettingsActions actions = stillSettingsActions(true);
        SettingsView::Services services =
            stillSettingsServices(QStringLiteral("velbo-windowfit-test"), QStringLiteral("1.0.0"));
        settings->present(new SettingsView(std::move(actions), std::move(services)));
        shown = std::move(settings);
    } else if (window == u"picker") {
        auto picker = std::make_unique<StopPickerWindow>();
        StopPickerInputs inputs;
        inputs.mode = std::make_shared<StopPickerMode>(false);
        inputs.onPick = [](const StopSearchResult &) {};
        picker->present(std::move(inputs), pickerServices(m_clock, m_service));
        picker->centre();
        picker->show();
        shown = std::move(picker);
    } else {
        auto welcome = std::make_unique<WelcomeWindow>();
        welcome->setView(new WelcomeView(stillWelcomeInputs(0, m_clock, m_service, false)));
        welcome->showCentred();
        shown = std::move(welcome);
    }
    QWidget &w = *shown;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Framed: the manager's title bar is around it.
    QTRY_VERIFY_WITH_TIMEOUT(!frameOf(w).isEmpty() && frameOf(w).top() < clientOf(w).top(), WorkProgress::hungMs);
    const QRect area = w.screen()->availableGeometry();
    QTRY_VERIFY2_WITH_TIMEOUT(
        area.contains(frameOf(w)),
        qPrintable(
            QStringLiteral("%1 framed is %2, the free area %3").arg(window, describe(frameOf(w)), describe(area))),
        WorkProgress::hungMs);
    if (auto *view = w.findChild<SettingsView *>(); view && view->scrollArea()->verticalScrollBar()->isVisible()) {
        // Scrolling, it takes all the height the real frame leaves.
        QTRY_COMPARE_WITH_TIMEOUT(frameOf(w).height(), area.height(), WorkProgress::hungMs);
        QVERIFY(area.contains(frameOf(w)));
    }
    // Where the server has it is where Qt places its widgets.
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), clientOf(w), WorkProgress::hungMs);
    if (auto *view = w.findChild<WelcomeView *>()) {
        // A screen with room for it: the usual size and look, nothing shrunk.
        QCOMPARE(view->size(), WelcomeView::usualSize);
        QCOMPARE(view->backButton().y(), WelcomeView::barTopFor(WelcomeView::usualSize.height()));
        QCOMPARE(WelcomeView::barTopFor(WelcomeView::usualSize.height()), 40);
    }
    if (auto *footer = w.findChild<QWidget *>(QStringLiteral("footer"))) {
        const QRect onScreen(footer->mapToGlobal(QPoint(0, 0)), footer->size());
        QVERIFY2(area.contains(onScreen), qPrintable(QStringLiteral("the footer is at ") + describe(onScreen)));
        QVERIFY(footer->isVisible());
    }
    // WINDOWFIT_PICTURES=folder keeps the screen for a look.
    if (const QString folder = qEnvironmentVariable("WINDOWFIT_PICTURES"); !folder.isEmpty()) {
        QTest::qWait(300); // drawn by the server before it is read back
        w.screen()->grabWindow(0).save(folder + u'/' + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')
                                       + QStringLiteral(".png"));
    }
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestWindowFitX11, QApplication>(argc, argv, rootSize, server);
}

#include "tst_windowfit_x11.moc"

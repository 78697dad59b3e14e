/*
 * Runs the settings window through a real application delegate and checks what reaches the board,
 * the departure store and the stored defaults. init() gives each test a new delegate over an empty
 * XDG_CONFIG_HOME folder, and cleanup() takes both away again. The binding test also replaces the
 * delegate over the same folder, so that the values it compares at the end have to come from
 * storage.
 */
#include "AppDelegate.h"
#include "AppSettings.h"
#include "DepartureStore.h"
#include "OverlayController.h"
#include "SettingsView.h"
#include "SettingsWindow.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest>

// The settings window as the application delegate hosts it, in-process on
// the offscreen platform, with settings in a temporary folder.
class TestSettingsHosting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openingLeavesFullScreenFirst();
    void everyShowingBuildsAFreshViewAndKeepsThePlace();
    void bindingsReachTheBoardAndTheSettings();
    void taskbarIconSettingIsStored();

private:
    // Declared before the delegate, so that implicit destruction would also end the delegate first
    // and remove its folder last.
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<AppDelegate> m_delegate;
};

void TestSettingsHosting::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    // Has to be set before the delegate is built, or settings read during construction would come
    // from the user's own folder.
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    m_delegate = std::make_unique<AppDelegate>(LaunchOptions{}, AppDelegate::Options{});
}

void TestSettingsHosting::cleanup()
{
    m_delegate.reset();
    m_config.reset();
}

void TestSettingsHosting::openingLeavesFullScreenFirst()
{
    OverlayController &board = m_delegate->overlay();
    board.start();
    board.toggleFullScreen();
    QVERIFY(board.isFullScreen());
    m_delegate->showSettings();
    QVERIFY(!board.isFullScreen());
    QVERIFY(m_delegate->settingsWindow()->isVisible());
}

void TestSettingsHosting::everyShowingBuildsAFreshViewAndKeepsThePlace()
{
    m_delegate->showSettings();
    SettingsWindow *window = m_delegate->settingsWindow();
    QVERIFY(window);
    // QPointer turns null when the view is destroyed, so the test can watch the old view go
    // without touching freed memory.
    QPointer<SettingsView> first = window->view();
    QCOMPARE(window->width(), SettingsView::formWidth);
    QCOMPARE(window->size(), first->size());
    QVERIFY(first->height() >= first->minimumSizeHint().height());
    window->move(window->pos() + QPoint(37, 21));
    const QPoint moved = window->pos();

    m_delegate->showSettings();
    QCOMPARE(m_delegate->settingsWindow(), window);
    QVERIFY(window->view() != first.data());
    // Waits with the event loop running, because a view released by a deferred delete is not gone
    // yet when showSettings() returns.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(window->pos(), moved); // visible: not centred again

    window->hide();
    m_delegate->showSettings();
    QVERIFY(window->pos() != moved); // hidden: centred

    // The window follows its content when the vehicle rows go.
    const int tall = window->height();
    auto *vehicles = window->findChild<QCheckBox *>(QStringLiteral("showsVehicles"));
    QVERIFY(vehicles && vehicles->isChecked());
    vehicles->click();
    QTRY_VERIFY(window->height() < tall);
    QCOMPARE(window->width(), SettingsView::formWidth);
}

void TestSettingsHosting::bindingsReachTheBoardAndTheSettings()
{
    OverlayController &board = m_delegate->overlay();
    DepartureStore &store = m_delegate->store();
    const Defaults defaults = Defaults::standard();
    SettingsActions actions = AppSettings::actions(board, store, defaults, {});
    QVERIFY(!actions.isBoardMoved);

    actions.boardSize.write(2);
    QCOMPARE(board.boardSize(), 2);
    // Comparing with an optional tells a stored 2 from a missing key, which would read as nullopt.
    QCOMPARE(defaults.integer(QStringLiteral("boardSize")), std::optional<qint64>(2));

    actions.runsOnScreenEdge.write(true);
    QVERIFY(board.runsOnScreenEdge());
    QCOMPARE(defaults.boolean(QStringLiteral("runsOnScreenEdge")), std::optional<bool>(true));

    actions.boardRows.write(7);
    QCOMPARE(store.rowCount(), 7);
    QCOMPARE(actions.boardRows.value(), 7);

    actions.showsVehicles.write(false);
    QVERIFY(!board.showsVehicles());
    QCOMPARE(defaults.boolean(QStringLiteral("showsVehicles")), std::optional<bool>(false));

    actions.staysOnDesktop.write(true);
    QVERIFY(board.staysOnDesktop());
    // The stored key is boardOnDesktop, unlike the binding's name. Saved choices depend on the
    // key, so renaming the binding must not change it.
    QCOMPARE(defaults.boolean(QStringLiteral("boardOnDesktop")), std::optional<bool>(true));

    // What a restart reads back.
    m_delegate.reset();
    // The first delegate is destroyed before this one is built, and m_config stays, so the new one
    // starts from the same folder.
    m_delegate = std::make_unique<AppDelegate>(LaunchOptions{}, AppDelegate::Options{});
    QCOMPARE(m_delegate->overlay().boardSize(), 2);
    QVERIFY(m_delegate->overlay().runsOnScreenEdge());
    QVERIFY(!m_delegate->overlay().showsVehicles());
    QCOMPARE(m_delegate->store().rowCount(), 7);
}

void TestSettingsHosting::taskbarIconSettingIsStored()
{
    QVERIFY(m_delegate->showsInTaskbar()); // on when absent
    m_delegate->showSettings();
    auto *toggle = m_delegate->settingsWindow()->findChild<QCheckBox *>(QStringLiteral("showsInTaskbar"));
    QVERIFY(toggle && toggle->isChecked());
    toggle->click();
    QVERIFY(!m_delegate->showsInTaskbar());
    // Here too the stored key, showInDock, differs from the control's name, showsInTaskbar.
    QCOMPARE(Defaults::standard().boolean(QStringLiteral("showInDock")), std::optional<bool>(false));
    QVERIFY(m_delegate->settingsWindow()->isVisible());
}

QTEST_MAIN(TestSettingsHosting)
#include "tst_settingshosting.moc"

// The delegate: its start-up order (recorded through its trace, with a fake
// service and fake presence reports), reopen both ways, the snapshot-run
// rule, and the application-wide keys.

#include "ActivityGate.h"
#include "AppDelegate.h"
#include "AppIdentity.h"
#include "AppHider.h"
#include "AppShortcuts.h"
#include "BoardSpeech.h"
#include "FakeActivityObserver.h"
#include "FakeClock.h"
#include "OverlayController.h"
#include "OverlayWindow.h"
#include "PrivateBus.h"
#include "SettingsView.h"
#include "SettingsWindow.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "StopPickerView.h"
#include "StopPickerWindow.h"
#include "TrayItem.h"
#include "WelcomeView.h"
#include "WelcomeWindow.h"

#include "StoreFixture.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <sys/stat.h>

using namespace StoreFixture;

namespace {

// The program path goes first because the reader gets a whole command line. std::get throws
// std::bad_variant_access if the reader answers with anything but LaunchOptions, so this helper is
// only for arguments that parse.
LaunchOptions args(QStringList list)
{
    list.prepend(QStringLiteral("/usr/bin/velbo"));
    return std::get<LaunchOptions>(LaunchOptions::read(list));
}

// A delegate over a fake service and fake presence reports, in a settings
// folder of its own.
struct Launch
{
    // The defaults are filled in first and adjust runs last, just before the options are moved
    // into the delegate, so a test can add to or replace any of them, such as the clock or the
    // exit.
    explicit Launch(QStringList arguments = {}, std::function<void(AppDelegate::Options &)> adjust = {})
    {
        QVERIFY(dir.isValid());
        // The environment belongs to the whole process, so it is set before the delegate is
        // constructed, and each new Launch points it at its own folder.
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        AppDelegate::Options options;
        options.client = service.client();
        // The factory captures this, so a Launch has to stay at one address. It runs when the
        // delegate asks for an observer, not here: until then observer stays null, which
        // startUpOrder uses to tell that the activity step has not run.
        options.makeActivityObserver = [this] {
            auto fake = std::make_unique<FakeActivityObserver>();
            // The raw pointer is taken before ownership passes to the delegate. Tests drive the
            // fake through it, and it is valid only as long as the delegate keeps the observer.
            observer = fake.get();
            return fake;
        };
        // Every step is recorded in the order it is reported. The null check on delegate matters
        // because a step reported from inside the constructor would arrive before the unique_ptr
        // is assigned.
        options.trace = [this](const QString &step) {
            steps.append(step);
            // The overlay's window exists once the overlay has started.
            if (step == QLatin1String("store start"))
                overlayStartedFirst = delegate && delegate->overlay().window() != nullptr;
        };
        if (adjust)
            adjust(options);
        delegate = std::make_unique<AppDelegate>(args(arguments), std::move(options));
    }

    QTemporaryDir dir;
    FakeService service;
    FakeActivityObserver *observer = nullptr; // owned by the delegate
    QStringList steps;
    bool overlayStartedFirst = false;
    // Declared last so that it is destroyed first: the callbacks it holds write to steps, observer
    // and overlayStartedFirst, and its client comes from service, so all of those must outlive it.
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

// Most tests build a Launch or a ServedLaunch of their own, so no delegate is carried from one
// test to the next. snapshotRun and shortcuts need none: they check the argument reader and the
// key handling by themselves.
class TestAppDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpOrder();
    void reopen();
    void activateFloodKeepsOneSettingsView();
    void repeatedActionsBuildNothing_data();
    void repeatedActionsBuildNothing();
    void handedOverWelcomeShowsTheStepAsked();
    void handedOverFullScreenStaysOn();
    void lockStopsPolling();
    void snapshotRun_data();
    void snapshotRun();
    void printingModes_data();
    void printingModes();
    void toolRunStaysOffScreen();
    void shortcuts_data();
    void shortcuts();
};

// Compares the trace twice: straight after the launch call, when only the synchronous steps may be
// there, and again once the event loop has run the deferred ones. A step that moves from one side
// to the other fails the first comparison even if the overall order holds.
void TestAppDelegate::startUpOrder()
{
    Launch launch;
    launch.delegate->applicationDidFinishLaunching();
    // The board first; the rest, the store's start included, waits for the
    // board's first frame, keeping its order.
    QCOMPARE(launch.steps, (QStringList{"install identifier", "overlay callbacks", "overlay start"}));
    // The missing tray and observer confirm the trace from the outside: the deferred steps have
    // not merely gone unreported, their objects do not exist yet.
    QVERIFY(!launch.delegate->tray());
    QVERIFY(!launch.observer);
    // The store's first fetch is a job of the event loop, not of the launch.
    QCOMPARE(launch.service.departuresSent(), 0);
    // QTRY_VERIFY runs the event loop while it waits, which is what lets the board's first frame
    // and the steps behind it happen.
    QTRY_VERIFY(launch.delegate->isLaunched());
    QCOMPARE(launch.steps,
             (QStringList{"install identifier", "overlay callbacks", "overlay start", "store start", "tray",
                          "main menu", "taskbar", "windows", "touch bar", "hot key", "activity", "relocation",
                          "onboarding", "delayed modes"}));
    // Noted by the trace callback at the moment of "store start", since by now the window would
    // exist whichever of the two had come first.
    QVERIFY(launch.overlayStartedFirst);
    QVERIFY(launch.delegate->tray());
    QVERIFY(launch.observer);
    // Events are given time to finish before counting, so that a second fetch set off by a later
    // start-up step would show up as 2.
    settle();
    QCOMPARE(launch.service.departuresSent(), 1);
}

void TestAppDelegate::reopen()
{
    Launch launch;
    AppDelegate &delegate = *launch.delegate;
    delegate.applicationDidFinishLaunching();
    QTRY_VERIFY(delegate.isLaunched());
    OverlayController &board = delegate.overlay();

    // Board hidden, application hidden: reopening brings both back.
    board.setBoardVisible(false);
    delegate.hider().hide();
    // It takes the hidden application to stop the store here: on a first run the onboarding is
    // open, and it keeps the store polling while only the board is hidden, as lockStopsPolling
    // shows.
    QVERIFY(!delegate.store().isActive());
    delegate.reopen();
    QVERIFY(board.boardVisible());
    QVERIFY(!delegate.hider().isHidden());
    QVERIFY(delegate.store().isActive());

    // Board showing: reopening leaves it showing (the settings open instead).
    delegate.reopen();
    QVERIFY(board.boardVisible());

    // A second launch's action unhides too.
    delegate.hider().hide();
    // The board already shows at this point, so this checks the unhiding alone, through perform
    // rather than reopen.
    delegate.perform(Command::showSettings, AppDelegate::Origin::otherLaunch);
    QVERIFY(!delegate.hider().isHidden());
}

// Sends Activate over a real private bus, once to open the settings and then 999 times more, and
// compares the number of widgets before and after. A view built per call, or one left behind
// hidden, would change the count.
void TestAppDelegate::activateFloodKeepsOneSettingsView()
{
    PrivateBus bus;
    bus.start();
    VELBO_REQUIRE_BUS(bus);
    Launch launch;
    AppDelegate &delegate = *launch.delegate;
    delegate.applicationDidFinishLaunching();
    const QString name = QStringLiteral("app.velbo.test.flood");
    // Service and caller are separate connections with names of their own, so each call crosses
    // the bus as it would from another process.
    const QDBusConnection served = QDBusConnection::connectToBus(bus.address(), QStringLiteral("served"));
    const QDBusConnection caller = QDBusConnection::connectToBus(bus.address(), QStringLiteral("caller"));
    {
        // The instance lives in an inner block so that it is gone before the connections it uses
        // are disconnected below.
        SingleInstance instance(served, name);
        delegate.serve(instance);
        QCOMPARE(instance.claim(), SingleInstance::Claim::owned);
        // allWidgets also lists hidden widgets and those without a parent, so a view that has been
        // replaced but not deleted is still counted.
        const auto views = [] {
            int n = 0;
            for (QWidget *widget : QApplication::allWidgets())
                n += qobject_cast<SettingsView *>(widget) != nullptr;
            return n;
        };
        const auto activate = [&] {
            QDBusMessage call = QDBusMessage::createMethodCall(name, AppIdentity::objectPath(name),
                                                               SingleInstance::interface, QStringLiteral("Activate"));
            call << QVariantMap();
            // The service answers from this same thread, so the call has to run the event loop
            // while it waits; a plain blocking call would sit out its 5000 ms and fail. An error
            // reply or a timeout counts as false.
            return caller.call(call, QDBus::BlockWithGui, 5000).type() == QDBusMessage::ReplyMessage;
        };
        // With the board showing, a call opens the settings.
        if (!delegate.overlay().boardVisible())
            QVERIFY(activate());
        QVERIFY(delegate.overlay().boardVisible());
        QVERIFY(activate());
        QVERIFY(delegate.settingsWindow() && delegate.settingsWindow()->isVisible());
        // A QPointer turns null if the view is destroyed, so the comparison after the loop fails
        // for a rebuilt view even if the new one were to land at the old address.
        const QPointer<SettingsView> first = delegate.settingsWindow()->findChild<SettingsView *>();
        QVERIFY(first);
        // Widgets waiting on deleteLater would still be counted, so they are flushed before the
        // baseline is taken, and again before the final count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qsizetype widgets = QApplication::allWidgets().size();

        // Each further call finds the window showing: it costs a raise,
        // builds nothing and leaves nothing behind.
        for (int i = 1; i < 1000; ++i)
            QVERIFY(activate());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(views(), 1);
        QCOMPARE(delegate.settingsWindow()->findChild<SettingsView *>(), first.data());
        QCOMPARE(QApplication::allWidgets().size(), widgets);
    }
    // connectToBus returns the existing connection when a name is already in use. The names are
    // released here because a later test uses "served" and "caller" again for a bus of its own.
    QDBusConnection::disconnectFromBus(QStringLiteral("served"));
    QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
}

void TestAppDelegate::repeatedActionsBuildNothing_data()
{
    QTest::addColumn<QString>("action");
    // The list is passed on as the action's parameter: empty for none, or holding one map with the
    // arguments by name.
    QTest::addColumn<QVariantList>("parameter");
    QTest::newRow("welcome") << "welcome" << QVariantList{};
    QTest::newRow("welcome at step 2") << "welcome" << QVariantList{QVariantMap{{QStringLiteral("step"), 2}}};
    QTest::newRow("choose stop") << "choose-stop" << QVariantList{};
}

// Asks for the same action once and then 300 times more, and checks three things against the state
// after the first call: the same view object, the same number of widgets, and an untouched
// settings file.
void TestAppDelegate::repeatedActionsBuildNothing()
{
    QFETCH(QString, action);
    QFETCH(QVariantList, parameter);
    PrivateBus bus;
    bus.start();
    VELBO_REQUIRE_BUS(bus);
    Launch launch;
    AppDelegate &delegate = *launch.delegate;
    delegate.applicationDidFinishLaunching();
    QTRY_VERIFY(delegate.isLaunched());
    const QString name = QStringLiteral("app.velbo.test.repeat");
    BusClient served(bus.address(), QStringLiteral("served"));
    BusClient caller(bus.address(), QStringLiteral("caller"));
    SingleInstance instance(served.connection, name);
    delegate.serve(instance);
    QCOMPARE(instance.claim(), SingleInstance::Claim::owned);
    const auto ask = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(name, AppIdentity::objectPath(name),
                                                           SingleInstance::interface, QStringLiteral("ActivateAction"));
        call << action << parameter << QVariantMap();
        return caller.connection.call(call, QDBus::BlockWithGui, 5000).type() == QDBusMessage::ReplyMessage;
    };
    // Finds the view belonging to the action under test; anything but "welcome" is taken to be the
    // stop picker, so a new row for another window needs a branch here. Null means the window does
    // not exist or holds no such view.
    const auto view = [&]() -> QWidget * {
        if (action == QLatin1String("welcome"))
            return delegate.welcomeWindow() ? delegate.welcomeWindow()->findChild<WelcomeView *>() : nullptr;
        return delegate.pickerWindow() ? delegate.pickerWindow()->findChild<StopPickerView *>() : nullptr;
    };
    // The settings file as it stands: a rewrite replaces or touches it.
    const auto settingsFile = [] {
        struct stat info = {};
        if (::stat(Defaults::standard().filePath().toLocal8Bit().constData(), &info) != 0)
            return QString();
        // The inode number changes when a new file is renamed over the old one, and the
        // modification time, down to nanoseconds, when it is written in place. Either kind of
        // write therefore changes the string, even if the contents stay the same.
        return QStringLiteral("%1 %2.%3").arg(info.st_ino).arg(info.st_mtim.tv_sec).arg(info.st_mtim.tv_nsec);
    };

    QVERIFY(ask());
    const QPointer<QWidget> first = view();
    QVERIFY(first && first->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qsizetype widgets = QApplication::allWidgets().size();
    // Taken after the first call, so whatever opening the window writes belongs to the baseline.
    const QString stored = settingsFile();
    // A file that cannot be read gives an empty string, and two empty strings would compare equal
    // below without proving anything.
    QVERIFY(!stored.isEmpty());

    // Showing what already shows: a raise, nothing built, nothing written.
    for (int i = 0; i < 300; ++i)
        QVERIFY(ask());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first);
    QCOMPARE(view(), first.data());
    QCOMPARE(QApplication::allWidgets().size(), widgets);
    QCOMPARE(settingsFile(), stored);
}

// A delegate serving the single-instance interface on a private bus, and a
// caller that asks it as another launch would.
struct ServedLaunch
{
    // Without a bus the constructor stops early and leaves the connections and the instance null,
    // so a test must pass VELBO_REQUIRE_BUS before it calls ask. The launch is only begun here;
    // tests wait for isLaunched themselves.
    ServedLaunch()
    {
        if (!bus.start())
            return;
        launch.delegate->applicationDidFinishLaunching();
        served = std::make_unique<BusClient>(bus.address(), QStringLiteral("served"));
        caller = std::make_unique<BusClient>(bus.address(), QStringLiteral("caller"));
        instance = std::make_unique<SingleInstance>(served->connection, name);
        // The delegate is attached before the name is claimed, so that no call can reach the name
        // while nobody is listening.
        launch.delegate->serve(*instance);
        // Kept for the test to check, because a failed QVERIFY in a constructor would return from
        // the constructor only and let the test run on.
        owned = instance->claim() == SingleInstance::Claim::owned;
    }

    bool ask(const QString &action, const QVariantList &parameter = {}) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(name, AppIdentity::objectPath(name),
                                                           SingleInstance::interface, QStringLiteral("ActivateAction"));
        call << action << parameter << QVariantMap();
        return caller->connection.call(call, QDBus::BlockWithGui, 5000).type() == QDBusMessage::ReplyMessage;
    }

    const QString name = QStringLiteral("app.velbo.test.again");
    // Members are destroyed in reverse order: the instance goes before the connections, and the
    // bus outlasts them and the delegate.
    PrivateBus bus;
    Launch launch;
    std::unique_ptr<BusClient> served;
    std::unique_ptr<BusClient> caller;
    std::unique_ptr<SingleInstance> instance;
    bool owned = false;
};

void TestAppDelegate::handedOverWelcomeShowsTheStepAsked()
{
    ServedLaunch served;
    VELBO_REQUIRE_BUS(served.bus);
    AppDelegate &delegate = *served.launch.delegate;
    QTRY_VERIFY(delegate.isLaunched());
    QVERIFY(served.owned);
    // The answer is -1 unless the onboarding is really on screen, so a step remembered by a closed
    // window cannot pass for a shown one.
    const auto shownStep = [&delegate] {
        const WelcomeView *view = delegate.welcomeWindow() ? delegate.welcomeWindow()->view() : nullptr;
        return view && delegate.onboardingVisible() ? view->step() : -1;
    };
    // Steps are counted from 1 in the request and from 0 in the view: asking for 4 shows 3, and
    // asking for 1 shows 0.
    const auto step = [](int n) { return QVariantList{QVariantMap{{QStringLiteral("step"), n}}}; };

    QVERIFY(served.ask(QStringLiteral("welcome"), step(4)));
    QCOMPARE(shownStep(), 3);
    // The user goes back two steps; a launch asking for the last step shows it.
    delegate.welcomeWindow()->view()->go(-2);
    QCOMPARE(shownStep(), 1);
    QVERIFY(served.ask(QStringLiteral("welcome"), step(4)));
    QCOMPARE(shownStep(), 3);
    QVERIFY(served.ask(QStringLiteral("welcome"), step(1)));
    QCOMPARE(shownStep(), 0);
    // Asked for no step (the launcher's action), it keeps the one it shows.
    delegate.welcomeWindow()->view()->go(2);
    QVERIFY(served.ask(QStringLiteral("welcome")));
    QCOMPARE(shownStep(), 2);
}

// Another launch asks for a state, while the menu item switches it. If the request toggled, the
// second of the three rounds would leave full screen and fail.
void TestAppDelegate::handedOverFullScreenStaysOn()
{
    ServedLaunch served;
    VELBO_REQUIRE_BUS(served.bus);
    AppDelegate &delegate = *served.launch.delegate;
    QTRY_VERIFY(delegate.isLaunched());
    QVERIFY(served.owned);
    OverlayController &board = delegate.overlay();
    QVERIFY(!board.isFullScreen());
    // --full-screen and the launcher's "Full Screen", asked again and again: in full screen.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(served.ask(QStringLiteral("full-screen")));
        QVERIFY(board.isFullScreen());
    }
    // The menu's own item still toggles.
    delegate.perform(Command::fullScreen, AppDelegate::Origin::trayMenu);
    QVERIFY(!board.isFullScreen());
    delegate.perform(Command::fullScreen, AppDelegate::Origin::trayMenu);
    QVERIFY(board.isFullScreen());
}

void TestAppDelegate::lockStopsPolling()
{
    Launch launch;
    AppDelegate &delegate = *launch.delegate;
    delegate.applicationDidFinishLaunching();
    QTRY_VERIFY(delegate.isLaunched());
    QVERIFY(delegate.store().isActive());
    // The fake reports the lock as the system would, and the store is checked right after the
    // call: the change has to get through without a turn of the event loop.
    launch.observer->setScreenLocked(true);
    QVERIFY(!delegate.store().isActive());
    launch.observer->setScreenLocked(false);
    QVERIFY(delegate.store().isActive());
    // A first run shows the onboarding, which keeps the store polling while
    // the board is hidden; once it is closed, hiding the board goes through
    // the overlay's callback at once.
    QVERIFY(delegate.onboardingVisible());
    delegate.perform(Command::toggleBoard);
    // The board is now hidden, and only the open onboarding keeps the store active.
    QVERIFY(delegate.store().isActive());
    delegate.welcomeWindow()->close();
    // Retried rather than checked once, so the store may stop during close() or on a later turn of
    // the event loop.
    QTRY_VERIFY(!delegate.store().isActive());
}

void TestAppDelegate::snapshotRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("snapshot");
    QTest::newRow("plain") << QStringList{} << false;
    QTest::newRow("overlay snapshot") << QStringList{"--snapshot", "/tmp/a.png"} << true;
    QTest::newRow("window snapshot") << QStringList{"--settings-snapshot", "/tmp/a.png"} << true;
    QTest::newRow("touch bar snapshot") << QStringList{"--touchbar-snapshot", "/tmp/a.png"} << true;
    QTest::newRow("demo") << QStringList{"--demo"} << false;
}

// Only the arguments are read; no delegate runs, so the picture paths in the rows are never
// written.
void TestAppDelegate::snapshotRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, snapshot);
    QCOMPARE(args(arguments).isSnapshotRun(), snapshot);
}

void TestAppDelegate::printingModes_data()
{
    QTest::addColumn<QString>("flag");
    // The moment, on the delegate's clock, at which the mode prints its line and exits.
    QTest::addColumn<int>("delayMs");
    QTest::newRow("status item") << "--status-item" << 2000;
    QTest::newRow("speech test") << "--speech-test" << 4000;
}

void TestAppDelegate::printingModes()
{
    QFETCH(QString, flag);
    QFETCH(int, delayMs);
    // The modes print through the delegate's output and end through its
    // exit, on its clock: each line once, at its moment, then status 0.
    FakeClock clock;
    QStringList printed;
    QList<int> exits;
    Launch launch({flag}, [&](AppDelegate::Options &options) {
        options.clock = &clock;
        options.printLine = [&](const QString &line) { printed.append(line); };
        options.exit = [&](int status) { exits.append(status); };
    });
    AppDelegate &delegate = *launch.delegate;
    delegate.applicationDidFinishLaunching();
    // "delayed modes" is the last start-up step, so the clock stands still until the launch is
    // complete and the delay is measured from there.
    QTRY_VERIFY(delegate.isLaunched());
    // One millisecond short of the delay nothing may have happened: for --status-item that is
    // silence at 1999 ms and the line at 2000 ms.
    clock.advance(std::chrono::milliseconds(delayMs - 1));
    QVERIFY(printed.isEmpty());
    QVERIFY(exits.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    // The expected text is built after the clock has reached the printing moment, so wording that
    // depends on the time matches. The speech test prints the stop sentence and the departures
    // joined by one space.
    const QString expected = flag == QLatin1String("--status-item") ? delegate.tray()->statusLine()
                                                                    : BoardSpeech::stopSentence(delegate.store(), clock)
            + u' ' + BoardSpeech::departuresText(delegate.store(), clock);
    // Whole lists are compared, so a line printed twice or a second exit fails as well.
    QCOMPARE(printed, QStringList{expected});
    QCOMPARE(exits, QList<int>{0});
}

void TestAppDelegate::toolRunStaysOffScreen()
{
    // Beside a running instance: the board is laid out and photographed but
    // never shown, and the run makes no tray item, arms no hot key, offers
    // no move and takes no first-run decision.
    FakeClock clock;
    QList<int> exits;
    QTemporaryDir pictures;
    const QString path = pictures.filePath(QStringLiteral("board.png"));
    Launch launch({QStringLiteral("--snapshot"), path}, [&](AppDelegate::Options &options) {
        options.toolRun = true;
        options.clock = &clock;
        options.exit = [&](int status) { exits.append(status); };
    });
    AppDelegate &delegate = *launch.delegate;
    delegate.applicationDidFinishLaunching();
    QTRY_VERIFY(delegate.isLaunched());
    QVERIFY(!launch.steps.contains(QStringLiteral("tray")));
    QVERIFY(!launch.steps.contains(QStringLiteral("hot key")));
    QVERIFY(!launch.steps.contains(QStringLiteral("relocation")));
    QVERIFY(!delegate.tray());
    QVERIFY(!delegate.onboardingVisible());
    const Defaults defaults = Defaults::standard();
    // The settings folder is new, so a stored value could only have come from this run.
    QVERIFY(!Settings::welcomed.isStored(defaults));
    QVERIFY(!Settings::loginItemDefaulted.isStored(defaults));

    OverlayController &board = delegate.overlay();
    QVERIFY(board.window());
    // The controller's idea of the board and the widget's real state are checked apart: the board
    // counts as visible, which the layout and the picture rely on, while its window stays unshown.
    QVERIFY(board.boardVisible());
    QVERIFY(!board.window()->isVisible());
    // Hidden and shown again, or asked for full screen: still off screen.
    board.setBoardVisible(false);
    board.setBoardVisible(true);
    board.toggleFullScreen();
    QVERIFY(!board.isFullScreen());
    QVERIFY(!board.window()->isVisible());

    // The fake clock jumps past the time the snapshot needs, with no real waiting; the run must
    // then have ended exactly once, with status 0.
    clock.advance(std::chrono::seconds(5));
    QCOMPARE(exits, QList<int>{0});
    const QImage picture(path);
    QVERIFY(!picture.isNull());
    // The laid-out overlay, at the backing scale.
    const int width = board.window()->width();
    // Also keeps the remainder below from dividing by zero.
    QVERIFY(width > 0);
    // The scale depends on the platform, so any whole multiple is accepted: a window 400 wide may
    // give a picture of 400 or 800 pixels, but not 600.
    QVERIFY2(picture.width() >= width && picture.width() % width == 0, qPrintable(QString::number(picture.width())));
}

void TestAppDelegate::shortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("command"); // -1: none
    using C = Command;
    QTest::newRow("Ctrl+,") << int(Qt::Key_Comma) << int(Qt::ControlModifier) << int(C::showSettings);
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << int(C::quit);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << int(C::closeWindow);
    QTest::newRow("Ctrl+H") << int(Qt::Key_H) << int(Qt::ControlModifier) << int(C::hideApp);
    QTest::newRow("F11") << int(Qt::Key_F11) << 0 << int(C::fullScreen);
    QTest::newRow("plain H types") << int(Qt::Key_H) << 0 << -1;
    // An added modifier makes it a different key: the handler has to match the modifiers exactly,
    // not merely find Ctrl among them.
    QTest::newRow("Ctrl+Alt+H") << int(Qt::Key_H) << int(Qt::ControlModifier | Qt::AltModifier) << -1;
    QTest::newRow("Ctrl+C is the text field's") << int(Qt::Key_C) << int(Qt::ControlModifier) << -1;
}

// Uses AppShortcuts alone, with a callback that records commands, and an ordinary window that
// knows nothing of the shortcuts, so whatever is recorded comes from the application-wide
// handling.
void TestAppDelegate::shortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, command);
    QList<Command> performed;
    AppShortcuts shortcuts([&](Command c) { performed.append(c); });
    shortcuts.install();

    // A focused child inside a window: an unhandled key travels to the
    // parent, and must still act only once.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *child = new QWidget;
    child->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(child);
    window.show();
    // The key is sent only once the window is on screen, so that it takes the same path as a real
    // key press.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(child, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (command < 0)
        QVERIFY(performed.isEmpty());
    else
        QCOMPARE(performed, (QList<Command>{Command(command)}));
}

// Creates the QApplication that the widgets need and runs the test slots in the order they are
// declared. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"

#include "AppDelegate.h"

#include "ActivityGate.h"
#include "ActivityObserver.h"
#include "AppSettings.h"
#include "AppHider.h"
#include "LaunchFeedback.h"
#include "AppShortcuts.h"
#include "BoardSpeech.h"
#include "DesktopInfo.h"
#include "DockProbe.h"
#include "InstallID.h"
#include "LoginItem.h"
#include "OverlayController.h"
#include "Settings.h"
#include "SettingsView.h"
#include "SettingsWindow.h"
#include "SingleInstance.h"
#include "StopPickerWindow.h"
#include "StatusMenu.h"
#include "TestModes.h"
#include "TrayItem.h"
#include "VelboAPI.h"
#include "WelcomeLaunch.h"
#include "WelcomeWindow.h"
#include "WindowShaper.h"
#include "WindowSnapshot.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>

namespace {

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

const QString lubricator = QStringLiteral("tram_lubricating_5572");

} // namespace

AppDelegate::AppDelegate(CommandLine commandLine, Options options, QObject *parent)
    : QObject(parent)
    , m_commandLine(std::move(commandLine))
    , m_options(std::move(options))
    , m_desktop(DesktopInfo::createNative())
    // The probe samples on its own thread, on a display connection of its
    // own, which follows the desktop's changes instead of asking each time.
    , m_probe(std::make_unique<DockProbe>(DesktopInfo::createNative(true)))
    , m_hider(std::make_unique<AppHider>())
{
    DepartureStore::Services services;
    services.client = m_options.client;
    services.clock = m_options.clock;
    m_store = std::make_unique<DepartureStore>(std::move(services));
}

AppDelegate::~AppDelegate()
{
    // The windows' bindings and closures, the tray and the gate call into the
    // overlay and the store; the overlay reads the store and the probe: they
    // go first, in that order.
    m_settingsWindow.reset();
    m_pickerWindow.reset();
    m_welcomeWindow.reset();
    m_tray.reset();
    m_gate.reset();
    m_overlay.reset();
}

OverlayController &AppDelegate::overlay()
{
    if (!m_overlay) {
        // The overlay reads the probe's source: it answers from what it last
        // read while the desktop stands still, so a tick asks the server
        // nothing, even where the dock's width has to be estimated.
        m_overlay = std::make_unique<OverlayController>(*m_store, *m_probe);
    }
    return *m_overlay;
}

void AppDelegate::step(const QString &name)
{
    if (m_options.trace)
        m_options.trace(name);
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The board is the first thing on screen: only what its first frame
    // needs runs now, the rest once that frame is painted, in its order.
    // The install identifier, made and saved at the first launch; every
    // request carries it.
    step(QStringLiteral("install identifier"));
    VelboAPI::setInstallID([] { return UsageCount::installID(); });
    UsageCount::installID();

    setUpStoreCallback();
    setUpOverlayCallbacks();
    step(QStringLiteral("overlay start"));
    overlay().start();

    const QPointer<AppDelegate> self(this);
    overlay().afterFirstPaint([self] {
        if (self)
            self->finishLaunching();
    });
}

void AppDelegate::finishLaunching()
{
    // Its first fetch (and the TLS set-up that comes with it) after the
    // board's first frame, too.
    step(QStringLiteral("store start"));
    m_store->start();
    setUpTray();
    printStatusItemLater();
    setUpShortcuts();
    step(QStringLiteral("taskbar"));
    applyTaskbarVisibility();
    showWindowsAskedFor();
    step(QStringLiteral("touch bar"));
    setUpTouchBar();

    // Screen-reader users hear the board; the status arrives asynchronously,
    // so it is watched from here on.
    BoardSpeech::watchScreenReader();
    step(QStringLiteral("hot key"));
    armReadAloudHotKey();
    scheduleSpeechTest();
    observeActivity();

    const QPointer<AppDelegate> self(this);
    if (isSnapshotRun(m_commandLine)) {
        decideOnboarding();
    } else {
        step(QStringLiteral("relocation"));
        offerRelocation([self] {
            if (self)
                self->decideOnboarding();
        });
    }

    scheduleDelayedModes();
    scheduleTestModes();
    m_launched = true;
    Q_EMIT launched();
}

bool AppDelegate::isSnapshotRun(const CommandLine &commandLine)
{
    const QStringList &arguments = commandLine.arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].endsWith(QLatin1String("-snapshot")) || arguments[i] == QLatin1String("--snapshot"))
            return true;
    }
    return false;
}

void AppDelegate::setUpTray()
{
    step(QStringLiteral("tray"));
    const QPointer<AppDelegate> self(this);
    TrayItem::Hooks hooks;
    hooks.state = [self] {
        if (!self)
            return StatusMenu::State{};
        AppDelegate &d = *self;
        StatusMenu::State state = StatusMenu::State::of(*d.m_store, QDateTime::currentDateTimeUtc());
        state.screenReader = BoardSpeech::screenReaderRunning();
        OverlayController &board = d.overlay();
        state.isFullScreen = board.isFullScreen();
        state.boardVisible = board.boardVisible();
        state.isDimmed = board.isDimmed();
        state.showsVehicles = board.showsVehicles();
        state.hasUpdater = d.hasUpdater();
        return state;
    };
    hooks.opening = [self] {
        if (self)
            self->menuOpening();
    };
    hooks.activated = [self] {
        if (self)
            self->m_hider->unhide();
    };
    hooks.perform = [self](StatusMenu::Command command, const QString &departureID) {
        if (!self)
            return;
        using C = StatusMenu::Command;
        switch (command) {
        case C::chooseStop: return self->chooseStop();
        case C::switchPlatform: return self->switchPlatform();
        case C::fullScreen: return self->fullScreen();
        case C::toggleBoard: return self->toggleBoard();
        case C::toggleDim: return self->toggleDim();
        case C::sendVehicle: return self->sendVehicle();
        case C::sendLubricator: return self->sendLubricator();
        case C::showSettings: return self->showSettings();
        case C::checkForUpdates: return self->checkForUpdates();
        case C::readBoard: return self->readBoard(true);
        case C::readDeparture: return self->readDeparture(departureID);
        case C::quit: return QCoreApplication::quit();
        case C::none: return;
        }
    };
    m_tray = std::make_unique<TrayItem>(std::move(hooks));
    // Where no tray exists, the board's buttons, the launcher and reopen
    // remain the ways in.
    m_tray->show();
}

void AppDelegate::printStatusItemLater()
{
    if (!m_commandLine.has(QStringLiteral("--status-item")))
        return;
    const QPointer<TrayItem> tray(m_tray.get());
    QTimer::singleShot(std::chrono::seconds(2), QCoreApplication::instance(), [tray] {
        if (tray)
            printLine(tray->statusLine());
        QCoreApplication::exit(0);
    });
}

void AppDelegate::setUpShortcuts()
{
    step(QStringLiteral("main menu"));
    const QPointer<AppDelegate> self(this);
    m_shortcuts = std::make_unique<AppShortcuts>([self](AppShortcuts::Command command) {
        if (!self)
            return;
        switch (command) {
        case AppShortcuts::Command::settings:
            return self->showSettings();
        case AppShortcuts::Command::quit:
            return QCoreApplication::quit();
        case AppShortcuts::Command::closeWindow:
            if (QWidget *window = QApplication::activeWindow())
                window->close();
            return;
        case AppShortcuts::Command::hide:
            return self->m_hider->hide();
        case AppShortcuts::Command::fullScreen:
            return self->fullScreen();
        }
    });
    m_shortcuts->install();
}

void AppDelegate::showWindowsAskedFor()
{
    step(QStringLiteral("windows"));
    if (m_commandLine.has(QStringLiteral("--settings-snapshot")) || m_commandLine.has(QStringLiteral("--settings")))
        showSettings();
    if (m_commandLine.has(QStringLiteral("--picker-snapshot")) || m_commandLine.has(QStringLiteral("--choose-stop")))
        chooseStop();
}

void AppDelegate::setUpStoreCallback()
{
    step(QStringLiteral("store callback"));
    const QPointer<AppDelegate> self(this);
    m_store->setOnChange([self] {
        if (self)
            self->overlay().storeChanged();
        if (self)
            self->refreshTouchBar();
        // Some tray hosts read the menu without announcing it opens.
        if (self && self->m_tray)
            self->m_tray->rebuild();
    });
}

void AppDelegate::setUpOverlayCallbacks()
{
    step(QStringLiteral("overlay callbacks"));
    const QPointer<AppDelegate> self(this);
    OverlayController &board = overlay();
    board.setOnChooseStop([self] {
        if (self)
            self->chooseStop();
    });
    board.setOnSwitchPlatform([self] {
        if (self)
            self->switchPlatform();
    });
    board.setOnOpenSettings([self] {
        if (self)
            self->showSettings();
    });
    board.setOnBoardVisibilityChange([self] {
        if (self)
            self->updateActivity();
    });
}

void AppDelegate::scheduleSpeechTest()
{
    if (!m_commandLine.has(QStringLiteral("--speech-test")))
        return;
    const QPointer<AppDelegate> self(this);
    QTimer::singleShot(std::chrono::seconds(4), QCoreApplication::instance(), [self] {
        if (self)
            printLine(BoardSpeech::stopSentence(*self->m_store) + u' ' + BoardSpeech::departuresText(*self->m_store));
        QCoreApplication::exit(0);
    });
}

void AppDelegate::observeActivity()
{
    step(QStringLiteral("activity"));
    const QPointer<AppDelegate> self(this);
    ActivityGate::Inputs inputs;
    inputs.boardVisible = [self] { return self && self->overlay().boardVisible(); };
    inputs.onboardingVisible = [self] { return self && self->onboardingVisible(); };
    m_gate = std::make_unique<ActivityGate>(*m_store, std::move(inputs));
    m_activity = m_options.makeActivityObserver ? m_options.makeActivityObserver()
                                                : ActivityObserver::createNative();
    m_gate->observe(*m_activity);
    connect(m_hider.get(), &AppHider::hiddenChanged, m_gate.get(), &ActivityGate::setAppHidden);
}

void AppDelegate::updateActivity()
{
    if (m_gate)
        m_gate->update();
    else
        // Before the observers exist only the board decides.
        m_store->setActive(overlay().boardVisible() || onboardingVisible());
}

void AppDelegate::decideOnboarding()
{
    step(QStringLiteral("onboarding"));
    // A query tool only reads: it must neither use up the first-run
    // onboarding nor switch on opening at login.
    if (!decidesOnboarding())
        return;
    // A start after a move or an update: the login item follows this install.
    LoginItem::renew();
    Defaults defaults = Defaults::standard();
    const WelcomeLaunch::Decision decision
        = WelcomeLaunch::decide(Settings::welcomed.value(defaults),
                                Settings::loginItemDefaulted.value(defaults), m_commandLine);
    if (decision.defaultLoginItem) {
        Settings::loginItemDefaulted.write(defaults, true);
        LoginItem::set(true);
    }
    if (decision.showWelcome)
        showWelcome();
}

std::chrono::milliseconds AppDelegate::snapshotDelay(const CommandLine &commandLine)
{
    double seconds = 5;
    if (const auto values = commandLine.valuesAfter(QStringLiteral("--snapshot"), 2)) {
        bool ok = false;
        const double parsed = values->at(1).toDouble(&ok);
        // A day at most: beyond that the timer's milliseconds would overflow.
        if (ok && std::isfinite(parsed) && parsed >= 0)
            seconds = std::min(parsed, 24.0 * 3600);
    }
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

void AppDelegate::scheduleDelayedModes()
{
    step(QStringLiteral("delayed modes"));
    using namespace std::chrono_literals;
    const QPointer<AppDelegate> self(this);
    // Runs `action` on the overlay after `delay`, unless the delegate is gone.
    const auto after = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
        m_delayed.push_back(clock().singleShot(delay, std::move(fire)));
    };
    const auto later = [self, &after](std::chrono::milliseconds delay,
                                      std::function<void(OverlayController &)> action) {
        after(delay, [self, action] {
            if (self)
                action(self->overlay());
        });
    };

    if (m_commandLine.has(QStringLiteral("--check-updates"))) {
        after(3s, [self] {
            if (self)
                self->checkForUpdates();
        });
    }
    if (m_commandLine.has(QStringLiteral("--demo"))) {
        // A busy start-up can hold the timer back; the tram keeps its timetable.
        const QDateTime due = clock().now().addSecs(1);
        later(1s, [due](OverlayController &o) { o.spawnTestTram(false, {}, {}, due); });
    }
    if (m_commandLine.has(QStringLiteral("--full-screen")))
        later(2s, [](OverlayController &o) { o.toggleFullScreen(); });
    if (const std::optional<QString> path = m_commandLine.pathAfter(QStringLiteral("--snapshot"))) {
        const QString file = *path;
        after(snapshotDelay(m_commandLine), [self, file] {
            if (self)
                self->overlay().snapshot(file);
            // Done, whether or not the picture could be written.
            QCoreApplication::exit(0);
        });
    }
    if (m_commandLine.has(QStringLiteral("--demo-early"))) {
        for (const auto delay : {3s, 4s, 5s})
            later(delay, [](OverlayController &o) { o.sendEarlyVehicle(); });
    }
    if (m_commandLine.has(QStringLiteral("--demo-christmas"))) {
        // The decorated families in turn, starting again after the last.
        auto counter = std::make_shared<int>(0);
        const auto next = [self, counter] {
            static const QStringList families = {
                QStringLiteral("tram_tatra_t3rp"), QStringLiteral("tram_tatra_t3_classic"),
                QStringLiteral("tram_skoda_14t"), QStringLiteral("tram_skoda_15t_yellow"),
                QStringLiteral("bus_sor_nb12")};
            const QString family = families.at(*counter % families.size());
            ++*counter;
            if (self)
                self->overlay().spawnTestTram(false, family, VehicleTheme::christmas);
        };
        after(1s, next);
        m_delayed.push_back(clock().repeating(25s, next));
    }
    if (m_commandLine.has(QStringLiteral("--demo-mazacka")))
        later(1s, [](OverlayController &o) { o.spawnTestTram(false, lubricator); });
}

void AppDelegate::scheduleTestModes()
{
    using namespace std::chrono_literals;
    const bool polling = m_commandLine.has(QStringLiteral("--polling-test"));
    const bool stops = m_commandLine.has(QStringLiteral("--stop-test"));
    if (polling || stops) {
        TestModes::Output output;
        output.printLine = printLine;
        output.exit = [](int status) { QCoreApplication::exit(status); };
        output.clock = m_options.clock;
        m_testModes = std::make_unique<TestModes>(std::move(output));
    }
    const QPointer<AppDelegate> self(this);
    if (polling) {
        TestModes::PollingActions actions;
        actions.closeBoard = [self] {
            if (self)
                self->overlay().setBoardVisible(false);
        };
        actions.wake = [self] {
            if (self && self->m_gate)
                self->m_gate->woke();
        };
        actions.openMenu = [self] {
            if (self)
                self->menuOpening();
            if (self && self->m_tray)
                self->m_tray->rebuild();
        };
        actions.showBoard = [self] {
            if (self)
                self->overlay().setBoardVisible(true);
        };
        actions.hide = [self] {
            if (self)
                self->m_hider->hide();
        };
        actions.unhide = [self] {
            if (self)
                self->m_hider->unhide();
        };
        m_testModes->runPollingTest(std::move(actions));
    }
    if (stops)
        m_testModes->runStopTest(*m_store, m_options.client.value_or(DepartureStore::Client::live()));
    if (m_commandLine.has(QStringLiteral("--demo-delay"))) {
        m_delayed.push_back(clock().singleShot(1s, [self] {
            if (self)
                self->overlay().spawnTestTram(true);
        }));
    }
}

void AppDelegate::serve(SingleInstance &instance)
{
    const QPointer<AppDelegate> self(this);
    SingleInstance::Actions actions;
    actions.activate = [self] {
        if (self)
            self->reopen();
    };
    actions.action = [self](const QString &name) {
        if (self)
            self->activateAction(name);
    };
    // Made at the first hand-over: most runs never see one.
    actions.launchDone = [feedback = std::make_shared<std::unique_ptr<LaunchFeedback>>()](const QByteArray &startupId) {
        if (!*feedback)
            *feedback = LaunchFeedback::createNative();
        (*feedback)->complete(startupId);
    };
    instance.setActions(std::move(actions));
}

void AppDelegate::settingsForward()
{
    // Another launch asks again and again (a launcher clicked repeatedly, or
    // a flood of calls): a settings window that already shows is only
    // brought forward, so any number of calls builds nothing.
    if (m_settingsWindow && m_settingsWindow->isVisible()) {
        m_settingsWindow->raise();
        m_settingsWindow->activateWindow();
        return;
    }
    showSettings();
}

void AppDelegate::reopen()
{
    m_hider->unhide();
    if (overlay().boardVisible())
        settingsForward();
    else
        overlay().setBoardVisible(true);
}

void AppDelegate::activateAction(const QString &name)
{
    m_hider->unhide();
    if (name == QLatin1String("settings"))
        settingsForward();
    else if (name == QLatin1String("full-screen"))
        fullScreen();
    else if (name == QLatin1String("choose-stop"))
        chooseStop();
    else if (name == QLatin1String("welcome"))
        showWelcome();
}

void AppDelegate::switchPlatform()
{
    if (const auto next = m_store->nextSibling())
        m_store->select(*next, {});
}

void AppDelegate::fullScreen()
{
    overlay().toggleFullScreen();
}

void AppDelegate::toggleBoard()
{
    overlay().setBoardVisible(!overlay().boardVisible());
}

void AppDelegate::toggleDim()
{
    overlay().setDimmed(!overlay().isDimmed());
}

void AppDelegate::sendVehicle()
{
    overlay().sendEarlyVehicle();
}

void AppDelegate::sendLubricator()
{
    overlay().spawnTestTram(false, lubricator);
}

void AppDelegate::readBoard(bool afterMenu)
{
    BoardSpeech::say(BoardSpeech::stopSentence(*m_store) + u' ' + BoardSpeech::departuresText(*m_store), afterMenu);
}

void AppDelegate::readDeparture(const QString &departureID)
{
    if (const auto sentence = StatusMenu::departureReading(*m_store, departureID, QDateTime::currentDateTimeUtc()))
        BoardSpeech::say(*sentence, true);
}

void AppDelegate::menuOpening()
{
    StatusMenu::refreshWhenStale(*m_store);
}

bool AppDelegate::showsInTaskbar() const
{
    return Settings::showInTaskbar.value(Defaults::standard());
}

void AppDelegate::applyTaskbarVisibility()
{
    if (!m_windowHints)
        m_windowHints = WindowShaper::createNative();
    const bool skip = !showsInTaskbar();
    // The board's own window never shows in the taskbar; the others follow
    // the setting. Window flags stay as they are: changing them would
    // re-create and hide a window.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->windowFlags().testFlag(Qt::Tool))
            m_windowHints->setSkipsTaskbar(window->winId(), skip);
    }
    // The settings window stays in front where the icon went away under it.
    if (skip && m_settingsWindow && m_settingsWindow->isVisible()) {
        m_settingsWindow->raise();
        m_settingsWindow->activateWindow();
    }
}

void AppDelegate::showSettings()
{
    OverlayController &board = overlay();
    if (board.isFullScreen())
        board.toggleFullScreen();
    if (!m_settingsWindow) {
        m_settingsWindow = std::make_unique<SettingsWindow>();
        m_settingsWindow->followSystemScheme();
    }
    const QPointer<AppDelegate> self(this);
    const Binding<bool> taskbarIcon{[self] { return !self || self->showsInTaskbar(); },
                                 [self](bool shows) {
                                     if (!self)
                                         return;
                                     Defaults defaults = Defaults::standard();
                                     Settings::showInTaskbar.write(defaults, shows);
                                     self->applyTaskbarVisibility();
                                 }};
    const auto snapshot = m_commandLine.pathAfter(QStringLiteral("--settings-snapshot"));
    if (snapshot)
        m_settingsWindow->setScheme(WindowPalette::Scheme::light);
    m_settingsWindow->present(
        new SettingsView(AppSettings::actions(board, *m_store, Defaults::standard(), taskbarIcon)));
    applyTaskbarVisibility();
    if (snapshot) {
        using namespace std::chrono_literals;
        WindowSnapshot::writeLaterAndQuit(*m_settingsWindow, *snapshot, 2s);
    }
}

void AppDelegate::chooseStop()
{
    if (!m_pickerWindow) {
        m_pickerWindow = std::make_unique<StopPickerWindow>();
        m_pickerWindow->followSystemScheme();
    }
    const QPointer<AppDelegate> self(this);
    StopPickerInputs inputs;
    inputs.currentIDs = m_store->platformIDs();
    inputs.history = m_store->history();
    inputs.onPick = [self](const StopSearchResult &platform) {
        if (self)
            self->m_store->select(platform, {});
    };
    inputs.onClose = [self] {
        if (self && self->m_pickerWindow)
            self->m_pickerWindow->close();
    };
    inputs.onToggle = [self](const StopSearchResult &platform) {
        if (self)
            self->m_store->toggle(platform);
    };
    inputs.mode = std::make_shared<StopPickerMode>(!m_store->additional().isEmpty());
    inputs.boardPlatforms = [self] { return self ? self->m_store->platformIDs() : QStringList(); };
    StopPickerModel::Services services;
    services.announce = &BoardSpeech::announce;
    m_pickerWindow->present(std::move(inputs), std::move(services));

    m_pickerWindow->centre();
    m_pickerWindow->show();
    m_pickerWindow->raise();
    m_pickerWindow->activateWindow();

    if (const std::optional<QString> path = m_commandLine.pathAfter(QStringLiteral("--picker-snapshot"))) {
        m_pickerWindow->setScheme(WindowPalette::Scheme::light);
        WindowSnapshot::writeLaterAndQuit(*m_pickerWindow, *path, std::chrono::seconds(3));
    }
}

bool AppDelegate::onboardingVisible() const
{
    return m_welcomeWindow && m_welcomeWindow->isVisible();
}

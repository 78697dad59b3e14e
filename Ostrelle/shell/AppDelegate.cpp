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
#include "ReadHotKey.h"
#include "RunModes.h"
#include "Settings.h"
#include "SettingsView.h"
#include "SettingsWindow.h"
#include "ShellLog.h"
#include "ShellServices.h"
#include "SingleInstance.h"
#include "StopPickerWindow.h"
#include "StatusMenu.h"
#include "TrayItem.h"
#include "VelboAPI.h"
#include "WelcomeLaunch.h"
#include "WelcomeWindow.h"
#include "WindowShaper.h"
#include "WindowSnapshot.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

AppDelegate::AppDelegate(LaunchOptions launch, Options options, QObject *parent)
    : QObject(parent)
    , m_launch(std::move(launch))
    , m_options(std::move(options))
    , m_speech(std::make_unique<BoardSpeech>(BoardSpeech::Services{nullptr, nullptr, m_options.clock}))
    , m_desktop(DesktopInfo::createNative())
    // The probe samples on its own thread, on a display connection of its
    // own, which follows the desktop's changes instead of asking each time.
    , m_probe(std::make_unique<DockProbe>(DesktopInfo::createNative(true)))
    , m_hider(std::make_unique<AppHider>())
{
    if (!m_options.api.installID)
        m_options.api.installID = m_launch.isToolRun() ? UsageCount::installIDUnsaved : UsageCount::installID;
    DepartureStore::Services services;
    services.client = m_options.client ? *m_options.client : DepartureStore::Client::live(m_options.api);
    services.clock = m_options.clock;
    services.demoChristmas = m_launch.demoChristmas;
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
        OverlayController::Services services;
        services.speech = m_speech.get();
        m_overlay = std::make_unique<OverlayController>(*m_store, *m_probe, std::move(services));
        // The running instance's board is the one on screen.
        m_overlay->setOffScreen(m_options.toolRun);
    }
    return *m_overlay;
}

void AppDelegate::step(const QString &name)
{
    qCDebug(lcLaunch).noquote() << "start-up:" << name;
    if (m_options.trace)
        m_options.trace(name);
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The board is the first thing on screen: only what its first frame
    // needs runs now, the rest once that frame is painted, in its order.
    // The install identifier, made and saved at the first launch (not by a
    // tool run, which leaves the settings as they are); every request
    // carries it.
    step(QStringLiteral("install identifier"));
    if (!m_launch.isToolRun())
        UsageCount::installID();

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
    runModes();
    if (!m_options.toolRun)
        setUpTray();
    m_runModes->printStatusItemLater();
    setUpShortcuts();
    step(QStringLiteral("taskbar"));
    applyTaskbarVisibility();
    showWindowsAskedFor();
    step(QStringLiteral("touch bar"));
    setUpTouchBar();

    // Screen-reader users hear the board; the status arrives asynchronously,
    // so it is watched from here on, by one watch that the spoken board and
    // the hot key share.
    m_speech->watchScreenReader(&services().screenReader());
    if (!m_options.toolRun) {
        step(QStringLiteral("hot key"));
        armReadAloudHotKey();
    }
    m_runModes->scheduleSpeechTest();
    observeActivity();

    const QPointer<AppDelegate> self(this);
    if (m_launch.isSnapshotRun() || m_options.toolRun) {
        decideOnboarding();
    } else {
        step(QStringLiteral("relocation"));
        offerRelocation([self] {
            if (self)
                self->decideOnboarding();
        });
    }

    step(QStringLiteral("delayed modes"));
    m_runModes->scheduleDelayedModes();
    m_runModes->scheduleTestModes();
    m_launched = true;
    Q_EMIT launched();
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
        StatusMenu::State state = StatusMenu::State::of(*d.m_store, d.clock().now());
        state.screenReader = d.m_speech->screenReaderRunning();
        state.readAloudKeys = d.services().hotKey().shownKeys();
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
    hooks.perform = [self](Command command, const QString &departureID) {
        if (self)
            self->perform(command, Origin::trayMenu, departureID);
    };
    m_tray = std::make_unique<TrayItem>(std::move(hooks));
    // Some tray hosts read the menu without announcing it opens.
    connect(m_store.get(), &DepartureStore::changed, m_tray.get(), &TrayItem::rebuild);
    // Where no tray exists, the board's buttons, the launcher and reopen
    // remain the ways in.
    m_tray->show();
}

void AppDelegate::setUpShortcuts()
{
    step(QStringLiteral("main menu"));
    m_shortcuts = std::make_unique<AppShortcuts>(performer());
    m_shortcuts->install();
}

void AppDelegate::showWindowsAskedFor()
{
    step(QStringLiteral("windows"));
    if (m_launch.settingsSnapshot || m_launch.settings)
        showSettings();
    if (m_launch.pickerSnapshot || m_launch.chooseStop)
        chooseStop();
}

void AppDelegate::setUpOverlayCallbacks()
{
    step(QStringLiteral("overlay callbacks"));
    const QPointer<AppDelegate> self(this);
    OverlayController &board = overlay();
    board.setOnCommand(performer());
    board.setOnBoardVisibilityChange([self] {
        if (self)
            self->updateActivity();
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
    m_activity = m_options.makeActivityObserver ? m_options.makeActivityObserver() : ActivityObserver::createNative();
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
    Defaults defaults = Defaults::standard();
    WelcomeLaunch::Stored stored;
    stored.welcomed = Settings::welcomed.value(defaults);
    stored.loginItemDefaulted = Settings::loginItemDefaulted.value(defaults);
    // Settings that keep nothing (refused, unreadable) would take the first
    // run again at every start.
    stored.savesChanges = defaults.savesChanges();
    // Beside the running instance, or while a query tool runs, nothing of
    // the first run is decided either.
    if (!decidesOnboarding())
        stored.savesChanges = false;
    else if (!m_launch.isToolRun())
        // A start after a move or an update: the login item follows this install.
        LoginItem::renew();
    const WelcomeLaunch::Decision decision = WelcomeLaunch::decide(stored, m_launch);
    if (decision.defaultLoginItem) {
        Settings::loginItemDefaulted.write(defaults, true);
        LoginItem::set(true);
    }
    if (decision.showWelcome) {
        qCDebug(lcLaunch) << "start-up: welcome shown";
        showWelcome();
    }
}

RunModes &AppDelegate::runModes()
{
    if (!m_runModes) {
        m_runModes = std::make_unique<RunModes>(m_launch, runModeTargets(),
                                                RunModes::Output{m_options.printLine, m_options.exit, m_options.clock});
    }
    return *m_runModes;
}

RunModes::Targets AppDelegate::runModeTargets()
{
    const QPointer<AppDelegate> self(this);
    RunModes::Targets targets;
    targets.overlay = [self]() -> OverlayController * { return self ? &self->overlay() : nullptr; };
    targets.store = [self]() -> DepartureStore * { return self ? self->m_store.get() : nullptr; };
    targets.client = m_options.client.value_or(DepartureStore::Client::live(m_options.api));
    targets.statusLine = [self]() -> std::optional<QString> {
        if (self && self->m_tray)
            return self->m_tray->statusLine();
        return std::nullopt;
    };
    targets.checkForUpdates = [self] {
        if (self)
            self->checkForUpdates();
    };
    targets.hasUpdater = [self] { return self && self->hasUpdater(); };
    TestModes::PollingActions &actions = targets.polling;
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
    return targets;
}

void AppDelegate::serve(SingleInstance &instance)
{
    const QPointer<AppDelegate> self(this);
    SingleInstance::Actions actions;
    actions.activate = [self] {
        if (self)
            self->reopen();
    };
    actions.action = [self](Command command, const LaunchOptions &asked) {
        if (!self)
            return;
        if (command != Command::showWelcome)
            return self->perform(command, Origin::otherLaunch);
        self->m_hider->unhide();
        self->welcomeForward(asked);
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

void AppDelegate::chooseStopForward()
{
    if (m_pickerWindow && m_pickerWindow->isVisible()) {
        m_pickerWindow->raise();
        m_pickerWindow->activateWindow();
        return;
    }
    chooseStop();
}

void AppDelegate::reopen()
{
    m_hider->unhide();
    if (overlay().boardVisible())
        settingsForward();
    else
        overlay().setBoardVisible(true);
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
    const std::optional<QString> &snapshot = m_launch.settingsSnapshot;
    if (snapshot)
        m_settingsWindow->setScheme(WindowPalette::Scheme::light);
    SettingsView::Services services = SettingsView::Services::system();
    services.relauncher = m_options.relauncher;
    m_settingsWindow->present(new SettingsView(AppSettings::actions(board, *m_store, Defaults::standard(), taskbarIcon),
                                               std::move(services)));
    applyTaskbarVisibility();
    if (snapshot) {
        using namespace std::chrono_literals;
        m_delayed.push_back(WindowSnapshot::writeLaterAndQuit(*m_settingsWindow, *snapshot, 2s, clock()));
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
    StopPickerModel::Services services = pickerServices();
    services.announce = [speech = m_speech.get()](const QString &text) { speech->announce(text); };
    m_pickerWindow->present(std::move(inputs), std::move(services));

    m_pickerWindow->centre();
    m_pickerWindow->show();
    m_pickerWindow->raise();
    m_pickerWindow->activateWindow();

    if (const std::optional<QString> &path = m_launch.pickerSnapshot) {
        m_pickerWindow->setScheme(WindowPalette::Scheme::light);
        m_delayed.push_back(
            WindowSnapshot::writeLaterAndQuit(*m_pickerWindow, *path, std::chrono::seconds(3), clock()));
    }
}

StopPickerModel::Services AppDelegate::pickerServices() const
{
    const DepartureStore::Client live = DepartureStore::Client::live(m_options.api);
    StopPickerModel::Services services;
    services.service.searchStops = live.searchStops;
    services.service.nearbyPlatforms = live.nearbyPlatforms;
    services.desktopEntryId = m_options.desktopEntryId;
    return services;
}

bool AppDelegate::onboardingVisible() const
{
    return m_welcomeWindow && m_welcomeWindow->isVisible();
}

#include "AppDelegate.h"

#include "AppSettings.h"
#include "LoginItem.h"
#include "SettingsView.h"
#include "SettingsWindow.h"
#include "WelcomeLaunch.h"
#include "WelcomeWindow.h"
#include "WindowShaper.h"
#include "WindowSnapshot.h"

#include "BoardSpeech.h"
#include "DepartureStore.h"
#include "DesktopInfo.h"
#include "DockProbe.h"
#include "InstallID.h"
#include "OverlayController.h"
#include "StopPickerWindow.h"
#include "VelboAPI.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cmath>

AppDelegate::AppDelegate(CommandLine commandLine, Options options, QObject *parent)
    : QObject(parent)
    , m_commandLine(std::move(commandLine))
    , m_options(options)
    , m_desktop(DesktopInfo::createNative())
    // The probe samples on its own thread, on a display connection of its own.
    , m_probe(std::make_unique<DockProbe>(DesktopInfo::createNative()))
    , m_store(std::make_unique<DepartureStore>())
{
}

AppDelegate::~AppDelegate()
{
    // The settings view's bindings reach the overlay: the window goes before it.
    m_settingsWindow.reset();
    // The picker's closures call into the store.
    m_pickerWindow.reset();
    // The onboarding's bindings reach the overlay and the store.
    m_welcomeWindow.reset();
    // The overlay reads the store and the probe: it goes first.
    m_overlay.reset();
}

OverlayController &AppDelegate::overlay()
{
    if (!m_overlay) {
        OverlayController::Services services;
        services.desktop = m_desktop.get();
        m_overlay = std::make_unique<OverlayController>(*m_store, *m_probe, std::move(services));
    }
    return *m_overlay;
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The menu-bar item (the tray) comes first once it exists.

    // The install identifier, made and saved at the first launch; every
    // request carries it.
    VelboAPI::setInstallID([] { return UsageCount::installID(); });
    UsageCount::installID();

    // The main menu, the dock-icon policy and the windows asked for on the
    // command line follow here.

    const QPointer<AppDelegate> self(this);
    m_store->setOnChange([self] {
        if (self)
            self->overlay().storeChanged();
    });

    OverlayController &board = overlay();
    board.setOnSwitchPlatform([self] {
        if (self)
            self->switchPlatform();
    });
    board.setOnBoardVisibilityChange([self] {
        if (self)
            self->updateActivity();
    });
    board.setOnOpenSettings([self] {
        if (self)
            self->showSettings();
    });
    board.setOnChooseStop([self] {
        if (self)
            self->chooseStop();
    });

    // Screen-reader users hear the board; the status arrives asynchronously,
    // so it is watched from the start.
    BoardSpeech::watchScreenReader();

    board.start();
    m_store->start();

    decideOnboarding();

    if (m_commandLine.has(QStringLiteral("--settings")) || m_commandLine.has(QStringLiteral("--settings-snapshot")))
        showSettings();
    if (m_commandLine.has(QStringLiteral("--picker-snapshot")))
        chooseStop();

    scheduleDelayedModes();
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
    using namespace std::chrono_literals;
    const QPointer<AppDelegate> self(this);
    // Runs `action` on the overlay after `delay`, unless the delegate is gone.
    const auto later = [self](std::chrono::milliseconds delay, std::function<void(OverlayController &)> action) {
        QTimer::singleShot(delay, QCoreApplication::instance(), [self, action] {
            if (self)
                action(self->overlay());
        });
    };

    if (m_commandLine.has(QStringLiteral("--demo")))
        later(1s, [](OverlayController &o) { o.spawnTestTram(false); });
    if (m_commandLine.has(QStringLiteral("--full-screen")))
        later(2s, [](OverlayController &o) { o.toggleFullScreen(); });
    if (const std::optional<QString> path = m_commandLine.pathAfter(QStringLiteral("--snapshot"))) {
        const QString file = *path;
        QTimer::singleShot(snapshotDelay(m_commandLine), QCoreApplication::instance(), [self, file] {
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
        QTimer::singleShot(1s, QCoreApplication::instance(), next);
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(25s);
        QObject::connect(timer, &QTimer::timeout, timer, next);
        timer->start();
    }
    if (m_commandLine.has(QStringLiteral("--demo-mazacka")))
        later(1s, [](OverlayController &o) { o.spawnTestTram(false, QStringLiteral("tram_lubricating_5572")); });
    if (m_commandLine.has(QStringLiteral("--demo-delay")))
        later(1s, [](OverlayController &o) { o.spawnTestTram(true); });
}

void AppDelegate::switchPlatform()
{
    if (const auto next = m_store->nextSibling())
        m_store->select(*next, {});
}

void AppDelegate::updateActivity()
{
    // Polling only while the board shows.
    m_store->setActive(overlay().boardVisible());
}

void AppDelegate::decideOnboarding()
{
    // A query tool only reads: it must neither use up the first-run
    // onboarding nor switch on opening at login.
    if (!decidesOnboarding())
        return;
    Defaults defaults = Defaults::standard();
    const WelcomeLaunch::Decision decision
        = WelcomeLaunch::decide(defaults.boolean(WelcomeLaunch::welcomedKey).value_or(false),
                                defaults.boolean(WelcomeLaunch::loginItemDefaultedKey).value_or(false), m_commandLine);
    if (decision.defaultLoginItem) {
        defaults.setBoolean(WelcomeLaunch::loginItemDefaultedKey, true);
        LoginItem::set(true);
    }
    if (decision.showWelcome)
        showWelcome();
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
    const Binding<bool> dockIcon{[self] { return !self || self->showsInDock(); },
                                 [self](bool shows) {
                                     if (!self)
                                         return;
                                     Defaults::standard().setBoolean(QStringLiteral("showInDock"), shows);
                                     self->applyDockVisibility();
                                 }};
    const auto snapshot = m_commandLine.pathAfter(QStringLiteral("--settings-snapshot"));
    if (snapshot)
        m_settingsWindow->setScheme(WindowPalette::Scheme::light);
    m_settingsWindow->present(
        new SettingsView(AppSettings::actions(board, *m_store, Defaults::standard(), dockIcon)));
    applyDockVisibility();
    if (snapshot) {
        using namespace std::chrono_literals;
        WindowSnapshot::writeLaterAndQuit(*m_settingsWindow, *snapshot, 2s);
    }
}

bool AppDelegate::showsInDock() const
{
    return Defaults::standard().boolean(QStringLiteral("showInDock")).value_or(true);
}

void AppDelegate::applyDockVisibility()
{
    if (!m_windowHints)
        m_windowHints = WindowShaper::createNative();
    const bool skip = !showsInDock();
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

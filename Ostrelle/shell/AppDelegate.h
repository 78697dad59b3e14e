#pragma once

#include "Command.h"
#include "DepartureStore.h"
#include "LaunchOptions.h"
#include "Relauncher.h"
#include "RunModes.h"
#include "StopPickerModel.h"
#include "WelcomeLaunch.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class ActivityGate;
class ActivityObserver;
class AppHider;
class AppShortcuts;
class BoardSpeech;
class DesktopInfo;
class DockProbe;
class OverlayController;
class SettingsWindow;
class WindowShaper;
class StopPickerWindow;
class ShellServices;
class SingleInstance;
class TrayItem;
class WelcomeWindow;

// Owns what lives for the whole run (the departure store, the board overlay,
// the dock probe, the tray item, the activity gate) and wires it together at
// start-up in a fixed order.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // A query tool runs: the start-up must not change the user's state.
        bool queryToolQueued = false;
        // Another instance runs: this run only takes its pictures or prints
        // its lines. No tray item, no hot key, no move offer and no first-run
        // decisions, and the board is laid out and drawn but never shown.
        bool toolRun = false;
        // The service; the live one, going by `api`, when absent.
        std::optional<DepartureStore::Client> client;
        // The set-up of the live service's requests (manager, log); every
        // request carries the install identifier when it names none.
        VelboAPI::Setup api;
        // The desktop's presence reports; the D-Bus observer when empty.
        std::function<std::unique_ptr<ActivityObserver>()> makeActivityObserver;
        // Told the name of each start-up step as it runs.
        std::function<void(const QString &)> trace;
        // The store's clock, which also times the run modes and what the
        // shell waits for; the system clock when absent. Not owned.
        Clock *clock = nullptr;
        // Where the run modes print and how they end the run; standard
        // output and QCoreApplication::exit when empty.
        std::function<void(const QString &)> printLine;
        std::function<void(int status)> exit;
        // Starts the new copy after a move, an update or a language change;
        // the entry point's hands the single-instance name over.
        Relauncher relauncher = Relauncher::system();
        // The launcher entry by which the location service asks the user;
        // empty in a bare build.
        QString desktopEntryId;
    };

    AppDelegate(LaunchOptions launch, Options options, QObject *parent = nullptr);
    ~AppDelegate() override;

    DepartureStore &store() { return *m_store; }
    // Created on first use.
    OverlayController &overlay();
    DockProbe &dockProbe() { return *m_probe; }
    // The desktop as the main thread reads it; the probe samples its own.
    const DesktopInfo &desktop() const { return *m_desktop; }
    // Exists once launching has finished.
    TrayItem *tray() const { return m_tray.get(); }
    AppHider &hider() { return *m_hider; }

    // The start-up sequence, once the application object exists: the store
    // and the board now, the rest once the board is painted (launched()).
    void applicationDidFinishLaunching();
    bool isLaunched() const { return m_launched; }

    // Shows the settings window with a fresh view, leaving full screen first.
    void showSettings();
    SettingsWindow *settingsWindow() const { return m_settingsWindow.get(); }
    // The taskbar icon ("showInDock", on when absent) and applying it to the
    // application's windows.
    bool showsInTaskbar() const;
    void applyTaskbarVisibility();
    // Shows the stop picker, fresh, centred; builds its window on first use.
    void chooseStop();
    StopPickerWindow *pickerWindow() const { return m_pickerWindow.get(); }
    // Serves the single-instance requests of later launches (not owned).
    void serve(SingleInstance &instance);

    // Whether this run takes the first-run decisions (onboarding, opening
    // at login); never while a query tool runs.
    bool decidesOnboarding() const { return !m_options.queryToolQueued && !m_options.toolRun; }

    // The launcher (or a second launch) asked again: unhides; shows the board
    // when it is hidden, else opens the settings.
    void reopen();
    // The settings for another launch: shown, or brought forward when showing.
    void settingsForward();

    // Where a command was asked: the same command acts a little differently
    // by way of asking.
    enum class Origin {
        app,         // the board's buttons, the keys, the touch bar, the read-aloud key
        trayMenu,    // speech waits for the menu to close
        otherLaunch, // the launcher's actions and later launches (see perform)
    };
    // Performs a command, whichever surface asked for it. Another launch's
    // commands unhide Velbo first, bring settings that show forward instead
    // of building them anew, and end the run only after the call is
    // answered. readDeparture reads the departure of `departureID`, if it is
    // still upcoming.
    void perform(Command command, Origin origin = Origin::app, const QString &departureID = {});
    // The tray menu opens: a store that does not poll fetches once when stale.
    void menuOpening();

    // Marks the install "welcomed" and shows the onboarding with a fresh view,
    // re-sized and centred; the --welcome-… flags choose step, look and picture.
    void showWelcome();
    // The onboarding for another launch, at the step and in the look it asks
    // for (--welcome-step, --welcome-appearance; nothing else of `asked` is
    // read): an onboarding that already shows them is only brought forward,
    // and one asked for no step keeps the step it shows.
    void welcomeForward(const LaunchOptions &asked);
    WelcomeWindow *welcomeWindow() const { return m_welcomeWindow.get(); }
    bool onboardingVisible() const;

Q_SIGNALS:
    // The whole start-up sequence has run.
    void launched();

private:
    void finishLaunching();
    void step(const QString &name);
    // perform() for a surface, for as long as the delegate lives.
    std::function<void(Command)> performer(Origin origin = Origin::app);
    void setUpTray();
    void setUpShortcuts();
    void showWindowsAskedFor();
    void setUpOverlayCallbacks();
    void observeActivity();
    void updateActivity();
    void decideOnboarding();
    void showWelcome(const WelcomeLaunch::Showing &showing);
    // The picker for another launch: brought forward when it shows.
    void chooseStopForward();
    // Made at launching, or by the first demo another launch asks for.
    RunModes &runModes();
    Clock &clock() const { return m_options.clock ? *m_options.clock : Clock::system(); }
    RunModes::Targets runModeTargets();
    // The picker's services: the live search and the location by the launcher entry.
    StopPickerModel::Services pickerServices() const;
    // Made on first use, once the board is painted.
    ShellServices &services();

    // Hooks of the shell's services built beside this class: the Touch Bar
    // model, the read-aloud hot key, updates and the relocation offer
    // (AppDelegateServices.cpp).
    void setUpTouchBar();
    void refreshTouchBar();
    void armReadAloudHotKey();
    // Shows the move offer when this copy is misplaced and runs `then` when
    // it is declined; runs `then` at once otherwise.
    void offerRelocation(std::function<void()> then);
    bool hasUpdater() const;
    void checkForUpdates();

    // The works tram's family.
    static const QString lubricator;

    LaunchOptions m_launch;
    Options m_options;
    // Before the windows and the overlay: it goes after them.
    std::unique_ptr<ShellServices> m_services;
    // The spoken board, for the overlay, the menu, the keys and the picker;
    // before the overlay and the windows, which speak through it.
    std::unique_ptr<BoardSpeech> m_speech;
    std::unique_ptr<DesktopInfo> m_desktop;
    std::unique_ptr<DockProbe> m_probe;
    std::unique_ptr<DepartureStore> m_store;
    std::unique_ptr<OverlayController> m_overlay;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    std::unique_ptr<WindowShaper> m_windowHints;
    std::unique_ptr<StopPickerWindow> m_pickerWindow;
    std::unique_ptr<WelcomeWindow> m_welcomeWindow;
    std::unique_ptr<AppHider> m_hider;
    std::unique_ptr<TrayItem> m_tray;
    std::unique_ptr<AppShortcuts> m_shortcuts;
    std::unique_ptr<ActivityObserver> m_activity;
    std::unique_ptr<ActivityGate> m_gate;
    std::unique_ptr<RunModes> m_runModes;
    // How the onboarding was last shown.
    std::optional<WelcomeLaunch::Showing> m_welcomeShowing;
    // The windows' snapshot waits, dropped with the delegate.
    std::vector<std::unique_ptr<Clock::Timer>> m_delayed;
    bool m_launched = false;
};

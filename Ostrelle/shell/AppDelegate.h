#pragma once

#include "CommandLine.h"
#include "DepartureStore.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class ActivityGate;
class ActivityObserver;
class AppHider;
class AppShortcuts;
class DesktopInfo;
class DockProbe;
class OverlayController;
class SettingsWindow;
class WindowShaper;
class StopPickerWindow;
class SingleInstance;
class TestModes;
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
        // The service; the live one when absent.
        std::optional<DepartureStore::Client> client;
        // The desktop's presence reports; the D-Bus observer when empty.
        std::function<std::unique_ptr<ActivityObserver>()> makeActivityObserver;
        // Told the name of each start-up step as it runs.
        std::function<void(const QString &)> trace;
        // The store's clock, which also times the delayed and scripted modes;
        // the system clock when absent. Not owned.
        Clock *clock = nullptr;
    };

    AppDelegate(CommandLine commandLine, Options options, QObject *parent = nullptr);
    ~AppDelegate() override;

    DepartureStore &store() { return *m_store; }
    // Created on first use.
    OverlayController &overlay();
    DockProbe &dockProbe() { return *m_probe; }
    // The desktop as the main thread reads it; the probe samples its own.
    const DesktopInfo &desktop() const { return *m_desktop; }
    // Exist once launching has finished.
    TrayItem *tray() const { return m_tray.get(); }
    ActivityGate *activityGate() const { return m_gate.get(); }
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

    // How long --snapshot waits: its seconds after the path, or 5 s when
    // they are missing or no usable number.
    static std::chrono::milliseconds snapshotDelay(const CommandLine &commandLine);

    // Whether this run takes the first-run decisions (onboarding, opening
    // at login); never while a query tool runs.
    bool decidesOnboarding() const { return !m_options.queryToolQueued; }

    // A run that photographs a window or the overlay: no relocation offer.
    static bool isSnapshotRun(const CommandLine &commandLine);

    // The launcher (or a second launch) asked again: unhides; shows the board
    // when it is hidden, else opens the settings.
    void reopen();
    // A desktop action by name ("settings", "full-screen", "choose-stop").
    void activateAction(const QString &name);
    // The settings for another launch: shown, or brought forward when showing.
    void settingsForward();

    // Menu actions.
    void switchPlatform();
    void fullScreen();
    void toggleBoard();
    void toggleDim();
    void sendVehicle();
    void sendLubricator();
    void readBoard(bool afterMenu);
    // Reads the departure of that identity, if it is still upcoming.
    void readDeparture(const QString &departureID);
    // The tray menu opens: a store that does not poll fetches once when stale.
    void menuOpening();

    // Marks the install "welcomed" and shows the onboarding with a fresh view,
    // re-sized and centred; the --welcome-… flags choose step, look and picture.
    void showWelcome();
    WelcomeWindow *welcomeWindow() const { return m_welcomeWindow.get(); }
    bool onboardingVisible() const;

Q_SIGNALS:
    // The whole start-up sequence has run.
    void launched();

private:
    void finishLaunching();
    void step(const QString &name);
    void setUpTray();
    void printStatusItemLater();
    void setUpShortcuts();
    void showWindowsAskedFor();
    void setUpStoreCallback();
    void setUpOverlayCallbacks();
    void scheduleSpeechTest();
    void observeActivity();
    void updateActivity();
    void decideOnboarding();
    // The demo, full-screen and snapshot flags, each after its delay.
    void scheduleDelayedModes();
    Clock &clock() const { return m_options.clock ? *m_options.clock : Clock::system(); }
    void scheduleTestModes();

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

    CommandLine m_commandLine;
    Options m_options;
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
    std::unique_ptr<TestModes> m_testModes;
    // The delayed modes' waits, dropped with the delegate.
    std::vector<std::unique_ptr<Clock::Timer>> m_delayed;
    bool m_launched = false;
};

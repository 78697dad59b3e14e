#pragma once

#include "CommandLine.h"

#include <QObject>

#include <chrono>
#include <memory>

class DepartureStore;
class DesktopInfo;
class DockProbe;
class OverlayController;
class SettingsWindow;
class WelcomeWindow;
class WindowShaper;
class StopPickerWindow;

// Owns what lives for the whole run (the departure store, the board overlay,
// the dock probe) and wires it together at start-up in a fixed order.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // A query tool runs: the start-up must not change the user's state.
        bool queryToolQueued = false;
    };

    AppDelegate(CommandLine commandLine, Options options, QObject *parent = nullptr);
    ~AppDelegate() override;

    DepartureStore &store() { return *m_store; }
    // Created on first use.
    OverlayController &overlay();
    DockProbe &dockProbe() { return *m_probe; }
    // The desktop as the main thread reads it; the probe samples its own.
    const DesktopInfo &desktop() const { return *m_desktop; }

    // The start-up sequence, once the application object exists.
    void applicationDidFinishLaunching();

    // Shows the settings window with a fresh view, leaving full screen first.
    void showSettings();
    SettingsWindow *settingsWindow() const { return m_settingsWindow.get(); }
    // Marks the install "welcomed" and shows the onboarding with a fresh view,
    // re-sized and centred; the --welcome-… flags choose step, look and picture.
    void showWelcome();
    WelcomeWindow *welcomeWindow() const { return m_welcomeWindow.get(); }
    // The taskbar icon ("showInDock", on when absent) and applying it to the
    // application's windows.
    bool showsInDock() const;
    void applyDockVisibility();
    // Shows the stop picker, fresh, centred; builds its window on first use.
    void chooseStop();
    StopPickerWindow *pickerWindow() const { return m_pickerWindow.get(); }

    // How long --snapshot waits: its seconds after the path, or 5 s when
    // they are missing or no usable number.
    static std::chrono::milliseconds snapshotDelay(const CommandLine &commandLine);

    // Whether this run takes the first-run decisions (onboarding, opening
    // at login); never while a query tool runs.
    bool decidesOnboarding() const { return !m_options.queryToolQueued; }

private:
    void switchPlatform();
    void updateActivity();
    void decideOnboarding();
    // The demo, full-screen and snapshot flags, each after its delay.
    void scheduleDelayedModes();

    CommandLine m_commandLine;
    Options m_options;
    std::unique_ptr<DesktopInfo> m_desktop;
    std::unique_ptr<DockProbe> m_probe;
    std::unique_ptr<DepartureStore> m_store;
    std::unique_ptr<OverlayController> m_overlay;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    std::unique_ptr<WelcomeWindow> m_welcomeWindow;
    std::unique_ptr<WindowShaper> m_windowHints;
    std::unique_ptr<StopPickerWindow> m_pickerWindow;
};

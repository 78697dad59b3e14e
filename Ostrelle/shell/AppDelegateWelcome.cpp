// The delegate's onboarding window.
#include "AppDelegate.h"

#include "AppSettings.h"
#include "BoardPlacement.h"
#include "DepartureStore.h"
#include "LoginItem.h"
#include "OverlayController.h"
#include "Settings.h"
#include "WelcomeLaunch.h"
#include "WelcomeView.h"
#include "WelcomeWindow.h"
#include "WindowPalette.h"
#include "WindowSnapshot.h"

#include <QPointer>

void AppDelegate::showWelcome()
{
    showWelcome(WelcomeLaunch::showing(m_launch));
}

void AppDelegate::welcomeForward(const LaunchOptions &asked)
{
    // Only the step and the look count: no picture that would end this run.
    LaunchOptions welcome;
    welcome.welcomeStep = asked.welcomeStep;
    welcome.welcomeAppearance = asked.welcomeAppearance;
    const WelcomeLaunch::Showing showing = WelcomeLaunch::showing(welcome);
    // A launcher clicked again and again, or a flood of calls, builds
    // nothing: an onboarding that shows the step asked (or any, when none
    // was) in the look asked is only brought forward.
    if (onboardingVisible() && m_welcomeShowing && m_welcomeShowing->appearance == showing.appearance
        && (!asked.welcomeStep || (m_welcomeWindow->view() && m_welcomeWindow->view()->step() == showing.step))) {
        m_welcomeWindow->raise();
        m_welcomeWindow->activateWindow();
        return;
    }
    showWelcome(showing);
}

void AppDelegate::showWelcome(const WelcomeLaunch::Showing &showing)
{
    using namespace std::chrono_literals;
    // First, before anything shows: a crash in the window must not bring it back at every start.
    Defaults defaults = Defaults::standard();
    if (showing.marksWelcomed && !Settings::welcomed.value(defaults))
        Settings::welcomed.write(defaults, true);
    m_welcomeShowing = showing;
    if (!m_welcomeWindow)
        m_welcomeWindow = std::make_unique<WelcomeWindow>();
    WelcomeWindow &window = *m_welcomeWindow;
    switch (showing.appearance) {
    case WelcomeLaunch::Appearance::system:
        SystemColorScheme::request(&window, [target = QPointer<WelcomeWindow>(&window)](WindowPalette::Scheme scheme) {
            if (target)
                WindowPalette::forScheme(scheme).applyTo(*target);
        });
        break;
    case WelcomeLaunch::Appearance::light:
    case WelcomeLaunch::Appearance::dark:
        WindowPalette::forScheme(showing.appearance == WelcomeLaunch::Appearance::dark ? WindowPalette::Scheme::dark
                                                                                       : WindowPalette::Scheme::light)
            .applyTo(window);
        break;
    }

    const QPointer<AppDelegate> self(this);
    // The same bindings as the settings window's.
    const SettingsActions actions = AppSettings::actions(overlay(), *m_store, defaults, {});
    WelcomeInputs inputs;
    inputs.history = m_store->history();
    inputs.board = [self] {
        if (!self)
            return BoardContent(QString(), std::nullopt, {}, QString(), QString(), 4);
        return self->m_store->boardContent(self->clock().now(), 4);
    };
    inputs.boardSize = actions.boardSize;
    inputs.boardRows = actions.boardRows;
    for (const BoardPlacement::Size &size : BoardPlacement::boardSizes())
        inputs.boardSizeNames.append(size.name);
    if (LoginItem::isAvailable()) {
        inputs.opensAtLogin = LoginItem::isEnabled();
        inputs.setOpensAtLogin = [](bool on) { LoginItem::set(on); };
    }
    inputs.onPick = [self](const StopSearchResult &result) {
        if (self)
            self->m_store->select(result, {});
    };
    inputs.onDone = [self] {
        if (self && self->m_welcomeWindow)
            self->m_welcomeWindow->close();
    };
    inputs.clock = m_options.clock;
    inputs.pickerServices = [self] { return self ? self->pickerServices() : StopPickerModel::Services{}; };
    inputs.animates = showing.animates;
    inputs.step = showing.step;
    window.setView(new WelcomeView(std::move(inputs)));
    window.showCentred(showing.snapshotPath ? WelcomeWindow::Size::usual : WelcomeWindow::Size::fitsScreen);
    if (showing.snapshotPath)
        m_delayed.push_back(WindowSnapshot::writeLaterAndQuit(window, *showing.snapshotPath, 4s, clock()));
}

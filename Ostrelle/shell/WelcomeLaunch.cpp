/*
 * Turns the launch options and stored flags into plain values, whether the onboarding opens and
 * how it looks; neither function stores anything, so the caller acts on the results.
 */
#include "WelcomeLaunch.h"

namespace WelcomeLaunch {

Decision decide(const Stored &stored, const LaunchOptions &options)
{
    Decision decision;
    const bool asked = options.welcome || options.welcomeSnapshot;
    if (options.isToolRun() || !stored.savesChanges) {
        decision.showWelcome = asked && !options.snapshot;
        return decision;
    }
    if (stored.welcomed && !asked)
        return decision;
    // A welcomed user who asked again also gets here, hence the first test: --welcome then shows
    // the onboarding without touching the login item.
    decision.defaultLoginItem = !stored.welcomed && !stored.loginItemDefaulted;
    decision.showWelcome = !options.snapshot;
    return decision;
}

Showing showing(const LaunchOptions &options)
{
    Showing result;
    // No step given counts as 1, so index 0; 3 gives 2.
    result.step = options.welcomeStep.value_or(1) - 1;
    result.snapshotPath = options.welcomeSnapshot;
    result.animates = !result.snapshotPath;
    result.marksWelcomed = !options.isToolRun();
    if (options.welcomeAppearance)
        result.appearance =
            *options.welcomeAppearance == LaunchOptions::Appearance::dark ? Appearance::dark : Appearance::light;
    else if (result.snapshotPath)
        result.appearance = Appearance::light;
    return result;
}

} // namespace WelcomeLaunch

#include "WelcomeLaunch.h"

namespace WelcomeLaunch {

Decision decide(bool welcomed, bool loginItemDefaulted, const LaunchOptions &options)
{
    Decision decision;
    const bool asked = options.welcome || options.welcomeSnapshot;
    if (welcomed && !asked)
        return decision;
    decision.defaultLoginItem = !welcomed && !loginItemDefaulted;
    decision.showWelcome = !options.snapshot;
    return decision;
}

Showing showing(const LaunchOptions &options)
{
    Showing result;
    result.step = options.welcomeStep.value_or(1) - 1;
    result.snapshotPath = options.welcomeSnapshot;
    result.animates = !result.snapshotPath;
    if (options.welcomeAppearance)
        result.appearance =
            *options.welcomeAppearance == LaunchOptions::Appearance::dark ? Appearance::dark : Appearance::light;
    else if (result.snapshotPath)
        result.appearance = Appearance::light;
    return result;
}

} // namespace WelcomeLaunch

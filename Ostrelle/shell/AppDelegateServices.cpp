// Hooks of the shell's services built beside the delegate: the Touch Bar
// model, the read-aloud hot key, updates and the relocation offer. Until
// they exist, each hook does nothing (and the relocation offer finds nothing
// to complain about).
#include "AppDelegate.h"

void AppDelegate::setUpTouchBar() {}

void AppDelegate::refreshTouchBar() {}

void AppDelegate::armReadAloudHotKey() {}

void AppDelegate::offerRelocation(std::function<void()> then)
{
    then();
}

bool AppDelegate::hasUpdater() const
{
    return false;
}

void AppDelegate::checkForUpdates() {}

#pragma once

#include "LaunchOptions.h"

#include <QString>

#include <optional>

// The first-run onboarding decision and how the onboarding is shown, as the
// launch's options and the stored flags ask.
namespace WelcomeLaunch {

struct Decision
{
    // Store loginItemDefaulted, then switch the login item on (once per user,
    // before the onboarding first opens).
    bool defaultLoginItem = false;
    bool showWelcome = false;

    bool operator==(const Decision &) const = default;
};

// Shown when not yet welcomed, or with --welcome. --welcome-snapshot also
// shows it on a welcomed install: a snapshot run that showed nothing would
// wait for its picture for ever. --snapshot (the board's picture) shows none.
Decision decide(bool welcomed, bool loginItemDefaulted, const LaunchOptions &options);

enum class Appearance { system, light, dark };

struct Showing
{
    int step = 0;
    std::optional<QString> snapshotPath;
    Appearance appearance = Appearance::system;
    bool animates = true;

    bool operator==(const Showing &) const = default;
};

// The step (from 1) asked gives step − 1; none the first. The look asked, or
// light for a snapshot, else the system's.
Showing showing(const LaunchOptions &options);

} // namespace WelcomeLaunch

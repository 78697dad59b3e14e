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

// What the stored settings say.
struct Stored
{
    bool welcomed = false;
    bool loginItemDefaulted = false;
    // Whether a change of them would be saved.
    bool savesChanges = true;
};

// Shown when not yet welcomed, or with --welcome. --welcome-snapshot also
// shows it on a welcomed install: a snapshot run that showed nothing would
// wait for its picture for ever. --snapshot (the board's picture) shows none.
// The first run is decided only by a run of the application itself, and
// only while the settings keep what it decides: a tool run (a picture, a
// data tool, a test) or a start on settings that cannot be saved shows the
// onboarding only when asked and never switches on opening at login.
Decision decide(const Stored &stored, const LaunchOptions &options);

enum class Appearance { system, light, dark };

struct Showing
{
    int step = 0;
    std::optional<QString> snapshotPath;
    Appearance appearance = Appearance::system;
    bool animates = true;
    // Showing it uses up the first run; a tool run's picture does not.
    bool marksWelcomed = true;

    bool operator==(const Showing &) const = default;
};

// The step (from 1) asked gives step − 1; none the first. The look asked, or
// light for a snapshot, else the system's.
Showing showing(const LaunchOptions &options);

} // namespace WelcomeLaunch

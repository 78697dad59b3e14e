#pragma once

#include "CommandLine.h"

#include <QString>

#include <optional>

// The first-run onboarding decision and how the onboarding is shown, as the
// command line and the stored flags ask.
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
Decision decide(bool welcomed, bool loginItemDefaulted, const CommandLine &commandLine);

enum class Appearance { system, light, dark };

struct Showing
{
    int step = 0;
    std::optional<QString> snapshotPath;
    Appearance appearance = Appearance::system;
    bool animates = true;

    bool operator==(const Showing &) const = default;
};

// --welcome-step n (from 1) gives clamp(n − 1, 0, 3); absent, without a
// value or not a decimal number: the first step. --welcome-appearance "dark"
// is dark, any other value light; without it a snapshot is light.
Showing showing(const CommandLine &commandLine);

// The step and look another launch hands over: its --welcome-step and
// --welcome-appearance pairs, read as above; nothing else it sends counts
// (no snapshot of the running instance's window).
Showing forwarded(const QStringList &arguments);

} // namespace WelcomeLaunch

#pragma once

#include "CommandLine.h"

#include <QString>

#include <optional>

// The flags Velbo knows, checked before anything else runs: --help and
// --version print and end, an unknown option or a stray word ends with a
// usage error. Neither touches the settings, the autostart folder or the bus.
namespace LaunchOptions {

// A run that ends here: what it prints on standard output and on standard
// error, and its status.
struct Early
{
    int status = 0;
    QString out;
    QString err;

    bool operator==(const Early &) const = default;
};

// None when the command line goes on to the tools or the application.
std::optional<Early> check(const CommandLine &commandLine);

// The --help text.
QString helpText();

} // namespace LaunchOptions

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Defaults;

// Carries the settings of an earlier installation, kept under another domain,
// into the current domain the first time the application starts without
// settings of its own. Runs first at start-up, before anything reads settings.
namespace SettingsMigration {

// The former application identifier (a build setting), then the domain of
// a bare build: the executable's name.
QStringList earlierDomains();

void run();

// When `current` holds no "stopID", copies the first earlier domain that does
// (skipping the current domain itself and unreadable ones) whole into it; the
// earlier domain is only read. Then keys stored under an earlier name are
// moved to their own. Returns the domain copied, if any.
std::optional<QString> run(Defaults &current, const QStringList &earlierDomains);

} // namespace SettingsMigration

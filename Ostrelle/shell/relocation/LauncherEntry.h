#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The desktop menu's entry for a per-user install, as `cmake --install`
// makes one for an installed copy: <data>/applications/<id>.desktop starting
// the install's stable program, and the release's application icons copied
// into <data>/icons. An entry of that name that starts another program, or
// that is no regular file, stays as it is.
namespace LauncherEntry {

// $XDG_DATA_HOME when set to an absolute path, else ~/.local/share.
QString dataHome();

// The entry's text for `program` (Exec, TryExec and the actions).
QByteArray text(const QString &identifier, const QByteArray &program);

// Writes the entry and copies the icons of `releaseFolder` (its share/icons
// files named after the identifier). The reason on failure.
std::optional<QString> install(const QString &dataHome, const QString &identifier, const QString &releaseFolder,
                               const QByteArray &program);

} // namespace LauncherEntry

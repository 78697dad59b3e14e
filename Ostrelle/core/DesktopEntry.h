#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The few rules of freedesktop desktop entries that the autostart entry and
// the launcher entry share: reading a key of the main group and the Exec line
// that runs one program with no arguments.
namespace DesktopEntry {

extern const QString mainGroup; // "[Desktop Entry]"

// A key's value in the main group (the only group these entries write).
std::optional<QString> value(const QByteArray &text, const QString &key);

// The Exec value that runs exactly `executable` with no arguments: one
// double-quoted argument with ", `, $ and \ escaped, % doubled, then the
// backslashes escaped again as every desktop-file string value is. None
// for a path that is empty, not valid UTF-8 or holds a control character.
std::optional<QString> execValue(const QByteArray &executable);
// The program an Exec value runs when it is one argument and nothing
// else (execValue read back; a plain unquoted path too).
std::optional<QByteArray> programOf(const QString &execValue);
// programOf() the Exec of an entry's [Desktop Entry] group.
std::optional<QByteArray> programIn(const QByteArray &entryText);

} // namespace DesktopEntry

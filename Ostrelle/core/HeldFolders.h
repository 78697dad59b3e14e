#pragma once

#include <QString>

#include <optional>

// Qt's file classes (QSettings, QLockFile, QSaveFile) take a path as text
// and spell bytes that are no UTF-8 as U+FFFD: such a path reaches a sibling
// of the real file, not the file. The folder whose name holds the last such
// byte is opened by its bytes and held open for the process's life; Qt is
// handed a path through /proc/self/fd, which the kernel resolves to that very
// folder for open, rename and stat alike. Linux only.
namespace HeldFolders {

// `path` (SafeFile's form: bytes that are no UTF-8 as lone surrogates) as
// Qt can name it: the path itself when Qt spells it byte for byte, else
// "/proc/self/fd/<n>/<the rest>". The held folder is made first when missing
// (and opened afresh when another stands in its place). None, with the
// reason, when it cannot be made or opened, or when the last part of the
// path is itself what Qt cannot spell.
std::optional<QString> qtPath(const QString &path, QString *reason = nullptr);

} // namespace HeldFolders

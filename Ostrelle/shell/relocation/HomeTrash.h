#pragma once

#include <QString>

// The user's home trash as the freedesktop Trash specification lays it out:
// $XDG_DATA_HOME/Trash (~/.local/share/Trash), with files/ and info/, made
// with mode 0700 where missing. Nothing is written anywhere else.
namespace HomeTrash {

// The home trash folder, whether or not it exists yet.
QString folder();

// Moves `path` (a file, folder or symlink) into the home trash: its
// .trashinfo is written first, under a name no other entry has, then the
// item is renamed into files/. False, with the reason and nothing moved,
// when it cannot (another file system, no permission).
bool move(const QString &path, QString *error = nullptr);

} // namespace HomeTrash

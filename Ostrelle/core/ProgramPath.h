#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where this program lives, as what starts it should name it. A release
// folder (the relocatable archive unpacked) holds the marker file at its top
// and the program up to two folders below; a per-user install keeps release
// folders side by side with the link "current" naming the one in use, so
// "<install>/current/bin/velbo" keeps starting the install across updates.
// Paths are bytes, as the file system spells them.
namespace ProgramPath {

inline constexpr const char *releaseMarker = "VELBO-RELEASE";
inline constexpr const char *currentLink = "current";

// The running executable, from /proc/self/exe (the kernel resolves links:
// under "current" this is the versioned folder).
QByteArray running();

// The release folder `program` belongs to: its folder or one of the two
// above, whichever holds the marker first.
std::optional<QString> releaseFolderOf(const QByteArray &program);
// The same, from the folder a program lies in.
std::optional<QString> releaseFolderAbove(const QString &folder);

// What starts `program`'s install for good: through the install folder's
// "current" link when the release folder sits beside one that names a
// release, else `program` itself (a package's installed path, a copy run
// where it was unpacked).
QByteArray stable(const QByteArray &program);

// Whether something that starts `named` should rather start `ours` (a
// stable path): `named` is gone (moved, trashed), or it is a release
// folder's own copy that is a loose one (unpacked somewhere) or one of
// `ours`'s install, not the path through "current". A package's program and
// another install's copies are left alone.
bool isLeftBehind(const QByteArray &named, const QByteArray &ours);

} // namespace ProgramPath

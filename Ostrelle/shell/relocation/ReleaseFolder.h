#pragma once

#include "AppIdentity.h"

#include <QString>

#include <optional>

// The relocatable release archive unpacked: a folder holding a marker file
// at its top and the program somewhere below it. Per-user installs keep
// versioned release folders side by side under one install folder, with the
// symlink "current" naming the one in use.
namespace ReleaseFolder {

inline constexpr const char *markerName = AppIdentity::releaseMarker;
inline constexpr const char *currentLink = "current";

// Whether `folder` holds the marker file.
bool isRelease(const QString &folder);

// The version the folder's marker names ("Velbo release 1.4.0+57"): "1.4.0";
// none when the marker is missing or says something else.
std::optional<QString> markerVersion(const QString &folder);

// The name a release of `version` has in an install folder, whether the
// move or an update put it there: "velbo-1.4.0". Folders named otherwise
// (the archive's own "velbo-1.4.0-linux-x86_64") are releases all the same.
QString nameFor(const QString &version);

// The release folder the program in `executableDir` belongs to: that folder
// or one of its two parents, whichever holds the marker first; none for any
// other install (a package, the build tree).
std::optional<QString> containing(const QString &executableDir);

// containing() for this process's executable.
std::optional<QString> running();

// ~/.local/opt/velbo: where per-user installs live, below the home the
// environment names, byte for byte (UserFolders).
QString perUserInstallFolder();

// Points `installFolder`/current at `releaseName` (a folder beside it) in one
// rename, so a start never finds the link missing or half made. Only a link
// of ours (one naming a folder beside it) is replaced: a file, folder or
// other link of that name is refused with the reason.
bool switchCurrent(const QString &installFolder, const QString &releaseName, QString *error = nullptr);

} // namespace ReleaseFolder

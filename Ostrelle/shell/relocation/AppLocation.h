#pragma once

#include <QString>

#include <optional>

// Whether the running copy sits where it should not stay, and where it goes.
// What moves is the release folder the program runs from: on removable media
// it runs "from removable media", inside the download folder "from
// downloads". A bare build and an installed copy (no release folder) are
// never misplaced.
namespace AppLocation {

enum class Misplaced { diskImage, downloads };

struct Where
{
    // The release folder the program runs from; none for any other install.
    std::optional<QString> releaseFolder;
    // Run from inside the build tree: no identity of its own.
    bool bareBuild = false;
    // The user's download folder (QStandardPaths::DownloadLocation).
    QString downloads;
};

// The rule, first match wins: bare build or no release folder: not misplaced;
// under /media/ or /run/media/: diskImage; inside the download folder:
// downloads; elsewhere: not misplaced.
std::optional<Misplaced> misplaced(const Where &where);

// This process's place.
Where current();

// The install folder: the one asked for (--applications-folder), else the
// per-user install folder.
QString applicationsFolder(const std::optional<QString> &asked);

// The offer's texts in the process's language.
QString offerTitle();
QString offerText(Misplaced reason);
QString moveButton();
QString declineButton();
QString failureTitle();
QString failureText();

} // namespace AppLocation

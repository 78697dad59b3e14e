#pragma once

#include <QString>
#include <QStringList>

// Release folders a per-user install no longer needs. Every update leaves
// the version it replaced beside the new one; only the one "current" names
// and the ones asked to stay (the running copy, which keeps its files until
// it ends and is the step back) are kept.
namespace OldReleases {

// Removes every release folder directly inside `installFolder` (a real
// folder whose marker names a version, whatever the folder is called)
// except the one "current" names and those in `keep`. Each goes aside under
// a hidden name first, so no start finds half of one. Returns the folders
// removed; one that cannot go is logged and stays.
QStringList prune(const QString &installFolder, const QStringList &keep);

} // namespace OldReleases

/*
 * Clears superseded release folders out of an install folder: it resolves the paths to keep, then
 * renames and deletes each remaining real folder that has a version marker.
 */
#include "OldReleases.h"

#include "ReleaseFolder.h"
#include "ShellLog.h"
#include "UpdateLeftovers.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace OldReleases {

QStringList prune(const QString &installFolder, const QStringList &keep)
{
    namespace fs = std::filesystem;
    const QDir folder(installFolder);
    QStringList kept;
    for (const QString &path : keep)
        kept << QFileInfo(path).canonicalFilePath();
    kept << QFileInfo(folder.filePath(QString::fromLatin1(ReleaseFolder::currentLink))).canonicalFilePath();
    // A path that does not exist resolves to an empty string, which names nothing to keep.
    kept.removeAll(QString());

    QStringList removed;
    const QFileInfoList entries = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (kept.contains(entry.canonicalFilePath()) || !ReleaseFolder::markerVersion(entry.filePath()))
            continue;
        const fs::path from = entry.filePath().toStdString();
        const fs::path aside = folder.filePath(UpdateLeftovers::asideName(entry.fileName())).toStdString();
        std::error_code ec;
        fs::rename(from, aside, ec);
        if (!ec)
            fs::remove_all(aside, ec);
        // Either step may have failed: after the rename the folder still has its own name, after
        // the removal its remains lie under the aside name.
        if (ec) {
            qCWarning(lcUpdates).noquote()
                << "old release" << entry.filePath() << "not removed:" << QString::fromStdString(ec.message());
            continue;
        }
        removed << entry.filePath();
    }
    return removed;
}

} // namespace OldReleases

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Unpacks a verified release archive (a gzip'd tar holding one release
// folder) into an install folder, beside the versions already there.
namespace ReleaseArchive {

struct Unpacked
{
    QString releaseFolder; // where the new version now lives
    QString error;         // empty on success
};

// Unpacks the archive file into a temporary folder inside `installFolder`
// and renames the release folder found there to `name`, once its marker
// names `version`: the signature covers the archive, not the feed's version,
// so an older signed archive never installs under a newer name. A release
// folder already of that name is replaced unless it is in use (`inUse`, or
// the one "current" names); then, as for anything else of that name, the
// new one is `name-2`, …. Nothing is left behind on failure.
Unpacked unpack(const QString &archivePath, const QString &installFolder, const QString &name, const QString &version,
                const QStringList &inUse = {});

} // namespace ReleaseArchive

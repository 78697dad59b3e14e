#pragma once

#include <QByteArray>
#include <QString>

// Unpacks a verified release archive (a gzip'd tar holding one release
// folder) into an install folder, beside the versions already there.
namespace ReleaseArchive {

struct Unpacked
{
    QString releaseFolder; // where the new version now lives
    QString error;         // empty on success
};

// Unpacks the archive file into a temporary folder inside `installFolder`
// and renames the release folder found there to `name` (or `name-2`, … when
// taken), once its marker names `version`: the signature covers the archive,
// not the feed's version, so an older signed archive never installs under a
// newer name. Nothing is left behind on failure.
Unpacked unpack(const QString &archivePath, const QString &installFolder, const QString &name, const QString &version);

} // namespace ReleaseArchive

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

// Unpacks into a temporary folder inside `installFolder` and renames the
// release folder found there to `name` (or `name-2`, … when taken). Nothing
// is left behind on failure.
Unpacked unpack(const QByteArray &archive, const QString &installFolder, const QString &name);

} // namespace ReleaseArchive

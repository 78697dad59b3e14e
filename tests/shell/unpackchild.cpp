// A program that does what an update does beside the versions of an install
// folder: it holds a download there and unpacks an archive (a pipe the test
// feeds), for the tests that kill it halfway.
#include "ReleaseArchive.h"
#include "UpdateLeftovers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString install = QString::fromLocal8Bit(argv[1]);
    QTemporaryFile download(QDir(install).filePath(QString::fromLatin1(UpdateLeftovers::downloadTemplate)));
    if (!download.open())
        return 3;
    UpdateLeftovers::holdWhileOpen(int(download.handle()));
    download.write("the archive as it was downloaded");
    download.flush();
    // The updater names its download when it unpacks it (Qt keeps a
    // temporary file nameless until then).
    if (download.fileName().isEmpty())
        return 4;
    const ReleaseArchive::Unpacked unpacked = ReleaseArchive::unpack(
        QString::fromLocal8Bit(argv[2]), install, QStringLiteral("velbo-1.3"), QStringLiteral("1.3"));
    return unpacked.error.isEmpty() ? 0 : 1;
}

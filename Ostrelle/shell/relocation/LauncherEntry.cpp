#include "LauncherEntry.h"

#include "DesktopEntryTemplate.h"
#include "SafeFile.h"
#include "DesktopEntry.h"
#include "UserFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LauncherEntry {

QString dataHome()
{
    return UserFolders::xdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QByteArray text(const QString &identifier, const QByteArray &program)
{
    const std::optional<QString> exec = DesktopEntry::execValue(program);
    if (!exec)
        return {};
    // TryExec takes a plain path, escaped as a string only.
    const QString tryExec = QFile::decodeName(program).replace(u'\\', QStringLiteral("\\\\"));
    QString entry = QString::fromUtf8(desktopEntryTemplate);
    entry.replace(QStringLiteral("@VELBO_EXEC@"), *exec);
    entry.replace(QStringLiteral("@VELBO_TRY_EXEC@"), tryExec);
    entry.replace(QStringLiteral("@VELBO_APP_IDENTIFIER@"), identifier);
    return entry.toUtf8();
}

namespace {

// The start of an existing file, read by its bytes' path (SafeFile);
// none when there is no file to read.
std::optional<QByteArray> existingStart(const QString &path, qint64 size)
{
    QFile file;
    const int fd = ::open(SafeFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    return file.read(size);
}

// Writes a file of ours (no link, checked before) in one step, its folder
// made first.
std::optional<QString> placeFile(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).path();
    QString reason;
    if (!SafeFile::makeFolder(folder, &reason))
        return QStringLiteral("could not create the folder %1: %2").arg(SafeFile::shown(folder), reason);
    if (!SafeFile::replace(path, bytes, &reason))
        return QStringLiteral("could not write %1: %2").arg(SafeFile::shown(path), reason);
    return std::nullopt;
}

} // namespace

std::optional<QString> install(const QString &dataHome, const QString &identifier, const QString &releaseFolder,
                               const QByteArray &program)
{
    const QByteArray entry = text(identifier, program);
    if (entry.isEmpty())
        return QStringLiteral("the program's path cannot be written in a desktop entry");

    const QString path = dataHome + QStringLiteral("/applications/") + identifier + QStringLiteral(".desktop");
    if (const std::optional<QString> what = SafeFile::otherThanFile(path))
        return QStringLiteral("%1 is %2, no file of ours: left as it is").arg(SafeFile::shown(path), *what);
    if (struct stat st{}; ::lstat(SafeFile::encodeName(path).constData(), &st) == 0) {
        // Ours is one that starts a program of our name; any other stays.
        const QByteArray ourName = QFile::encodeName(QFileInfo(QFile::decodeName(program)).fileName());
        const std::optional<QByteArray> existing = existingStart(path, 256 * 1024);
        const std::optional<QByteArray> starts = existing ? DesktopEntry::programIn(*existing) : std::nullopt;
        if (!starts || starts->mid(starts->lastIndexOf('/') + 1) != ourName)
            return QStringLiteral("%1 is another program's entry: left as it is").arg(SafeFile::shown(path));
    }
    if (const auto failure = placeFile(path, entry))
        return failure;

    // Icons: whichever the release carries under the identifier's name, at
    // the same place in the theme folders under the data home. What the user
    // keeps at such a place (a link, a folder) stays, as the entry does.
    const QDir icons(releaseFolder + QStringLiteral("/share/icons"));
    QDirIterator found(icons.path(), {identifier + QStringLiteral(".*")}, QDir::Files, QDirIterator::Subdirectories);
    std::optional<QString> firstFailure;
    while (found.hasNext()) {
        const QString from = found.next();
        const QString to = dataHome + QStringLiteral("/icons/") + icons.relativeFilePath(from);
        std::optional<QString> failure;
        QFile source(from);
        if (const std::optional<QString> what = SafeFile::otherThanFile(to))
            failure = QStringLiteral("%1 is %2, no file of ours: left as it is").arg(SafeFile::shown(to), *what);
        else if (!source.open(QIODevice::ReadOnly))
            failure = QStringLiteral("could not read the icon %1: %2").arg(SafeFile::shown(from), source.errorString());
        else
            failure = placeFile(to, source.readAll());
        if (failure && !firstFailure)
            firstFailure = failure;
    }
    return firstFailure;
}

} // namespace LauncherEntry

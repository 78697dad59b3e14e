#include "LauncherEntry.h"

#include "DesktopEntryTemplate.h"
#include "SafeFile.h"
#include "DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace LauncherEntry {

QString dataHome()
{
    // XDG: a relative value is invalid and is ignored.
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.local/share");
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
    if (QFile existing(path); existing.exists()) {
        // Ours is one that starts a program of our name; any other stays.
        const QByteArray ourName = QFile::encodeName(QFileInfo(QFile::decodeName(program)).fileName());
        const std::optional<QByteArray> starts =
            existing.open(QIODevice::ReadOnly) ? DesktopEntry::programIn(existing.read(256 * 1024)) : std::nullopt;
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

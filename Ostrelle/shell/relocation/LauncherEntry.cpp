#include "LauncherEntry.h"

#include "DesktopEntryTemplate.h"
#include "SafeFile.h"
#include "DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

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

std::optional<QString> install(const QString &dataHome, const QString &identifier, const QString &releaseFolder,
                               const QByteArray &program)
{
    const QByteArray entry = text(identifier, program);
    if (entry.isEmpty())
        return QStringLiteral("the program's path cannot be written in a desktop entry");

    const QString path = dataHome + QStringLiteral("/applications/") + identifier + QStringLiteral(".desktop");
    struct stat st
    {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("%1 is no file of ours: left as it is").arg(path);
        QFile existing(path);
        // Ours is one that starts a program of our name; any other stays.
        const QByteArray ourName = QFile::encodeName(QFileInfo(QFile::decodeName(program)).fileName());
        const std::optional<QByteArray> starts =
            existing.open(QIODevice::ReadOnly) ? DesktopEntry::programIn(existing.read(256 * 1024)) : std::nullopt;
        if (!starts || starts->mid(starts->lastIndexOf('/') + 1) != ourName)
            return QStringLiteral("%1 is another program's entry: left as it is").arg(path);
    }
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("could not create the folder %1").arg(QFileInfo(path).path());
    QString reason;
    if (!SafeFile::replace(path, entry, &reason))
        return QStringLiteral("could not write %1: %2").arg(path, reason);

    // Icons: whichever the release carries under the identifier's name, at
    // the same place in the theme folders under the data home.
    const QDir icons(releaseFolder + QStringLiteral("/share/icons"));
    QDirIterator found(icons.path(), {identifier + QStringLiteral(".*")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString from = found.next();
        const QString to = dataHome + QStringLiteral("/icons/") + icons.relativeFilePath(from);
        QFile source(from);
        if (!QDir().mkpath(QFileInfo(to).path()) || !source.open(QIODevice::ReadOnly)
            || !SafeFile::write(to, source.readAll()))
            return QStringLiteral("could not copy the icon %1").arg(to);
    }
    return std::nullopt;
}

} // namespace LauncherEntry

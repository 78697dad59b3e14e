#include "UpdateLeftovers.h"

#include "ReleaseFolder.h"
#include "ReleaseUpdater.h"
#include "SafeFile.h"
#include "ShellLog.h"

#include <QDir>
#include <QRegularExpression>
#include <QUuid>

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateLeftovers {
namespace {

enum class Kind { none, file, folder, link };

using Stat = struct stat;

Kind kindOf(const QString &name)
{
    static const QRegularExpression download(QStringLiteral("^\\.download-[A-Za-z0-9]{6}$"));
    static const QRegularExpression unpack(QStringLiteral("^\\.unpack-[A-Za-z0-9]{6}$"));
    static const QRegularExpression aside(QStringLiteral("^\\..+\\.old-[0-9a-f]{32}$"));
    static const QRegularExpression link(
        QStringLiteral("^\\.%1-[0-9a-f]{32}$").arg(QLatin1String(ReleaseFolder::currentLink)));
    if (download.match(name).hasMatch())
        return Kind::file;
    if (link.match(name).hasMatch())
        return Kind::link;
    if (unpack.match(name).hasMatch() || aside.match(name).hasMatch())
        return Kind::folder;
    return Kind::none;
}

// Opens `path` when it is still the user's own entry of `kind` (never
// through a link) and no running update holds it; -1 otherwise.
int openUnheld(const QByteArray &path, Kind kind)
{
    Stat seen{};
    if (::lstat(path.constData(), &seen) != 0 || seen.st_uid != ::geteuid())
        return -1;
    if (kind == Kind::file ? !S_ISREG(seen.st_mode) : !S_ISDIR(seen.st_mode))
        return -1;
    const int flags = O_NOFOLLOW | O_CLOEXEC | (kind == Kind::file ? O_RDWR : O_RDONLY | O_DIRECTORY);
    const int fd = ::open(path.constData(), flags);
    if (fd < 0)
        return -1;
    Stat opened{};
    // The entry looked at is the one opened, and nobody holds it; a lock
    // that cannot be had at all (some network file systems) counts as held.
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino
        || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes `path` when it is still a link of the user's naming a folder
// beside it, as the switch of "current" makes them; false otherwise. Such a
// link lives for one rename: one that is still there was left by a process
// that ended.
bool removeOwnLink(const QByteArray &path)
{
    Stat seen{};
    if (::lstat(path.constData(), &seen) != 0 || !S_ISLNK(seen.st_mode) || seen.st_uid != ::geteuid())
        return false;
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(path.toStdString(), ec);
    if (ec || target.empty() || target.has_parent_path())
        return false;
    return ::unlink(path.constData()) == 0;
}

} // namespace

QString asideName(const QString &releaseName)
{
    return QStringLiteral(".%1.old-%2").arg(releaseName, QUuid::createUuid().toString(QUuid::Id128));
}

void holdWhileOpen(int fd)
{
    // Best effort: without the lock a start may take the entry for a leftover.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        qCInfo(lcUpdates) << "update files not marked in use:" << qt_error_string(errno);
}

Hold::Hold(const QString &folder)
    : m_fd(::open(SafeFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
{
    holdWhileOpen(m_fd);
}

Hold::~Hold()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList clear(const QString &installFolder)
{
    QStringList removed;
    const QDir folder(installFolder);
    for (const QString &name :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const Kind kind = kindOf(name);
        if (kind == Kind::none)
            continue;
        const QString path = folder.filePath(name);
        const QByteArray encoded = SafeFile::encodeName(path);
        if (kind == Kind::link) {
            if (removeOwnLink(encoded)) {
                qCInfo(lcUpdates).noquote() << "left by an earlier update, removed:" << SafeFile::shown(path);
                removed << path;
            }
            continue;
        }
        const int fd = openUnheld(encoded, kind);
        if (fd < 0)
            continue;
        // Removed while held. remove_all follows no link inside the folder.
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(encoded.toStdString()), ec);
        ::close(fd);
        if (ec) {
            qCWarning(lcUpdates).noquote() << "left by an earlier update, not removed:" << SafeFile::shown(path)
                                           << QString::fromStdString(ec.message());
            continue;
        }
        qCInfo(lcUpdates).noquote() << "left by an earlier update, removed:" << SafeFile::shown(path);
        removed << path;
    }
    return removed;
}

void clearAtStart()
{
    const std::optional<QString> release = ReleaseFolder::running();
    if (const std::optional<QString> install = release ? ReleaseUpdater::perUserInstall(*release) : std::nullopt)
        clear(*install);
}

} // namespace UpdateLeftovers

#include "HeldFolders.h"

#include "SafeFile.h"

#include <QFile>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>

namespace HeldFolders {
namespace {

bool qtSpells(const QByteArray &bytes)
{
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

struct Held
{
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

QMutex heldMutex;
// Never closed: a path handed out names its descriptor for as long as Qt
// keeps it, and a closed number could be reused for another file.
std::map<QByteArray, Held> held;

bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

// The descriptor of `folder`, opened (and made) when not yet held or when
// what is held is no longer the folder at that name.
bool hold(const QByteArray &folder, int *fd, QString *reason)
{
    struct stat there
    {};
    const auto found = held.find(folder);
    if (found != held.end() && ::stat(folder.constData(), &there) == 0 && there.st_dev == found->second.device
        && there.st_ino == found->second.inode) {
        *fd = found->second.fd;
        return true;
    }
    QString why;
    if (!SafeFile::makeFolder(SafeFile::decodeName(folder), &why))
        return fail(reason, why);
    const int opened = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return fail(reason, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st
    {};
    ::fstat(opened, &st);
    held[folder] = {opened, st.st_dev, st.st_ino};
    *fd = opened;
    return true;
}

} // namespace

std::optional<QString> qtPath(const QString &path, QString *reason)
{
    const QByteArray bytes = SafeFile::encodeName(path);
    if (qtSpells(bytes))
        return path;
    // The end of the last part Qt cannot spell: the rest after it can be.
    qsizetype end = bytes.size();
    for (qsizetype slash = bytes.size() - 1; slash >= 0; --slash) {
        if (bytes[slash] != '/')
            continue;
        if (!qtSpells(bytes.mid(slash + 1, end - slash - 1)))
            break;
        end = slash;
    }
    if (end == bytes.size()) {
        fail(reason, QStringLiteral("its name is no UTF-8"));
        return std::nullopt;
    }
    const QMutexLocker locker(&heldMutex);
    int fd = -1;
    if (!hold(bytes.left(end), &fd, reason))
        return std::nullopt;
    return QStringLiteral("/proc/self/fd/%1").arg(fd) + QFile::decodeName(bytes.mid(end));
}

} // namespace HeldFolders

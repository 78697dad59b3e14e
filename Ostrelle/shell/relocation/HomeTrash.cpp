/*
 * Moves an item into the user's trash by renaming it, never by copying. move() checks the item,
 * makes the two trash folders, then tries names until one is free in both info/ and files/. The
 * info file is created before the rename and acts as the lock on a name, so each later exit that
 * does not move the item has to unlink it again.
 */
#include "HomeTrash.h"

#include "SafeFile.h"
#include "UserFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HomeTrash {
namespace {

// Returns false so that a caller can report and leave in one statement; a null error drops the
// reason.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Each missing level made private, as the base directory rules ask for
// $XDG_DATA_HOME; an existing folder keeps its mode.
bool makePrivateFolders(const QString &path, QString *error)
{
    const QString clean = QDir::cleanPath(path);
    QString prefix;
    for (const QString &part : clean.split(u'/', Qt::SkipEmptyParts)) {
        // Built up from the root, one level at a time: "/a/b" makes "/a", then "/a/b". A relative
        // path would be taken from the root too.
        prefix += u'/' + part;
        const QByteArray native = SafeFile::encodeName(prefix);
        // EEXIST says only that something has the name, perhaps a plain file, so stat decides. It
        // follows links, which lets a link to a folder pass.
        if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST) {
            struct stat st
            {};
            if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                return fail(error, QStringLiteral("%1 is not a folder").arg(prefix));
            continue;
        }
        return fail(error, QStringLiteral("cannot make %1: %2").arg(prefix, systemError(errno)));
    }
    return true;
}

// Encoding works on the file name's bytes, so "/home/me/a b" becomes "/home/me/a%20b" and a line
// break in a name cannot start a new line in the info file.
QByteArray trashInfo(const QString &original)
{
    // The path percent-encoded as in a URL, slashes kept; the local time without a zone.
    return "[Trash Info]\nPath=" + SafeFile::encodeName(original).toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

} // namespace

QString folder()
{
    return UserFolders::xdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/Trash");
}

bool move(const QString &path, QString *error)
{
    const QFileInfo item(path);
    struct stat there
    {};
    // lstat looks at the link itself, so a symlink whose target is gone can still be moved.
    if (::lstat(SafeFile::encodeName(path).constData(), &there) != 0)
        return fail(error, QStringLiteral("%1 does not exist").arg(path));
    const QString original = QDir::cleanPath(item.absoluteFilePath());
    const QString trash = folder();
    // Refuses the trash folder, anything already in it, and any folder above it, which cannot be
    // renamed into its own subfolder.
    if (original == trash || original.startsWith(trash + u'/') || trash.startsWith(original + u'/'))
        return fail(error, QStringLiteral("%1 holds the Trash").arg(path));
    const QString files = trash + QStringLiteral("/files");
    const QString info = trash + QStringLiteral("/info");
    if (!makePrivateFolders(files, error) || !makePrivateFolders(info, error))
        return false;

    const QString base = item.fileName();
    const QByteArray content = trashInfo(original);
    for (int n = 1; n < 10000; ++n) {
        // The first try keeps the plain name and later ones count from 2: "notes.txt",
        // "notes.txt.2", up to "notes.txt.9999".
        const QString name = n == 1 ? base : QStringLiteral("%1.%2").arg(base).arg(n);
        const QByteArray infoPath = SafeFile::encodeName(info + u'/' + name + QStringLiteral(".trashinfo"));
        const QByteArray target = SafeFile::encodeName(files + u'/' + name);
        // The info file claims the name: made exclusively, never through a link.
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(error, QStringLiteral("cannot write to the Trash: %1").arg(systemError(errno)));
        }
        // A short write counts as failure, since a cut-off info file would not lead back to the
        // original place. The close is checked too, as some file systems report write errors only
        // there.
        const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            const int code = errno;
            ::unlink(infoPath.constData());
            return fail(error, QStringLiteral("cannot write to the Trash: %1").arg(systemError(code)));
        }
        struct stat st
        {};
        // rename would silently replace an existing file of this name, so the target is looked at
        // first.
        if (::lstat(target.constData(), &st) == 0) {
            // A leftover without its info file: its name stays taken.
            ::unlink(infoPath.constData());
            continue;
        }
        if (::rename(SafeFile::encodeName(original).constData(), target.constData()) != 0) {
            // Saved before unlink, which may overwrite errno, because the message below depends on
            // it.
            const int code = errno;
            ::unlink(infoPath.constData());
            return fail(error,
                        code == EXDEV ? QStringLiteral("%1 is on another file system than the Trash").arg(path)
                                      : QStringLiteral("cannot move %1 to the Trash: %2").arg(path, systemError(code)));
        }
        return true;
    }
    return fail(error, QStringLiteral("no free name in the Trash for %1").arg(base));
}

} // namespace HomeTrash

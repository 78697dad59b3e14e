#include "SafeFile.h"

#include "FileLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSaveFile>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {
namespace {

constexpr int maxLinkHops = 40; // as the kernel's own limit

// Where a kept byte stands in decoded text: U+DC80 … U+DCFF.
constexpr char16_t keptByteBase = 0xdc00;

bool isContinuation(uchar byte)
{
    return (byte & 0xc0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `p`, or 0 when none starts
// there (overlong forms, surrogates and code points past U+10FFFF included).
qsizetype sequenceLength(const uchar *p, qsizetype left)
{
    const uchar lead = p[0];
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if (!isContinuation(p[k]))
            return 0;
    }
    return length;
}

// A lone low surrogate of that range (the second half of a pair is a character).
bool isKeptByte(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= keptByteBase + 0x80 && c <= keptByteBase + 0xff && (i == 0 || !text[i - 1].isHighSurrogate());
}

// A name Qt's own file classes cannot spell: it holds bytes that are no UTF-8.
bool holdsKeptBytes(const QString &path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isKeptByte(path, i))
            return true;
    }
    return false;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Nothing there: what the write then meets (a missing folder, a file where
// a folder should be) is its own failure to tell.
bool isAbsent(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

QString specialKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

QByteArray hopFrom(const QByteArray &link, const QByteArray &target)
{
    if (target.startsWith('/'))
        return target;
    const qsizetype slash = link.lastIndexOf('/');
    return (slash < 0 ? QByteArray() : link.left(slash + 1)) + target;
}

// Walks the links at the end of `path` one by one: each must be ours, or
// root's (a link root made, like /dev/stdout, is trusted as root is). Gives
// the last hop that lstat() could find, or a problem.
struct Walk
{
    QByteArray last;
    bool dangling = false; // the last hop names nothing (yet)
    bool followed = false; // at least one link was followed
    QString problem;
};

Walk walkLinks(const QByteArray &path)
{
    Walk walk{path, false, false, {}};
    const uid_t self = ::geteuid();
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat st
        {};
        if (::lstat(walk.last.constData(), &st) != 0) {
            if (isAbsent(errno) && hop > 0)
                walk.dangling = true;
            else if (!isAbsent(errno))
                walk.problem = errnoText(errno);
            return walk;
        }
        if (!S_ISLNK(st.st_mode))
            return walk;
        if (st.st_uid != self && st.st_uid != 0) {
            walk.problem = QStringLiteral("it is a link owned by another user (uid %1)").arg(st.st_uid);
            return walk;
        }
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlink(walk.last.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size()) {
            walk.problem = QStringLiteral("its link cannot be read");
            return walk;
        }
        target.resize(length);
        const QByteArray next = hopFrom(walk.last, target);
        struct stat nextSt
        {};
        // A kernel link such as /proc/self/fd/1 names "pipe:[…]": the kernel
        // alone follows it, and stat() below does.
        if (::lstat(next.constData(), &nextSt) != 0 && errno == ENOENT && walk.last.startsWith("/proc/")) {
            return walk;
        }
        walk.last = next;
        walk.followed = true;
    }
    walk.problem = QStringLiteral("too many levels of links");
    return walk;
}

// All of `bytes` to `fd`, through interrupted and short writes.
bool writeAll(int fd, const QByteArray &bytes, QString *reason)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *reason = n < 0 ? errnoText(errno) : QStringLiteral("nothing more could be written");
            return false;
        }
        done += n;
    }
    return true;
}

bool writeThrough(const Target &target, const QByteArray &bytes, QString *reason)
{
    // Never blocks in open(): a FIFO that nobody reads is told, not waited for.
    const int fd = ::open(encodeName(target.resolved).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO && target.what == QLatin1String("a FIFO"))
            *reason = QStringLiteral("no reader on the FIFO");
        else if (error == ENXIO)
            *reason = target.what + QStringLiteral(" cannot be written to");
        else
            *reason = errnoText(error);
        return false;
    }
    // A reader that is there but slow is waited for, as any pipe makes its writer wait.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!writeAll(fd, bytes, reason)) {
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        *reason = errnoText(errno);
        return false;
    }
    return true;
}

QString refusal(const Target &target)
{
    return target.kind == Kind::folder ? QStringLiteral("it is a folder") : target.problem;
}

} // namespace

Target inspect(const QString &path)
{
    Target target;
    target.path = path;
    const QByteArray absolute = encodeName(QFileInfo(path).absoluteFilePath());
    const Walk walk = walkLinks(absolute);
    if (!walk.problem.isEmpty()) {
        target.problem = walk.problem;
        return target;
    }
    struct stat st
    {};
    // stat() follows what the walk could not (kernel links) the same way the
    // write will.
    if (::stat(absolute.constData(), &st) != 0) {
        if (!isAbsent(errno)) {
            target.problem = errnoText(errno);
            return target;
        }
        target.kind = Kind::newPath;
        target.resolved = decodeName(walk.dangling ? walk.last : absolute);
        return target;
    }
    if (S_ISDIR(st.st_mode)) {
        target.kind = Kind::folder;
        target.resolved = decodeName(absolute);
    } else if (S_ISREG(st.st_mode)) {
        // A link (even root's) to another user's file: replacing that file
        // would hand it to us, so it is left alone.
        if (walk.followed && st.st_uid != ::geteuid()) {
            target.problem = QStringLiteral("it is a link to a file owned by another user (uid %1)").arg(st.st_uid);
            return target;
        }
        target.kind = Kind::regular;
        // The file itself, so the rename replaces it and not the link.
        char *real = ::realpath(absolute.constData(), nullptr);
        target.resolved = decodeName(real ? QByteArray(real) : walk.last);
        std::free(real);
    } else {
        target.kind = Kind::special;
        target.what = specialKind(st.st_mode);
        target.resolved = decodeName(absolute);
    }
    return target;
}

namespace {

mode_t permissionBits(QFile::Permissions permissions)
{
    mode_t mode = 0;
    const std::pair<QFile::Permission, mode_t> bits[] = {
        {QFile::ReadOwner, S_IRUSR}, {QFile::WriteOwner, S_IWUSR}, {QFile::ExeOwner, S_IXUSR},
        {QFile::ReadGroup, S_IRGRP}, {QFile::WriteGroup, S_IWGRP}, {QFile::ExeGroup, S_IXGRP},
        {QFile::ReadOther, S_IROTH}, {QFile::WriteOther, S_IWOTH}, {QFile::ExeOther, S_IXOTH},
    };
    for (const auto &[permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

// replace() for a name QSaveFile cannot spell: the same temporary sibling,
// renamed over the file once complete.
bool replaceByBytes(const QString &path, const QByteArray &bytes, std::optional<QFile::Permissions> permissions,
                    QString *reason)
{
    const QByteArray to = encodeName(path);
    struct stat st
    {};
    const bool existed = ::stat(to.constData(), &st) == 0;
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = to + '.' + QByteArray::number(quint64(::getpid())) + '.' + QByteArray::number(attempt);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *reason = errnoText(errno);
        return false;
    }
    if (permissions)
        ::fchmod(fd, permissionBits(*permissions));
    else if (existed)
        ::fchmod(fd, st.st_mode & 07777);
    if (!writeAll(fd, bytes, reason)) {
        ::close(fd);
        ::unlink(temporary.constData());
        return false;
    }
    if (::close(fd) != 0 || std::rename(temporary.constData(), to.constData()) != 0) {
        *reason = errnoText(errno);
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

bool replaceFile(const QString &path, const QByteArray &bytes, std::optional<QFile::Permissions> permissions,
                 QString *reason)
{
    if (holdsKeptBytes(path))
        return replaceByBytes(path, bytes, permissions, reason);
    QSaveFile file(path);
    // Set on the new file before a byte is in it.
    if (!file.open(QIODevice::WriteOnly) || (permissions && !file.setPermissions(*permissions))
        || file.write(bytes) != bytes.size() || !file.commit()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool replace(const QString &path, const QByteArray &bytes, QString *reason)
{
    return replaceFile(path, bytes, std::nullopt, reason);
}

bool replace(const QString &path, const QByteArray &bytes, QFile::Permissions permissions, QString *reason)
{
    return replaceFile(path, bytes, permissions, reason);
}

void reportFailure(const QString &path, const QString &reason)
{
    qCWarning(lcFiles).noquote() << "could not write" << shown(path) + u':' << reason;
}

std::optional<QString> otherThanFile(const QString &path)
{
    struct stat st
    {};
    if (::lstat(encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return std::nullopt;
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("a link");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder");
    return specialKind(st.st_mode);
}

namespace {

// Valid UTF-8 as text, a byte-order mark at its start kept as U+FEFF: Qt's
// fromUtf8() drops it, so that "\xEF\xBB\xBFb.png" would name "b.png".
QString fromUtf8KeepingMark(const char *bytes, qsizetype size)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes, size));
}

} // namespace

QString decodeName(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype run = 0; // where the current stretch of UTF-8 began
    for (qsizetype i = 0; i < size;) {
        if (const qsizetype length = sequenceLength(p + i, size - i)) {
            i += length;
            continue;
        }
        text += fromUtf8KeepingMark(bytes.constData() + run, i - run);
        text += QChar(char16_t(keptByteBase + p[i]));
        run = ++i;
    }
    text += fromUtf8KeepingMark(bytes.constData() + run, size - run);
    return text;
}

QByteArray encodeName(const QString &path)
{
    if (!holdsKeptBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isKeptByte(path, i))
            continue;
        bytes += QStringView(path).mid(run, i - run).toUtf8();
        bytes += char(path[i].unicode() - keptByteBase);
        run = i + 1;
    }
    bytes += QStringView(path).mid(run).toUtf8();
    return bytes;
}

QString shown(const QString &path)
{
    // C1 controls too: a terminal reads U+009B as the start of an escape
    // sequence, as it does ESC [.
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f); };
    if (std::none_of(path.begin(), path.end(), isControl))
        return path;
    QString text = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == u'\\' || c == u'"')
            text += u'\\' + QString(c);
        else if (c == u'\n')
            text += QStringLiteral("\\n");
        else if (c == u'\t')
            text += QStringLiteral("\\t");
        else if (c == u'\r')
            text += QStringLiteral("\\r");
        else if (isControl(c))
            text += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QChar(u'0'));
        else
            text += c;
    }
    return text + u'"';
}

bool makeFolder(const QString &path, QString *reason)
{
    const Walk walk = walkLinks(encodeName(QFileInfo(path).absoluteFilePath()));
    if (!walk.problem.isEmpty()) {
        *reason = walk.problem;
        return false;
    }
    // Each missing step in turn, so that the reason is the step's own.
    const QByteArray folder = encodeName(QDir::cleanPath(decodeName(walk.last)));
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray step = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(step.constData(), 0777) != 0 && errno != EEXIST) {
            *reason = errnoText(errno);
            return false;
        }
        if (slash < 0)
            break;
    }
    struct stat st
    {};
    if (::stat(folder.constData(), &st) != 0) {
        *reason = errnoText(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *reason =
            S_ISREG(st.st_mode) ? QStringLiteral("it is a file") : QStringLiteral("it is ") + specialKind(st.st_mode);
        return false;
    }
    return true;
}

bool makeFolder(const QString &path)
{
    QString reason;
    if (makeFolder(path, &reason))
        return true;
    qCWarning(lcFiles).noquote() << "could not create the folder" << shown(path) + u':' << reason;
    return false;
}

bool write(const QString &path, const QByteArray &bytes)
{
    const Target target = inspect(path);
    QString reason;
    bool ok = false;
    switch (target.kind) {
    case Kind::newPath:
    case Kind::regular:
        ok = replace(target.resolved, bytes, &reason);
        break;
    case Kind::special:
        ok = writeThrough(target, bytes, &reason);
        break;
    case Kind::folder:
    case Kind::refused:
        reason = refusal(target);
        break;
    }
    if (!ok)
        reportFailure(path, reason);
    return ok;
}

QString workFolder(const Target &target)
{
    switch (target.kind) {
    case Kind::newPath:
    case Kind::regular:
        return QFileInfo(target.resolved).path();
    case Kind::special:
        return QDir::tempPath();
    case Kind::folder:
    case Kind::refused:
        break;
    }
    reportFailure(target.path, refusal(target));
    return {};
}

bool place(const QString &finished, const Target &target)
{
    QString reason;
    bool ok = false;
    if (target.kind == Kind::special) {
        QFile file(finished);
        if (file.open(QIODevice::ReadOnly))
            ok = writeThrough(target, file.readAll(), &reason);
        else
            reason = file.errorString();
    } else if (target.kind == Kind::newPath || target.kind == Kind::regular) {
        const QByteArray from = encodeName(finished);
        const QByteArray to = encodeName(target.resolved);
        struct stat st
        {};
        // The replaced file's permissions carry over, as with replace().
        if (target.kind == Kind::regular && ::stat(to.constData(), &st) == 0)
            ::chmod(from.constData(), st.st_mode & 07777);
        ok = std::rename(from.constData(), to.constData()) == 0;
        if (!ok)
            reason = errnoText(errno);
    } else {
        reason = refusal(target);
    }
    QFile::remove(finished);
    if (!ok)
        reportFailure(target.path, reason);
    return ok;
}

} // namespace SafeFile

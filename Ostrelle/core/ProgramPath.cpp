/*
 * Finds the running executable and works out which path should start it later. A marker file
 * searched for upwards gives the release folder, its parent is taken as the install folder, and
 * the path is rebuilt through the link there. Cleaning a path is textual and leaves links
 * unresolved, so a path through the link stays distinct from the versioned one.
 */
#include "ProgramPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace ProgramPath {
namespace {

bool isRelease(const QString &folder)
{
    return QFileInfo(QDir(folder).filePath(QString::fromLatin1(releaseMarker))).isFile();
}

// A path that survives decoding unchanged; others are left to the caller as bytes.
std::optional<QString> decoded(const QByteArray &path)
{
    const QString text = QFile::decodeName(path);
    if (path.isEmpty() || QFile::encodeName(text) != path)
        return std::nullopt;
    return text;
}

} // namespace

QByteArray running()
{
    QByteArray path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    // readlink() cuts a long path silently, so a result that fills the buffer counts as a failure
    // and gives an empty path.
    path.resize(length > 0 && length < path.size() ? length : 0);
    return path;
}

std::optional<QString> releaseFolderOf(const QByteArray &program)
{
    const std::optional<QString> path = decoded(program);
    if (!path || !QDir::isAbsolutePath(*path))
        return std::nullopt;
    return releaseFolderAbove(QFileInfo(QDir::cleanPath(*path)).path());
}

std::optional<QString> releaseFolderAbove(const QString &folder)
{
    QDir dir(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    for (int level = 0; level < 3; ++level) {
        if (isRelease(dir.path()))
            return dir.path();
        if (!dir.cdUp())
            break;
    }
    return std::nullopt;
}

QByteArray stable(const QByteArray &program)
{
    const std::optional<QString> release = releaseFolderOf(program);
    if (!release)
        return program;
    const QString installFolder = QFileInfo(*release).path();
    const QString current = QDir(installFolder).filePath(QString::fromLatin1(currentLink));
    const QFileInfo link(current);
    // Only a link that names a release of this install folder.
    if (!link.isSymLink() || !isRelease(current)
        || QFileInfo(link.canonicalFilePath()).path() != QFileInfo(installFolder).canonicalFilePath())
        return program;
    // With current naming v2, /o/v1/bin/velbo gives /o/current/bin/velbo; a path already through
    // current comes back the same.
    const QString inside = QDir(*release).relativeFilePath(QDir::cleanPath(QFile::decodeName(program)));
    return QFile::encodeName(QDir(current).filePath(inside));
}

bool isLeftBehind(const QByteArray &named, const QByteArray &ours)
{
    const std::optional<QString> path = decoded(named);
    if (!path || !QFileInfo::exists(*path))
        return true;
    const std::optional<QString> release = releaseFolderOf(named);
    if (!release || QFileInfo(*release).isSymLink())
        return false;
    const QByteArray installed = stable(named);
    // The first test finds a loose copy with no usable link beside it. In the second,
    // /o/v1/bin/velbo maps to ours, /o/current/bin/velbo, while /p/v1/bin/velbo with its own link
    // maps to /p/current/bin/velbo and is left alone.
    return installed == named || installed == ours;
}

} // namespace ProgramPath

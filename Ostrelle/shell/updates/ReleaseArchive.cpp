#include "ReleaseArchive.h"

#include "ReleaseFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace ReleaseArchive {
namespace {

constexpr int tarTimeoutMs = 120000;

QString freeName(const QDir &folder, const QString &name)
{
    QString candidate = name;
    for (int n = 2; QFileInfo::exists(folder.filePath(candidate)) || QFileInfo(folder.filePath(candidate)).isSymLink();
         ++n)
        candidate = QStringLiteral("%1-%2").arg(name).arg(n);
    return candidate;
}

} // namespace

Unpacked unpack(const QString &archivePath, const QString &installFolder, const QString &name, const QString &version)
{
    Unpacked result;
    const QDir folder(installFolder);
    QTemporaryDir work(folder.filePath(QStringLiteral(".unpack-XXXXXX")));
    if (!work.isValid()) {
        result.error = QStringLiteral("no temporary folder in %1").arg(installFolder);
        return result;
    }
    const QString tree = work.filePath(QStringLiteral("tree"));
    QDir().mkpath(tree);
    QProcess tar;
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("-xzf"), archivePath, QStringLiteral("-C"), tree, QStringLiteral("--no-same-owner"),
               QStringLiteral("--no-same-permissions")});
    if (!tar.waitForFinished(tarTimeoutMs) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0) {
        tar.kill();
        result.error = QStringLiteral("the archive could not be unpacked");
        return result;
    }
    // One release folder at the top.
    const QStringList entries = QDir(tree).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString top = entries.size() == 1 ? QDir(tree).filePath(entries.first()) : QString();
    if (top.isEmpty() || QFileInfo(top).isSymLink() || !QFileInfo(top).isDir() || !ReleaseFolder::isRelease(top)) {
        result.error = QStringLiteral("the archive holds no release folder");
        return result;
    }
    const std::optional<QString> named = ReleaseFolder::markerVersion(top);
    if (named != version) {
        result.error = QStringLiteral("the archive holds version %1, not %2")
                           .arg(named.value_or(QStringLiteral("(none)")), version);
        return result;
    }
    const QString target = folder.filePath(freeName(folder, name));
    if (!QDir().rename(top, target)) {
        result.error = QStringLiteral("the new version could not be put in place");
        return result;
    }
    result.releaseFolder = target;
    return result;
}

} // namespace ReleaseArchive

#include "ReleaseArchive.h"

#include "L.h"
#include "ReleaseFolder.h"
#include "UpdateTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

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
        result.error = UpdateTexts::withDetail(L::pick(QStringLiteral("ve složce %1 nelze založit dočasnou složku"),
                                                       QStringLiteral("no temporary folder could be made in %1"))
                                                   .arg(installFolder),
                                               work.errorString());
        return result;
    }
    const QString tree = work.filePath(QStringLiteral("tree"));
    QDir().mkpath(tree);
    QProcess tar;
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("-xzf"), archivePath, QStringLiteral("-C"), tree, QStringLiteral("--no-same-owner"),
               QStringLiteral("--no-same-permissions")});
    if (!tar.waitForFinished(tarTimeoutMs) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0) {
        // The tool's own first line says why; without one, what is known of the process.
        const QString said = QString::fromLocal8Bit(tar.readAllStandardError()).trimmed().section(u'\n', 0, 0);
        const QString detail = !said.isEmpty()      ? said
            : tar.error() == QProcess::UnknownError ? QStringLiteral("tar: %1").arg(tar.exitCode())
                                                    : tar.errorString();
        tar.kill();
        result.error = UpdateTexts::withDetail(
            L::pick(QStringLiteral("archiv nelze rozbalit"), QStringLiteral("the archive could not be unpacked")),
            detail);
        return result;
    }
    // One release folder at the top.
    const QStringList entries = QDir(tree).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString top = entries.size() == 1 ? QDir(tree).filePath(entries.first()) : QString();
    if (top.isEmpty() || QFileInfo(top).isSymLink() || !QFileInfo(top).isDir() || !ReleaseFolder::isRelease(top)) {
        result.error = L::pick(QStringLiteral("v archivu není složka vydání Velba"),
                               QStringLiteral("the archive holds no Velbo release folder"));
        return result;
    }
    const std::optional<QString> named = ReleaseFolder::markerVersion(top);
    if (named != version) {
        result.error = L::pick(QStringLiteral("archiv obsahuje verzi %1, ne %2"),
                               QStringLiteral("the archive holds version %1, not %2"))
                           .arg(named.value_or(L::pick(QStringLiteral("(žádnou)"), QStringLiteral("(none)"))), version);
        return result;
    }
    const QString target = folder.filePath(freeName(folder, name));
    std::error_code ec;
    std::filesystem::rename(top.toStdString(), target.toStdString(), ec);
    if (ec) {
        result.error = UpdateTexts::withDetail(L::pick(QStringLiteral("novou verzi nelze dát na její místo"),
                                                       QStringLiteral("the new version could not be put in place")),
                                               QString::fromStdString(ec.message()));
        return result;
    }
    result.releaseFolder = target;
    return result;
}

} // namespace ReleaseArchive

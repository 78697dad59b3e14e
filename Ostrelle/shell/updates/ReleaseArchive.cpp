#include "ReleaseArchive.h"

#include "L.h"
#include "ReleaseFolder.h"
#include "UpdateLeftovers.h"
#include "UpdateTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

#include <sys/prctl.h>
#include <unistd.h>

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

// Whether `path` is a release folder of the user's that nothing runs from:
// not a link, not `inUse`, not what "current" names.
bool replaceable(const QDir &folder, const QString &path, const QStringList &inUse)
{
    const QFileInfo entry(path);
    if (entry.isSymLink() || !entry.isDir() || entry.ownerId() != ::geteuid() || !ReleaseFolder::markerVersion(path))
        return false;
    const QString real = entry.canonicalFilePath();
    if (real == QFileInfo(folder.filePath(QString::fromLatin1(ReleaseFolder::currentLink))).canonicalFilePath())
        return false;
    return std::none_of(inUse.begin(), inUse.end(),
                        [&real](const QString &used) { return QFileInfo(used).canonicalFilePath() == real; });
}

// Why tar failed, in the user's words, from what it said in the C locale.
// The disk comes first: a tar cut short may leave gzip complaining too.
QString tarFailure(const QString &said, const QString &installFolder)
{
    const auto has = [&said](const char *words) { return said.contains(QLatin1String(words)); };
    // A short write to a file ("Wrote only 1536 of 2052 bytes") is a full disk or quota.
    if (has("No space left on device") || has("Disk quota exceeded") || has("Wrote only"))
        return UpdateTexts::cannotWrite(ENOSPC, installFolder, {});
    if (has("File too large"))
        return UpdateTexts::cannotWrite(EFBIG, installFolder, {});
    if (has("Permission denied") || has("Read-only file system") || has("Operation not permitted"))
        return UpdateTexts::cannotWrite(EACCES, installFolder, {});
    if (has("gzip:") || has("does not look like a tar archive") || has("Unexpected EOF"))
        return L::pick(QStringLiteral("archiv je poškozený a nelze ho rozbalit"),
                       QStringLiteral("the archive is damaged and could not be unpacked"));
    return L::pick(QStringLiteral("archiv nelze rozbalit"), QStringLiteral("the archive could not be unpacked"));
}

} // namespace

Unpacked unpack(const QString &archivePath, const QString &installFolder, const QString &name, const QString &version,
                const QStringList &inUse)
{
    Unpacked result;
    const QDir folder(installFolder);
    // Held in use until the folder is gone, so that no start clears it under us.
    std::optional<UpdateLeftovers::Hold> hold;
    QTemporaryDir work(folder.filePath(QString::fromLatin1(UpdateLeftovers::unpackTemplate)));
    if (!work.isValid()) {
        result.error = UpdateTexts::logged(L::pick(QStringLiteral("ve složce %1 nelze založit dočasnou složku"),
                                                   QStringLiteral("no temporary folder could be made in %1"))
                                               .arg(installFolder),
                                           work.errorString());
        return result;
    }
    hold.emplace(work.path());
    const QString tree = work.filePath(QStringLiteral("tree"));
    QDir().mkpath(tree);
    QProcess tar;
    // Its words in the C locale, so that they can be read for the reason.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    tar.setProcessEnvironment(environment);
    // tar ends with this process: killed while unpacking, it would go on
    // filling the install folder with nobody to remove what it writes.
    const pid_t parent = ::getpid();
    tar.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("-xzf"), archivePath, QStringLiteral("-C"), tree, QStringLiteral("--no-same-owner"),
               QStringLiteral("--no-same-permissions")});
    if (!tar.waitForFinished(tarTimeoutMs) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0) {
        // The tool's own words say why; without them, what is known of the process.
        const QStringList said = QString::fromLocal8Bit(tar.readAllStandardError()).trimmed().split(u'\n');
        const QString words = said.mid(0, 3).join(QStringLiteral(" / "));
        const QString detail = !words.isEmpty()     ? words
            : tar.error() == QProcess::UnknownError ? QStringLiteral("tar: %1").arg(tar.exitCode())
                                                    : tar.errorString();
        const bool started = tar.error() != QProcess::FailedToStart;
        tar.kill();
        tar.waitForFinished(1000);
        result.error = UpdateTexts::logged(started ? tarFailure(detail, installFolder)
                                                   : L::pick(QStringLiteral("nástroj tar nelze spustit"),
                                                             QStringLiteral("the tool tar could not be started")),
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
    namespace fs = std::filesystem;
    std::error_code ec;
    // One left by an update that ended before "current" was switched to it
    // (or a step back that was pruned meanwhile) makes way: set aside
    // first, so a kill leaves a leftover the next start clears.
    QString target = folder.filePath(name);
    fs::path aside;
    if (replaceable(folder, target, inUse)) {
        aside = folder.filePath(UpdateLeftovers::asideName(name)).toStdString();
        fs::rename(target.toStdString(), aside, ec);
        if (ec)
            aside.clear();
    }
    if (aside.empty())
        target = folder.filePath(freeName(folder, name));
    fs::rename(top.toStdString(), target.toStdString(), ec);
    if (ec) {
        std::error_code ignored;
        if (!aside.empty())
            fs::rename(aside, target.toStdString(), ignored);
        result.error = UpdateTexts::logged(L::pick(QStringLiteral("novou verzi nelze dát na její místo"),
                                                   QStringLiteral("the new version could not be put in place")),
                                           QString::fromStdString(ec.message()));
        return result;
    }
    if (!aside.empty())
        fs::remove_all(aside, ec);
    result.releaseFolder = target;
    return result;
}

} // namespace ReleaseArchive

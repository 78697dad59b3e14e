/*
 * Tells whether a folder is an unpacked release, reads the version from its marker file and
 * repoints the link that names the release in use. The questions about a program's place build on
 * one another: running() hands the executable's folder to containing(), which leaves the search to
 * ProgramPath. switchCurrent() changes the disk, and it needs an install folder that already
 * exists, as it creates the link but not the folder.
 */
#include "ReleaseFolder.h"

#include "L.h"
#include "ProgramPath.h"
#include "SafeFile.h"
#include "UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace ReleaseFolder {

bool isRelease(const QString &folder)
{
    return QFileInfo(QDir(folder).filePath(QString::fromLatin1(markerName))).isFile();
}

std::optional<QString> markerVersion(const QString &folder)
{
    QFile marker(QDir(folder).filePath(QString::fromLatin1(markerName)));
    if (!QFileInfo(marker.fileName()).isFile() || !marker.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One short line; anything longer is not a marker of ours.
    const QString text = QString::fromUtf8(marker.read(256));
    // The pattern must match the whole text, so a marker with a second line of text or a Windows
    // line end is refused. "Velbo release 1.4.0+57" yields "1.4.0"; five number groups, as in
    // 1.2.3.4.5, yield none.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("Velbo release ([0-9]{1,9}(?:\\.[0-9]{1,9}){0,3})(?:\\+[0-9A-Za-z.-]*)?\\n?")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString nameFor(const QString &version)
{
    return QStringLiteral("velbo-") + version;
}

std::optional<QString> containing(const QString &executableDir)
{
    return ProgramPath::releaseFolderAbove(executableDir);
}

std::optional<QString> running()
{
    return containing(QCoreApplication::applicationDirPath());
}

QString perUserInstallFolder()
{
    return UserFolders::home() + QStringLiteral("/.local/opt/velbo");
}

bool switchCurrent(const QString &installFolder, const QString &releaseName, QString *error)
{
    namespace fs = std::filesystem;
    const fs::path folder = SafeFile::encodeName(installFolder).toStdString();
    const fs::path temporary =
        folder / ("." + std::string(currentLink) + "-" + QUuid::createUuid().toString(QUuid::Id128).toStdString());
    std::error_code ec;
    // Only our own link is replaced: one naming a folder beside it. A file,
    // folder or other link of that name is the user's and stays.
    const fs::path link = folder / currentLink;
    const fs::file_status there = fs::symlink_status(link, ec);
    if (ec && there.type() != fs::file_type::not_found) {
        if (error)
            *error = QString::fromStdString(ec.message());
        return false;
    }
    // A missing link may leave an error code behind, though that is the ordinary case of a first
    // switch.
    ec.clear();
    if (there.type() != fs::file_type::not_found) {
        const fs::path target = there.type() == fs::file_type::symlink ? fs::read_symlink(link, ec) : fs::path();
        // A bare name such as velbo-1.4.0 has no parent path and passes; /usr/x or ../x has one
        // and is refused. A plain file or folder gets here with an empty target and is refused
        // too.
        if (ec || target.empty() || target.has_parent_path()) {
            if (error)
                *error = L::pick(QStringLiteral("%1 není odkaz od Velba; zůstává, jak je"),
                                 QStringLiteral("%1 is not a link of ours; it stays as it is"))
                             .arg(SafeFile::decodeName(QByteArray::fromStdString(link.string())));
            return false;
        }
    }
    // The link holds the bare name, so it still resolves if the install folder is moved. It is
    // made under a temporary name first because a symlink cannot be created over an existing one,
    // while a rename within the folder replaces it.
    fs::create_directory_symlink(SafeFile::encodeName(releaseName).toStdString(), temporary, ec);
    if (!ec)
        fs::rename(temporary, link, ec);
    if (ec) {
        if (error)
            *error = QString::fromStdString(ec.message());
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace ReleaseFolder

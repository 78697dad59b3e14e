/*
 * Decides whether the running copy sits in a place it should be moved out of, and words the offer
 * to move it. current() gathers the facts from the system and misplaced() judges by those facts
 * alone, so the rule can be tried with any made-up Where. The texts are picked by language at each
 * call.
 */
#include "AppLocation.h"

#include "CommandLine.h"
#include "Defaults.h"
#include "L.h"
#include "ReleaseFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace AppLocation {
namespace {

bool isInside(const QString &path, const QString &folder)
{
    // Without this an empty folder would turn into the prefix "/" below and every absolute path
    // would count as inside it.
    if (folder.isEmpty())
        return false;
    const QString base = QDir::cleanPath(folder);
    // The closing slash keeps the match to whole folder names: "/media/disk" is inside "/media",
    // "/mediafiles" is not, and neither is "/media" itself. The comparison is by text, so symbolic
    // links are not followed.
    return QDir::cleanPath(path).startsWith(base.endsWith(u'/') ? base : base + u'/');
}

} // namespace

std::optional<Misplaced> misplaced(const Where &where)
{
    if (where.bareBuild || !where.releaseFolder)
        return std::nullopt;
    const QString &path = *where.releaseFolder;
    // Tested before the downloads, so a download folder that itself lies under a mount point gives
    // diskImage.
    if (isInside(path, QStringLiteral("/media")) || isInside(path, QStringLiteral("/run/media")))
        return Misplaced::diskImage;
    if (isInside(path, where.downloads))
        return Misplaced::downloads;
    return std::nullopt;
}

Where current()
{
    Where where;
    where.releaseFolder = ReleaseFolder::running();
    where.bareBuild = Defaults::isBareBuild();
    where.downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Without a download folder of its own, the home folder is no download folder.
    if (QDir::cleanPath(where.downloads) == QDir::cleanPath(QDir::homePath()))
        where.downloads.clear();
    return where;
}

QString applicationsFolder(const CommandLine &commandLine)
{
    if (const auto folder = commandLine.pathAfter(QStringLiteral("--applications-folder")))
        return *folder;
    return ReleaseFolder::perUserInstallFolder();
}

QString offerTitle()
{
    return L::pick(QStringLiteral("Přesunout Velbo do složky Aplikace?"),
                   QStringLiteral("Move Velbo to your Applications folder?"));
}

QString offerText(Misplaced reason)
{
    // Any reason other than downloads gets the disk image sentence, so a new Misplaced value needs
    // a branch of its own here.
    const QString sentence = reason == Misplaced::downloads
        ? L::pick(QStringLiteral("Velbo teď běží ze složky Stažené."),
                  QStringLiteral("Velbo is running from your Downloads folder."))
        : L::pick(QStringLiteral("Velbo teď běží z diskového obrazu."),
                  QStringLiteral("Velbo is running from its disk image."));
    return sentence + u' '
        + L::pick(QStringLiteral("Ze složky Aplikace se umí sám aktualizovat a spouštět po přihlášení."),
                  QStringLiteral("From Applications it can update itself and open at login."));
}

QString moveButton()
{
    return L::pick(QStringLiteral("Přesunout do Aplikací"), QStringLiteral("Move to Applications"));
}

QString declineButton()
{
    return L::pick(QStringLiteral("Teď ne"), QStringLiteral("Not Now"));
}

QString failureTitle()
{
    return L::pick(QStringLiteral("Velbo se nepodařilo přesunout"), QStringLiteral("Velbo couldn't be moved"));
}

QString failureText()
{
    return L::pick(QStringLiteral("Přetáhněte Velbo do složky Aplikace ve Finderu."),
                   QStringLiteral("Drag Velbo to the Applications folder in Finder."));
}

} // namespace AppLocation

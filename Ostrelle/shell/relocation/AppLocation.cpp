/*
 * Decides from path text alone whether a release folder sits in a place it should leave, and words
 * the offer to move it. current() gathers the facts into a Where, and misplaced() judges only that
 * value, so the rule can be applied to any Where without touching the disk. The texts show the
 * per-user install folder, even when applicationsFolder() was given another one.
 */
#include "AppLocation.h"

#include "Defaults.h"
#include "L.h"
#include "ReleaseFolder.h"
#include "UserFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace AppLocation {
namespace {

// True only for something below the folder, not for the folder itself. The added slash keeps
// "/home/me/Downloads2" out of "/home/me/Downloads". Links are not resolved: cleanPath only tidies
// the text.
bool isInside(const QString &path, const QString &folder)
{
    // Without this an empty folder would give the prefix "/", which every absolute path starts
    // with. current() relies on it when it clears downloads.
    if (folder.isEmpty())
        return false;
    const QString base = QDir::cleanPath(folder);
    return QDir::cleanPath(path).startsWith(base.endsWith(u'/') ? base : base + u'/');
}

// The per-user install folder as a reader knows it: "~/.local/opt/velbo".
QString installFolderText()
{
    const QString folder = QDir::cleanPath(ReleaseFolder::perUserInstallFolder());
    const QString home = UserFolders::home();
    // Cutting at the length of home keeps the slash that follows: with home "/home/me",
    // "/home/me/.local/opt/velbo" loses 8 characters and gains "~".
    return folder.startsWith(home + u'/') ? u'~' + folder.mid(home.size()) : folder;
}

} // namespace

std::optional<Misplaced> misplaced(const Where &where)
{
    if (where.bareBuild || !where.releaseFolder)
        return std::nullopt;
    const QString &path = *where.releaseFolder;
    // Tested before downloads, so a download folder that itself lies under /run/media still gives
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

QString applicationsFolder(const std::optional<QString> &asked)
{
    // Only an absent value falls back; an empty string counts as asked for.
    return asked.value_or(ReleaseFolder::perUserInstallFolder());
}

QString offerTitle()
{
    return L::pick(QStringLiteral("Přesunout Velbo do složky aplikací?"),
                   QStringLiteral("Move Velbo to your applications folder?"));
}

QString offerText(Misplaced reason)
{
    const QString sentence = reason == Misplaced::downloads
        ? L::pick(QStringLiteral("Velbo teď běží ze složky Stažené."),
                  QStringLiteral("Velbo is running from your Downloads folder."))
        : L::pick(QStringLiteral("Velbo teď běží z výměnného média."),
                  QStringLiteral("Velbo is running from removable media."));
    return sentence + u' '
        + L::pick(QStringLiteral("Ze složky aplikací (%1) se umí sám aktualizovat a spouštět po přihlášení."),
                  QStringLiteral("From the applications folder (%1) it can update itself and open at login."))
              .arg(installFolderText());
}

QString moveButton()
{
    return L::pick(QStringLiteral("Přesunout do složky aplikací"), QStringLiteral("Move to the applications folder"));
}

QString declineButton()
{
    return L::pick(QStringLiteral("Teď ne"), QStringLiteral("Not now"));
}

QString failureTitle()
{
    return L::pick(QStringLiteral("Velbo se nepodařilo přesunout"), QStringLiteral("Velbo couldn't be moved"));
}

QString failureText()
{
    return L::pick(QStringLiteral("Přetáhněte Velbo do složky aplikací (%1) ve správci souborů."),
                   QStringLiteral("Drag Velbo to the applications folder (%1) in the file manager."))
        .arg(installFolderText());
}

} // namespace AppLocation

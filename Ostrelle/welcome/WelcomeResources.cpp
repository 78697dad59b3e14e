/*
 * Builds file URLs from a bare name and type inside one fixed folder, and loads the heading font
 * from there. The shorter url() takes its directory from folder(), which leaves the choice to
 * folderFor(); the longer one does all the checking. headingFontName() passes a found file on to
 * registerFont().
 */
#include "WelcomeResources.h"

#include "Defaults.h"
#include "UiLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRawFont>

namespace WelcomeResources {
namespace {

bool isPlainName(const QString &part)
{
    return !part.isEmpty() && !part.contains(u'/') && part != QLatin1String("..") && part != QLatin1String(".");
}

} // namespace

QString folderFor(bool bareBuild, const QString &applicationDir)
{
    if (bareBuild)
        return QStringLiteral(VELBO_SOURCE_RESOURCES_DIR);
    if (applicationDir.isEmpty())
        return {};
    // cleanPath folds the "..": "/opt/x/bin" gives "/opt/x/share/velbo".
    return QDir::cleanPath(applicationDir + QStringLiteral("/../share/velbo"));
}

QString folder()
{
    // applicationDirPath() needs an application object; without one the empty string makes a
    // packaged build's folder empty.
    const QString applicationDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return folderFor(Defaults::isBareBuild(), applicationDir);
}

std::optional<QUrl> url(const QString &name, const QString &type)
{
    return url(name, type, folder());
}

std::optional<QUrl> url(const QString &name, const QString &type, const QString &folder)
{
    // A relative folder would resolve against the working directory, so it counts as no folder.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !isPlainName(name) || !isPlainName(type))
        return std::nullopt;
    const QFileInfo file(folder + u'/' + name + u'.' + type);
    if (!file.isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

std::optional<QString> registerFont(const QString &file)
{
    const QRawFont raw(file, 12);
    if (!raw.isValid() || raw.familyName().isEmpty())
        return std::nullopt;
    const QString family = raw.familyName();
    if (!QFontDatabase::families().contains(family) && QFontDatabase::addApplicationFont(file) < 0)
        qCInfo(lcResources) << "could not register" << file;
    // The database decides, not the result of adding the file, which is only logged.
    if (!QFontDatabase::families().contains(family))
        return std::nullopt;
    return family;
}

const std::optional<QString> &headingFontName()
{
    // Worked out once per process, so a none from the first call stays too.
    static const std::optional<QString> name = []() -> std::optional<QString> {
        const auto file = url(QStringLiteral("Anton-Regular"), QStringLiteral("ttf"));
        return file ? registerFont(file->toLocalFile()) : std::nullopt;
    }();
    return name;
}

} // namespace WelcomeResources

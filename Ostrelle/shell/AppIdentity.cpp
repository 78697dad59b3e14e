/*
 * Works out the names and directories the application goes by on the desktop, with isPackaged()
 * switching between a packaged copy and a bare build. A packaged copy uses the plain identifier
 * and directories relative to its executable. A bare build has no desktop entry, takes its
 * resources from a directory fixed at compile time and adds its executable's name to the bus name.
 */
#include "AppIdentity.h"

#include "AppInfo.h"
#include "Defaults.h"

#include <QCoreApplication>
#include <QDir>

namespace AppIdentity {

bool isPackaged()
{
    return !Defaults::isBareBuild();
}

QString desktopEntryId()
{
    return isPackaged() ? QString::fromUtf8(AppInfo::identifier) : QString();
}

QString busNameElement(const QString &text)
{
    QString element;
    for (const QChar c : text) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'-';
        element += allowed ? c : QChar(u'_');
    }
    // A bus name element may be neither empty nor start with a digit: "7tram" becomes "_7tram",
    // and an empty name becomes "_".
    if (element.isEmpty() || element.front().isDigit())
        element.prepend(u'_');
    return element;
}

QString busName()
{
    const QString identifier = QString::fromUtf8(AppInfo::identifier);
    if (isPackaged())
        return identifier;
    return identifier + u'.' + busNameElement(Defaults::executableName());
}

QString objectPath(const QString &busName)
{
    QString path = u'/' + busName;
    path.replace(u'.', u'/');
    // D-Bus allows hyphens in bus names but not in object paths: "a.b-c" becomes "/a/b_c".
    path.replace(u'-', u'_');
    return path;
}

QString resourceDirectory()
{
    if (!isPackaged())
        return QStringLiteral(VELBO_RESOURCE_SOURCE_DIR);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velbo"));
}

QString iconDirectory()
{
    if (!isPackaged())
        return QStringLiteral(VELBO_RESOURCE_SOURCE_DIR) + QStringLiteral("/icons");
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/icons"));
}

} // namespace AppIdentity

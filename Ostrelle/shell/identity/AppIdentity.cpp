#include "AppIdentity.h"

#include "AppIconEngine.h"
#include "AppInfo.h"
#include "Defaults.h"

#include <QDir>
#include <QGuiApplication>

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
        const bool allowed =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        element += allowed ? c : QChar(u'_');
    }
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

QIcon applicationIcon()
{
    const QString name = QString::fromUtf8(AppInfo::identifier);
    // Up to 128 pixels: each window hands every size offered to the window
    // manager, decoded as the window is made (the board's at start-up too).
    QMap<int, QString> files = AppIconEngine::themeFiles(iconDirectory(), name, {16, 22, 24, 32, 48, 64, 128});
    if (files.isEmpty())
        return QIcon::fromTheme(name);
    return QIcon(new AppIconEngine(std::move(files)));
}

void setUpApplication()
{
    // The name, not the display name: Qt appends a display name to every
    // window's own title ("Velbo Settings — Velbo"); the name only stands in
    // for a missing title.
    QCoreApplication::setApplicationName(QStringLiteral("Velbo"));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(AppInfo::identifier));
    QGuiApplication::setWindowIcon(applicationIcon());
}

} // namespace AppIdentity

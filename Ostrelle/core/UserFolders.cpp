/*
 * Works out base folders from the environment afresh on each call, keeping no copy.
 */
#include "UserFolders.h"

#include "SafeFile.h"

#include <QDir>

namespace UserFolders {

QString home()
{
    const QString home = SafeFile::decodeName(qgetenv("HOME"));
    return home.isEmpty() ? QDir::rootPath() : QDir::cleanPath(home);
}

QString xdgHome(const char *variable, const QString &belowHome)
{
    const QString configured = SafeFile::decodeName(qgetenv(variable));
    // An unset variable reads as empty, fails this test too and falls back to home.
    if (configured.startsWith(u'/'))
        return QDir::cleanPath(configured);
    return home() + belowHome;
}

} // namespace UserFolders

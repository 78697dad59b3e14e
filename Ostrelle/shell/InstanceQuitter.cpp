/*
 * Checks through the bus daemon and /proc whether the name's owner runs from a folder, then asks
 * that owner to quit and polls until the name is free. The check comes first, so an owner running
 * elsewhere never gets the request.
 */
#include "InstanceQuitter.h"

#include "ShellLog.h"
#include "SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

namespace InstanceQuitter {
namespace {

bool isInside(const QString &path, const QString &folder)
{
    // The added slash keeps siblings out: /opt/app holds /opt/app/bin/x but not /opt/app2/x. An
    // empty folder would otherwise become "/" and match every absolute path.
    return !path.isEmpty() && !folder.isEmpty() && path.startsWith(folder + u'/');
}

} // namespace

bool ownerRunsFrom(const QDBusConnection &bus, const QString &busName, const QString &releaseFolder)
{
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon || !daemon->isServiceRegistered(busName))
        return false;
    const QDBusReply<uint> uid = daemon->serviceUid(busName);
    const QDBusReply<uint> pid = daemon->servicePid(busName);
    if (!uid.isValid() || !pid.isValid() || uid.value() != ::getuid())
        return false;
    // Both paths are resolved through their symbolic links, so the prefix comparison works on real
    // locations; one that does not resolve comes back empty and fails it.
    const QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid.value())).canonicalFilePath();
    return isInside(executable, QFileInfo(releaseFolder).canonicalFilePath());
}

bool quitAt(const QDBusConnection &bus, const QString &busName, const QString &releaseFolder, int timeoutMs)
{
    if (!ownerRunsFrom(bus, busName, releaseFolder))
        return true;
    qCInfo(lcRelocation) << "asking the instance in the destination to quit";
    if (!SingleInstance::ask(bus, busName, {{SingleInstance::actionName(Command::quit)}, {}, {}}, timeoutMs))
        return false;
    // It quits through its event loop: wait for the name to come free.
    const QDeadlineTimer deadline(timeoutMs);
    // This wait starts a fresh timeoutMs after the request was given the same limit.
    while (bus.interface()->isServiceRegistered(busName)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace InstanceQuitter

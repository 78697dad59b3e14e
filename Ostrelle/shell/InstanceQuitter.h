#pragma once

#include <QDBusConnection>
#include <QString>

// Ends the instance that runs from a given release folder, before a move
// replaces that folder: only when the owner of the application's bus name is
// a process of this user whose executable lies inside the folder; it is asked
// over the bus (the "quit" action of org.freedesktop.Application), never
// signalled. Instances running from anywhere else are left alone.
namespace InstanceQuitter {

// Whether the owner of `busName` runs as this user from inside `releaseFolder`.
bool ownerRunsFrom(const QDBusConnection &bus, const QString &busName, const QString &releaseFolder);

// Asks that owner to quit and waits at most `timeoutMs` for the name to be
// free; true when no such instance runs any more.
bool quitAt(const QDBusConnection &bus, const QString &busName, const QString &releaseFolder, int timeoutMs = 5000);

} // namespace InstanceQuitter

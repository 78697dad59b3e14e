/*
 * Builds the real launch and quit steps, wrapping the process start in the caller's hooks.
 */
#include "Relauncher.h"

#include <QCoreApplication>
#include <QProcess>

Relauncher Relauncher::system(HandOver handOver)
{
    // The launch step keeps the hooks, and an empty one is skipped. After a successful start
    // nothing is reclaimed.
    return Relauncher{
        [hooks = std::move(handOver)](const QString &program, const QStringList &arguments) {
            if (hooks.release)
                hooks.release();
            const bool started = QProcess::startDetached(program, arguments);
            if (!started && hooks.reclaim)
                hooks.reclaim();
            return started;
        },
        [] { QCoreApplication::quit(); },
    };
}

QString Relauncher::program()
{
    return QCoreApplication::applicationFilePath();
}

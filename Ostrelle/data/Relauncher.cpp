#include "Relauncher.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

struct HandOver
{
    std::function<void()> release;
    std::function<void()> reclaim;
};

HandOver &handOver()
{
    static HandOver hooks;
    return hooks;
}

} // namespace

void Relauncher::setHandOver(std::function<void()> release, std::function<void()> reclaim)
{
    handOver() = {std::move(release), std::move(reclaim)};
}

Relauncher Relauncher::system()
{
    return Relauncher{
        [](const QString &program, const QStringList &arguments) {
            const HandOver &hooks = handOver();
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

#include "Relauncher.h"

#include <QCoreApplication>
#include <QProcess>

Relauncher Relauncher::system()
{
    return Relauncher{
        [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        },
        [] { QCoreApplication::quit(); },
    };
}

QString Relauncher::program()
{
    return QCoreApplication::applicationFilePath();
}

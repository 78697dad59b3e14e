#pragma once

#include "StandinProcess.h"
#include "WaylandSession.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Velbo (the suite's VELBO_EXECUTABLE) started in a Wayland session as a
// desktop session has it (XWayland's display and the Wayland socket both set,
// no platform forced), with settings of its own and the stand-in service,
// stopped by its PID.
class VelboRun
{
public:
    // Settings of a user who has seen the onboarding.
    static constexpr const char *welcomed = "[General]\nwelcomed=true\nloginItemDefaulted=true\n";
    static constexpr const char *firstStart = "[General]\nloginItemDefaulted=true\n";

    VelboRun(const WaylandSession &session, const StandinProcess &standin, const QByteArray &settings,
             const QStringList &arguments = {})
    {
        const QString config = m_dir.filePath(QStringLiteral("config"));
        QDir().mkpath(config);
        QFile file(config + QStringLiteral("/velbo.conf"));
        if (file.open(QIODevice::WriteOnly))
            file.write(settings);
        file.close();
        QProcessEnvironment env = standin.environment(config);
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        process.setProcessEnvironment(session.clientEnvironment(env));
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(m_dir.filePath(QStringLiteral("stderr.log")));
        process.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
        process.waitForStarted();
    }
    ~VelboRun() { WaylandSession::stopProcess(process); }
    VelboRun(const VelboRun &) = delete;
    VelboRun &operator=(const VelboRun &) = delete;

    // The end of what it wrote to its standard error.
    QByteArray errors() const
    {
        QFile log(m_dir.filePath(QStringLiteral("stderr.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray();
    }

    QProcess process;

private:
    QTemporaryDir m_dir;
};

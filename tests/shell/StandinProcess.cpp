#include "StandinProcess.h"

#include <QRegularExpression>

#include <sys/prctl.h>

#include <csignal>

StandinProcess::StandinProcess(const QStringList &arguments)
{
    m_process.setProgram(QStringLiteral(VELBO_STANDIN_PATH));
    m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();
    if (!m_process.waitForStarted() || !m_process.waitForReadyRead(10000))
        return;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(http://127\\.0\\.0\\.1:\\d+)/"))
                                          .match(QString::fromUtf8(m_process.readLine()));
    if (m.hasMatch())
        m_root = m.captured(1);
}

StandinProcess::~StandinProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished();
}

QByteArrayList StandinProcess::requests()
{
    // Reading drains the pipe, so the text is kept in m_log. Each call splits it afresh, which
    // also joins a line that arrived in two parts.
    m_log += m_process.readAllStandardError();
    QByteArrayList lines;
    for (const QByteArray &line : m_log.split('\n')) {
        if (line.contains("GET "))
            lines.append(line.trimmed());
    }
    return lines;
}

int StandinProcess::departureRequests()
{
    int count = 0;
    // The space after the path keeps out longer paths and those with a query.
    for (const QByteArray &line : requests())
        count += line.contains("GET /departures ") ? 1 : 0;
    return count;
}

QProcessEnvironment StandinProcess::environment(const QString &config) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("VELBO_SERVICE_ROOT"), m_root);
    // No desktop bus unless a test gives one (an unset address would let
    // libdbus launch a bus of its own).
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/velbo-no-bus"));
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/velbo-no-bus"));
    return env;
}

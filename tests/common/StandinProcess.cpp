#include "StandinProcess.h"

#include "WorkProgress.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>

namespace {

// Awaited by its announcement or its end: the limit only ends a hung start.
constexpr int startTimeoutMs = WorkProgress::hungMs;
constexpr int stopGraceMs = 5000;

} // namespace

StandinProcess::StandinProcess(const QStringList &switches, quint16 port)
{
    // A start that fails late leaves the child running, so it is ended here; m_failure and m_line
    // stay for the test's message.
    if (!start(switches, port))
        stop();
}

StandinProcess::~StandinProcess()
{
    stop();
}

bool StandinProcess::start(const QStringList &switches, quint16 port)
{
    m_process.setProgram(QStringLiteral(VELBO_STANDIN_PATH));
    m_process.setArguments(QStringList{QStringLiteral("--port"), QString::number(port)} + switches);
    // A test that crashes skips its clean-up: the stand-in goes with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                     [this] { m_log += m_process.readAllStandardError(); });
    m_process.start();
    if (!m_process.waitForStarted(startTimeoutMs)) {
        m_failure = QStringLiteral("velbo-standin did not start: ") + m_process.errorString();
        return false;
    }
    // One deadline covers the announcement and the probe. A chunk without its newline wakes the
    // wait but not canReadLine(), so the loop goes on until a whole line is there or the child
    // ends.
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    m_line = QString::fromUtf8(m_process.readLine());
    static const QRegularExpression announcement(
        QStringLiteral("^velbo-standin listening on (http://127\\.0\\.0\\.1:(\\d+))/\\n$"));
    const QRegularExpressionMatch match = announcement.match(m_line);
    if (!match.hasMatch()) {
        m_log += m_process.readAllStandardError();
        m_failure = QStringLiteral("velbo-standin gave no address (it printed \"%1\", logged \"%2\")")
                        .arg(m_line.trimmed(), QString::fromUtf8(m_log.trimmed()));
        return false;
    }
    const quint16 listening = match.captured(2).toUShort();
    if (port != 0 && listening != port) {
        m_failure = QStringLiteral("velbo-standin listens on %1, not on %2").arg(listening).arg(port);
        return false;
    }
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, listening);
    // The probe gets at least a second, even when the announcement used up nearly all of the
    // deadline.
    if (!probe.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 1000)))) {
        m_failure = QStringLiteral("velbo-standin on port %1 takes no connection: %2")
                        .arg(QString::number(listening), probe.errorString());
        return false;
    }
    probe.abort();
    m_port = listening;
    m_root = match.captured(1);
    return true;
}

void StandinProcess::stop()
{
    // Cleared before the state is looked at, so isRunning() is false also when the child has
    // already ended by itself. A second call finds nothing to do.
    m_port = 0;
    m_root.clear();
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(stopGraceMs)) {
        m_process.kill();
        m_process.waitForFinished(stopGraceMs);
    }
}

QUrl StandinProcess::url(const QString &path, const QList<std::pair<QString, QString>> &query) const
{
    QUrl url(m_root + QLatin1Char('/') + path);
    QUrlQuery items;
    // Encoded beforehand so that signs with a meaning in a query arrive as data: "a+b" goes out as
    // "a%2Bb".
    for (const auto &[name, value] : query)
        items.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(name)),
                           QString::fromUtf8(QUrl::toPercentEncoding(value)));
    url.setQuery(items);
    return url;
}

QByteArrayList StandinProcess::requests()
{
    // Takes what has arrived and does not wait: a test that expects a request has to wait for its
    // line.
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
    // The space after the path ends it, so a longer path that begins the same way is not counted.
    for (const QByteArray &line : requests())
        count += line.contains("GET /departures ") ? 1 : 0;
    return count;
}

QProcessEnvironment StandinProcess::environment(const QString &config) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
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

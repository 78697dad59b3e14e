#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <utility>

// The departures stand-in as a child process: on a free loopback port (or a
// given one, for a test whose service root is fixed), ready once it answers a
// connection, stopped by its PID. It logs one line per request on its
// standard error, which is kept here so its pipe never fills.
class StandinProcess
{
public:
    explicit StandinProcess(const QStringList &switches = {}, quint16 port = 0);
    ~StandinProcess();
    StandinProcess(const StandinProcess &) = delete;
    StandinProcess &operator=(const StandinProcess &) = delete;

    // Listening and answering; failure() says why not.
    bool isRunning() const { return m_port != 0; }
    const QString &failure() const { return m_failure; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT", empty when it is not running.
    const QString &root() const { return m_root; }
    // The line it announced itself with.
    const QString &line() const { return m_line; }
    QUrl url(const QString &path, const QList<std::pair<QString, QString>> &query = {}) const;
    QProcess &process() { return m_process; }
    // Its process id, for waits that follow its work.
    QString processId() const { return QString::number(m_process.processId()); }

    // Every request line logged so far ("GET /departures 200").
    QByteArrayList requests();
    int departureRequests();

    // Offscreen with no X display, English, the stand-in as the service,
    // settings in `config`, and no desktop bus.
    QProcessEnvironment environment(const QString &config) const;

    // Terminates by PID, then kills after a grace period.
    void stop();

private:
    bool start(const QStringList &switches, quint16 port);

    QProcess m_process;
    QString m_line;
    QString m_root;
    QString m_failure;
    QByteArray m_log;
    quint16 m_port = 0;
};

// Fails the test with the stand-in's reason when it did not start.
#define VELBO_REQUIRE_STANDIN(standin) QVERIFY2((standin).isRunning(), qPrintable((standin).failure()))

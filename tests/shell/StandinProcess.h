#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The departures stand-in on a free loopback port, and the environment that
// points a Velbo process at it with a settings folder of its own. The
// stand-in logs one line per request on its standard error.
class StandinProcess
{
public:
    explicit StandinProcess(const QStringList &arguments = {});
    ~StandinProcess();
    StandinProcess(const StandinProcess &) = delete;
    StandinProcess &operator=(const StandinProcess &) = delete;

    bool isRunning() const { return !m_root.isEmpty(); }
    const QString &root() const { return m_root; }

    // Every request line logged so far ("GET /departures 200").
    QByteArrayList requests();
    int departureRequests();

    // Offscreen, English, the stand-in as the service, settings in `config`.
    QProcessEnvironment environment(const QString &config) const;

private:
    QProcess m_process;
    QString m_root;
    QByteArray m_log;
};

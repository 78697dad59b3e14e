#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

// The project's own crash-report client. At start it opens the file a crash
// would be written to and installs the signal handler; reports left by
// earlier runs are sent as JSON to the build's endpoint and each is deleted
// once the server took it. Nothing personal leaves the machine: the home
// folder, the user name and the host name are scrubbed from every text.
// The queue is the user's alone (a 0700 folder of 0600 files).
// The endpoint and its key are never printed.
class CrashClient : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QUrl endpoint; // https, or http on loopback
        QString key;   // sent as a header, never logged
        QString release;
        QString folder; // the report queue
        QString home;
        QString user;
        QString host;
        // A report still being sent this long after it started is given up
        // and waits for the next start, however steadily the server answers.
        std::chrono::milliseconds deadline = std::chrono::seconds(30);
    };

    // A queued report is never read when larger: a crash file holds a few
    // kilobytes, a message less. Nor is a larger body sent (its JSON, with
    // names scrubbed, is longer than the file). What exceeds either is dropped.
    static constexpr qint64 maximumReportSize = 256 * 1024;
    static constexpr qint64 maximumBodySize = 2 * maximumReportSize;

    explicit CrashClient(Options options, QObject *parent = nullptr);
    ~CrashClient() override;

    // Opens the crash file, installs the handler (once per process) and
    // starts sending what earlier runs left; counts this run as a session.
    void start();
    bool isStarted() const { return m_started; }

    // Queues one message report and starts sending it.
    void captureMessage(const QString &message);
    // Waits until nothing is being sent, at most `timeout`; true when all went.
    bool flush(std::chrono::milliseconds timeout);

    // "velbo-quay-linux@" + version + "+" + build, each "0" when empty.
    static QString releaseName(const QString &version, const QString &build);
    // The text with the home folder, user and host names replaced.
    static QString scrub(QString text, const QString &home, const QString &user, const QString &host);
    // Every text of the report scrubbed, at every depth, member names included.
    static QJsonObject scrubReport(const QJsonObject &report, const QString &home, const QString &user,
                                   const QString &host);
    // A crash file (key=value lines, then the backtrace) as the report sent.
    static QJsonObject crashReport(const QByteArray &file);

    // Whether the endpoint may be used: https, or plain http on loopback.
    static bool isAllowedEndpoint(const QUrl &url);

    int pending() const { return m_inFlight; }

Q_SIGNALS:
    // Nothing is being sent any more.
    void idle();

private:
    void sendPending();
    void send(const QString &path, QJsonObject report);
    void drop(const QString &path, const char *what, qint64 cap);
    bool makeFolder() const;
    int takeSessions();

    Options m_options;
    QNetworkAccessManager *m_network = nullptr;
    QString m_crashFile;
    int m_crashFd = -1;
    int m_inFlight = 0;
    bool m_started = false;
    bool m_sessionsSent = false;
};

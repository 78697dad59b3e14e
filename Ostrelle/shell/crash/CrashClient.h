#pragma once

#include "Clock.h"
#include "ReportScrubber.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

class QNetworkAccessManager;
class QNetworkReply;

// The project's own crash-report client. At start it opens the file a crash
// would be written to and installs the signal handler; nothing else of the
// queue is looked at before sendQueue(). Then the queue left by earlier runs
// is bounded (the newest reports are kept, the oldest dropped) and a few of
// its reports, those tried least recently first, are sent as JSON to the
// build's endpoint, one after the other.
//
// Each report reaches the server at most once: it is posted from a body that
// cannot be read twice, so the network stack never posts it again by
// itself. It is renamed to its in-flight name before it is posted, and
// deleted once the server took it or once no answer can come any more (the
// process ended, the deadline passed, the connection broke after it was
// made). It goes back to the queue only
// when it surely did not arrive: the connection was never made, or the
// server answered with a refusal. A server that refuses a report (a 4xx
// answer) sees it at most maximumRefusals times; one that asks for later
// (5xx, 408, 429) sees it again at a later start, behind the others.
//
// Nothing personal leaves the machine (ReportScrubber); a report that cannot
// be scrubbed is not sent. The queue is the user's alone (a 0700 folder of
// 0600 files), and only regular files in it are read; a queue folder reached
// through a link, or not the user's, is not used at all. The endpoint and
// its key are never printed.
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
        // Where the queue's path is checked from: every folder below it on
        // the way to the queue must be one, not a link. Empty: the queue's
        // parent.
        QString root;
        QString home;
        QString user;
        QString host;
        // A report still being sent this long after it started is given up,
        // however steadily the server answers; as it may have arrived, it is
        // not sent again.
        std::chrono::milliseconds deadline = std::chrono::seconds(30);
        // What the deadlines and the deferred queue wait on; the system's
        // clock when none.
        Clock *clock = nullptr;
    };

    // A queued report is never read when larger: a crash file holds a few
    // kilobytes, a message less. Nor is a larger body sent (its JSON, with
    // names scrubbed, is longer than the file). What exceeds either is dropped.
    static constexpr qint64 maximumReportSize = 256 * 1024;
    static constexpr qint64 maximumBodySize = 2 * maximumReportSize;
    // The queue's bound: a crash loop leaves one report per start, and the
    // newest fifty tell all the older ones would. Beyond either figure the
    // oldest reports go.
    static constexpr int maximumQueuedReports = 50;
    static constexpr qint64 maximumQueuedBytes = 2 * 1024 * 1024;
    // Sent per start, one at a time: more than a crash loop adds, so the
    // queue drains, and never a burst at the server or in memory.
    static constexpr int maximumSentPerStart = 5;
    // A report the server refused this often is dropped.
    static constexpr int maximumRefusals = 3;

    explicit CrashClient(Options options, QObject *parent = nullptr);
    ~CrashClient() override;

    // Opens the crash file, installs the handler (once per process) and
    // counts this run as a session.
    void start();
    // Bounds and sends the queue once the event loop runs (after start()).
    void sendQueue();

    // Queues one message report and starts sending it.
    void captureMessage(const QString &message);
    // Waits until nothing is being sent and the queue's turn of this start is
    // over, at most `timeout`; true when all went.
    bool flush(std::chrono::milliseconds timeout);

    // "velbo-quay-linux@" + version + "+" + build, each "0" when empty.
    static QString releaseName(const QString &version, const QString &build);
    // The text with the home folder, user and host names replaced, in any
    // case; none when it cannot be scrubbed.
    static std::optional<QString> scrub(const QString &text, const QString &home, const QString &user,
                                        const QString &host);
    // Every text of the report scrubbed, at every depth, member names
    // included; none when any cannot be.
    static std::optional<QJsonObject> scrubReport(const QJsonObject &report, const QString &home, const QString &user,
                                                  const QString &host);
    // A crash file (key=value lines, then the backtrace) as the report sent.
    static QJsonObject crashReport(const QByteArray &file);

    // Whether the endpoint may be used: https, or plain http on loopback.
    static bool isAllowedEndpoint(const QUrl &url);

    // Reports being sent now.
    int pending() const { return int(m_flights.size()); }
    // Queued reports this run has read from the disk.
    int reportsRead() const { return m_reportsRead; }

Q_SIGNALS:
    // Nothing is being sent any more, and nothing waits to be.
    void idle();

private:
    enum class Turn { none, waiting, sending };
    struct Stock;
    // A report posted and not yet answered.
    struct Flight
    {
        QString queued;     // its name in the queue
        QString posted;     // its in-flight name
        QString sessions;   // the session count it carries, in flight; empty when none
        bool share = false; // of this start's share of the queue
        std::unique_ptr<Clock::Timer> deadline;
    };

    // Files only, no member touched: runs on a thread of its own.
    static Stock takeStock(const QString &folder, const QString &ownCrashFile, std::stop_token stop);
    static void tellDropped(const Stock &stock);
    void lookAtQueue();
    void stockTaken(const Stock &stock);
    void sendNext();
    void becameIdle();
    // Posts the report that stands, in flight, at `flight.posted`. False
    // when nothing was posted (a text that cannot be scrubbed, or the body
    // too large): then the report is dropped.
    bool send(Flight flight, QJsonObject report);
    void finished(QNetworkReply *reply);
    // What became of a report that was not taken.
    void notTaken(const Flight &flight, std::optional<int> status);
    void noAnswer(const Flight &flight);
    // The session count it carried goes back to the queue, or is done with.
    void returnSessions(const Flight &flight);
    void sessionsDelivered(const Flight &flight);
    // Removes the report in flight and says why, once.
    void drop(const Flight &flight, const QString &what);
    // Makes the queue or checks it; says once why it cannot be used.
    bool queueIsUsable();
    bool isBusy() const { return !m_flights.empty() || m_turn != Turn::none; }

    Options m_options;
    ReportScrubber m_scrub;
    Clock &m_clock;
    QNetworkAccessManager *m_network = nullptr;
    QString m_crashFile;
    int m_crashFd = -1;
    int m_reportsRead = 0;
    int m_waiting = 0; // not taken by the server since the client was last idle
    bool m_started = false;
    bool m_queueRefused = false;
    // The session count goes with one report at a time and is reset once a
    // report carrying it was taken, or may have been.
    bool m_sessionsSent = false;
    bool m_sessionsInFlight = false;
    bool m_queueLooked = false;
    Turn m_turn = Turn::none;
    std::unique_ptr<Clock::Timer> m_turnTimer;
    QStringList m_toSend;        // this start's share of the queue, oldest first
    QSet<QString> m_ownMessages; // names of this run's own messages: never sent again from the queue
    std::map<QNetworkReply *, Flight> m_flights;
    // Last: stopped and joined first when the client goes.
    std::jthread m_stockTaker;
};

#pragma once

#include "AroundMeResponse.h"
#include "Clock.h"
#include "DeparturesResponse.h"
#include "Result.h"
#include "StopSearchResult.h"

#include <QDateTime>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;

// The only code that talks to the departures service: one GET per operation
// under the service root, answered through a callback on the calling (main)
// thread. No caching, no retries.
namespace VelboAPI {

struct Error
{
    enum class Kind {
        badServerResponse,      // not HTTP status 200, or a body over the size cap
        notConnectedToInternet, // also the nearby search's "fail" switch
        timedOut,
        transport, // any other network or TLS failure, or no usable root
        decoding,  // the body does not fit the records
    };

    Kind kind = Kind::transport;
    QString description; // for people: "Bad date …" for an unreadable instant
    QString codingPath;  // where decoding failed
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    int httpStatus = 0; // 0 when no HTTP answer came
    // Where parsing stopped in a body that is no JSON; the description ends
    // with it.
    std::optional<qsizetype> offset = std::nullopt;

    // The failure as a log line names it: the description, and the HTTP
    // status when it was not 200 (the description is the same for all).
    QString logText() const;
    // What tells one failure from the next: the log text without where a
    // parse stopped, which moves with every garbled answer of one fault.
    QString reason() const;
};

template<typename T>
using Outcome = Result<T, Error>;

template<typename T>
using Callback = std::function<void(Outcome<T>)>;

// One request in flight. Destroying the handle, assigning another request to
// it or calling abandon() cancels the request; its callback is then never
// called. Callbacks always come later, from the event loop, never from inside
// the call that starts them.
class [[nodiscard]] Request
{
public:
    Request() = default;
    explicit Request(QObject *call)
        : m_call(call)
    {
    }
    Request(Request &&other) noexcept
        : m_call(std::exchange(other.m_call, nullptr))
    {
    }
    Request &operator=(Request &&other) noexcept;
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;
    ~Request() { abandon(); }

    void abandon();
    bool isPending() const;

private:
    QPointer<QObject> m_call;
};

// What every request of a run goes by, handed down from the entry point;
// tests also shorten the time-out and capture the log line. The default is a
// request without an install identifier, through a manager of its own.
struct Setup
{
    // The installation's identifier (UsageCount::installID), read per request.
    std::function<QString()> installID;
    // A request that moves no data for this long fails as timed out.
    std::chrono::milliseconds timeout = std::chrono::seconds(15);
    // A request still running this long after it started fails as timed out,
    // however steadily a slow server keeps sending.
    std::chrono::milliseconds deadline = std::chrono::seconds(60);
    // Times the deadline and stamps the request log; the system clock when
    // absent. Not owned.
    Clock *clock = nullptr;
    // The manager every request goes through; each request makes its own
    // when absent. Not owned: it must outlive the requests (they are its children).
    QNetworkAccessManager *network = nullptr;
    // Where the request log goes (one line with its newline); standard output when empty.
    std::function<void(const QByteArray &)> printLine;
};

// Bodies above this size are refused as a bad server response.
inline constexpr qint64 maximumBodySize = 4 * 1024 * 1024;
// What the transport may hold for a reply before the client has read it:
// without a bound it keeps queueing whatever the server sends.
inline constexpr qint64 readBufferSize = 64 * 1024;

// The service root, chosen once (ServiceRoot::fromEnvironment).
QUrl base();
// The application's short version, "dev" when the build has none.
QString clientVersion();
QString clientVersionFor(const QString &shortVersion);

// The exact URL of a request: root, "/", path, then every name and value
// percent-encoded ("+" included) and joined in the given order.
QUrl requestUrl(const QUrl &root, const QString &path, const QList<std::pair<QString, QString>> &queryItems);

// The request log line without its newline: "2025-03-01T08:15:00Z GET departures (install ID)".
QString logLine(const QDateTime &now, const QString &path);

// How many departures a request for this many platforms asks for.
int departuresLimit(qsizetype platforms);
Request departures(const Setup &setup, const QStringList &stopIDs, Callback<DeparturesResponse> done);
// The platform with this identifier; nothing when the service knows none.
Request stop(const Setup &setup, const QString &id, Callback<std::optional<StopSearchResult>> done);
Request searchStops(const Setup &setup, const QString &query, qint64 limit,
                    std::optional<std::pair<double, double>> near, Callback<QList<StopSearchResult>> done);
Request nearbyPlatforms(const Setup &setup, double latitude, double longitude, Callback<QList<StopSearchResult>> done);

} // namespace VelboAPI

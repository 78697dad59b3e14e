/*
 * Turns service queries into HTTP GETs and hands the decoded result, or an Error, to a callback.
 * The operations near the end build query items and join a decoder to the callback with
 * decoding(); get() adds the headers and starts a Call, which collects the bytes and answers
 * through finish(), whichever signal or timer comes first. The caller's Request is only a weak
 * pointer to the Call: dropping it silences the callback, while the Call deletes itself once
 * answered or abandoned.
 */
#include "VelboAPI.h"

#include "AppInfo.h"
#include "DataLog.h"
#include "L.h"
#include "ServiceDecoder.h"
#include "ServiceRoot.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace VelboAPI {
namespace {

// An empty description gets a stock sentence for its kind. Transport and decoding have none, so
// their callers pass the detail.
Error makeError(Error::Kind kind, QString description = QString())
{
    Error error;
    error.kind = kind;
    if (description.isEmpty()) {
        switch (kind) {
        case Error::Kind::badServerResponse:
            description = L::pick(QStringLiteral("Server vrátil chybnou odpověď."),
                                  QStringLiteral("The server returned a bad response."));
            break;
        case Error::Kind::notConnectedToInternet:
            description = L::pick(QStringLiteral("Počítač není připojen k internetu."),
                                  QStringLiteral("The computer is not connected to the internet."));
            break;
        case Error::Kind::timedOut:
            description =
                L::pick(QStringLiteral("Vypršel časový limit požadavku."), QStringLiteral("The request timed out."));
            break;
        case Error::Kind::transport:
        case Error::Kind::decoding:
            break;
        }
    }
    error.description = std::move(description);
    return error;
}

Error decodingError(const JsonDecoder::Error &decoding)
{
    Error error = makeError(Error::Kind::decoding, decoding.description);
    error.codingPath = decoding.codingPath;
    error.offset = decoding.offset;
    return error;
}

QString withStatus(const QString &text, int httpStatus)
{
    if (httpStatus == 0 || httpStatus == 200)
        return text;
    return text + QStringLiteral(" (HTTP status %1)").arg(httpStatus);
}

using Body = Outcome<QByteArray>;

// One request's life: the reply, the body read so far and the caller's
// callback, which runs at most once and never after abandon().
class Call : public QObject
{
public:
    using Done = std::function<void(Body)>;

    // Requests go through the setup's manager, which owns the call; without
    // one the call brings its own manager.
    Call(Done done, const Setup &setup)
        : QObject(setup.network ? static_cast<QObject *>(setup.network) : QCoreApplication::instance())
        , m_network(setup.network ? setup.network : new QNetworkAccessManager(this))
        , m_done(std::move(done))
    {
    }

    // The deadline runs on however much data arrives; the transfer time-out set in get() catches
    // only silence. Handlers are connected before control returns to the event loop.
    void start(const QNetworkRequest &request, const Setup &setup)
    {
        Clock &clock = setup.clock ? *setup.clock : Clock::system();
        m_deadline = clock.singleShot(setup.deadline, [this] { finish(makeError(Error::Kind::timedOut)); });
        m_reply = m_network->get(request);
        // Qt stops taking in data once this buffer is full, so readBody() must drain it on
        // readyRead or a larger body would stall.
        m_reply->setReadBufferSize(readBufferSize);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { checkLength(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { readBody(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finished(); });
    }

    // Answers without a request, still from the event loop.
    void answerLater(Body outcome)
    {
        // With this object as context, deleting the call drops the answer. After a mere abandon(),
        // finish() finds no callback and returns.
        QTimer::singleShot(0, this, [this, outcome = std::move(outcome)]() mutable { finish(std::move(outcome)); });
    }

    bool isPending() const { return bool(m_done); }

    // An empty m_done means answered or abandoned. Calling this from inside the callback is
    // harmless: finish() has already emptied m_done and m_reply, and a second deleteLater()
    // changes nothing.
    void abandon()
    {
        m_done = nullptr;
        dropReply();
        deleteLater();
    }

private:
    void dropReply()
    {
        m_deadline.reset();
        if (!m_reply)
            return;
        // abort() emits finished() synchronously, so the signals are cut first. Deletion is
        // deferred because this can run inside one of the reply's own signals.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }

    // The first outcome wins: a later one finds m_done empty and is dropped.
    void finish(Body outcome)
    {
        if (!m_done)
            return;
        // Taken out first: the callback may drop the caller's handle.
        Done done = std::exchange(m_done, nullptr);
        dropReply();
        deleteLater();
        // Runs last and on a local, with the reply gone and deletion only scheduled, so the
        // callback may start another request or abandon this one.
        done(std::move(outcome));
    }

    void failTooLarge()
    {
        Error error = makeError(Error::Kind::badServerResponse);
        error.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        finish(error);
    }

    // Refuses an oversized body on its announced length, before downloading it. Without a length
    // header, readBody() still counts the bytes.
    void checkLength()
    {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maximumBodySize)
            failTooLarge();
    }

    void readBody()
    {
        // Never more than one byte over the cap, whatever the transport holds.
        const qint64 room = maximumBodySize + 1 - m_body.size();
        // The extra byte reveals an overflow: with 4194304 bytes held, room is 1, and reading that
        // byte pushes the size over the cap. Otherwise a full body and an oversized one would look
        // alike.
        if (room > 0)
            m_body += m_reply->read(room);
        if (m_body.size() > maximumBodySize)
            failTooLarge();
    }

    void finished()
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Must precede the error check: Qt also flags a 404 or 500 as a reply error, which would
        // then be reported as a transport failure without its status.
        if (status.isValid() && status.toInt() != 200) {
            Error error = makeError(Error::Kind::badServerResponse);
            error.httpStatus = status.toInt();
            finish(error);
            return;
        }
        // Also catches a connection lost after a 200 had arrived, so the partial body is not
        // decoded.
        if (m_reply->error() != QNetworkReply::NoError) {
            finish(transportError());
            return;
        }
        if (!status.isValid()) {
            finish(makeError(Error::Kind::badServerResponse));
            return;
        }
        // Picks up bytes still buffered at the end. This can itself fail as too large, which
        // empties m_done and m_reply, hence the check before answering.
        readBody();
        if (m_done)
            finish(std::move(m_body));
    }

    Error transportError() const
    {
        Error error;
        switch (m_reply->error()) {
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError: // only the transfer time-out cancels; abandon() disconnects first
            error = makeError(Error::Kind::timedOut);
            break;
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
            error = makeError(Error::Kind::notConnectedToInternet);
            break;
        default:
            error = makeError(Error::Kind::transport, m_reply->errorString());
            break;
        }
        error.networkError = m_reply->error();
        return error;
    }

    QNetworkAccessManager *m_network;
    Done m_done;
    std::unique_ptr<Clock::Timer> m_deadline;
    QNetworkReply *m_reply = nullptr; // owned by the manager; deleted through dropReply()
    QByteArray m_body;
};

// Nobody has to free the result: the call schedules its own deletion when answered or abandoned,
// and its parent destroys it otherwise.
Call *newCall(const Setup &setup, Call::Done done)
{
    return new Call(std::move(done), setup);
}

void printRequestLog(const Setup &setup, const QString &path)
{
    const QDateTime now = (setup.clock ? *setup.clock : Clock::system()).now();
    const QByteArray line = logLine(now, path).toUtf8() + '\n';
    if (setup.printLine) {
        setup.printLine(line);
    } else {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }
}

QString installID(const Setup &setup)
{
    if (setup.installID)
        return setup.installID();
    static bool warned = false;
    if (!warned) {
        qCWarning(lcService) << "no install identifier configured: sending an empty X-Install-ID";
        warned = true;
    }
    return QString();
}

// The call is created before the root is checked, so that an unusable root is reported like a
// network failure: through the callback, from the event loop, and cancellable through the handle.
Request get(const Setup &setup, const QString &path, const QList<std::pair<QString, QString>> &queryItems,
            Call::Done done)
{
    Call *call = newCall(setup, std::move(done));
    const QUrl root = base();
    if (!root.isValid()) {
        call->answerLater(makeError(Error::Kind::transport,
                                    L::pick(QStringLiteral("Adresa služby odjezdů není platná."),
                                            QStringLiteral("The departures service address is not valid."))));
        return Request(call);
    }
    QNetworkRequest request(requestUrl(root, path, queryItems));
    request.setTransferTimeout(int(setup.timeout.count()));
    // The install identifier goes to the service's own origin only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("X-Client-Type", "mac-dock");
    request.setRawHeader("X-Client-Version", clientVersion().toUtf8());
    request.setRawHeader("X-Install-ID", installID(setup).toUtf8());
    if (qEnvironmentVariableIsSet("VELBO_LOG_REQUESTS"))
        printRequestLog(setup, path);
    call->start(request, setup);
    return Request(call);
}

// Adapts a typed callback to the one Call expects. Request errors pass through unchanged, so
// decode sees only a body that arrived whole; its own failures become an Error with path and
// offset.
template<typename T, typename Decode>
Call::Done decoding(Callback<T> done, Decode decode)
{
    return [done = std::move(done), decode](Body body) {
        if (!body) {
            done(body.error());
            return;
        }
        auto decoded = decode(body.value());
        if (!decoded) {
            done(decodingError(decoded.error()));
            return;
        }
        done(std::move(decoded).value());
    };
}

QString decimal(double value, int decimals)
{
    // QString::number always uses the C locale: a point, whatever the user's locale.
    return QString::number(value, 'f', decimals);
}

} // namespace

QString Error::logText() const
{
    return withStatus(description, httpStatus);
}

QString Error::reason() const
{
    QString text = description;
    // The position is cut before the status is appended, because afterwards the text would no
    // longer end with it.
    if (offset) {
        const QString at = JsonDecoder::atOffset(*offset);
        if (text.endsWith(at))
            text.chop(at.size());
    }
    return withStatus(text, httpStatus);
}

// Cancels the request held so far, then takes over the other. The self check keeps a
// self-assignment from cancelling its own request; the exchange leaves other empty, so its
// destructor cancels nothing.
Request &Request::operator=(Request &&other) noexcept
{
    if (this != &other) {
        abandon();
        m_call = std::exchange(other.m_call, nullptr);
    }
    return *this;
}

// The cast relies on m_call holding a Call. The QPointer turns null once that is deleted, so
// abandoning an answered request does nothing.
void Request::abandon()
{
    if (auto *call = static_cast<Call *>(m_call.data()))
        call->abandon();
    m_call = nullptr;
}

// Already false while the callback runs, since finish() takes m_done out first.
bool Request::isPending() const
{
    const auto *call = static_cast<const Call *>(m_call.data());
    return call && call->isPending();
}

QUrl base()
{
    static const QUrl root = ServiceRoot::fromEnvironment();
    return root;
}

QString clientVersionFor(const QString &shortVersion)
{
    return shortVersion.isEmpty() ? QStringLiteral("dev") : shortVersion;
}

QString clientVersion()
{
    static const QString version = clientVersionFor(QString::fromUtf8(AppInfo::shortVersion));
    return version;
}

// Assembled as encoded bytes so that a value cannot split the query: "A & B+" becomes
// "A%20%26%20B%2B". The root's trailing slash is stripped before one is added, so roots ending in
// /v1 and /v1/ both give /v1/stops/search.
QUrl requestUrl(const QUrl &root, const QString &path, const QList<std::pair<QString, QString>> &queryItems)
{
    QByteArray encoded = root.toEncoded(QUrl::StripTrailingSlash);
    encoded += '/';
    encoded += QUrl::toPercentEncoding(path, "/");
    QByteArray query;
    for (const auto &[name, value] : queryItems) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    if (!query.isEmpty())
        encoded += '?' + query;
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// Converting to UTC makes the literal Z true: 09:15 at UTC+1 is logged as 08:15. Query items are
// not passed in, so coordinates and stop identifiers stay out of the line.
QString logLine(const QDateTime &now, const QString &path)
{
    return now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")) + QStringLiteral(" GET ") + path
        + QStringLiteral(" (install ID)");
}

int departuresLimit(qsizetype platforms)
{
    return platforms < 2 ? 12 : 20;
}

Request departures(const Setup &setup, const QStringList &stopIDs, Callback<DeparturesResponse> done)
{
    // The name is repeated for each stop: a and b give ids=a&ids=b&limit=20&minutes_after=180.
    QList<std::pair<QString, QString>> items;
    for (const QString &id : stopIDs)
        items.append({QStringLiteral("ids"), id});
    items.append({QStringLiteral("limit"), QString::number(departuresLimit(stopIDs.size()))});
    items.append({QStringLiteral("minutes_after"), QStringLiteral("180")});
    return get(setup, QStringLiteral("departures"), items, decoding(std::move(done), &ServiceDecoder::departures));
}

Request stop(const Setup &setup, const QString &id, Callback<std::optional<StopSearchResult>> done)
{
    // An empty list is a success without a value, not an error; of several matches the first is
    // taken.
    const auto first = [](QByteArrayView body) -> JsonDecoder::Decoded<std::optional<StopSearchResult>> {
        auto platforms = ServiceDecoder::platforms(body);
        if (!platforms)
            return platforms.error();
        if (platforms.value().isEmpty())
            return std::optional<StopSearchResult>();
        return std::optional<StopSearchResult>(platforms.value().first());
    };
    return get(setup, QStringLiteral("stops/search"), {{QStringLiteral("ids"), id}}, decoding(std::move(done), first));
}

Request searchStops(const Setup &setup, const QString &query, qint64 limit,
                    std::optional<std::pair<double, double>> near, Callback<QList<StopSearchResult>> done)
{
    QList<std::pair<QString, QString>> items{{QStringLiteral("query"), query},
                                             {QStringLiteral("limit"), QString::number(limit)}};
    // Two decimals send 50.08804 as 50.09, roughly a kilometre of latitude; nearbyPlatforms()
    // sends five.
    if (near) {
        items.append({QStringLiteral("lat"), decimal(near->first, 2)});
        items.append({QStringLiteral("lon"), decimal(near->second, 2)});
    }
    return get(setup, QStringLiteral("stops/search"), items, decoding(std::move(done), &ServiceDecoder::platforms));
}

Request nearbyPlatforms(const Setup &setup, double latitude, double longitude, Callback<QList<StopSearchResult>> done)
{
    const QString test = qEnvironmentVariable("VELBO_NEARBY_TEST");
    // These two values skip the network but still use a Call, so timing and cancelling work as for
    // a real request. The empty byte array only signals success; no decoder reads it.
    if (test == QLatin1String("empty") || test == QLatin1String("fail")) {
        Call *call = newCall(setup, [done = std::move(done)](Body outcome) {
            if (outcome)
                done(QList<StopSearchResult>());
            else
                done(outcome.error());
        });
        if (test == QLatin1String("empty"))
            call->answerLater(QByteArray());
        else
            call->answerLater(makeError(Error::Kind::notConnectedToInternet));
        return Request(call);
    }
    // Joins the platforms of all groups in their order; the grouping is lost and repeated
    // platforms are not merged.
    const auto flatten = [](QByteArrayView body) -> JsonDecoder::Decoded<QList<StopSearchResult>> {
        auto response = ServiceDecoder::aroundMe(body);
        if (!response)
            return response.error();
        QList<StopSearchResult> platforms;
        for (const AroundMeResponse::Group &group : std::as_const(response.value().groups))
            platforms.append(group.platforms);
        return platforms;
    };
    const QList<std::pair<QString, QString>> items{{QStringLiteral("lat"), decimal(latitude, 5)},
                                                   {QStringLiteral("lon"), decimal(longitude, 5)},
                                                   {QStringLiteral("include_departures"), QStringLiteral("false")}};
    return get(setup, QStringLiteral("around-me"), items, decoding(std::move(done), flatten));
}

} // namespace VelboAPI

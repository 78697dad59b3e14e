#include "StandinServer.h"

#include "StandinService.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcStandin, "velbo.standin")

namespace {

// A request head larger than this is refused; GET requests need far less.
constexpr qint64 kMaxHeadBytes = 16 * 1024;
// A client that has not sent a whole request head by then is dropped.
constexpr int kHeadTimeoutMs = 10000;

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

QByteArray errorBody(const char *message)
{
    return QByteArray("{\"error\":\"") + message + "\"}";
}

} // namespace

StandinServer::StandinServer(const StandinOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
    connect(&m_server, &QTcpServer::newConnection, this, &StandinServer::accept);
}

bool StandinServer::listen(QString *error)
{
    if (m_server.listen(QHostAddress::LocalHost, m_options.port))
        return true;
    *error = m_server.errorString();
    return false;
}

void StandinServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readHead(socket); });
        auto *timeout = new QTimer(socket);
        timeout->setObjectName(QStringLiteral("headTimeout"));
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [this, socket] { send(socket, 408, errorBody("timeout")); });
        timeout->start(kHeadTimeoutMs);
    }
}

void StandinServer::readHead(QTcpSocket *socket)
{
    // The socket keeps what has arrived; peek until the head is complete.
    const QByteArray pending = socket->peek(kMaxHeadBytes + 4);
    const qsizetype end = pending.indexOf("\r\n\r\n");
    if (end < 0) {
        if (pending.size() > kMaxHeadBytes)
            send(socket, 431, errorBody("request head too large"));
        return;
    }
    const QByteArray head = socket->read(end + 4);
    handle(socket, head.left(end));
}

void StandinServer::stopReading(QTcpSocket *socket)
{
    // One request per connection: later bytes (a body, a pipelined request) are ignored.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    if (auto *timeout = socket->findChild<QTimer *>(QStringLiteral("headTimeout")))
        timeout->stop();
}

void StandinServer::handle(QTcpSocket *socket, const QByteArray &head)
{
    stopReading(socket);

    const qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArray requestLine = lineEnd < 0 ? head : head.left(lineEnd);
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !parts[1].startsWith('/') || !parts[2].startsWith("HTTP/")) {
        send(socket, 400, errorBody("bad request line"));
        return;
    }
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        send(socket, 505, errorBody("HTTP/1.1 only"));
        return;
    }
    if (parts[0] != "GET") {
        send(socket, 405, errorBody("GET only"), "Allow: GET\r\n");
        return;
    }

    const QByteArray target = parts[1];
    const qsizetype mark = target.indexOf('?');
    const QString path = QString::fromUtf8(mark < 0 ? target : target.left(mark));
    // "+" in a query means a space, as in a form; a literal plus arrives as %2B.
    QByteArray rawQuery = mark < 0 ? QByteArray() : target.mid(mark + 1);
    rawQuery.replace('+', "%20");
    const QUrlQuery query(QString::fromUtf8(rawQuery));

    StandinService::Answer answer =
        StandinService::answer(path, query, QDateTime::currentDateTimeUtc(), m_options.christmas);
    if (answer.status != 404) {
        if (m_options.status)
            answer.status = *m_options.status;
        if (m_options.malformed && answer.status == 200)
            answer.body.truncate(answer.body.size() / 2);
    }
    // The endpoint alone: queries hold searched texts and positions, and an unknown
    // path is the client's text, kept out of the log.
    qCInfo(lcStandin, "GET %s %d", answer.status == 404 ? "(unknown path)" : qPrintable(path), answer.status);

    if (m_options.delayMs <= 0) {
        send(socket, answer.status, answer.body);
        return;
    }
    // The socket is the timer's context: a client that gives up cancels the answer.
    QTimer::singleShot(m_options.delayMs, socket, [this, socket, answer] { send(socket, answer.status, answer.body); });
}

void StandinServer::send(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &extraHeaders)
{
    stopReading(socket);
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    response += "Connection: close\r\nCache-Control: no-store\r\n" + extraHeaders;
    // 204 and 304 never carry a body.
    if (status != 204 && status != 304) {
        response += "Content-Type: application/json; charset=utf-8\r\n";
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    } else {
        response += "\r\n";
    }
    socket->write(response);
    socket->disconnectFromHost();
}

/*
 * Gathers the bytes of each connection until a whole request is there, records it, picks an answer
 * and then closes, holds, streams or writes. All of it is driven by socket signals, so the event
 * loop must run for anything to be received or sent. Held connections wait in a list until
 * answerHeld() sends them through the same write() that immediate answers take.
 */
#include "HttpResponder.h"

#include <QTcpSocket>
#include <QTimer>

QByteArray HttpResponder::Received::header(const QByteArray &name) const
{
    const qsizetype index = headerIndex(name);
    return index < 0 ? QByteArray() : headers[index].second;
}

// Compares names without regard to case and returns the first match, so of a repeated header
// header() gives the earliest value; -1 means absent.
qsizetype HttpResponder::Received::headerIndex(const QByteArray &name) const
{
    for (qsizetype i = 0; i < headers.size(); ++i)
        if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

HttpResponder::HttpResponder()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    });
}

// Needs a listening server, since the port is 0 before that. The path is put in last, so a percent
// sequence in it is not taken for a placeholder, and it must bring its own leading slash.
QUrl HttpResponder::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

// Skips clients that have gone, and forgets the rest once written to, so a later call reaches only
// connections held since.
void HttpResponder::answerHeld(const Answer &answer)
{
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_held))
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            write(socket, answer);
    m_held.clear();
}

// Also true when nothing is held, so it tells something only after the request to be held has
// arrived.
bool HttpResponder::heldClosed() const
{
    for (const QPointer<QTcpSocket> &socket : m_held)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            return false;
    return true;
}

// Runs again for each batch of bytes and returns early until the request is complete.
void HttpResponder::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    Received request;
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // A missing header reads as 0, which means no body to wait for.
    const qint64 length = request.header("Content-Length").toLongLong();
    if (buffer.size() - end - 4 < length)
        return; // the body is still coming
    // Copied out before the entry is removed, because `buffer` refers into the hash; the removal
    // lets a kept-alive connection's next request start empty.
    request.body = buffer.mid(end + 4, length);
    m_buffers.remove(socket);
    received.append(request);
    const Answer answer = handler ? handler(request) : answers.value(request.target, Answer{404, "not found"});
    if (answer.closeUnanswered) {
        socket->disconnectFromHost();
        return;
    }
    if (answer.hold) {
        m_held.append(socket);
        return;
    }
    write(socket, answer);
}

void HttpResponder::write(QTcpSocket *socket, const Answer &answer)
{
    if (answer.stream) {
        startStream(socket, answer);
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status)
        + " Status\r\nConnection: " + (answer.keepAlive ? "keep-alive" : "close") + "\r\n";
    if (answer.withLength)
        out += "Content-Length: " + QByteArray::number(answer.declaredLength.value_or(answer.body.size())) + "\r\n";
    // The "\r\n" after the extra headers is the blank line that ends the head, so each extra
    // header must end in its own "\r\n".
    out += answer.extraHeaders + "\r\n" + answer.body;
    socket->write(out);
    // Closes only after the pending bytes have been sent.
    if (!answer.keepOpen && !answer.keepAlive)
        socket->disconnectFromHost();
}

// Keeps little in the socket's own buffer, so what was sent is what the
// client has taken.
static constexpr qint64 streamBacklog = 64 * 1024;

void HttpResponder::startStream(QTcpSocket *socket, const Answer &answer)
{
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status)
                  + " Status\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n" + answer.extraHeaders + "\r\n");
    const QPointer<QTcpSocket> guarded(socket);
    auto pump = [this, guarded, stream = answer.stream, paced = answer.every.has_value()]() mutable {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState || !stream)
            return;
        // Tops up until 64 KiB wait: with pieces of 40 KiB and nothing drained, two are written
        // and the third waits.
        while (guarded->bytesToWrite() < streamBacklog) {
            const QByteArray piece = stream();
            if (piece.isEmpty()) {
                guarded->write("0\r\n\r\n");
                guarded->disconnectFromHost();
                stream = nullptr;
                return;
            }
            // Chunk sizes are hexadecimal, so 65536 bytes are announced as 10000. A size of 0 ends
            // the body, which is why an empty piece is handled apart.
            guarded->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            streamed += piece.size();
            if (paced)
                return;
        }
    };
    if (answer.every) {
        // A child of the socket, so the ticks end with it; a tick sends nothing while the backlog
        // is full.
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, pump);
        timer->start(*answer.every);
    } else {
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
    }
}

/*
 * Collects the bytes of each connection until a whole request is there, records it and writes the
 * answer stored for its path. All of it runs from socket signals, so the thread's event loop has
 * to turn. Call listen() before url(), because the port is 0 until then.
 */
#include "LoopbackHttp.h"

#include <QTcpSocket>

LoopbackHttp::LoopbackHttp()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // By now the socket is partly destroyed; its pointer serves just as the key to remove.
            connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        }
    });
}

QUrl LoopbackHttp::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LoopbackHttp::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's "\r\n\r\n": with the headers ending at 60 and a length of 10, the
    // request is complete at 74 bytes.
    if (buffer.size() - end - 4 < length)
        return; // the body is still coming
    request.body = buffer.mid(end + 4, length);
    buffer.clear();
    requests.append(request);

    const Answer answer = answers.value(request.path, Answer{404, "not found", -1});
    const qint64 declared = answer.declaredLength >= 0 ? answer.declaredLength : answer.body.size();
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: "
        + QByteArray::number(declared) + "\r\nConnection: close\r\n\r\n" + answer.body;
    socket->write(response);
    // The write is only queued; disconnectFromHost() sends what is pending before it closes.
    if (!answer.keepOpen)
        socket->disconnectFromHost();
}

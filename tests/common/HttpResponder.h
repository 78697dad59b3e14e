#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for the client's suites: records each
// request and answers as the test says, holds the connection, or streams a
// chunked body for as long as the test wants.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class HttpResponder : public QObject
{
public:
    struct Received
    {
        QByteArray target;
        QList<std::pair<QByteArray, QByteArray>> headers;

        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            return {};
        }
        qsizetype headerIndex(const QByteArray &name) const
        {
            for (qsizetype i = 0; i < headers.size(); ++i)
                if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        }
    };

    struct Answer
    {
        Answer(int status = 200, QByteArray body = {}, bool withLength = true)
            : status(status), body(std::move(body)), withLength(withLength)
        {
        }
        static Answer held()
        {
            Answer answer;
            answer.hold = true;
            return answer;
        }

        int status;
        QByteArray body;
        bool withLength;
        bool hold = false; // no answer until answerHeld()
        QByteArray extraHeaders;
        // A chunked body, one piece per call, ended by an empty piece: sent
        // as fast as the client takes it, or one piece per `every` when set.
        std::function<QByteArray()> stream;
        std::optional<std::chrono::milliseconds> every;
    };

    std::function<Answer(const Received &)> handler;
    QList<Received> received;

    HttpResponder()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    void close() { m_server.close(); }
    quint16 port() const { return m_server.serverPort(); }

    void answerHeld(const Answer &answer)
    {
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_held))
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                write(socket, answer);
        m_held.clear();
    }

    bool heldClosed() const
    {
        for (const QPointer<QTcpSocket> &socket : m_held)
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                return false;
        return true;
    }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        m_buffers.remove(socket);
        Received request;
        request.target = lines.first().split(' ').value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        received.append(request);
        const Answer answer = handler(request);
        if (answer.hold) {
            m_held.append(socket);
            return;
        }
        write(socket, answer);
    }

    void write(QTcpSocket *socket, const Answer &answer)
    {
        if (answer.stream) {
            startStream(socket, answer);
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\nConnection: close\r\n";
        if (answer.withLength)
            out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        out += answer.extraHeaders + "\r\n" + answer.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    // Keeps little in the socket's own buffer, so what was sent is what the
    // client has taken.
    static constexpr qint64 streamBacklog = 64 * 1024;

    void startStream(QTcpSocket *socket, const Answer &answer)
    {
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status)
                      + " Status\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n" + answer.extraHeaders + "\r\n");
        const QPointer<QTcpSocket> guarded(socket);
        auto pump = [this, guarded, stream = answer.stream, paced = answer.every.has_value()]() mutable {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState || !stream)
                return;
            while (guarded->bytesToWrite() < streamBacklog) {
                const QByteArray piece = stream();
                if (piece.isEmpty()) {
                    guarded->write("0\r\n\r\n");
                    guarded->disconnectFromHost();
                    stream = nullptr;
                    return;
                }
                guarded->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
                streamed += piece.size();
                if (paced)
                    return;
            }
        };
        if (answer.every) {
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, pump);
            timer->start(*answer.every);
        } else {
            connect(socket, &QTcpSocket::bytesWritten, socket, pump);
            pump();
        }
    }

public:
    // Body bytes the streams have handed to their sockets.
    qint64 streamed = 0;

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_held;
};


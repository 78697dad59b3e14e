#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A tiny HTTP/1.1 server on 127.0.0.1 for one test: answers each path with
// what the test put there, and records every request.
class LoopbackHttp : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        // The Content-Length sent; the body's size when negative. A larger
        // value with the connection closed after the body makes a truncated
        // download.
        qint64 declaredLength = -1;
        // The connection stays open after what was sent: with a larger
        // declared length, a download that never ends.
        bool keepOpen = false;
    };
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    LoopbackHttp();
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QUrl url(const QString &path) const;

    // Paths without an answer get 404.
    QHash<QByteArray, Answer> answers;
    QList<Request> requests;

private:
    void read(QTcpSocket *socket);

    // Before the server: the server's sockets, still open ones included,
    // leave their buffers as they go.
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QTcpServer m_server;
};

#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for one test: records each request and
// answers as the test says (by a handler, or from a table of paths), holds
// the connection, or streams a chunked body for as long as the test wants.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QTcpSocket;

class HttpResponder : public QObject
{
public:
    struct Received
    {
        QByteArray method;
        QByteArray target;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
        qsizetype headerIndex(const QByteArray &name) const;
    };

    struct Answer
    {
        Answer(int status = 200, QByteArray body = {}, bool withLength = true)
            : status(status)
            , body(std::move(body))
            , withLength(withLength)
        {
        }
        static Answer held()
        {
            Answer answer;
            answer.hold = true;
            return answer;
        }
        // Reads the request whole and closes the connection without a word.
        static Answer unanswered()
        {
            Answer answer;
            answer.closeUnanswered = true;
            return answer;
        }
        // Starts a body of `declared` bytes and never finishes it.
        static Answer endless(const QByteArray &start, qint64 declared)
        {
            Answer answer{200, start};
            answer.declaredLength = declared;
            answer.keepOpen = true;
            return answer;
        }

        int status;
        QByteArray body;
        bool withLength;
        bool hold = false; // no answer until answerHeld()
        bool closeUnanswered = false;
        // Offers the connection for the client's next request, and reads it.
        bool keepAlive = false;
        // The Content-Length sent in place of the body's size: a larger one
        // with the connection closed after the body makes a truncated download.
        std::optional<qint64> declaredLength;
        // The connection stays open after what was sent: with a larger
        // declared length, a download that never ends.
        bool keepOpen = false;
        QByteArray extraHeaders;
        // A chunked body, one piece per call, ended by an empty piece: sent
        // as fast as the client takes it, or one piece per `every` when set.
        std::function<QByteArray()> stream;
        std::optional<std::chrono::milliseconds> every;
    };

    // Answers every request; without one, the answer put under the request's
    // target in `answers`, or 404.
    std::function<Answer(const Received &)> handler;
    QHash<QByteArray, Answer> answers;
    QList<Received> received;

    HttpResponder();

    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    void close() { m_server.close(); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path) const;

    void answerHeld(const Answer &answer);
    bool heldClosed() const;

    // Body bytes the streams have handed to their sockets.
    qint64 streamed = 0;

private:
    void read(QTcpSocket *socket);
    void write(QTcpSocket *socket, const Answer &answer);
    void startStream(QTcpSocket *socket, const Answer &answer);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_held;
};

/*
 * Declares the HTTP front end, whose state is the options and one listening socket. listen must
 * succeed before port gives a usable number. A connection then passes from accept through readHead
 * and handle to send, which closes it.
 */
#pragma once

#include "StandinOptions.h"

#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A minimal HTTP/1.1 server on 127.0.0.1: one GET per connection, answered and closed.
class StandinServer : public QObject
{
    Q_OBJECT
public:
    explicit StandinServer(const StandinOptions &options, QObject *parent = nullptr);

    bool listen(QString *error);
    quint16 port() const { return m_server.serverPort(); }

private:
    void accept();
    void readHead(QTcpSocket *socket);
    void stopReading(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const QByteArray &head);
    void send(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &extraHeaders = {});

    StandinOptions m_options;
    QTcpServer m_server;
};

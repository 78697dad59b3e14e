#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

// A private X server for one test program: Xvfb on a display it picks itself
// (-displayfd), and the helper programs a test runs on it. Every process is a
// child of the test, stopped by its PID.
class X11TestServer
{
public:
    X11TestServer() = default;
    ~X11TestServer();
    X11TestServer(const X11TestServer &) = delete;
    X11TestServer &operator=(const X11TestServer &) = delete;

    static bool installed(const QString &program);

    // Starts Xvfb with one screen of `size`; false when it is missing or fails.
    bool start(QSize size);
    bool isRunning() const;
    // ":N" while running.
    QByteArray display() const { return m_display; }

    // Starts `program` on this display. `readyLine`, when given, is awaited on
    // its standard output. Null when it does not start (or never gets ready).
    std::unique_ptr<QProcess> launch(const QString &program, const QStringList &arguments,
                                     const QByteArray &readyLine = {});

    void stop();

    // Terminates by PID, then kills after a grace period.
    static void stopProcess(QProcess &process);

private:
    std::unique_ptr<QProcess> m_server;
    QByteArray m_display;
};

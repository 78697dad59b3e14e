#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <QtTest/qtestcase.h>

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

// Runs the QtTest suite `Suite` in an application of type `App` on a private
// X server of `size`, which `server` points at while it runs (null when Xvfb
// could not start: the suite then runs offscreen and skips what needs X).
// The server exists before the application connects and goes after it.
template <typename Suite, typename App>
int runOnPrivateServer(int argc, char **argv, QSize size, X11TestServer *&server)
{
    X11TestServer xserver;
    if (xserver.start(size)) {
        qputenv("DISPLAY", xserver.display());
        qputenv("QT_QPA_PLATFORM", "xcb");
        server = &xserver;
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int status = 0;
    {
        App app(argc, argv);
        Suite test;
        status = QTest::qExec(&test, argc, argv);
    }
    server = nullptr;
    xserver.stop();
    return status;
}

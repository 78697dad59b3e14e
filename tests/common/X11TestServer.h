#pragma once

#include "MissingTool.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <QtTest/qtestcase.h>

#include <functional>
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
    // The server's process id, for waits that follow its work.
    QString processId() const { return m_server ? QString::number(m_server->processId()) : QString(); }

    // Starts `program` on this display. `readyLine`, when given, is awaited on
    // its standard output. Null when it does not start (or never gets ready).
    // `environment` adds to (or overrides) the test's own.
    std::unique_ptr<QProcess> launch(const QString &program, const QStringList &arguments,
                                     const QByteArray &readyLine = {},
                                     const QProcessEnvironment &environment = QProcessEnvironment());

    // The desktop's parts, each returned once it does its job. Null when it
    // does not start or never gets there.
    // A window manager (openbox unless named: fluxbox, icewm, i3, xfwm4,
    // metacity, mutter), managing windows. icewm and fluxbox bring their own
    // taskbars; i3 runs without a bar of its own.
    std::unique_ptr<QProcess> launchWindowManager(const QString &name = QStringLiteral("openbox"));
    // xcompmgr, owning the compositing manager's selection.
    std::unique_ptr<QProcess> launchCompositor();
    // trayer with `arguments`, owning the tray selection.
    std::unique_ptr<QProcess> launchTrayHost(const QStringList &arguments);
    // velbo-dockpanel with `arguments` (see dockpanel.cpp), its window mapped.
    std::unique_ptr<QProcess> launchPanel(const QStringList &arguments);
    // tint2 with the configuration it ships (a bar along the bottom edge).
    // Returned once started; its window follows.
    std::unique_ptr<QProcess> launchTint2();
    // Xfce's settings daemon (xfconfd) on the session bus at `busAddress`,
    // holding `panelLayout` (an xfconf channel file; by default the layout
    // xfce4-panel's package installs) as the panel's settings, so the panel
    // skips its first-start question. Returned once started; it owns its name
    // on the bus a moment later.
    std::unique_ptr<QProcess>
    launchXfconf(const QString &busAddress,
                 const QString &panelLayout = QStringLiteral("/etc/xdg/xfce4/panel/default.xml"));
    // xfce4-panel on the session bus at `busAddress`, where launchXfconf()
    // serves its settings: a panel along the top edge and a launcher dock at
    // the bottom that reserves no space. Returned once started; its windows
    // follow.
    std::unique_ptr<QProcess> launchXfcePanel(const QString &busAddress);
    // Where xfconfd is installed (not on PATH); empty when it is not.
    static QString xfconfDaemon();

    void stop();

    // Terminates by PID, then kills after a grace period.
    static void stopProcess(QProcess &process);

private:
    // Waits for `ready` while `process` runs; stops it when that never comes.
    static std::unique_ptr<QProcess> readyWhen(std::unique_ptr<QProcess> process, const std::function<bool()> &ready);

    std::unique_ptr<QProcess> m_server;
    QByteArray m_display;
    // The helpers' home: the user's own settings change nothing, and what
    // they write on first start goes nowhere else.
    QTemporaryDir m_home;
};

// Skips (or, with CI=true, fails) when the private X server did not start.
#define VELBO_REQUIRE_X11(server)                                                                                      \
    do {                                                                                                               \
        if (!(server) || !(server)->isRunning())                                                                       \
            VELBO_MISSING_TOOL("Xvfb is not installed or did not start");                                              \
    } while (false)

// Skips (or, with CI=true, fails) when `program` is not installed.
#define VELBO_REQUIRE_PROGRAM(program)                                                                                 \
    do {                                                                                                               \
        if (!X11TestServer::installed(QStringLiteral(program)))                                                        \
            VELBO_MISSING_TOOL(program " is not installed");                                                           \
    } while (false)

// Runs the QtTest suite `Suite` in an application of type `App` on a private
// X server of `size`, which `server` points at while it runs (null when Xvfb
// could not start: the suite then runs offscreen and skips what needs X).
// The server exists before the application connects and goes after it.
template<typename Suite, typename App>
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

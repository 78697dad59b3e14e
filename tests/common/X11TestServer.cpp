/*
 * Starts a private Xvfb, then runs window managers, compositors, trays and panels on it as child
 * processes. The server's display name, kept once start() has read it, is what the general
 * launcher puts in each helper's environment, along with a temporary home. Helpers go through that
 * launcher, and those that need more than a started process are then awaited by a line of output,
 * an X selection or a managed window. A helper that fails its wait is stopped and null is
 * returned. Callers own the processes they get, while the server belongs to the object and ends
 * with it.
 */
#include "X11TestServer.h"

#include "WorkProgress.h"
#include "X11Probe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

#include <sys/prctl.h>

namespace {

// Every start is awaited by what the program does when ready (or its end):
// the limit only ends a run that hangs.
constexpr int startTimeoutMs = WorkProgress::hungMs;
// Spent per wait, not per stop: stopProcess() can wait up to three times, so a stubborn launcher
// may take 9 seconds.
constexpr int stopGraceMs = 3000;

// A test that crashes skips its clean-up: its children go with it.
void diesWithParent(QProcess &process)
{
    // Runs in the child between fork and exec, so it must be set before start(). The setting
    // survives the exec but is not inherited by processes the child forks itself.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace

X11TestServer::~X11TestServer()
{
    stop();
}

bool X11TestServer::installed(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool X11TestServer::start(QSize size)
{
    // Covers two cases with one answer: true when a server already runs, false when Xvfb is not
    // installed.
    if (isRunning() || !installed(QStringLiteral("Xvfb")))
        return isRunning();
    m_server = std::make_unique<QProcess>();
    diesWithParent(*m_server);
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->setStandardErrorFile(QProcess::nullDevice());
    // -displayfd 1: Xvfb picks a free display and writes its number to stdout.
    m_server->start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
    if (!m_server->waitForStarted(startTimeoutMs)) {
        m_server.reset();
        return false;
    }
    QByteArray out;
    const QDeadlineTimer deadline(startTimeoutMs);
    // The number may arrive in pieces, so the newline marks it complete: "9" alone could be the
    // start of "99". waitForReadyRead() also returns false when Xvfb exits, which ends the loop
    // before the deadline.
    while (!out.contains('\n') && !deadline.hasExpired() && m_server->waitForReadyRead(int(deadline.remainingTime())))
        out += m_server->readAllStandardOutput();
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    // Empty output does not parse either, so a timeout and an early exit both end here. Output of
    // "99\n" gives 99 and the display ":99".
    if (!ok) {
        stop();
        return false;
    }
    m_display = ':' + QByteArray::number(number);
    return true;
}

bool X11TestServer::isRunning() const
{
    // The display name is set last in start(), so a server still starting up does not count. One
    // that died later fails on its state, though its name is still stored.
    return m_server && m_server->state() == QProcess::Running && !m_display.isEmpty();
}

std::unique_ptr<QProcess> X11TestServer::launch(const QString &program, const QStringList &arguments,
                                                const QByteArray &readyLine, const QProcessEnvironment &environment)
{
    if (!isRunning())
        return nullptr;
    auto process = std::make_unique<QProcess>();
    diesWithParent(*process);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    if (m_home.isValid()) {
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
    }
    // Inserted last so that the caller's values win over the system's, DISPLAY and the home set
    // above.
    env.insert(environment);
    process->setProcessEnvironment(env);
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (!process->waitForStarted(startTimeoutMs))
        return nullptr;
    if (!readyLine.isEmpty()) {
        QByteArray out;
        const QDeadlineTimer deadline(startTimeoutMs);
        // Searches all the output so far, so a ready line split over two reads is still found.
        while (!out.contains(readyLine) && !deadline.hasExpired()
               && process->waitForReadyRead(int(deadline.remainingTime())))
            out += process->readAllStandardOutput();
        if (!out.contains(readyLine)) {
            stopProcess(*process);
            return nullptr;
        }
    }
    return process;
}

std::unique_ptr<QProcess> X11TestServer::launchWindowManager(const QString &name)
{
    QString program = name;
    QStringList arguments;
    if (name == QLatin1String("openbox")) {
        arguments = {QStringLiteral("--sm-disable")};
    } else if (name == QLatin1String("metacity")) {
        arguments = {QStringLiteral("--replace")};
    } else if (name == QLatin1String("xfwm4")) {
        // Its settings come over a session bus, without which it ends.
        program = QStringLiteral("dbus-run-session");
        arguments = {name};
    } else if (name == QLatin1String("mutter")) {
        program = QStringLiteral("dbus-run-session");
        arguments = {name, QStringLiteral("--x11"), QStringLiteral("--replace")};
    } else if (name == QLatin1String("i3")) {
        // No bar, no first-start wizard: the desktop's panel is the test's.
        const QString config = m_home.filePath(QStringLiteral("i3.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write("# i3 config file (v4)\n") < 0)
            return nullptr;
        file.close();
        arguments = {QStringLiteral("-c"), config};
    }
    auto manager = launch(program, arguments);
    if (!manager)
        return nullptr;
    const X11Probe probe(m_display);
    // The manager's exit ends the wait early, so a failed start does not cost the whole timeout.
    if (!probe.isConnected()
        || !probe.awaitWindowManager(startTimeoutMs, [&] { return manager->state() == QProcess::NotRunning; })) {
        stopProcess(*manager);
        return nullptr;
    }
    return manager;
}

std::unique_ptr<QProcess> X11TestServer::launchCompositor()
{
    const X11Probe probe(m_display);
    return readyWhen(launch(QStringLiteral("xcompmgr"), {}),
                     [&] { return probe.isConnected() && probe.selectionOwned("_NET_WM_CM_S0"); });
}

std::unique_ptr<QProcess> X11TestServer::launchTrayHost(const QStringList &arguments)
{
    const X11Probe probe(m_display);
    return readyWhen(launch(QStringLiteral("trayer"), arguments),
                     [&] { return probe.isConnected() && probe.selectionOwned("_NET_SYSTEM_TRAY_S0"); });
}

std::unique_ptr<QProcess> X11TestServer::launchPanel(const QStringList &arguments)
{
    return launch(QStringLiteral(VELBO_DOCKPANEL_PATH), arguments, "mapped");
}

std::unique_ptr<QProcess> X11TestServer::launchTint2()
{
    return launch(QStringLiteral("tint2"), {QStringLiteral("-c"), QStringLiteral("/etc/xdg/tint2/tint2rc")});
}

QString X11TestServer::xfconfDaemon()
{
    // A library folder of its own, per architecture on Debian.
    const QString inside = QStringLiteral("xfce4/xfconf/xfconfd");
    // Searched in order, the first executable found winning: libexec, lib, then folders such as
    // /usr/lib/x86_64-linux-gnu.
    QStringList folders{QStringLiteral("/usr/libexec"), QStringLiteral("/usr/lib")};
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &arch : lib.entryList({QStringLiteral("*-linux-*")}, QDir::Dirs))
        folders.append(lib.filePath(arch));
    for (const QString &folder : std::as_const(folders)) {
        const QFileInfo daemon(QDir(folder).filePath(inside));
        if (daemon.isExecutable())
            return daemon.filePath();
    }
    return {};
}

std::unique_ptr<QProcess> X11TestServer::launchXfconf(const QString &busAddress, const QString &panelLayout)
{
    const QString daemon = xfconfDaemon();
    if (daemon.isEmpty() || !m_home.isValid())
        return nullptr;
    // Must lie under the XDG_CONFIG_HOME that launch() sets, and be filled before the daemon
    // starts.
    const QDir channels(m_home.filePath(QStringLiteral(".config/xfce4/xfconf/xfce-perchannel-xml")));
    const QString layout = channels.filePath(QStringLiteral("xfce4-panel.xml"));
    if (!channels.mkpath(QStringLiteral(".")))
        return nullptr;
    // QFile::copy() refuses to overwrite, so a layout left by an earlier call has to go first.
    QFile::remove(layout);
    if (!QFile::copy(panelLayout, layout))
        return nullptr;
    QProcessEnvironment env;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    return launch(daemon, {}, {}, env);
}

std::unique_ptr<QProcess> X11TestServer::launchXfcePanel(const QString &busAddress)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    // No accessibility bus on the private one: GTK would wait for it.
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    return launch(QStringLiteral("xfce4-panel"), {}, {}, env);
}

std::unique_ptr<QProcess> X11TestServer::readyWhen(std::unique_ptr<QProcess> process,
                                                   const std::function<bool()> &ready)
{
    if (!process)
        return nullptr;
    // The wait ends on readiness or on the process's end, and the second ready() call tells which.
    // qWaitFor() handles events meanwhile, which lets the process state change.
    if (!QTest::qWaitFor([&] { return ready() || process->state() != QProcess::Running; }, startTimeoutMs)
        || !ready()) {
        stopProcess(*process);
        return nullptr;
    }
    return process;
}

void X11TestServer::stop()
{
    // Helpers are not touched here, as their callers hold them. A repeated call finds no server
    // and does nothing, and start() may follow.
    if (m_server)
        stopProcess(*m_server);
    m_server.reset();
    m_display.clear();
}

void X11TestServer::stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // A launcher (dbus-run-session) ends with the program it runs, which its
    // own end would leave running: that program first, by its PID.
    const QString pid = QString::number(process.processId());
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    bool signalled = false;
    if (children.open(QIODevice::ReadOnly)) {
        for (const QByteArray &child : children.readAll().split(' ')) {
            // The list is separated by spaces: "1234 1240 " splits into two PIDs and an empty
            // piece that reads as 0. Zero must be skipped, since kill() would then signal the
            // test's own process group.
            if (const int id = child.trimmed().toInt(); id > 0)
                signalled = ::kill(id, SIGTERM) == 0 || signalled;
        }
    }
    if (signalled && process.waitForFinished(stopGraceMs))
        return;
    // Reached when no child could be signalled or the process outlived its children's signal.
    process.terminate();
    if (!process.waitForFinished(stopGraceMs)) {
        process.kill();
        process.waitForFinished(stopGraceMs);
    }
}

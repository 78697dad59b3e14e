/*
 * Starts a headless Wayland compositor with XWayland on a private bus and drives it as a user
 * would, with a pointer, test windows, a tray bar, Plasma's shell and pictures of the output.
 * start() hands over to one function for each compositor, and these fill the same members: the
 * server process, both displays, the X authority and last the pointer. The rest builds on those
 * members, so it needs a start() that succeeded and no stop() since. clientEnvironment() turns
 * them into a program's environment, and m_failure holds the reason when a start fails.
 */
#include "WaylandSession.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Generous: a loaded machine starts a compositor and XWayland in seconds.
constexpr int startTimeoutMs = 60000;
// For one request to something that already runs: a bus call, a swaymsg command, a picture.
constexpr int commandTimeoutMs = 30000;
// GNOME Shell loads its whole shell before it shows a desktop.
constexpr int gnomeShellTimeoutMs = 120000;
// Used once after the polite signal and once more after the kill, so stopping one process takes
// ten seconds at the worst.
constexpr int stopGraceMs = 5000;

// sway refuses to run as root: it runs as nobody.
constexpr uid_t unprivileged = 65534;

// mutter's options for a headless session of `size` on the Wayland socket
// `socket`, which GNOME Shell takes as its own.
QStringList headlessMutter(QSize size, const QString &socket)
{
    // A size of 1280 by 800 becomes "--virtual-monitor 1280x800". startMutter() appends the
    // command to run, GNOME Shell gets the options as they are.
    return {QStringLiteral("--headless"),        QStringLiteral("--wayland"),
            QStringLiteral("--virtual-monitor"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
            QStringLiteral("--wayland-display"), socket};
}

bool installed(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A short write counts as a failure, so that no program starts on half a configuration.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A test that crashes skips its clean-up: its children go with it.
void diesWithParent(QProcess &process)
{
    // Runs in the child between fork and exec, so it has to be set before the process is started.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// The output of `process` until `line` comes (true) or it ends or the
// deadline passes (false); what it read is appended to `out`.
bool awaitLine(QProcess &process, const QByteArray &line, QByteArray &out, int timeoutMs)
{
    // The search runs over all that was gathered, so a line that comes in two pieces is still
    // found.
    const QDeadlineTimer deadline(timeoutMs);
    while (!out.contains(line)) {
        // Bytes that have already arrived are taken before the deadline or the end of the process
        // counts: a line printed just before an exit is not lost.
        if (process.bytesAvailable() == 0
            && (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime()))))
            return false;
        out += process.readAllStandardOutput();
    }
    return true;
}

// The name XWayland's access list is given, so it is that of the effective user, under which the
// test connects.
QString userName()
{
    const passwd *user = ::getpwuid(::geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

// Whether an X client can connect, which covers both a server that listens and an authority it
// accepts.
bool xDisplayAnswers(const QByteArray &display, const QString &authority)
{
    // libxcb finds the authority file through the test's own environment. With none to use, the
    // variable stays as it is.
    if (!authority.isEmpty())
        qputenv("XAUTHORITY", QFile::encodeName(authority));
    // xcb_connect returns an object even when it fails: the error is asked for separately, and the
    // object is released either way.
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    const bool ok = !xcb_connection_has_error(c);
    xcb_disconnect(c);
    return ok;
}

} // namespace

// The pointer device of a session, whichever way the compositor takes input.
class WaylandPointer
{
public:
    // The session holds its device through this type, so the destructor is virtual: it ends the
    // tool process or the bus connection behind it.
    virtual ~WaylandPointer() = default;
    // `at` counts from the top left corner of the output. Both calls return false when the device
    // did not take the command.
    virtual bool move(QPoint at) = 0;
    virtual bool button(quint32 code, bool down) = 0;
};

namespace {

// velbo-wlpointer: a client that makes a device through the compositor's
// virtual input protocol.
class ToolPointer final : public WaylandPointer
{
public:
    // The tool is told which protocol to use and prints "ready" once it can take commands.
    // isReady() tells the caller whether that came in time; the object exists either way.
    ToolPointer(const QString &protocol, const QProcessEnvironment &environment)
    {
        diesWithParent(m_process);
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(VELBO_WLPOINTER_PATH), {protocol});
        QByteArray out;
        // Both waits have the full limit: first for the process to start, then for its line.
        m_ready = m_process.waitForStarted(startTimeoutMs) && awaitLine(m_process, "ready\n", out, startTimeoutMs);
    }
    ~ToolPointer() override { WaylandSession::stopProcess(m_process); }

    bool isReady() const { return m_ready; }

    bool move(QPoint at) override { return command(QStringLiteral("move %1 %2").arg(at.x()).arg(at.y())); }
    // The code goes out unchanged as a decimal number, after "press" or "release".
    bool button(quint32 code, bool down) override
    {
        return command(QStringLiteral("%1 %2").arg(down ? QLatin1String("press") : QLatin1String("release")).arg(code));
    }

private:
    // One line goes out and one "done" comes back before this returns, so commands reach the
    // compositor in the order they were given and do not overlap.
    bool command(const QString &line)
    {
        // A tool that has ended would leave the wait below without an answer, so it is asked for
        // first.
        if (!m_ready || m_process.state() != QProcess::Running)
            return false;
        m_process.write(line.toLatin1() + '\n');
        QByteArray out;
        return awaitLine(m_process, "done\n", out, commandTimeoutMs);
    }

    QProcess m_process;
    bool m_ready = false;
};

// mutter's remote desktop session over the session bus: relative motion
// needs no screen cast, so the pointer goes to the top left corner first
// (the output's edge stops it) and from there by the difference.
class RemoteDesktopPointer final : public WaylandPointer
{
public:
    // Opens the session in steps that build on each other: the service has a name on the bus, it
    // creates a session object, the session starts, the pointer goes to its corner. m_ready is set
    // after the last; a step that fails returns early and leaves its reason in m_failure.
    RemoteDesktopPointer(const QString &busAddress, QSize size)
        : m_bus(busAddress, QStringLiteral("velbo-remote-desktop"))
        , m_size(size)
    {
        const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
        // mutter owns the name a moment after it came up.
        if (!QTest::qWaitFor([&] { return m_bus.connection.interface()->isServiceRegistered(service).value(); },
                             startTimeoutMs)) {
            m_failure = QStringLiteral("no one owns ") + service;
            return;
        }
        const QDBusMessage created = m_bus.connection.call(
            QDBusMessage::createMethodCall(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service,
                                           QStringLiteral("CreateSession")),
            QDBus::Block, commandTimeoutMs);
        // The reply must carry the path of the new session, without which no later call has an
        // object to go to.
        if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) {
            m_failure = created.errorMessage();
            return;
        }
        m_session = qvariant_cast<QDBusObjectPath>(created.arguments().constFirst()).path();
        // Motion is taken by a started session, so the corner comes second.
        if (!call(QStringLiteral("Start"), {}) || !toCorner())
            return;
        m_ready = true;
    }

    bool isReady() const { return m_ready; }
    const QString &failure() const { return m_failure; }

    // Sends the way from the last position: after a move to (300, 200), one to (320, 190) goes out
    // as (20, -10). The target must lie on the output, or its edge stops the pointer while m_at
    // says otherwise.
    bool move(QPoint at) override
    {
        const QPoint by = at - m_at;
        if (!call(QStringLiteral("NotifyPointerMotionRelative"), {double(by.x()), double(by.y())}))
            return false;
        // Set after the call succeeded, so a refused motion does not shift the moves that follow.
        m_at = at;
        return true;
    }

    bool button(quint32 code, bool down) override
    {
        // The cast decides the D-Bus type: an int is sent as a signed number, a quint32 would be
        // sent as an unsigned one and not match the method.
        return call(QStringLiteral("NotifyPointerButton"), {int(code), down});
    }

private:
    bool toCorner()
    {
        m_at = {};
        // Twice the size reaches the corner from anywhere: on 1280 by 800 the motion is (-2560,
        // -1600), and the edges hold the pointer at (0, 0).
        return call(QStringLiteral("NotifyPointerMotionRelative"), {-2.0 * m_size.width(), -2.0 * m_size.height()});
    }

    // Calls a method of the session object and waits for the reply, since a refused call is known
    // from its reply alone. The method's name goes into the failure text.
    bool call(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), m_session,
                                           QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
        message.setArguments(arguments);
        const QDBusMessage reply = m_bus.connection.call(message, QDBus::Block, commandTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            m_failure = method + QStringLiteral(": ") + reply.errorMessage();
            return false;
        }
        return true;
    }

    BusClient m_bus;
    QSize m_size;
    QString m_session;
    QString m_failure;
    QPoint m_at;
    bool m_ready = false;
};

} // namespace

WaylandSession::WaylandSession() = default;

WaylandSession::~WaylandSession()
{
    // Stopped here, before the members are destroyed: the programs end while the folder with their
    // sockets and files still stands.
    stop();
}

// A name for messages and not for starting: KWin's program is kwin_wayland.
QString WaylandSession::name(Compositor compositor)
{
    switch (compositor) {
    case Compositor::sway:
        return QStringLiteral("sway");
    case Compositor::mutter:
        return QStringLiteral("mutter");
    case Compositor::kwin:
        return QStringLiteral("kwin");
    case Compositor::gnome:
        return QStringLiteral("gnome-shell");
    }
    return {};
}

// Names the first thing that is missing, or returns an empty text when the compositor can run. It
// starts nothing, so a test can ask before it decides to skip.
QString WaylandSession::missing(Compositor compositor)
{
    // Needed under each compositor, as are the pointer tool and Qt's Wayland plugin checked after
    // the programs.
    QStringList programs{QStringLiteral("Xwayland"), QStringLiteral("xhost")};
    switch (compositor) {
    case Compositor::sway:
        programs << QStringLiteral("sway") << QStringLiteral("swaymsg");
        break;
    case Compositor::mutter:
        programs << QStringLiteral("mutter");
        break;
    case Compositor::kwin:
        programs << QStringLiteral("kwin_wayland");
        break;
    case Compositor::gnome:
        programs << QStringLiteral("gnome-shell");
        break;
    }
    for (const QString &program : std::as_const(programs)) {
        if (!installed(program))
            return program + QStringLiteral(" is not installed");
    }
    if (!QFileInfo(QStringLiteral(VELBO_WLPOINTER_PATH)).isExecutable())
        return QStringLiteral("velbo-wlpointer was not built (libwayland-client missing)");
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                           + QStringLiteral("/platforms/libqwayland-generic.so")))
        return QStringLiteral("Qt's Wayland platform is not installed");
    return {};
}

// Keeps the reason with the end of the compositor's log and tears down whatever was started.
// stop() leaves m_failure alone. The result is false, so a start function can return the call
// itself.
bool WaylandSession::fail(const QString &why)
{
    m_failure = why;
    const QString log = compositorLog();
    if (!log.isEmpty())
        m_failure += QStringLiteral("\n--- compositor's log ---\n") + log.right(4000);
    stop();
    return false;
}

// Both output streams of the compositor end up in this file. Besides serving failure texts it is
// how the start of GNOME Shell is followed.
QString WaylandSession::compositorLog() const
{
    QFile log(m_dir.filePath(QStringLiteral("compositor.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll());
}

// A session object can be started again: the old session is stopped first, then its failure text
// is cleared. The start functions return true with a pointer in place, or false with the reason
// set and everything stopped.
bool WaylandSession::start(Compositor compositor, QSize size)
{
    stop();
    m_failure.clear();
    // Set before the first check that can fail, since later messages and the choice of a
    // screenshot method go by it.
    m_compositor = compositor;
    m_size = size;
    if (const QString why = missing(compositor); !why.isEmpty())
        return fail(why);
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    // XWayland's sockets: a fresh machine may have none of X's folder yet,
    // and an unprivileged compositor could not make it as X needs it.
    const QByteArray sockets = "/tmp/.X11-unix";
    // The umask cuts the mode given to mkdir, so chmod sets it in full. This happens just when the
    // folder was made here; one that exists keeps its mode.
    if (::mkdir(sockets.constData(), 01777) == 0)
        ::chmod(sockets.constData(), 01777);
    if (!m_bus.start())
        return fail(QStringLiteral("dbus-daemon is not installed or did not start"));
    switch (compositor) {
    case Compositor::sway:
        return startSway(size);
    case Compositor::mutter:
        return startMutter(size);
    case Compositor::kwin:
        return startKWin(size);
    case Compositor::gnome:
        return startGnomeShell(size);
    }
    return false;
}

// Starts the program with its output in the log, and returns null when it does not start. A
// program that starts and ends soon after is still returned: the waits in the start functions look
// at its state.
std::unique_ptr<QProcess> WaylandSession::startCompositorProcess(const QString &program, const QStringList &arguments,
                                                                 const QProcessEnvironment &environment,
                                                                 bool asUnprivileged)
{
    auto process = std::make_unique<QProcess>();
    if (asUnprivileged) {
        // The groups go first and the user last, as a process that is no longer root may not
        // change the others. If a step fails the child ends at once and does not run the
        // compositor as root; _exit leaves the exit handlers copied from the test alone.
        process->setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(unprivileged) != 0 || ::setuid(unprivileged) != 0)
                ::_exit(126);
            // A change of user clears the parent-death signal: set it after.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
    } else {
        diesWithParent(*process);
    }
    process->setProcessEnvironment(environment);
    // Opening for standard output empties the file, so each start has a fresh log; standard error
    // is then appended to the same file.
    process->setStandardOutputFile(m_dir.filePath(QStringLiteral("compositor.log")));
    process->setStandardErrorFile(m_dir.filePath(QStringLiteral("compositor.log")), QIODevice::Append);
    process->start(program, arguments);
    if (!process->waitForStarted(startTimeoutMs))
        return nullptr;
    return process;
}

// Writes sway's files, starts it, and waits in turn for its IPC socket, its Wayland socket,
// XWayland's display and the pointer device. Each stage gives the next what it needs: the IPC
// socket is what lets the test run a command inside sway and so learn the display.
bool WaylandSession::startSway(QSize size)
{
    // Everything sway reads or writes is its user's.
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString config = m_dir.filePath(QStringLiteral("sway.conf"));
    // For 1280 by 800 the first line reads "output HEADLESS-1 resolution 1280x800 position 0 0",
    // which puts the output's corner at the origin that pointer positions count from.
    const QByteArray configText = QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0\n"
                                                 "xwayland enable\n"
                                                 "default_border none\n")
                                      .arg(size.width())
                                      .arg(size.height())
                                      .toUtf8()
        // The test's X windows stand where they ask to.
        + (m_tilesXWindows ? QByteArray() : QByteArray("for_window [shell=\"xwayland\"] floating enable\n"));
    if (!QDir().mkpath(runtime) || !QDir().mkpath(home) || !writeFile(config, configText))
        return fail(QStringLiteral("cannot write the compositor's files"));
    // The temporary folder itself is handed over too: it is open to its owner alone, and without
    // it sway could not reach what lies inside. When the test is not root, sway runs as the same
    // user and nothing changes hands.
    for (const QString &path : {m_dir.path(), runtime, home, config}) {
        if (::geteuid() == 0 && ::chown(QFile::encodeName(path).constData(), unprivileged, unprivileged) != 0)
            return fail(QStringLiteral("cannot hand %1 to the compositor's user").arg(path));
    }
    ::chmod(QFile::encodeName(runtime).constData(), 0700);

    // The variables of a desktop the tests may run on are dropped, so that neither sway nor what
    // it starts finds its way there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *inherited : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(inherited));
    env.insert(QStringLiteral("HOME"), home);
    // sway makes its IPC and Wayland sockets in this folder, and the searches below look there.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // No screen and no input device is needed: the backend is headless, and wlroots is told to
    // accept that there is nothing to read input from.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    // No GPU: the software renderer.
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    m_server = startCompositorProcess(QStringLiteral("sway"), {QStringLiteral("-c"), config}, env, ::geteuid() == 0);
    if (!m_server)
        return fail(QStringLiteral("sway did not start"));

    // Ready once its IPC answers: by then its Wayland socket is listening.
    const QDir runtimeDir(runtime);
    QString ipc;
    // The condition is also true when sway has ended, which stops the wait at once instead of
    // after the whole limit. The state checked afterwards tells that case from a real answer.
    const bool answered = QTest::qWaitFor(
        [&] {
            if (m_server->state() != QProcess::Running)
                return true;
            // Sockets are listed under the System filter. The name holds numbers that differ from
            // run to run, so it is found by its pattern.
            const QStringList found = runtimeDir.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
            if (found.isEmpty())
                return false;
            ipc = runtimeDir.filePath(found.first());
            QProcess swaymsg;
            swaymsg.start(QStringLiteral("swaymsg"),
                          {QStringLiteral("-s"), ipc, QStringLiteral("-t"), QStringLiteral("get_version")});
            // The socket's file can be there before anything answers on it, so each try asks for
            // the version and counts an exit status of zero.
            return swaymsg.waitForFinished(commandTimeoutMs) && swaymsg.exitCode() == 0;
        },
        startTimeoutMs);
    if (!answered || m_server->state() != QProcess::Running)
        return fail(QStringLiteral("sway did not come up"));
    const QStringList sockets = runtimeDir.entryList({QStringLiteral("wayland-*")}, QDir::System);
    for (const QString &socket : sockets) {
        // The lock file beside the socket matches the pattern too. The full path is kept, not the
        // name, because clients get a runtime folder of their own and would look for a bare name
        // there.
        if (!socket.endsWith(QLatin1String(".lock")))
            m_waylandDisplay = runtimeDir.filePath(socket);
    }
    if (m_waylandDisplay.isEmpty())
        return fail(QStringLiteral("sway has no Wayland socket"));

    // XWayland's display, as sway hands it to what it runs; XWayland lets
    // only its own user in until that user lets the test's in.
    const QString displayFile = runtimeDir.filePath(QStringLiteral("display"));
    QProcess swaymsg;
    // The chain writes the file when xhost has succeeded, so the file also says that the test's
    // user is let in. It is written under another name and then renamed, and so is complete as
    // soon as it can be seen.
    swaymsg.start(QStringLiteral("swaymsg"),
                  {QStringLiteral("-s"), ipc, QStringLiteral("exec"),
                   QStringLiteral("xhost +si:localuser:%2 >/dev/null && echo \"$DISPLAY\" > %1.part && mv %1.part %1")
                       .arg(displayFile, userName())});
    // A zero status says that sway took the command, not that the command has finished; the wait
    // for the file covers that.
    if (!swaymsg.waitForFinished(commandTimeoutMs) || swaymsg.exitCode() != 0)
        return fail(QStringLiteral("sway did not run a command"));
    // The wait also ends when sway does, so the file is asked for once more.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(displayFile) || m_server->state() != QProcess::Running; },
                         startTimeoutMs)
        || !QFileInfo::exists(displayFile))
        return fail(QStringLiteral("sway ran no command"));
    QFile file(displayFile);
    if (file.open(QIODevice::ReadOnly))
        m_xDisplay = file.readAll().trimmed();
    // Without XWayland the shell writes an empty line, which fails here; a display reads like
    // ":0".
    if (!m_xDisplay.startsWith(':'))
        return fail(QStringLiteral("sway runs no XWayland"));
    // awaitXDisplay() has already set the reason and stopped the session.
    if (!awaitXDisplay())
        return false;

    // Made after both displays are known, since clientEnvironment() reads them.
    auto pointer = std::make_unique<ToolPointer>(QStringLiteral("wlr"), clientEnvironment());
    if (!pointer->isReady())
        return fail(QStringLiteral("no virtual pointer on sway"));
    // The socket is kept for swayTree(). The pointer is handed over last, because isRunning()
    // takes it as the sign of a complete start.
    m_swaySocket = ipc;
    m_pointer = std::move(pointer);
    return true;
}

// The base for the compositors that run as the test's own user. Settings, data and cache all point
// into the session's folder, so the user's own are neither read nor changed.
QProcessEnvironment WaylandSession::compositorEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *inherited : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SWAYSOCK", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(inherited));
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("home/.cache")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    return env;
}

bool WaylandSession::makeFolders()
{
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(runtime) || !QDir().mkpath(m_dir.filePath(QStringLiteral("home/.config"))))
        return fail(QStringLiteral("cannot write the compositor's files"));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    return true;
}

// Waits for the file that the command given to the compositor writes, and splits it into lines.
// The text ":1\n/run/auth\n" gives ":1", "/run/auth" and an empty last entry: display first,
// authority second.
bool WaylandSession::awaitSessionFile(const QString &path, QStringList &lines)
{
    // The file appears by a rename, so once it exists it can be read in full. Its existence is
    // checked again because the wait also ends with the compositor.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(path) || m_server->state() != QProcess::Running; },
                         startTimeoutMs)
        || !QFileInfo::exists(path))
        return fail(QStringLiteral("%1 ran nothing").arg(name(m_compositor)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(path));
    lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    return true;
}

// mutter tells its displays through a command it runs itself: the command writes them to a file,
// and this reads them back. The Wayland socket needs no search, as its name is given on the
// command line.
bool WaylandSession::startMutter(QSize size)
{
    if (!makeFolders())
        return false;
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    // A fixed name is enough: the runtime folder belongs to this session, so no other socket can
    // have it.
    const QString socket = QStringLiteral("velbo-wayland");
    const QString sessionFile = m_dir.filePath(QStringLiteral("session"));
    // mutter runs the command with XWayland's display and its authority, and
    // ends when it does: it stays until mutter (its parent) goes.
    const QString command = QStringLiteral("printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > %1.part && mv %1.part "
                                           "%1; exec tail --pid=$PPID -f /dev/null")
                                .arg(sessionFile);
    // The double dash ends mutter's own options, and what follows is the command. In its text
    // arg() fills each %1 with the file's path and leaves the %s marks for printf.
    m_server = startCompositorProcess(
        QStringLiteral("mutter"),
        headlessMutter(size, socket)
            + QStringList{QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), command},
        compositorEnvironment(), false);
    if (!m_server)
        return fail(QStringLiteral("mutter did not start"));
    QStringList lines;
    if (!awaitSessionFile(sessionFile, lines))
        return false;
    m_waylandDisplay = QDir(runtime).filePath(socket);
    // value() gives an empty text for a line that is not there, so a short file ends in the check
    // for the colon and not in a bad access.
    m_xDisplay = lines.value(0).toLocal8Bit();
    m_xAuthority = lines.value(1);
    if (!m_xDisplay.startsWith(':'))
        return fail(QStringLiteral("mutter runs no XWayland"));
    if (!awaitXDisplay())
        return false;
    // The last step, as it fills m_pointer and with that makes the session count as running.
    return useRemoteDesktopPointer(size);
}

// Follows the same course as startMutter(), with three differences: the program is a copy, the
// test gets a desktop entry that lets it take pictures, and the pointer comes from the tool and
// not from a remote desktop session.
bool WaylandSession::startKWin(QSize size)
{
    if (!makeFolders())
        return false;
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    const QString socket = QStringLiteral("velbo-wayland");
    const QString sessionFile = m_dir.filePath(QStringLiteral("session"));
    // The binary's file capabilities keep it from starting in a container: a
    // copy has none.
    const QString kwin = m_dir.filePath(QStringLiteral("kwin_wayland"));
    // The copy keeps the permission bits of the original, so it can be run, and it goes away with
    // the session's folder.
    if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")), kwin))
        return fail(QStringLiteral("cannot copy kwin_wayland"));
    // KWin takes pictures of the output only for programs whose desktop
    // entry asks for it; the test's own is one.
    const QString applications = m_dir.filePath(QStringLiteral("home/.local/share/applications"));
    // Exec has the test's path with its links resolved, which is the path the system reports for
    // the running program.
    const QByteArray entry =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=velbo-test\nExec=\"%1\"\n"
                       "NoDisplay=true\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n")
            .arg(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
            .toUtf8();
    // This is the applications folder under the XDG_DATA_HOME that compositorEnvironment() sets,
    // so KWin finds the entry; it is written before KWin starts.
    if (!QDir().mkpath(applications) || !writeFile(applications + QStringLiteral("/velbo-test.desktop"), entry))
        return fail(QStringLiteral("cannot write the test's desktop entry"));
    QProcessEnvironment env = compositorEnvironment();
    // Fake input for the pointer, without a desktop to ask the user.
    env.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    // KWin runs what it is given once XWayland is up, with its display.
    const QString command =
        QStringLiteral("sh -c 'printf \"%s\\n%s\\n\" \"$DISPLAY\" \"$XAUTHORITY\" > %1.part && mv %1.part %1'")
            .arg(sessionFile);
    // The command goes in as a single argument, which is why it carries its own quotes around the
    // script. It may end once the file is written: KWin goes on without it, so nothing has to keep
    // it alive.
    m_server = startCompositorProcess(
        kwin,
        {QStringLiteral("--virtual"), QStringLiteral("--xwayland"), QStringLiteral("--width"),
         QString::number(size.width()), QStringLiteral("--height"), QString::number(size.height()),
         QStringLiteral("--socket"), socket, QStringLiteral("--no-lockscreen"), QStringLiteral("--no-global-shortcuts"),
         QStringLiteral("--no-kactivities"), command},
        env, false);
    if (!m_server)
        return fail(QStringLiteral("KWin did not start"));
    QStringList lines;
    if (!awaitSessionFile(sessionFile, lines))
        return false;
    // Built from the fixed name and the runtime folder, again as a full path for clients that have
    // another runtime folder.
    m_waylandDisplay = QDir(runtime).filePath(socket);
    m_xDisplay = lines.value(0).toLocal8Bit();
    m_xAuthority = lines.value(1);
    if (!m_xDisplay.startsWith(':'))
        return fail(QStringLiteral("KWin runs no XWayland"));
    if (!awaitXDisplay())
        return false;
    // The same tool as under sway, told to use KWin's protocol; it needs the permission variable
    // set above.
    auto pointer = std::make_unique<ToolPointer>(QStringLiteral("kwin"), clientEnvironment());
    if (!pointer->isReady())
        return fail(QStringLiteral("no fake input on KWin"));
    m_pointer = std::move(pointer);
    return true;
}

// Brings up GNOME Shell on two buses, finds its displays from outside, wakes XWayland, closes the
// overview and then makes the pointer. The overview must be gone first, since it would take the
// clicks meant for windows.
bool WaylandSession::startGnomeShell(QSize size)
{
    if (!makeFolders())
        return false;
    // Where the machine looks run by systemd (/run/systemd/seats) the shell
    // asks logind on the system bus for its session and aborts when the bus
    // is not there; on a bus of its own, with no logind, it goes on without.
    if (!m_systemBus.start())
        return fail(QStringLiteral("dbus-daemon did not start for GNOME Shell's system bus"));
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    const QString socket = QStringLiteral("velbo-wayland");
    // The remote desktop pointer starts from the top left corner, where the
    // hot corner would open the overview. Settings in a file of their own:
    // the bus starts no settings service.
    const QString settings = m_dir.filePath(QStringLiteral("home/.config/glib-2.0/settings"));
    // GLib's keyfile backend reads this file under XDG_CONFIG_HOME; the GSETTINGS_BACKEND variable
    // below selects that backend.
    if (!QDir().mkpath(settings)
        || !writeFile(settings + QStringLiteral("/keyfile"),
                      "[org/gnome/desktop/interface]\nenable-hot-corners=false\n"))
        return fail(QStringLiteral("cannot write GNOME Shell's settings"));
    QProcessEnvironment env = compositorEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemBus.address());
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    // The options are mutter's, without a command behind them.
    m_server = startCompositorProcess(QStringLiteral("gnome-shell"), headlessMutter(size, socket), env, false);
    if (!m_server)
        return fail(QStringLiteral("gnome-shell did not start"));
    // The shell runs no command of ours: XWayland's display is in its log,
    // and its authority in the file mutter writes in the runtime folder.
    static const QRegularExpression displayLine(QStringLiteral("Using public X11 display (:\\d+)"));
    const QDir runtimeDir(runtime);
    // Two things have to turn up, in no fixed order: the display in the log and the authority
    // file. Both members are filled in the same try, so neither is set without the other.
    const bool found = QTest::qWaitFor(
        [&] {
            if (m_server->state() != QProcess::Running)
                return true;
            // The log is read anew for each try. A line with "Using public X11 display :0" gives
            // ":0".
            const QRegularExpressionMatch match = displayLine.match(compositorLog());
            // The name begins with a dot, so hidden files must be asked for.
            const QStringList authorities =
                runtimeDir.entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
            if (!match.hasMatch() || authorities.isEmpty())
                return false;
            m_xDisplay = match.captured(1).toLatin1();
            m_xAuthority = runtimeDir.filePath(authorities.constFirst());
            return true;
        },
        gnomeShellTimeoutMs);
    // As with sway, the wait is also over when the shell has ended, which the state shows.
    if (!found || m_server->state() != QProcess::Running)
        return fail(QStringLiteral("GNOME Shell runs no XWayland"));
    m_waylandDisplay = runtimeDir.filePath(socket);
    // XWayland starts on the first X client.
    if (!awaitXDisplay())
        return false;
    if (!closeOverview())
        return false;
    // GNOME Shell is built on mutter and offers the same remote desktop service on the session's
    // bus.
    return useRemoteDesktopPointer(size);
}

// Asks for the overview's state and sets it to closed until the shell says that it is closed.
// Works on the bus alone, since there is no pointer yet at this point of the start.
bool WaylandSession::closeOverview()
{
    // The shell shows its overview once it has started, and a click there
    // lands on the overview, not on a window.
    BusClient bus(m_bus.address(), QStringLiteral("velbo-gnome-shell"));
    // Get and Set begin with the same two arguments, the interface and the property; for Set the
    // caller appends the new value.
    const auto property = [&](const QString &method) {
        return QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"), method)
            << QStringLiteral("org.gnome.Shell") << QStringLiteral("OverviewActive");
    };
    // Shown while it still opens or closes.
    const auto overviewShows = [&] {
        // No answer counts as shown, so the wait goes on while the shell is not on the bus yet.
        const QDBusMessage reply = bus.connection.call(property(QStringLiteral("Get")), QDBus::Block, commandTimeoutMs);
        return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
            || qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
    };
    // Each try goes one step further: wait for the shell's line in the log, then look at the
    // overview, then ask it to close. The request itself does not end the wait; the next try has
    // to find the overview closed.
    const bool closed = QTest::qWaitFor(
        [&] {
            if (m_server->state() != QProcess::Running)
                return true;
            if (!compositorLog().contains(QLatin1String("GNOME Shell started")))
                return false;
            if (!overviewShows())
                return true;
            // The reply is not looked at, because the state read in the next try tells whether it
            // worked.
            bus.connection.call(property(QStringLiteral("Set")) << QVariant::fromValue(QDBusVariant(false)),
                                QDBus::Block, commandTimeoutMs);
            return false;
        },
        gnomeShellTimeoutMs);
    // The shell may have ended during the wait, which the condition reports as true.
    if (!closed || m_server->state() != QProcess::Running)
        return fail(QStringLiteral("GNOME Shell did not start or did not close its overview"));
    return true;
}

// Takes a picture through the shell's own service, which writes it to a file that is then loaded.
// The result is a null image when the name cannot be had, the shell refuses, or the file cannot be
// read.
QImage WaylandSession::gnomeShellScreenshot()
{
    // The shell takes pictures for the programs it knows by their bus name
    // only: the test's connection takes one, and the shell learns of its new
    // owner a moment later.
    BusClient bus(m_bus.address(), QStringLiteral("velbo-screenshot"));
    // Without the name the shell would turn each request down, so there is nothing to try.
    if (!bus.connection.registerService(QStringLiteral("org.gnome.Screenshot")))
        return {};
    const QString path = m_dir.filePath(QStringLiteral("screenshot.png"));
    // An earlier picture is removed, so that it cannot be taken for the new one if the shell
    // writes nothing.
    QFile::remove(path);
    QDBusMessage reply;
    const bool answered = QTest::qWaitFor(
        [&] {
            // The arguments are: no pointer in the picture, no flash, and the file to write.
            reply = bus.connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell.Screenshot"),
                                                                       QStringLiteral("/org/gnome/Shell/Screenshot"),
                                                                       QStringLiteral("org.gnome.Shell.Screenshot"),
                                                                       QStringLiteral("Screenshot"))
                                            << false << false << path,
                                        QDBus::Block, commandTimeoutMs);
            // A denial means that the shell has not seen the new owner of the name yet, so the
            // call is repeated. Another reply, good or bad, ends the wait and is judged below.
            return reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.AccessDenied");
        },
        commandTimeoutMs);
    // The first value of the reply says whether the picture was taken.
    if (!answered || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
        || !reply.arguments().constFirst().toBool())
        return {};
    // The same format as kwinScreenshot() gives.
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Shared by mutter and GNOME Shell. The device has its own reason for failing, which is put into
// the session's failure text before the device is dropped.
bool WaylandSession::useRemoteDesktopPointer(QSize size)
{
    // mutter's, and so GNOME Shell's, own API for input from afar.
    auto pointer = std::make_unique<RemoteDesktopPointer>(m_bus.address(), size);
    if (!pointer->isReady())
        return fail(QStringLiteral("no remote desktop session on %1: %2").arg(name(m_compositor), pointer->failure()));
    m_pointer = std::move(pointer);
    return true;
}

// A real connection is the test, so the display, the server and the authority are proved together.
// Where XWayland waits for its first client, these tries are what starts it.
bool WaylandSession::awaitXDisplay()
{
    // The connection is tried once more after the wait, since the wait also ends when the
    // compositor does.
    if (!QTest::qWaitFor(
            [&] { return xDisplayAnswers(m_xDisplay, m_xAuthority) || m_server->state() != QProcess::Running; },
            startTimeoutMs)
        || !xDisplayAnswers(m_xDisplay, m_xAuthority))
        return fail(QStringLiteral("XWayland does not answer on %1").arg(QString::fromLatin1(m_xDisplay)));
    return true;
}

// Ends things in the reverse order of their start: the pointer while its compositor still runs,
// the compositor while its buses still stand, then the buses. The displays are cleared so that no
// later client is sent to a dead session. The folder and m_failure stay, so logs and reasons can
// still be read. It may be called with nothing running.
void WaylandSession::stop()
{
    m_pointer.reset();
    if (m_server)
        stopProcess(*m_server);
    m_server.reset();
    m_systemBus.stop();
    m_bus.stop();
    m_waylandDisplay.clear();
    m_xDisplay.clear();
    m_xAuthority.clear();
    m_swaySocket.clear();
}

// While a start function is at work the pointer is still missing, so the session does not count as
// running and launch() refuses to start programs.
bool WaylandSession::isRunning() const
{
    return m_server && m_server->state() == QProcess::Running && m_pointer;
}

// Zero when no compositor is held.
qint64 WaylandSession::processId() const
{
    return m_server ? m_server->processId() : 0;
}

// Takes `base` and lays the session's values over it, so a caller can pass settings of its own for
// other variables. The displays must be known before it is called.
QProcessEnvironment WaylandSession::clientEnvironment(const QProcessEnvironment &base) const
{
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_xDisplay));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // Under sway there is no authority file, as xhost lets the user in; one inherited from the
    // machine's desktop must not reach the client.
    if (m_xAuthority.isEmpty())
        env.remove(QStringLiteral("XAUTHORITY"));
    else
        env.insert(QStringLiteral("XAUTHORITY"), m_xAuthority);
    // The clients' own runtime folder: the compositor's is its user's.
    const QString runtime = m_dir.filePath(QStringLiteral("client-runtime"));
    // True also when the folder is there from an earlier call.
    if (QDir().mkpath(runtime))
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Programs choose their platform themselves, as on a desktop. A caller that needs Wayland sets
    // the variable after this call, as launchWindow() does.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Starts a program in the session and, when given a line to wait for, returns once it has been
// printed. Null stands for a session that is not running, a program that did not start, or a line
// that did not come.
std::unique_ptr<QProcess> WaylandSession::launch(const QString &program, const QStringList &arguments,
                                                 const QByteArray &readyLine)
{
    if (!isRunning())
        return nullptr;
    auto process = std::make_unique<QProcess>();
    diesWithParent(*process);
    process->setProcessEnvironment(clientEnvironment());
    // Standard output stays a pipe to the caller, which the ready line is read from.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (!process->waitForStarted(startTimeoutMs))
        return nullptr;
    if (!readyLine.isEmpty()) {
        QByteArray out;
        // What was printed up to the ready line is taken out of the pipe here and dropped, so the
        // caller reads what comes later.
        if (!awaitLine(*process, readyLine, out, startTimeoutMs)) {
            stopProcess(*process);
            return nullptr;
        }
    }
    return process;
}

bool WaylandSession::moveTo(QPoint at)
{
    // False also when no session runs, since there is no pointer then.
    return m_pointer && m_pointer->move(at);
}

bool WaylandSession::press(quint32 button)
{
    return m_pointer && m_pointer->button(button, true);
}

bool WaylandSession::release(quint32 button)
{
    return m_pointer && m_pointer->button(button, false);
}

// Each step waits for the compositor's answer, so the press lands where the move ended. The first
// step that fails ends the click.
bool WaylandSession::click(QPoint at, quint32 button)
{
    return moveTo(at) && press(button) && release(button);
}

WaylandSession::ClickTarget::~ClickTarget()
{
    // A target can be destroyed before it has a process, when the launch breaks off early.
    if (m_process)
        WaylandSession::stopProcess(*m_process);
}

// All presses since the start, not just the new ones: output is gathered in m_output and read
// through from the beginning each time. A line that was cut between two reads is whole on the next
// call. The line "press 640 400" gives the point (640, 400); lines of another shape are passed
// over.
QList<QPoint> WaylandSession::ClickTarget::presses()
{
    m_output += m_process->readAllStandardOutput();
    QList<QPoint> out;
    for (const QByteArray &line : m_output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "press")
            out.append(QPoint(words[1].toInt(), words[2].toInt()));
    }
    return out;
}

// Returns once a click at `probe` has been reported back by the window. Those trial clicks stay in
// presses(), so a test counts from the size it finds after the launch.
std::unique_ptr<WaylandSession::ClickTarget> WaylandSession::launchClickTarget(QPoint probe)
{
    if (!isRunning()) {
        m_failure = QStringLiteral("the session is not running");
        return nullptr;
    }
    std::unique_ptr<ClickTarget> target(new ClickTarget);
    target->m_process = std::make_unique<QProcess>();
    diesWithParent(*target->m_process);
    QProcessEnvironment env = clientEnvironment();
    // Set after clientEnvironment(), which removes this variable: the target has to be a Wayland
    // window and not an XWayland one.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    target->m_process->setProcessEnvironment(env);
    target->m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("clicktarget.log")));
    target->m_process->start(QStringLiteral(VELBO_CLICKTARGET_PATH), {});
    if (!target->m_process->waitForStarted(startTimeoutMs)) {
        m_failure = QStringLiteral("velbo-clicktarget did not start");
        return nullptr;
    }
    // Its window is up and maximised once a click reaches it; a click that
    // comes before that goes elsewhere, so each try clicks anew.
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired() && target->m_process->state() == QProcess::Running) {
        // The number before the click is what makes a report count: an older press cannot end the
        // wait.
        const qsizetype before = target->presses().size();
        if (!click(probe)) {
            m_failure = QStringLiteral("the pointer device is gone");
            return nullptr;
        }
        // A second for each try, then the next click, until the window answers, its process ends
        // or the deadline passes.
        if (QTest::qWaitFor([&] { return target->presses().size() > before; }, 1000))
            return target;
    }
    QFile log(m_dir.filePath(QStringLiteral("clicktarget.log")));
    m_failure = QStringLiteral("the click target never reported a click: ")
        + QString::fromLocal8Bit(log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray());
    return nullptr;
}

// Chooses the way by compositor: KWin and GNOME Shell have their own services, sway works through
// the grim program, and plain mutter has none here. A null image means that no picture could be
// taken.
QImage WaylandSession::screenshot()
{
    if (isRunning() && m_compositor == Compositor::kwin)
        return kwinScreenshot();
    if (isRunning() && m_compositor == Compositor::gnome)
        return gnomeShellScreenshot();
    if (!isRunning() || m_compositor != Compositor::sway || !installed(QStringLiteral("grim")))
        return {};
    const QString path = m_dir.filePath(QStringLiteral("screenshot.png"));
    // Runs as a client of the session and ends by itself once the file is written.
    auto grim = launch(QStringLiteral("grim"), {path});
    if (!grim || !grim->waitForFinished(commandTimeoutMs))
        return {};
    return QImage(path);
}

// Asks the process to end, kills it when it does not in time, and waits after both, so that it is
// gone when this returns. A process that is not running is left as it is.
void WaylandSession::stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(stopGraceMs)) {
        process.kill();
        process.waitForFinished(stopGraceMs);
    }
}

// sway's tree of outputs, workspaces and windows as JSON. It is empty when the session is not
// sway's, does not run or does not answer, and swayWindows() then finds no windows.
QJsonObject WaylandSession::swayTree() const
{
    if (m_swaySocket.isEmpty() || !isRunning())
        return {};
    QProcess swaymsg;
    swaymsg.start(
        QStringLiteral("swaymsg"),
        {QStringLiteral("-s"), m_swaySocket, QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!swaymsg.waitForFinished(commandTimeoutMs) || swaymsg.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object();
}

namespace {

// Walks the tree depth first. A node with a pid and no children is a window; the others are
// containers to look into. Below a floating container everything counts as floating: a window in
// the "nodes" of a node that was itself in "floating_nodes" gets true, one in the "nodes" of a
// workspace gets false.
void collectSwayWindows(const QJsonObject &node, bool floating, QList<WaylandSession::SwayWindow> &out)
{
    const QJsonArray tiled = node.value(QLatin1String("nodes")).toArray();
    const QJsonArray floated = node.value(QLatin1String("floating_nodes")).toArray();
    if (node.contains(QLatin1String("pid")) && tiled.isEmpty() && floated.isEmpty()) {
        const auto rect = [&](QLatin1String key) {
            const QJsonObject r = node.value(key).toObject();
            return QRect(r.value(QLatin1String("x")).toInt(), r.value(QLatin1String("y")).toInt(),
                         r.value(QLatin1String("width")).toInt(), r.value(QLatin1String("height")).toInt());
        };
        // The place comes from "rect", the whole container with its decorations; the size stored
        // beside it comes from "window_rect", the contents alone.
        out.append({node.value(QLatin1String("pid")).toInteger(), node.value(QLatin1String("name")).toString(),
                    rect(QLatin1String("rect")), rect(QLatin1String("window_rect")).size(), floating});
        return;
    }
    for (const QJsonValue &child : tiled)
        collectSwayWindows(child.toObject(), floating, out);
    for (const QJsonValue &child : floated)
        collectSwayWindows(child.toObject(), true, out);
}

} // namespace

QList<WaylandSession::SwayWindow> WaylandSession::swayWindows() const
{
    QList<SwayWindow> out;
    // The root itself is not floating, so the walk begins with false.
    collectSwayWindows(swayTree(), false, out);
    return out;
}

// A window of the click target program under a title of its own. It returns when the process has
// started, which is before the window is shown: a test has to wait for it, for instance by looking
// for the title in swayWindows().
std::unique_ptr<QProcess> WaylandSession::launchWindow(const QString &title)
{
    if (!isRunning())
        return nullptr;
    auto process = std::make_unique<QProcess>();
    diesWithParent(*process);
    QProcessEnvironment env = clientEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    process->setProcessEnvironment(env);
    // No one reads the output, so it goes nowhere and cannot fill a pipe.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QStringLiteral(VELBO_CLICKTARGET_PATH), {title});
    if (!process->waitForStarted(startTimeoutMs))
        return nullptr;
    return process;
}

// Puts a waybar with nothing but a tray along the bottom edge, in a given height and colour, and
// returns once the tray takes items. On failure the reason is in m_failure with the end of
// waybar's log, and the process is stopped.
std::unique_ptr<QProcess> WaylandSession::launchTrayBar(int height, QColor background)
{
    if (!isRunning() || m_compositor != Compositor::sway) {
        m_failure = QStringLiteral("waybar runs under sway only here");
        return nullptr;
    }
    const QString folder = m_dir.filePath(QStringLiteral("waybar"));
    const QString config = folder + QStringLiteral("/config");
    const QString style = folder + QStringLiteral("/style.css");
    // Icons take two thirds of the height, rounded down: a bar of 40 gets icons of 26.
    const QByteArray configText = QStringLiteral("{\"layer\": \"top\", \"position\": \"bottom\", \"height\": %1, "
                                                 "\"modules-right\": [\"tray\"], \"tray\": {\"icon-size\": %2}}\n")
                                      .arg(height)
                                      .arg(height * 2 / 3)
                                      .toUtf8();
    // name() gives the colour as "#rrggbb", which the style sheet takes as it is; transparency is
    // left out.
    const QByteArray styleText = QStringLiteral("window#waybar { background: %1; }\n"
                                                "#tray { padding: 0 8px; }\n")
                                     .arg(background.name())
                                     .toUtf8();
    if (!QDir().mkpath(folder) || !writeFile(config, configText) || !writeFile(style, styleText)) {
        m_failure = QStringLiteral("cannot write waybar's files");
        return nullptr;
    }
    auto process = std::make_unique<QProcess>();
    diesWithParent(*process);
    process->setProcessEnvironment(clientEnvironment());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(folder + QStringLiteral("/waybar.log"));
    process->start(QStringLiteral("waybar"), {QStringLiteral("-c"), config, QStringLiteral("-s"), style});
    // Ready for items once its tray has told its own watcher it hosts them.
    BusClient bus(m_bus.address(), QStringLiteral("velbo-waybar-ready"));
    // No reply, or an empty one, counts as not yet: the watcher belongs to waybar and may not be
    // on the bus when the first tries are made.
    const auto hosts = [&] {
        const QDBusMessage reply = bus.connection.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                           QStringLiteral("/StatusNotifierWatcher"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
                << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("IsStatusNotifierHostRegistered"),
            QDBus::Block, commandTimeoutMs);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
    };
    // The wait is given up when waybar ends, so the state is checked after it, as for the
    // compositors.
    if (!process->waitForStarted(startTimeoutMs)
        || !QTest::qWaitFor([&] { return process->state() != QProcess::Running || hosts(); }, startTimeoutMs)
        || process->state() != QProcess::Running) {
        QFile log(folder + QStringLiteral("/waybar.log"));
        m_failure = QStringLiteral("waybar did not host a tray: ")
            + QString::fromLocal8Bit(log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray());
        stopProcess(*process);
        return nullptr;
    }
    return process;
}

namespace {

// Plasma's shell loads its panels and widgets in seconds on a loaded machine.
constexpr int plasmaTimeoutMs = 120000;
// A popup's least visible part: the smallest menu shows far more, and
// nothing else over the desktop changes (tooltips off, the clock is in the
// panel).
constexpr qsizetype popupPixels = 10000;

// Plasma's shell tells its splash screen when its desktop is up.
class SplashStages : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KSplash")

public:
    // Filled while the event loop runs, which qWaitFor sees to; the names stay in the order they
    // came.
    QStringList stages;

public Q_SLOTS:
    // Marked scriptable because the object is registered with its scriptable slots exported, so
    // this is the method the bus can call.
    Q_SCRIPTABLE void setStage(const QString &stage) { stages.append(stage); }
};

// The last 3000 bytes of a log for a failure text, or an empty text when it cannot be read.
QString tail(const QString &path)
{
    QFile log(path);
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(3000)) : QString();
}

// Plasma's activity manager: its shell does not load without it.
QString activityManager()
{
    // A full path, since programs in libexec are not found through PATH.
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd");
}

} // namespace

// Asks KWin for the whole workspace. The reply describes the picture by its size, stride and
// format, while the pixels come through a pipe whose writing end is handed over with the call.
QImage WaylandSession::kwinScreenshot()
{
    // Closed on exec, so that a program started meanwhile does not inherit the writing end: while
    // someone holds it, the reading would not come to its end.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    QDBusMessage reply;
    {
        // The message holds a copy of the pipe's end: it goes before the
        // reading, which ends once KWin closes its own.
        BusClient bus(m_bus.address(), QStringLiteral("velbo-screenshot"));
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
            QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureWorkspace"));
        // The empty map stands for no options. The descriptor is copied into the message, so the
        // test's own writing end can be closed right after.
        call << QVariantMap() << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
        ::close(fds[1]);
        reply = bus.connection.call(call, QDBus::Block, commandTimeoutMs);
    }
    QByteArray data;
    const QDeadlineTimer deadline(commandTimeoutMs);
    pollfd readable{fds[0], POLLIN, 0};
    // Reads until the other side has closed the pipe, an error comes or the deadline is over.
    // After an error reply there are no pixels to wait for, and the loop is skipped.
    while (reply.type() == QDBusMessage::ReplyMessage && ::poll(&readable, 1, int(deadline.remainingTime())) > 0) {
        char buffer[65536];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        data.append(buffer, got);
    }
    ::close(fds[0]);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // A map inside a reply arrives in D-Bus form and has to be cast before its values can be read.
    const QVariantMap result = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    const int width = result.value(QStringLiteral("width")).toInt();
    const int height = result.value(QStringLiteral("height")).toInt();
    const int stride = result.value(QStringLiteral("stride")).toInt();
    // KWin sends the number of a QImage format, so it can be used directly.
    const auto format = QImage::Format(result.value(QStringLiteral("format")).toInt());
    // Too few bytes give a null image and not a read past the end. At 1280 by 800 with a stride of
    // 5120, 4096000 bytes are needed; the product is taken in qsizetype, which does not overflow
    // at such sizes.
    if (width <= 0 || height <= 0 || data.size() < qsizetype(stride) * height)
        return {};
    // A copy: the picture outlives the bytes it is read from.
    return QImage(reinterpret_cast<const uchar *>(data.constData()), width, height, stride, format)
        .copy()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Counts the pixels in `area` that differ visibly. `leaveOut` is a mask laid on the top left
// corner of the pictures: where it is not fully transparent, a difference is not counted.
qsizetype WaylandSession::changedPixels(const QImage &before, const QImage &after, const QRect &area,
                                        const QImage &leaveOut)
{
    // Pictures of different size cannot be compared point by point, so the whole area counts as
    // changed.
    if (before.size() != after.size())
        return area.width() * area.height();
    // Cut to the picture, so that each pixel asked for exists; an area outside it gives zero.
    const QRect inside = area & before.rect();
    qsizetype count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (!leaveOut.isNull() && leaveOut.valid(x, y) && qAlpha(leaveOut.pixel(x, y)) > 0)
                continue;
            // One colour channel is enough: 100 against 108 is still the same, 100 against 109 is
            // a change. Alpha is not compared.
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            // Rounding in the renderer is no change.
            if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8
                || std::abs(qBlue(a) - qBlue(b)) > 8)
                ++count;
        }
    }
    return count;
}

// Reads the part of the screen that panels leave free from a property the window manager keeps on
// X's root window. The result is a null rectangle when there is no connection or no such property.
QRect WaylandSession::workArea() const
{
    if (!m_xAuthority.isEmpty())
        qputenv("XAUTHORITY", QFile::encodeName(m_xAuthority));
    xcb_connection_t *c = xcb_connect(m_xDisplay.constData(), nullptr);
    QRect area;
    if (!xcb_connection_has_error(c)) {
        const char name[] = "_NET_WORKAREA";
        // The 1 asks for an atom that exists already, so nothing is created when no window manager
        // has set it. The length leaves out the final zero of the name.
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_get_property_reply_t *property = atom && atom->atom != XCB_NONE
            ? xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr)
            : nullptr;
        // Four values of 32 bits make 16 bytes: left, top, width and height of the first desktop.
        // A shorter property would not hold them all.
        if (property && xcb_get_property_value_length(property) >= 16) {
            const auto *values = static_cast<const quint32 *>(xcb_get_property_value(property));
            area = QRect(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
        }
        // Replies of xcb belong to the caller and come from malloc; free takes a null pointer as
        // well.
        std::free(property);
        std::free(atom);
    }
    xcb_disconnect(c);
    return area;
}

// The shell goes first, since it depends on the activity manager.
WaylandSession::PlasmaShell::~PlasmaShell()
{
    if (m_shell)
        WaylandSession::stopProcess(*m_shell);
    if (m_activities)
        WaylandSession::stopProcess(*m_activities);
}

bool WaylandSession::PlasmaShell::isRunning() const
{
    return m_shell && m_shell->state() == QProcess::Running;
}

// Tells a shell that was not started from one that runs or has ended, and adds the end of the log
// the two Plasma processes share.
QString WaylandSession::PlasmaShell::howItEnded() const
{
    const QString how = !m_shell ? QStringLiteral("plasmashell never ran")
        : isRunning()            ? QStringLiteral("plasmashell runs")
                                 : QStringLiteral("plasmashell ended with status %1").arg(m_shell->exitCode());
    return how + QStringLiteral("\n--- Plasma's log ---\n") + tail(m_log);
}

// For a panel at (0, 756) that is 1280 wide and 44 high this is (22, 777).
QPoint WaylandSession::PlasmaShell::launcher() const
{
    // A square button as high as the panel.
    return {m_panel.left() + m_panel.height() / 2, m_panel.center().y()};
}

// Compares the part above the panel with the bare desktop and takes a large enough change for a
// popup. Without a `desktop` of the caller's, the picture kept at launch serves; `leaveOut` masks
// windows that are meant to be there.
bool WaylandSession::PlasmaShell::showsPopup(const QImage &picture, const QImage &leaveOut, const QImage &desktop) const
{
    const QRect aboveThePanel(0, 0, m_panel.width(), m_panel.top());
    return changedPixels(desktop.isNull() ? m_desktop : desktop, picture, aboveThePanel, leaveOut) >= popupPixels;
}

// Clicks until `done` holds, and returns false early when the pointer fails. `done` may be called
// many times, and once more after the time is up.
bool WaylandSession::clickUntil(QPoint at, const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The pauses double, from one second to two, four and so on, each cut to the time left. A slow
    // machine gets time to show the effect of one click before the next might undo it.
    for (int wait = 1000; !deadline.hasExpired(); wait *= 2) {
        // Off the spot and back, as a hand comes.
        if (!moveTo(at + QPoint(0, -m_size.height() / 2)) || !click(at))
            return false;
        if (QTest::qWaitFor(done, std::min<qint64>(wait, deadline.remainingTime())))
            return true;
    }
    return done();
}

// Names the first missing part, or returns an empty text; like missing(), it starts nothing.
QString WaylandSession::missingPlasmaShell()
{
    if (!installed(QStringLiteral("plasmashell")))
        return QStringLiteral("plasmashell is not installed");
    if (!QFileInfo(activityManager()).isExecutable())
        return QStringLiteral("kactivitymanagerd is not installed");
    // Debian's plasma-desktop holds the shell's desktop layout, qtwayland5
    // the Wayland platform of the shell's Qt.
    if (!QFileInfo::exists(QStringLiteral("/usr/share/plasma/shells/org.kde.plasma.desktop/metadata.json"))
        && !QFileInfo::exists(QStringLiteral("/usr/share/plasma/shells/org.kde.plasma.desktop/metadata.desktop")))
        return QStringLiteral("Plasma's desktop shell (plasma-desktop) is not installed");
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/qt5/plugins/platforms/libqwayland-generic.so")))
        return QStringLiteral("Qt 5's Wayland platform (qtwayland5) is not installed");
    return {};
}

// Starts Plasma's activity manager and shell, and returns when the desktop can be used: the panel
// stands, the wallpaper holds still, and the launcher has opened and closed its menu on clicks. On
// the way the panel's place and the picture of the bare desktop are stored for launcher() and
// showsPopup(). Null with a reason in m_failure otherwise.
std::unique_ptr<WaylandSession::PlasmaShell> WaylandSession::launchPlasmaShell()
{
    if (!isRunning() || m_compositor != Compositor::kwin) {
        m_failure = QStringLiteral("Plasma's shell runs on KWin only here");
        return nullptr;
    }
    if (const QString why = missingPlasmaShell(); !why.isEmpty()) {
        m_failure = why;
        return nullptr;
    }
    // Settings of its own: a first start lays out the default desktop.
    const QString home = m_dir.filePath(QStringLiteral("plasma"));
    const QString log = m_dir.filePath(QStringLiteral("plasmashell.log"));
    // The delay turns tooltips off; one that showed above the panel would change pixels that are
    // compared later.
    if (!QDir().mkpath(home + QStringLiteral("/.config"))
        || !writeFile(home + QStringLiteral("/.config/plasmarc"), "[PlasmaToolTips]\nDelay=-1\n")) {
        m_failure = QStringLiteral("cannot write Plasma's settings");
        return nullptr;
    }
    // Starts from the session's client environment, so displays and bus are right, and replaces
    // the folders, so that Plasma's files do not mix with the compositor's.
    QProcessEnvironment env = clientEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));

    // The session's bus starts nothing on demand: the activity manager runs
    // first, and the test stands in for the splash screen.
    BusClient bus(m_bus.address(), QStringLiteral("velbo-plasma-ready"));
    SplashStages splash;
    // Registered before the shell is started, or its message about the desktop could come when no
    // one listens. The slots run during the waits below.
    if (!bus.connection.registerObject(QStringLiteral("/KSplash"), &splash, QDBusConnection::ExportScriptableSlots)
        || !bus.connection.registerService(QStringLiteral("org.kde.KSplash"))) {
        m_failure = QStringLiteral("cannot stand in for Plasma's splash screen");
        return nullptr;
    }
    // From here on the object owns the processes: each early return destroys it, and its
    // destructor stops what has been started.
    std::unique_ptr<PlasmaShell> shell(new PlasmaShell);
    shell->m_log = log;
    // Both programs append to one log, so neither start wipes out what the other wrote. Null when
    // the program did not start.
    const auto startProcess = [&](const QString &program, const QStringList &arguments) {
        auto process = std::make_unique<QProcess>();
        diesWithParent(*process);
        process->setProcessEnvironment(env);
        process->setStandardOutputFile(log, QIODevice::Append);
        process->setStandardErrorFile(log, QIODevice::Append);
        process->start(program, arguments);
        if (!process->waitForStarted(startTimeoutMs))
            process.reset();
        return process;
    };
    // Sets the reason with the end of the log and gives null, so that a failure can be returned in
    // one statement.
    const auto failed = [&](const QString &why) {
        m_failure = why + QStringLiteral("\n--- Plasma's log ---\n") + tail(log);
        return nullptr;
    };
    shell->m_activities = startProcess(activityManager(), {});
    if (!shell->m_activities
        || !QTest::qWaitFor(
            [&] {
                // Ends on either outcome, the process gone or its name on the bus; the state
                // checked afterwards decides which it was.
                return shell->m_activities->state() != QProcess::Running
                    || bus.connection.interface()
                           ->isServiceRegistered(QStringLiteral("org.kde.ActivityManager"))
                           .value();
            },
            plasmaTimeoutMs)
        || shell->m_activities->state() != QProcess::Running)
        return failed(QStringLiteral("kactivitymanagerd did not come up"));
    // Without a respawn the process held here is the shell itself: when the shell ends, its state
    // shows it.
    shell->m_shell = startProcess(QStringLiteral("plasmashell"), {QStringLiteral("--no-respawn")});
    if (!shell->m_shell)
        return failed(QStringLiteral("plasmashell did not start"));
    // The panel stands once the work area leaves it out; the desktop is up
    // (its wallpaper drawn) once the shell says so.
    const QRect screen(QPoint(), m_size);
    if (!QTest::qWaitFor(
            [&] {
                if (shell->m_shell->state() != QProcess::Running)
                    return true;
                // The panel is what the work area leaves free below. With a screen of 1280 by 800
                // and a work area 756 high, bottom() is 755, so the panel starts at 756 and is 799
                // - 755 = 44 high.
                const QRect area = workArea();
                shell->m_panel = QRect(0, area.bottom() + 1, m_size.width(), screen.bottom() - area.bottom());
                // A work area as large as the screen means that no panel stands yet, and one that
                // does not begin at the top means a panel on another edge, which the geometry here
                // does not describe.
                return !area.isNull() && area != screen && area.top() == 0 && shell->m_panel.height() > 0
                    && splash.stages.contains(QLatin1String("desktop"));
            },
            plasmaTimeoutMs)
        || shell->m_shell->state() != QProcess::Running)
        return failed(QStringLiteral("Plasma's panel did not come up along the bottom edge"));

    // The desktop fades its wallpaper in after the shell says it is up: the
    // picture to compare with is one that shows it and holds still.
    const QRect aboveThePanel(0, 0, m_size.width(), shell->m_panel.top());
    QImage bare;
    int still = 0;
    // Run again and again by the wait below. Each try compares with the picture before, so `bare`
    // ends up as the last one taken, the one that is kept.
    const auto settled = [&] {
        const QImage now = screenshot();
        if (now.isNull())
            return false;
        // Counts the pictures in a row that equal the one before; any change sets it back to zero.
        // Two mean three equal pictures.
        still = !bare.isNull() && changedPixels(bare, now, aboveThePanel) == 0 ? still + 1 : 0;
        bare = now;
        // Looks at each tenth pixel both ways. An empty dark screen holds still as well, so more
        // than half of the samples must be brighter than a gray of 24: above a panel at 756 on a
        // width of 1280, more than 128 * 75 / 2 = 4800.
        int lit = 0;
        for (int y = 0; y < aboveThePanel.height(); y += 10) {
            for (int x = 0; x < aboveThePanel.width(); x += 10)
                lit += qGray(now.pixel(x, y)) > 24 ? 1 : 0;
        }
        return still >= 2 && lit > (aboveThePanel.width() / 10) * (aboveThePanel.height() / 10) / 2;
    };
    if (!QTest::qWaitFor(settled, plasmaTimeoutMs))
        return failed(QStringLiteral("Plasma's desktop did not show its wallpaper"));

    // The panel's widgets load after it stands: the launcher opens and
    // closes its menu on clicks once it has.
    shell->m_desktop = bare;
    // The clicks repeat because the first ones may come before the launcher has loaded.
    // showsPopup() compares with the desktop picture, which therefore has to be set before.
    if (!clickUntil(
            shell->launcher(), [&] { return shell->showsPopup(screenshot()); }, plasmaTimeoutMs))
        return failed(QStringLiteral("Plasma's launcher did not open on a click"));
    // Closed by clicks on the desktop: one on the launcher opens the menu
    // again when an earlier click is taken late, as on a busy machine; one on
    // the desktop only ever closes it. Closed once the screen holds still.
    const QPoint onTheDesktop(m_size.width() * 3 / 4, m_size.height() / 4);
    QImage last;
    int held = 0;
    // Needs both: a picture that stayed the same twice in a row, so that a fading menu is not
    // caught halfway, and no popup left in it. `last` and `held` live outside, so they carry over
    // from one click to the next.
    const auto closed = [&] {
        const QImage now = screenshot();
        held = !now.isNull() && !last.isNull() && changedPixels(last, now, aboveThePanel) == 0 ? held + 1 : 0;
        last = now;
        return held >= 2 && !shell->showsPopup(now);
    };
    if (!clickUntil(onTheDesktop, closed, plasmaTimeoutMs))
        return failed(QStringLiteral("Plasma's launcher menu did not close on a click on the desktop"));
    return shell;
}

#include "WaylandSession.moc"

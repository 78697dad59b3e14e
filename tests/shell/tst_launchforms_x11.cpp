// Every launch form against a running instance, as real processes on a
// private X server (with a tray host) and a private session bus: each hands
// its request over and ends at once (no second board or tray), the running
// instance serves it, and the launcher's busy feedback for the launch's
// startup id is ended on the root window. The snapshots and the spoken-board
// test run as tools beside it, without a board, tray item or name of their
// own; --status-item refuses. And a launch that finds the name held by an
// instance on its way out waits for it instead of running without the name.

#include "AppInfo.h"
#include "PrivateBus.h"
#include "StandinProcess.h"
#include "WorkProgress.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

const QString busName = QStringLiteral("app.velbo.quay.velbo");

// Reads the startup-notification messages sent to the root window, joined
// from their 20-byte pieces per sending window.
class StartupMessages
{
public:
    // Has to exist before the launch it watches, since the X server does not repeat past events.
    // On a failed connection both atoms stay XCB_NONE and isConnected() reports false; the
    // connection object still has to be released, which the destructor does.
    explicit StartupMessages(const QByteArray &display)
        : m_x(xcb_connect(display.constData(), nullptr))
    {
        if (xcb_connection_has_error(m_x))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Startup messages are sent to the root window with this mask, so a client that has not
        // selected it there does not get them.
        xcb_change_window_attributes(m_x, root, XCB_CW_EVENT_MASK, &mask);
        m_begin = atom("_NET_STARTUP_INFO_BEGIN");
        m_more = atom("_NET_STARTUP_INFO");
    }
    ~StartupMessages() { xcb_disconnect(m_x); }
    StartupMessages(const StartupMessages &) = delete;
    StartupMessages &operator=(const StartupMessages &) = delete;

    bool isConnected() const { return m_begin != XCB_NONE; }

    // Every complete message so far.
    QList<QByteArray> read()
    {
        // Polling does not wait: it takes what has arrived and stops at null, so callers repeat
        // read() until their message shows up.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_x)) {
            // The top bit marks events made with SendEvent, as these are: a client message is type
            // 33 and arrives as 33 + 128 = 161, which the mask turns back into 33.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
                if (message->format == 8 && (message->type == m_begin || message->type == m_more)) {
                    // Messages of several senders may interleave, so the pieces are gathered by
                    // window until the text is complete.
                    QByteArray &text = m_pending[message->window];
                    if (message->type == m_begin)
                        text.clear();
                    // A zero byte ends the message. One of 25 bytes comes as 20 without a zero,
                    // then 5 and the zero, so end is 5 and left(5) is added. One of exactly 20
                    // needs a further piece in which end is 0.
                    const QByteArray piece(reinterpret_cast<const char *>(message->data.data8), 20);
                    const qsizetype end = piece.indexOf('\0');
                    text += end < 0 ? piece : piece.left(end);
                    if (end >= 0)
                        m_done.append(m_pending.take(message->window));
                }
            }
            // xcb allocates each event with malloc and leaves freeing it to the caller.
            std::free(event);
        }
        // The list is not emptied, so a caller that polls still finds messages which an earlier
        // call completed.
        return m_done;
    }

private:
    // With 0 for "only if it exists" the server creates an unknown atom, so the number is valid
    // even when no client has used the name yet. No reply gives XCB_NONE.
    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t *m_x;
    xcb_atom_t m_begin = XCB_NONE;
    xcb_atom_t m_more = XCB_NONE;
    QHash<xcb_window_t, QByteArray> m_pending;
    QList<QByteArray> m_done;
};

// Holds the application's name like an instance that is quitting: it refuses
// every call until it lets the name go.
class QuittingHolder : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    // Returning true tells Qt that the message has been answered, which keeps it from sending an
    // error of its own. The calls arrive through the event loop, so the test has to keep that
    // running while it waits.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        ++calls;
        connection.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("quitting")));
        return true;
    }
    // Lets the test see that the launch has asked, and asked again after a refusal.
    int calls = 0;
};

// What one process shows on the X server: its board windows (by their title,
// in either language) and its tray icons (its windows the tray host took in).
struct Shown
{
    int boards = 0;
    int trayIcons = 0;
};

class ShownWindows
{
public:
    explicit ShownWindows(const QByteArray &display)
        : m_x11(display)
        , m_pid(m_x11.atom("_NET_WM_PID"))
        , m_name(m_x11.atom("_NET_WM_NAME"))
        , m_utf8(m_x11.atom("UTF8_STRING"))
    {
    }

    bool isConnected() const { return m_x11.isConnected() && m_pid != XCB_NONE; }

    // Walks the window tree afresh at each call and keeps nothing in between, so callers can poll
    // it.
    Shown of(qint64 pid) const
    {
        Shown shown;
        visit(m_x11.root(), pid, shown);
        return shown;
    }

private:
    // Goes down the whole tree, since a docked icon lies below the tray host's windows and not
    // directly under the root. A window that vanishes during the walk gives no reply, and its
    // branch is left out.
    void visit(xcb_window_t parent, qint64 pid, Shown &shown) const
    {
        xcb_connection_t *x = m_x11.connection();
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x, xcb_query_tree(x, parent), nullptr);
        if (!tree)
            return;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t window = children[i];
            // The property holds a 32-bit number, hence the cast. A window without it gives an
            // empty optional, which equals no process id.
            if (m_x11.isViewable(window) && m_x11.cardinal(window, "_NET_WM_PID") == std::optional(quint32(pid))) {
                // A board is known by its title wherever it lies. Another window of the process
                // counts as a tray icon only below some other window; directly under the root it
                // counts as neither.
                const QByteArray title = property(window, m_name, m_utf8);
                if (title == "Velbo departure board" || title == QStringLiteral("Odjezdová tabule Velba").toUtf8())
                    ++shown.boards;
                else if (parent != m_x11.root())
                    ++shown.trayIcons;
            }
            // Done for windows of other processes too, because the tray host's windows are the way
            // to the icon.
            visit(window, pid, shown);
        }
        // The children array lies inside this reply, so it can be freed only after the loop.
        std::free(tree);
    }

    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        xcb_connection_t *x = m_x11.connection();
        // The length is counted in units of four bytes, so up to 1024 bytes are read. A property
        // of another type than the one asked for comes back empty.
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(x, xcb_get_property(x, 0, window, name, type, 0, 256), nullptr);
        if (!reply)
            return {};
        const QByteArray bytes(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return bytes;
    }

    // Declared before the atoms, because members are initialised in the order of declaration and
    // the atoms are looked up through this connection.
    X11Probe m_x11;
    xcb_atom_t m_pid;
    xcb_atom_t m_name;
    xcb_atom_t m_utf8;
};

} // namespace

class TestLaunchFormsX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void launchIsHandedOver_data();
    void launchIsHandedOver();
    void toolRunsBesideTheInstance_data();
    void toolRunsBesideTheInstance();
    void statusItemRefusesBesideTheInstance();
    void mistakesChangeNothing_data();
    void mistakesChangeNothing();
    void updateCheckWithoutFeedIsSaidByTheLaunch();
    void launchWaitsForAQuittingInstance();
    void launchWithQtOptionsTakesTheName();

private:
    QProcessEnvironment environment(const PrivateBus &bus) const;
    uint ownerPid(const QString &address) const;

    X11TestServer m_server;
    std::unique_ptr<QProcess> m_trayHost;
    PrivateBus m_bus;
    std::unique_ptr<StandinProcess> m_standin;
    QTemporaryDir m_config;
    // The first instance's working folder: a picture it was tricked into
    // writing would land here.
    QTemporaryDir m_firstFolder;
    // Started once in initTestCase() and shared by the tests up to the status item one, which
    // therefore have to leave it running with its name, board and tray icon.
    QProcess m_first;
    // Reading the error output removes it from the process, and a line may come in pieces, so they
    // are joined here until the expected text appears. Tests clear it afterwards, lest an older
    // line satisfy the next row.
    QByteArray m_firstHeard;
};

QProcessEnvironment TestLaunchFormsX11::environment(const PrivateBus &bus) const
{
    QProcessEnvironment env = m_standin->environment(m_config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_server.display()));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velbo.shell.instance.info=true"));
    return env;
}

// Asks through a client on the given bus and gives 0 when the name has no owner, which matches no
// started program.
uint TestLaunchFormsX11::ownerPid(const QString &address) const
{
    BusClient watcher(address, QStringLiteral("owner-watcher"));
    const QDBusReply<uint> pid = watcher.connection.interface()->servicePid(busName);
    return pid.isValid() ? pid.value() : 0;
}

void TestLaunchFormsX11::initTestCase()
{
    VELBO_REQUIRE_PROGRAM("Xvfb");
    VELBO_REQUIRE_PROGRAM("trayer");
    // The board's snapshot is later expected to be 1440 by 900, so that size has to change
    // together with this one.
    QVERIFY(m_server.start(QSize(1440, 900)));
    m_trayHost = m_server.launchTrayHost({QStringLiteral("--edge"), QStringLiteral("top")});
    QVERIFY(m_trayHost);
    m_bus.start();
    VELBO_REQUIRE_BUS(m_bus);
    m_standin = std::make_unique<StandinProcess>();
    VELBO_REQUIRE_STANDIN(*m_standin);

    m_first.setProcessEnvironment(environment(m_bus));
    m_first.setWorkingDirectory(m_firstFolder.path());
    m_first.start(QStringLiteral(VELBO_EXECUTABLE), QStringList{});
    QVERIFY(m_first.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(ownerPid(m_bus.address()) == uint(m_first.processId()),
                              (m_firstHeard += m_first.readAllStandardError()).right(2000).constData(),
                              WorkProgress::hungMs);
    // Drops what was logged while starting, so the tests begin with an empty record.
    m_firstHeard.clear();
    QVERIFY2(m_first.state() == QProcess::Running, m_first.readAllStandardError().constData());
    // Its board shows and its icon docks in the tray.
    const ShownWindows windows(m_server.display());
    QVERIFY(windows.isConnected());
    // Owning the name does not yet mean that windows are mapped, so the board and the icon are
    // each waited for.
    QTRY_VERIFY_WITH_TIMEOUT(windows.of(m_first.processId()).boards == 1, WorkProgress::hungMs);
    QTRY_VERIFY_WITH_TIMEOUT(windows.of(m_first.processId()).trayIcons == 1, WorkProgress::hungMs);
}

// Runs even when initTestCase() failed or skipped, hence the checks for a process that was never
// started. The programs are stopped before the bus and the X server they are connected to.
void TestLaunchFormsX11::cleanupTestCase()
{
    if (m_first.state() != QProcess::NotRunning)
        X11TestServer::stopProcess(m_first);
    if (m_trayHost)
        X11TestServer::stopProcess(*m_trayHost);
    m_standin.reset();
    m_bus.stop();
    m_server.stop();
}

// "firstHears" is looked for in the running instance's error output. It names the action without
// its parameters, so the welcome rows with a step or an appearance expect the same text as the
// plain one.
void TestLaunchFormsX11::launchIsHandedOver_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("firstHears");
    QTest::newRow("plain") << QStringList{} << QByteArray("activated by another launch");
    QTest::newRow("settings") << QStringList{"--settings"} << QByteArray("action \"settings\"");
    QTest::newRow("choose stop") << QStringList{"--choose-stop"} << QByteArray("action \"choose-stop\"");
    QTest::newRow("welcome") << QStringList{"--welcome"} << QByteArray("action \"welcome\"");
    QTest::newRow("welcome at step 2") << QStringList{"--welcome", "--welcome-step", "2"}
                                       << QByteArray("action \"welcome\"");
    QTest::newRow("dark welcome") << QStringList{"--welcome-appearance", "dark", "--welcome"}
                                  << QByteArray("action \"welcome\"");
    QTest::newRow("full screen") << QStringList{"--full-screen"} << QByteArray("action \"full-screen\"");
    QTest::newRow("demo") << QStringList{"--demo"} << QByteArray("action \"demo\"");
    QTest::newRow("demo delay") << QStringList{"--demo-delay"} << QByteArray("action \"demo-delay\"");
    QTest::newRow("demo early") << QStringList{"--demo-early"} << QByteArray("action \"demo-early\"");
    QTest::newRow("works tram") << QStringList{"--demo-mazacka"} << QByteArray("action \"demo-mazacka\"");
    QTest::newRow("christmas") << QStringList{"--demo-christmas"} << QByteArray("action \"demo-christmas\"");
    // The running copy owns the move offer.
    QTest::newRow("accept move") << QStringList{"--accept-move"} << QByteArray("activated by another launch");
    QTest::newRow("move to a folder") << QStringList{"--applications-folder", "/tmp/apps", "--accept-move"}
                                      << QByteArray("activated by another launch");
    // Qt's own options change nothing of the running board: only another
    // display would be a reason to run apart.
    QTest::newRow("a style") << QStringList{"-style", "Fusion"} << QByteArray("activated by another launch");
    QTest::newRow("a style glued on") << QStringList{"-style=fusion"} << QByteArray("activated by another launch");
    QTest::newRow("right to left") << QStringList{"-reverse"} << QByteArray("activated by another launch");
    // "DISPLAY" is a placeholder which launchIsHandedOver() replaces with the test server's
    // display.
    QTest::newRow("the same display") << QStringList{"-display", "DISPLAY", "--settings"}
                                      << QByteArray("action \"settings\"");
    QTest::newRow("X11 by name") << QStringList{"--platform", "xcb", "--choose-stop"}
                                 << QByteArray("action \"choose-stop\"");
}

void TestLaunchFormsX11::launchIsHandedOver()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, firstHears);
    // The replacement works on parts of strings and minds case, so the option "-display" stays as
    // it is.
    arguments.replaceInStrings(QStringLiteral("DISPLAY"), QString::fromLatin1(m_server.display()));
    QVERIFY(m_first.state() == QProcess::Running);
    // Connected before the launch starts, or the end of its startup feedback could pass unseen.
    StartupMessages root(m_server.display());
    QVERIFY(root.isConnected());
    // Made from the row's name, so one row's message cannot pass for another's: "choose stop"
    // gives "launcher-choose-stop_TIME42".
    const QByteArray id = "launcher-" + QByteArray(QTest::currentDataTag()).replace(' ', '-') + "_TIME42";

    QProcess launch;
    QProcessEnvironment env = environment(m_bus);
    // The variable through which a launcher tells a program its startup id.
    env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(id));
    launch.setProcessEnvironment(env);
    launch.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
    // Handed over, it ends at once: it never stays as a second board.
    QVERIFY2(launch.waitForFinished(WorkProgress::hungMs), "the launch kept running beside the first instance");
    QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launch.exitCode(), 0);

    // The instance may log after the launch has already ended, so this polls and gathers the
    // pieces.
    QTRY_VERIFY_WITH_TIMEOUT((m_firstHeard += m_first.readAllStandardError()).contains(firstHears),
                             WorkProgress::hungMs);
    m_firstHeard.clear();
    QCOMPARE(m_first.state(), QProcess::Running);
    QCOMPARE(ownerPid(m_bus.address()), uint(m_first.processId()));
    // The launcher stops its busy feedback for this launch.
    const QByteArray removal = "remove: ID=\"" + id + '"';
    // Compares complete messages, not parts: the text has to be exactly the word "remove" with
    // this launch's id.
    QTRY_VERIFY_WITH_TIMEOUT(root.read().contains(removal), WorkProgress::hungMs);
}

void TestLaunchFormsX11::mistakesChangeNothing_data()
{
    // Each as a second launch, and what a bus client may send as the welcome
    // action's parameter (empty: no bus call for the row).
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("welcomeParameter");
    // At two places an option stands where a value belongs: after "--welcome-step" and after
    // "--welcome-snapshot". Taken as values, they would turn a mistake into a picture written
    // under an option's name.
    const QStringList writeAndQuit{"--welcome-step", "--welcome-snapshot", "--welcome-appearance", "dark"};
    QTest::newRow("the write-and-quit line") << QStringList{"--welcome"} + writeAndQuit << writeAndQuit;
    QTest::newRow("a flag for the snapshot's file") << QStringList{"--snapshot", "--dump"} << QStringList{};
    QTest::newRow("a flag for a look") << QStringList{"--welcome", "--welcome-appearance", "--settings"}
                                       << QStringList{"--welcome-appearance", "--settings"};
    QTest::newRow("snapshot without its file") << QStringList{"--snapshot"} << QStringList{};
    QTest::newRow("settings snapshot without its file") << QStringList{"--settings-snapshot"} << QStringList{};
    QTest::newRow("step without its number")
        << QStringList{"--welcome", "--welcome-step"} << QStringList{"--welcome-step"};
    QTest::newRow("nearby with one value") << QStringList{"--nearby", "50.08"} << QStringList{};
    // Qt's text conversion accepts "nan" and "inf" as numbers, so coordinates need a check for
    // finiteness besides the one for being numeric.
    QTest::newRow("nearby not finite") << QStringList{"--nearby", "nan", "inf"} << QStringList{};
    // The largest double is about 1.8e308, so both values overflow.
    QTest::newRow("nearby beyond a double") << QStringList{"--nearby", "1e400", "-1e400"} << QStringList{};
    // The argument is present but empty, which differs from one left out.
    QTest::newRow("export into an empty path") << QStringList{"--export-assets", ""} << QStringList{};
    QTest::newRow("move into an empty path") << QStringList{"--applications-folder", "", "--settings"} << QStringList{};
    QTest::newRow("a snapshot's file for a step")
        << QStringList{"--welcome", "--welcome-step", "w.png"} << QStringList{"--welcome-snapshot", "w.png"};
    // Qt would name a platform "--help", or drop an option given last.
    QTest::newRow("a platform named --help") << QStringList{"-platform", "--help"} << QStringList{};
    QTest::newRow("a display given last") << QStringList{"--settings", "-display"} << QStringList{};
    QTest::newRow("a platform given last") << QStringList{"-platform"} << QStringList{};
    // Case matters: "dark" is accepted in launchIsHandedOver(), "DARK" is not.
    QTest::newRow("a look that is none") << QStringList{"--welcome", "--welcome-appearance", "DARK"}
                                         << QStringList{"DARK"};
}

void TestLaunchFormsX11::mistakesChangeNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, welcomeParameter);
    QVERIFY(m_first.state() == QProcess::Running);
    const ShownWindows windows(m_server.display());
    QVERIFY(windows.isConnected());
    // The launch's working folder, empty at the start: a picture written under a relative name
    // such as "w.png" would turn up here.
    QTemporaryDir here;

    QProcess launch;
    launch.setProcessEnvironment(environment(m_bus));
    launch.setWorkingDirectory(here.path());
    launch.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
    QVERIFY2(launch.waitForFinished(WorkProgress::hungMs), "the mistake started the application");
    QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
    // 2 stands for a command line that is refused; the refused status item ends with 1.
    QCOMPARE(launch.exitCode(), 2);
    // One line of explanation, neither silence nor a whole help text.
    QCOMPARE(launch.readAllStandardError().count('\n'), 1);

    if (!welcomeParameter.isEmpty()) {
        // A direct call bypasses the command line's checks, so the running instance has to examine
        // the parameter itself.
        BusClient caller(m_bus.address(), QStringLiteral("hostile"));
        QDBusMessage call = QDBusMessage::createMethodCall(busName, QStringLiteral("/app/velbo/quay/velbo"),
                                                           QStringLiteral("org.freedesktop.Application"),
                                                           QStringLiteral("ActivateAction"));
        // The string list goes in as a single parameter: an array with one element, which is
        // itself a list.
        call << QStringLiteral("welcome") << QVariantList{welcomeParameter} << QVariantMap();
        const QDBusMessage reply = caller.connection.call(call, QDBus::Block, WorkProgress::hungMs);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    }

    // The instance stays as it was: its name, one board, one tray icon, and
    // no picture written anywhere.
    m_firstHeard += m_first.readAllStandardError();
    QVERIFY2(m_first.state() == QProcess::Running, m_firstHeard.right(2000).constData());
    // A refused request must not even be logged as an action, whether it came from the launch or
    // over the bus.
    QVERIFY2(!m_firstHeard.contains("action \"welcome\""), m_firstHeard.constData());
    m_firstHeard.clear();
    QCOMPARE(ownerPid(m_bus.address()), uint(m_first.processId()));
    // Looked at once without waiting, because nothing should have changed since the test began.
    const Shown shown = windows.of(m_first.processId());
    QCOMPARE(shown.boards, 1);
    QCOMPARE(shown.trayIcons, 1);
    QCOMPARE(QDir(m_firstFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestLaunchFormsX11::updateCheckWithoutFeedIsSaidByTheLaunch()
{
    // A build with a feed hands the check over and says nothing itself.
    const bool hasFeed = *AppInfo::updateFeed != '\0';
    QVERIFY(m_first.state() == QProcess::Running);
    QProcess launch;
    QProcessEnvironment env = environment(m_bus);
    // The output is compared with an English sentence, so the language is fixed whatever the
    // tester's own locale is.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    launch.setProcessEnvironment(env);
    launch.start(QStringLiteral(VELBO_EXECUTABLE), QStringList{"--check-updates"});
    QVERIFY(launch.waitForFinished(WorkProgress::hungMs));
    QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launch.exitCode(), 0);
    QCOMPARE(launch.readAllStandardOutput(),
             hasFeed ? QByteArray()
                     : QByteArray("This build of Velbo has no update feed; it does not check for updates.\n"));
    if (!hasFeed) {
        // Said by the launch itself: nothing was asked of the running instance.
        m_firstHeard += m_first.readAllStandardError();
        QVERIFY2(!m_firstHeard.contains("check-updates"), m_firstHeard.constData());
        m_firstHeard.clear();
    }
    QCOMPARE(ownerPid(m_bus.address()), uint(m_first.processId()));
}

void TestLaunchFormsX11::toolRunsBesideTheInstance_data()
{
    // "FILE" stands for the picture's path; without one the run prints a line.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("board") << QStringList{"--snapshot", "FILE", "0.5"};
    QTest::newRow("board with a demo tram") << QStringList{"--demo", "--snapshot", "FILE", "1.5"};
    QTest::newRow("welcome") << QStringList{"--welcome-snapshot", "FILE"};
    QTest::newRow("picker") << QStringList{"--picker-snapshot", "FILE"};
    QTest::newRow("settings") << QStringList{"--settings-snapshot", "FILE"};
    QTest::newRow("touch bar") << QStringList{"--touchbar-snapshot", "FILE"};
    QTest::newRow("spoken board") << QStringList{"--speech-test"};
}

void TestLaunchFormsX11::toolRunsBesideTheInstance()
{
    QFETCH(QStringList, arguments);
    QVERIFY(m_first.state() == QProcess::Running);
    const ShownWindows windows(m_server.display());
    QVERIFY(windows.isConnected());
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("picture.png"));
    // Has to be found out before the replacement, after which "FILE" is no longer in the list.
    const bool takesPicture = arguments.contains(QStringLiteral("FILE"));
    arguments.replaceInStrings(QStringLiteral("FILE"), picture);

    QProcess tool;
    tool.setProcessEnvironment(environment(m_bus));
    tool.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
    QVERIFY(tool.waitForStarted());
    // Looked at all through its run: never a board or a tray icon of its own,
    // nor the application's name.
    Shown most;
    bool tookName = false;
    QDeadlineTimer deadline(WorkProgress::hungMs);
    // The wait of up to 20 ms also sets the pace of the looks: it returns false while the tool
    // runs, and the loop ends with the tool or at the deadline.
    while (!tool.waitForFinished(20) && !deadline.hasExpired()) {
        const Shown now = windows.of(tool.processId());
        // Keeps the highest counts, so a board that closes again before the tool ends is still
        // reported.
        most.boards = std::max(most.boards, now.boards);
        most.trayIcons = std::max(most.trayIcons, now.trayIcons);
        // Also true when the name has no owner at all, since ownerPid() then gives 0.
        tookName = tookName || ownerPid(m_bus.address()) != uint(m_first.processId());
    }
    // A tool that overran is stopped before the checks, so a failing row leaves no process behind
    // and its error output can still be shown.
    if (tool.state() != QProcess::NotRunning)
        X11TestServer::stopProcess(tool);
    const QByteArray err = tool.readAllStandardError();
    QVERIFY2(!deadline.hasExpired(), err.constData());
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY2(tool.exitCode() == 0, err.constData());
    QCOMPARE(most.boards, 0);
    QCOMPARE(most.trayIcons, 0);
    QVERIFY(!tookName);

    if (takesPicture) {
        const QImage image(picture);
        // A null image means that the file is missing or cannot be read as a picture.
        QVERIFY2(!image.isNull(), err.constData());
        // The board's picture is the laid-out overlay, screen-wide.
        if (arguments.contains(QStringLiteral("--snapshot")))
            QCOMPARE(image.size(), QSize(1440, 900));
    } else {
        QCOMPARE(tool.readAllStandardOutput().count('\n'), 1);
    }
    // The running instance goes on with its one board and one tray icon.
    QCOMPARE(m_first.state(), QProcess::Running);
    const Shown first = windows.of(m_first.processId());
    QCOMPARE(first.boards, 1);
    QCOMPARE(first.trayIcons, 1);
}

void TestLaunchFormsX11::statusItemRefusesBesideTheInstance()
{
    QVERIFY(m_first.state() == QProcess::Running);
    QProcess launch;
    launch.setProcessEnvironment(environment(m_bus));
    launch.start(QStringLiteral(VELBO_EXECUTABLE), {QStringLiteral("--status-item")});
    QVERIFY2(launch.waitForFinished(WorkProgress::hungMs), "the launch ran a tray item of its own");
    QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
    // Sets this refusal apart from a mistaken command line, which ends with 2.
    QCOMPARE(launch.exitCode(), 1);
    QCOMPARE(launch.readAllStandardOutput(), QByteArray());
    // One line of its own (Qt may warn about the environment besides).
    const QByteArray err = launch.readAllStandardError();
    const QList<QByteArray> lines = err.split('\n');
    // Counts the program's own lines by their prefix, so that warnings from Qt do not disturb the
    // result.
    const auto own =
        std::count_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("velbo:"); });
    QVERIFY2(own == 1 && err.contains("velbo: Velbo already runs"), err.constData());
    QCOMPARE(ownerPid(m_bus.address()), uint(m_first.processId()));
}

void TestLaunchFormsX11::launchWaitsForAQuittingInstance()
{
    // A bus of its own, because on the shared one the first instance already holds the name.
    PrivateBus bus;
    bus.start();
    VELBO_REQUIRE_BUS(bus);
    // Declared outside the inner block so that it outlives the connection it is registered on.
    QuittingHolder holder;
    QProcess launch;
    {
        BusClient quitting(bus.address(), QStringLiteral("quitting"));
        // Registered at the root with SubPath, so it receives calls to every object path below,
        // whichever one the launch uses.
        QVERIFY(quitting.connection.registerVirtualObject(QStringLiteral("/"), &holder, QDBusConnection::SubPath));
        QVERIFY(quitting.connection.interface()->registerService(busName).isValid());

        launch.setProcessEnvironment(environment(bus));
        launch.start(QStringLiteral(VELBO_EXECUTABLE), QStringList{});
        QVERIFY(launch.waitForStarted());
        // It asked, heard no answer, and still waits: then the old instance goes.
        QTRY_VERIFY_WITH_TIMEOUT(holder.calls >= 2, WorkProgress::hungMs);
        // The second call shows that the launch tried again after being refused. It must not have
        // ended by now, although its request was not served.
        QCOMPARE(launch.state(), QProcess::Running);
        // Given up while the client is still connected; value() is true only if the name was
        // really released.
        QVERIFY(quitting.connection.interface()->unregisterService(busName).value());
    }
    // The waiting launch itself has to become the owner, without being started again.
    QTRY_COMPARE_WITH_TIMEOUT(ownerPid(bus.address()), uint(launch.processId()), WorkProgress::hungMs);
    // It is now an instance in its own right and would not end by itself.
    X11TestServer::stopProcess(launch);
    bus.stop();
}

void TestLaunchFormsX11::launchWithQtOptionsTakesTheName()
{
    // A first launch with Qt's options is the instance a plain launch hands over to.
    PrivateBus bus;
    bus.start();
    VELBO_REQUIRE_BUS(bus);
    QProcess styled;
    styled.setProcessEnvironment(environment(bus));
    styled.start(QStringLiteral(VELBO_EXECUTABLE),
                 {QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("-reverse")});
    QVERIFY(styled.waitForStarted());
    // The plain launch may start only once the name is taken, or the two would race for it.
    QTRY_VERIFY_WITH_TIMEOUT(ownerPid(bus.address()) == uint(styled.processId()), WorkProgress::hungMs);

    QProcess plain;
    plain.setProcessEnvironment(environment(bus));
    plain.start(QStringLiteral(VELBO_EXECUTABLE), QStringList{});
    // Kept in a variable so that a launch that stayed can be stopped before the check below leaves
    // the function.
    const bool ended = plain.waitForFinished(WorkProgress::hungMs);
    if (!ended)
        X11TestServer::stopProcess(plain);
    QVERIFY2(ended, "a second board started beside the first");
    QCOMPARE(plain.exitCode(), 0);
    // Separate from m_firstHeard, which belongs to the instance on the shared bus.
    QByteArray heard;
    QTRY_VERIFY_WITH_TIMEOUT((heard += styled.readAllStandardError()).contains("activated by another launch"),
                             WorkProgress::hungMs);
    X11TestServer::stopProcess(styled);
    bus.stop();
}

// Without a GUI application the test needs no display of its own to start; it reaches its private
// X server through xcb instead.
QTEST_GUILESS_MAIN(TestLaunchFormsX11)
#include "tst_launchforms_x11.moc"

// Every launch form against a running instance, as real processes on a
// private X server and a private session bus: each hands its request over
// and ends at once (no second board or tray), the running instance serves it,
// and the launcher's busy feedback for the launch's startup id is ended on
// the root window. And a launch that finds the name held by an instance on
// its way out waits for it instead of running without the name.

#include "PrivateBus.h"
#include "StandinProcess.h"
#include "X11TestServer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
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
    explicit StartupMessages(const QByteArray &display)
        : m_x(xcb_connect(display.constData(), nullptr))
    {
        if (xcb_connection_has_error(m_x))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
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
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_x)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
                if (message->format == 8 && (message->type == m_begin || message->type == m_more)) {
                    QByteArray &text = m_pending[message->window];
                    if (message->type == m_begin)
                        text.clear();
                    const QByteArray piece(reinterpret_cast<const char *>(message->data.data8), 20);
                    const qsizetype end = piece.indexOf('\0');
                    text += end < 0 ? piece : piece.left(end);
                    if (end >= 0)
                        m_done.append(m_pending.take(message->window));
                }
            }
            std::free(event);
        }
        return m_done;
    }

private:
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
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        ++calls;
        connection.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("quitting")));
        return true;
    }
    int calls = 0;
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
    void launchWaitsForAQuittingInstance();

private:
    QProcessEnvironment environment(const PrivateBus &bus) const;
    uint ownerPid(const QString &address) const;

    X11TestServer m_server;
    PrivateBus m_bus;
    std::unique_ptr<StandinProcess> m_standin;
    QTemporaryDir m_config;
    QProcess m_first;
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

uint TestLaunchFormsX11::ownerPid(const QString &address) const
{
    BusClient watcher(address, QStringLiteral("owner-watcher"));
    const QDBusReply<uint> pid = watcher.connection.interface()->servicePid(busName);
    return pid.isValid() ? pid.value() : 0;
}

void TestLaunchFormsX11::initTestCase()
{
    VELBO_REQUIRE_PROGRAM("Xvfb");
    QVERIFY(m_server.start(QSize(1440, 900)));
    m_bus.start();
    VELBO_REQUIRE_BUS(m_bus);
    m_standin = std::make_unique<StandinProcess>();
    VELBO_REQUIRE_STANDIN(*m_standin);

    m_first.setProcessEnvironment(environment(m_bus));
    m_first.start(QStringLiteral(VELBO_EXECUTABLE), QStringList{});
    QVERIFY(m_first.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(ownerPid(m_bus.address()) == uint(m_first.processId()),
                              (m_firstHeard += m_first.readAllStandardError()).right(2000).constData(), 30000);
    m_firstHeard.clear();
    QVERIFY2(m_first.state() == QProcess::Running, m_first.readAllStandardError().constData());
}

void TestLaunchFormsX11::cleanupTestCase()
{
    if (m_first.state() != QProcess::NotRunning)
        X11TestServer::stopProcess(m_first);
    m_standin.reset();
    m_bus.stop();
    m_server.stop();
}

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
}

void TestLaunchFormsX11::launchIsHandedOver()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, firstHears);
    QVERIFY(m_first.state() == QProcess::Running);
    StartupMessages root(m_server.display());
    QVERIFY(root.isConnected());
    const QByteArray id = "launcher-" + QByteArray(QTest::currentDataTag()).replace(' ', '-') + "_TIME42";

    QProcess launch;
    QProcessEnvironment env = environment(m_bus);
    env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(id));
    launch.setProcessEnvironment(env);
    launch.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
    // Handed over, it ends at once: it never stays as a second board.
    QVERIFY2(launch.waitForFinished(15000), "the launch kept running beside the first instance");
    QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launch.exitCode(), 0);

    QTRY_VERIFY_WITH_TIMEOUT((m_firstHeard += m_first.readAllStandardError()).contains(firstHears), 10000);
    m_firstHeard.clear();
    QCOMPARE(m_first.state(), QProcess::Running);
    QCOMPARE(ownerPid(m_bus.address()), uint(m_first.processId()));
    // The launcher stops its busy feedback for this launch.
    const QByteArray removal = "remove: ID=\"" + id + '"';
    QTRY_VERIFY_WITH_TIMEOUT(root.read().contains(removal), 10000);
}

void TestLaunchFormsX11::launchWaitsForAQuittingInstance()
{
    PrivateBus bus;
    bus.start();
    VELBO_REQUIRE_BUS(bus);
    QuittingHolder holder;
    QProcess launch;
    {
        BusClient quitting(bus.address(), QStringLiteral("quitting"));
        QVERIFY(quitting.connection.registerVirtualObject(QStringLiteral("/"), &holder, QDBusConnection::SubPath));
        QVERIFY(quitting.connection.interface()->registerService(busName).isValid());

        launch.setProcessEnvironment(environment(bus));
        launch.start(QStringLiteral(VELBO_EXECUTABLE), QStringList{});
        QVERIFY(launch.waitForStarted());
        // It asked, heard no answer, and still waits: then the old instance goes.
        QTRY_VERIFY_WITH_TIMEOUT(holder.calls >= 2, 10000);
        QCOMPARE(launch.state(), QProcess::Running);
        QVERIFY(quitting.connection.interface()->unregisterService(busName).value());
    }
    QTRY_COMPARE_WITH_TIMEOUT(ownerPid(bus.address()), uint(launch.processId()), 10000);
    X11TestServer::stopProcess(launch);
    bus.stop();
}

QTEST_GUILESS_MAIN(TestLaunchFormsX11)
#include "tst_launchforms_x11.moc"

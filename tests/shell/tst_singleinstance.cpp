// One instance per user over the session bus: the hand-over rule of the
// command line, the org.freedesktop.Application service between two
// connections, and two real launches on a private bus.

#include "AppIdentity.h"
#include "CommandLine.h"
#include "LaunchFeedback.h"
#include "LauncherEntry.h"
#include "PrivateBus.h"
#include "Relauncher.h"
#include "SingleInstance.h"
#include "StandinProcess.h"
#include "WelcomeLaunch.h"
#include "WorkProgress.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

const QString name = QStringLiteral("app.velbo.test.instance");

SingleInstance::Request asking(QStringList actions, QStringList welcomeArguments = {})
{
    return {std::move(actions), std::move(welcomeArguments), {}};
}

CommandLine args(QStringList list)
{
    list.prepend(QStringLiteral("/usr/bin/velbo"));
    return CommandLine(std::move(list));
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void handOverRequest_data();
    void handOverRequest();
    void launcherActionsAreServed();
    void welcomeIsShownAsAskedOnLaunch_data();
    void welcomeIsShownAsAskedOnLaunch();

    void secondClaimAsksTheFirst();
    void releasedNameIsFree();
    void noBusRunsAlone();
    void startupIdIsCompleted_data();
    void startupIdIsCompleted();
    void hugeCallLeavesTheNameServed();
    void removeMessageInPieces_data();
    void removeMessageInPieces();
    void relaunchHandsTheNameOver_data();
    void relaunchHandsTheNameOver();

    void secondLaunchActivatesTheFirst_data();
    void secondLaunchActivatesTheFirst();

private:
    PrivateBus m_bus;
};

void TestSingleInstance::initTestCase()
{
    m_bus.start();
}

void TestSingleInstance::handOverRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("handsOver");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("welcomeArguments");
    const QStringList none;
    QTest::newRow("plain launch") << QStringList{} << true << QStringList{} << none;
    QTest::newRow("settings") << QStringList{"--settings"} << true << QStringList{"settings"} << none;
    QTest::newRow("choose stop") << QStringList{"--choose-stop"} << true << QStringList{"choose-stop"} << none;
    QTest::newRow("welcome") << QStringList{"--welcome"} << true << QStringList{"welcome"} << none;
    QTest::newRow("welcome at a step") << QStringList{"--welcome", "--welcome-step", "2"} << true
                                       << QStringList{"welcome"} << QStringList{"--welcome-step", "2"};
    QTest::newRow("dark welcome, flag after its look")
        << QStringList{"--welcome-appearance", "dark", "--welcome"} << true << QStringList{"welcome"}
        << QStringList{"--welcome-appearance", "dark"};
    QTest::newRow("first step counts") << QStringList{"--welcome", "--welcome-step", "3", "--welcome-step", "1"} << true
                                       << QStringList{"welcome"} << QStringList{"--welcome-step", "3"};
    // On a welcomed install the step alone shows nothing: a plain launch.
    QTest::newRow("step without welcome") << QStringList{"--welcome-step", "2"} << true << QStringList{} << none;
    QTest::newRow("value that looks like a flag")
        << QStringList{"--welcome", "--welcome-appearance", "--settings"} << true << QStringList{"welcome"}
        << QStringList{"--welcome-appearance", "--settings"};
    QTest::newRow("demos") << QStringList{"--demo", "--demo-delay", "--demo-early", "--demo-mazacka",
                                          "--demo-christmas"}
                           << true << QStringList{"demo", "demo-delay", "demo-early", "demo-mazacka", "demo-christmas"}
                           << none;
    QTest::newRow("update check") << QStringList{"--check-updates"} << true << QStringList{"check-updates"} << none;
    QTest::newRow("two actions, one twice") << QStringList{"--full-screen", "--settings", "--full-screen"} << true
                                            << QStringList{"full-screen", "settings"} << none;
    QTest::newRow("dump") << QStringList{"--dump"} << false << QStringList{} << none;
    QTest::newRow("settings with a tool")
        << QStringList{"--settings", "--train-test"} << false << QStringList{} << none;
    QTest::newRow("snapshot") << QStringList{"--snapshot", "/tmp/x.png"} << false << QStringList{} << none;
    QTest::newRow("window snapshot") << QStringList{"--settings-snapshot", "/tmp/x.png"} << false << QStringList{}
                                     << none;
    QTest::newRow("polling test") << QStringList{"--polling-test"} << false << QStringList{} << none;
    QTest::newRow("status item") << QStringList{"--status-item"} << false << QStringList{} << none;
    // The running copy owns the move offer: a plain launch, or its actions.
    QTest::newRow("accept move") << QStringList{"--accept-move"} << true << QStringList{} << none;
    QTest::newRow("move to a folder, with settings")
        << QStringList{"--applications-folder", "--settings", "--accept-move", "--settings"} << true
        << QStringList{"settings"} << none;
    QTest::newRow("unknown word") << QStringList{"settings"} << false << QStringList{} << none;
    QTest::newRow("single dash") << QStringList{"-settings"} << false << QStringList{} << none;
    // The instance answers "quit" over the bus, but no launch asks for it.
    QTest::newRow("quit is no launch flag") << QStringList{"--quit"} << false << QStringList{} << none;
}

void TestSingleInstance::handOverRequest()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, handsOver);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, welcomeArguments);
    const QVariantMap platformData{{QStringLiteral("desktop-startup-id"), QStringLiteral("x_TIME1")}};
    const std::optional<SingleInstance::Request> request =
        SingleInstance::handOverRequest(args(arguments), platformData);
    QCOMPARE(request.has_value(), handsOver);
    if (request) {
        QCOMPARE(request->actions, actions);
        QCOMPARE(request->welcomeArguments, welcomeArguments);
        QCOMPARE(request->platformData, platformData);
    }
}

void TestSingleInstance::welcomeIsShownAsAskedOnLaunch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain") << QStringList{"--welcome"};
    QTest::newRow("step 2") << QStringList{"--welcome", "--welcome-step", "2"};
    QTest::newRow("step 9, dark") << QStringList{"--welcome-step", "9", "--welcome", "--welcome-appearance", "dark"};
    QTest::newRow("light") << QStringList{"--welcome", "--welcome-appearance", "light"};
    QTest::newRow("not a step") << QStringList{"--welcome", "--welcome-step", "x"};
    QTest::newRow("first step counts") << QStringList{"--welcome", "--welcome-step", "3", "--welcome-step", "1"};
}

void TestSingleInstance::welcomeIsShownAsAskedOnLaunch()
{
    // The running instance shows the onboarding as a run of its own would.
    QFETCH(QStringList, arguments);
    const std::optional<SingleInstance::Request> request = SingleInstance::handOverRequest(args(arguments));
    QVERIFY(request);
    QCOMPARE(WelcomeLaunch::forwarded(request->welcomeArguments), WelcomeLaunch::showing(args(arguments)));
}

void TestSingleInstance::launcherActionsAreServed()
{
    // The launcher entry's actions, each started as its own flag, are the
    // names the running instance serves.
    const QString entry = QString::fromUtf8(LauncherEntry::text(QStringLiteral("app.velbo.quay"), "/usr/bin/velbo"));
    QStringList offered;
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(QLatin1String("Actions=")))
            offered = line.mid(8).split(u';', Qt::SkipEmptyParts);
    }
    QVERIFY(!offered.isEmpty());
    for (const QString &action : offered) {
        QVERIFY2(SingleInstance::commandNamed(action), qPrintable(action));
        QVERIFY2(entry.contains(QStringLiteral("[Desktop Action %1]\nName=").arg(action)), qPrintable(action));
        QVERIFY2(entry.contains(QStringLiteral(" --%1\n").arg(action)), qPrintable(action));
        QCOMPARE(SingleInstance::handOverRequest(args({QStringLiteral("--") + action}))->actions, QStringList{action});
    }
}

void TestSingleInstance::secondClaimAsksTheFirst()
{
    VELBO_REQUIRE_BUS(m_bus);
    const QDBusConnection firstBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("first"));
    const QDBusConnection secondBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("second"));
    QStringList heard;
    {
        SingleInstance first(firstBus, name);
        first.setActions({[&] { heard << QStringLiteral("activate"); },
                          [&](Command command, const QStringList &arguments) {
                              heard << (QStringList{SingleInstance::actionName(command)} + arguments).join(u' ');
                          },
                          {}});
        QCOMPARE(first.claim(), SingleInstance::Claim::owned);
        QCOMPARE(first.claim(), SingleInstance::Claim::owned);

        SingleInstance second(secondBus, name);
        QCOMPARE(second.claim(), SingleInstance::Claim::taken);
        QVERIFY(!second.ownsName());

        QVERIFY(SingleInstance::ask(secondBus, name, {}));
        QVERIFY(
            SingleInstance::ask(secondBus, name, asking({QStringLiteral("choose-stop"), QStringLiteral("settings")})));
        // The welcome window's step and look travel with its action.
        QVERIFY(SingleInstance::ask(
            secondBus, name,
            asking({QStringLiteral("welcome")}, {QStringLiteral("--welcome-step"), QStringLiteral("2")})));
        QCOMPARE(heard, (QStringList{"activate", "choose-stop", "settings", "welcome --welcome-step 2"}));

        // An action the application does not have is an error, and runs nothing.
        QVERIFY(!SingleInstance::ask(secondBus, name, asking({QStringLiteral("rm -rf")})));
        QCOMPARE(heard.size(), 4);

        // A welcome parameter of another form is no step or look.
        QDBusMessage odd = QDBusMessage::createMethodCall(name, AppIdentity::objectPath(name),
                                                          SingleInstance::interface, QStringLiteral("ActivateAction"));
        odd << QStringLiteral("welcome") << QVariantList{42, QStringLiteral("x")} << QVariantMap();
        QCOMPARE(secondBus.call(odd, QDBus::BlockWithGui, 5000).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(heard.last(), QStringLiteral("welcome"));
        // Only the step and the look are read from what arrives: no snapshot
        // that would end the running instance.
        QCOMPARE(WelcomeLaunch::forwarded({QStringLiteral("--welcome-snapshot"), QStringLiteral("/tmp/w.png")}),
                 WelcomeLaunch::Showing{});
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

void TestSingleInstance::releasedNameIsFree()
{
    VELBO_REQUIRE_BUS(m_bus);
    const QDBusConnection firstBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("first"));
    const QDBusConnection secondBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("second"));
    {
        SingleInstance first(firstBus, name);
        SingleInstance second(secondBus, name);
        QCOMPARE(first.claim(), SingleInstance::Claim::owned);
        // The relaunch gives the name up before the new process starts.
        first.release();
        QCOMPARE(second.claim(), SingleInstance::Claim::owned);
        // And the old one cannot take it back from the new owner.
        QCOMPARE(first.claim(), SingleInstance::Claim::taken);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

void TestSingleInstance::noBusRunsAlone()
{
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/velbo-no-bus"), QStringLiteral("none"));
    SingleInstance alone(none, name);
    QCOMPARE(alone.claim(), SingleInstance::Claim::noBus);
    QVERIFY(!SingleInstance::ask(none, name, {}));
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

void TestSingleInstance::startupIdIsCompleted_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QByteArray>("completed");
    const QString id = QStringLiteral("launcher-42-host-velbo-0_TIME1234");
    QTest::newRow("activate") << "Activate" << QVariant(id) << id.toUtf8();
    QTest::newRow("action") << "ActivateAction" << QVariant(id) << id.toUtf8();
    QTest::newRow("open") << "Open" << QVariant(id) << id.toUtf8();
    QTest::newRow("no id") << "Activate" << QVariant() << QByteArray();
    QTest::newRow("not text") << "Activate" << QVariant(42) << QByteArray();
    QTest::newRow("empty") << "Activate" << QVariant(QString()) << QByteArray();
    QTest::newRow("longer than any id") << "Activate" << QVariant(QString(5000, u'x')) << QByteArray();
}

void TestSingleInstance::startupIdIsCompleted()
{
    QFETCH(QString, method);
    QFETCH(QVariant, id);
    QFETCH(QByteArray, completed);
    VELBO_REQUIRE_BUS(m_bus);
    const QDBusConnection firstBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("first"));
    const QDBusConnection secondBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("second"));
    {
        SingleInstance first(firstBus, name);
        QList<QByteArray> ended;
        SingleInstance::Actions actions;
        actions.activate = [] {};
        actions.action = [](Command, const QStringList &) {};
        actions.launchDone = [&ended](const QByteArray &startupId) { ended << startupId; };
        first.setActions(std::move(actions));
        QCOMPARE(first.claim(), SingleInstance::Claim::owned);

        QVariantMap platformData;
        if (id.isValid())
            platformData.insert(QStringLiteral("desktop-startup-id"), id);
        QDBusMessage call =
            QDBusMessage::createMethodCall(name, AppIdentity::objectPath(name), SingleInstance::interface, method);
        if (method == QLatin1String("ActivateAction"))
            call << QStringLiteral("settings") << QVariantList();
        if (method == QLatin1String("Open"))
            call << QStringList();
        call << platformData;
        const QDBusMessage reply = secondBus.call(call, QDBus::BlockWithGui, 5000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(ended, completed.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{completed});
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

void TestSingleInstance::hugeCallLeavesTheNameServed()
{
    VELBO_REQUIRE_BUS(m_bus);
    const QDBusConnection firstBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("first"));
    const QDBusConnection secondBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("second"));
    {
        SingleInstance first(firstBus, name);
        int activations = 0;
        first.setActions({[] {}, [&activations](Command, const QStringList &) { ++activations; }, {}});
        QCOMPARE(first.claim(), SingleInstance::Claim::owned);

        // One call just past what the bus library reads before it pauses the
        // connection (63 MiB), in two arguments: one array may hold at most
        // 64 MiB.
        QDBusMessage call = QDBusMessage::createMethodCall(name, AppIdentity::objectPath(name),
                                                           SingleInstance::interface, QStringLiteral("ActivateAction"));
        call << QStringLiteral("settings") << QVariantList{QByteArray(32 << 20, 'x')}
             << QVariantMap{{QStringLiteral("padding"), QByteArray(32 << 20, 'y')}};
        // The call takes as long as the bus and this process need to pass it
        // on: no time limit of its own, a wait for as long as it moves.
        QDBusPendingCallWatcher huge(secondBus.asyncCall(call, std::numeric_limits<int>::max()));
        QStringList busy{QStringLiteral("self")};
        if (const QDBusReply<uint> daemon = firstBus.interface()->servicePid(QStringLiteral("org.freedesktop.DBus"));
            daemon.isValid())
            busy << QString::number(daemon.value());
        QVERIFY2(WorkProgress::waitWhileWorking([&huge] { return huge.isFinished(); }, busy),
                 "the call stopped moving before it was answered");
        QVERIFY2(!huge.isError(), qPrintable(huge.error().message()));
        QCOMPARE(activations, 1);

        // Later launches are still answered.
        for (int i = 0; i < 3; ++i)
            QVERIFY(SingleInstance::ask(secondBus, name, asking({QStringLiteral("settings")}), 10000));
        QCOMPARE(activations, 4);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

void TestSingleInstance::removeMessageInPieces_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("plain") << QByteArray("x_TIME5") << QByteArray("remove: ID=\"x_TIME5\"");
    QTest::newRow("quotes and backslashes") << QByteArray("a\"b\\c") << QByteArray("remove: ID=\"a\\\"b\\\\c\"");
    QTest::newRow("exactly two pieces with its NUL")
        << QByteArray("01234567890123456789012345") << QByteArray("remove: ID=\"01234567890123456789012345\"");
}

void TestSingleInstance::removeMessageInPieces()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, text);
    const QList<QByteArray> pieces = LaunchFeedback::removeMessage(id);
    QByteArray joined;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QVERIFY(pieces[i].size() <= 20);
        if (i + 1 < pieces.size())
            QCOMPARE(pieces[i].size(), 20);
        joined += pieces[i];
    }
    // The text and its closing NUL, nothing after.
    QCOMPARE(joined, text + '\0');
}

void TestSingleInstance::relaunchHandsTheNameOver_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("the new process starts") << "/bin/true" << QStringList{"release"};
    QTest::newRow("it cannot start") << "/nonexistent/velbo" << QStringList{"release", "reclaim"};
}

void TestSingleInstance::relaunchHandsTheNameOver()
{
    QFETCH(QString, program);
    QFETCH(QStringList, calls);
    // The name is free before the new process looks for it, and taken back
    // when there is no new process.
    QStringList heard;
    const Relauncher relauncher =
        Relauncher::system({[&] { heard << QStringLiteral("release"); }, [&] { heard << QStringLiteral("reclaim"); }});
    const bool started = relauncher.launch(program, {});
    QCOMPARE(started, calls.size() == 1);
    QCOMPARE(heard, calls);
}

void TestSingleInstance::secondLaunchActivatesTheFirst_data()
{
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QByteArray>("firstHears");
    QTest::newRow("plain launch") << QStringList{} << QByteArray("activated by another launch");
    QTest::newRow("choose stop") << QStringList{"--choose-stop"} << QByteArray("action \"choose-stop\"");
}

void TestSingleInstance::secondLaunchActivatesTheFirst()
{
    QFETCH(QStringList, second);
    QFETCH(QByteArray, firstHears);
    VELBO_REQUIRE_BUS(m_bus);
    StandinProcess standin;
    VELBO_REQUIRE_STANDIN(standin);
    QTemporaryDir config;
    QProcessEnvironment env = standin.environment(config.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velbo.shell.instance.info=true"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VELBO_EXECUTABLE), QStringList{});
    QVERIFY(first.waitForStarted());
    const QDBusConnection watcher = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("watcher"));
    const QString busName = QStringLiteral("app.velbo.quay.velbo");
    QTRY_VERIFY_WITH_TIMEOUT(watcher.interface()->isServiceRegistered(busName).value(), 20000);

    QProcess launch;
    launch.setProcessEnvironment(env);
    launch.start(QStringLiteral(VELBO_EXECUTABLE), second);
    QVERIFY(launch.waitForFinished(20000));
    QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launch.exitCode(), 0);
    QByteArray heard;
    QTRY_VERIFY_WITH_TIMEOUT((heard += first.readAllStandardError()).contains(firstHears), 10000);
    QCOMPARE(first.state(), QProcess::Running);
    const qsizetype asked = heard.count("another launch");

    // A tool never hands over: the dump runs in its own process and prints.
    QProcess dump;
    dump.setProcessEnvironment(env);
    dump.start(QStringLiteral(VELBO_EXECUTABLE), {QStringLiteral("--dump")});
    QVERIFY(dump.waitForFinished(30000));
    QVERIFY2(dump.exitStatus() == QProcess::NormalExit && dump.exitCode() == 0,
             dump.readAllStandardError().constData());
    QVERIFY2(!dump.readAllStandardOutput().isEmpty(), "the dump printed its board");
    heard += first.readAllStandardError();
    QCOMPARE(heard.count("another launch"), asked);

    first.terminate();
    QVERIFY(first.waitForFinished(10000));
    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

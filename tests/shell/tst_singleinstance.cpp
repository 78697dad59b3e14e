// One instance per user over the session bus: the hand-over rule of the
// command line, the org.freedesktop.Application service between two
// connections, and two real launches on a private bus.

#include "AppIdentity.h"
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

// Checks that a later launch passes its request to the copy already running. The table tests feed
// argument lists, parameters and ids to static helpers and compare the results. The bus tests open
// two named connections to one private bus, so a single process plays both the owner of the name
// and its caller: they set the actions, claim the name, send calls and compare what the handlers
// wrote into local lists or counters. Instances live in an inner block that ends before their
// connections are dropped, as later tests reuse the connection names. The last test runs the real
// executable on the same bus.
const QString name = QStringLiteral("app.velbo.test.instance");

// Takes its arguments by value so they can be moved into the aggregate; the third member stays
// empty. With one argument the welcome map is empty too.
SingleInstance::Request asking(QStringList actions, QVariantMap welcome = {})
{
    return {std::move(actions), std::move(welcome), {}};
}

LaunchOptions args(QStringList list)
{
    // The parser expects a full argument vector, so the program path goes in front of the options
    // under test.
    list.prepend(QStringLiteral("/usr/bin/velbo"));
    // std::get throws std::bad_variant_access if read() returned its other alternative, so a table
    // row must hold a line that parses to LaunchOptions.
    return std::get<LaunchOptions>(LaunchOptions::read(list));
}

// Serves both as the expected map in the tables and as the map sent in a request: step(2) is
// {"step": 2}, with the number held as an int.
QVariantMap step(int n)
{
    return {{QStringLiteral("step"), n}};
}

} // namespace

// Qt Test runs the slots in the order declared here, and runs a slot once per row when a slot of
// the same name ending in _data fills a table for it.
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
    void welcomeParameterIsReadStrictly_data();
    void welcomeParameterIsReadStrictly();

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
    // One bus serves the whole run, so a name still owned at the end of one test would be seen by
    // the next.
    PrivateBus m_bus;
};

void TestSingleInstance::initTestCase()
{
    // No check is made here, because a failure in this slot would stop every test. Those that need
    // the bus ask for it with VELBO_REQUIRE_BUS, and the table tests run without it.
    m_bus.start();
}

// In rows where handsOver is false the last two columns are fillers: the test compares them only
// when there is a request.
void TestSingleInstance::handOverRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("handsOver");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QVariantMap>("welcome");
    const QVariantMap none;
    const QVariantMap dark{{QStringLiteral("appearance"), QStringLiteral("dark")}};
    QTest::newRow("plain launch") << QStringList{} << true << QStringList{} << none;
    QTest::newRow("settings") << QStringList{"--settings"} << true << QStringList{"settings"} << none;
    QTest::newRow("choose stop") << QStringList{"--choose-stop"} << true << QStringList{"choose-stop"} << none;
    QTest::newRow("welcome") << QStringList{"--welcome"} << true << QStringList{"welcome"} << none;
    QTest::newRow("welcome at a step") << QStringList{"--welcome", "--welcome-step", "2"} << true
                                       << QStringList{"welcome"} << step(2);
    // A step past the end is cut to the last one, not refused: 9 becomes 4. Over the bus the rule
    // is stricter, and a step of 5 is an error there.
    QTest::newRow("welcome beyond the last step")
        << QStringList{"--welcome", "--welcome-step", "9"} << true << QStringList{"welcome"} << step(4);
    // The order of the flags does not matter, and with no step given the map holds the look alone.
    QTest::newRow("dark welcome, flag after its look")
        << QStringList{"--welcome-appearance", "dark", "--welcome"} << true << QStringList{"welcome"} << dark;
    // The value 3 wins over the later 1: a repeated option does not replace the first.
    QTest::newRow("first step counts") << QStringList{"--welcome", "--welcome-step", "3", "--welcome-step", "1"} << true
                                       << QStringList{"welcome"} << step(3);
    // On a welcomed install the step alone shows nothing: a plain launch.
    QTest::newRow("step without welcome") << QStringList{"--welcome-step", "2"} << true << QStringList{} << none;
    QTest::newRow("demos") << QStringList{"--demo", "--demo-delay", "--demo-early", "--demo-mazacka",
                                          "--demo-christmas"}
                           << true << QStringList{"demo", "demo-delay", "demo-early", "demo-mazacka", "demo-christmas"}
                           << none;
    QTest::newRow("update check") << QStringList{"--check-updates"} << true << QStringList{"check-updates"} << none;
    // The expected list is not in command-line order: settings comes before full-screen though it
    // was typed second, and the repeated flag appears once.
    QTest::newRow("two actions, one twice") << QStringList{"--full-screen", "--settings", "--full-screen"} << true
                                            << QStringList{"settings", "full-screen"} << none;
    QTest::newRow("dump") << QStringList{"--dump"} << false << QStringList{} << none;
    // One tool option keeps the whole line in its own process, even though --settings alone would
    // be handed over.
    QTest::newRow("settings with a tool")
        << QStringList{"--settings", "--train-test"} << false << QStringList{} << none;
    QTest::newRow("snapshot") << QStringList{"--snapshot", "/tmp/x.png"} << false << QStringList{} << none;
    QTest::newRow("window snapshot") << QStringList{"--settings-snapshot", "/tmp/x.png"} << false << QStringList{}
                                     << none;
    QTest::newRow("welcome snapshot") << QStringList{"--welcome", "--welcome-snapshot", "/tmp/x.png"} << false
                                      << QStringList{} << none;
    QTest::newRow("polling test") << QStringList{"--polling-test"} << false << QStringList{} << none;
    QTest::newRow("status item") << QStringList{"--status-item"} << false << QStringList{} << none;
    // Qt's options change nothing of the request (the entry point keeps a
    // board on another display apart).
    QTest::newRow("Qt's options") << QStringList{"--settings", "-style", "Fusion", "-reverse", "-display", ":9"} << true
                                  << QStringList{"settings"} << none;
    // The running copy owns the move offer: a plain launch, or its actions.
    QTest::newRow("accept move") << QStringList{"--accept-move"} << true << QStringList{} << none;
    // The move options add no action of their own, so what remains of this line is a single
    // settings, given twice.
    QTest::newRow("move to a folder, with settings")
        << QStringList{"--applications-folder", "/tmp/apps", "--settings", "--accept-move", "--settings"} << true
        << QStringList{"settings"} << none;
}

void TestSingleInstance::handOverRequest()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, handsOver);
    QFETCH(QStringList, actions);
    QFETCH(QVariantMap, welcome);
    // The startup id is given with every row and must come back untouched in the request, since
    // the running copy needs it to end the launch feedback.
    const QVariantMap platformData{{QStringLiteral("desktop-startup-id"), QStringLiteral("x_TIME1")}};
    const std::optional<SingleInstance::Request> request =
        SingleInstance::handOverRequest(args(arguments), platformData);
    // Compared before the contents: a mismatch returns here, so the block below sees a request
    // exactly when the row expects one.
    QCOMPARE(request.has_value(), handsOver);
    if (request) {
        QCOMPARE(request->actions, actions);
        QCOMPARE(request->welcome, welcome);
        QCOMPARE(request->platformData, platformData);
    }
}

// There is no column for the expected result, because the test derives it from the same arguments.
// Each row has --welcome, so each yields a request with the welcome action.
void TestSingleInstance::welcomeIsShownAsAskedOnLaunch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain") << QStringList{"--welcome"};
    QTest::newRow("step 2") << QStringList{"--welcome", "--welcome-step", "2"};
    QTest::newRow("step 9, dark") << QStringList{"--welcome-step", "9", "--welcome", "--welcome-appearance", "dark"};
    QTest::newRow("light") << QStringList{"--welcome", "--welcome-appearance", "light"};
    QTest::newRow("dark") << QStringList{"--welcome", "--welcome-appearance", "dark"};
    QTest::newRow("first step counts") << QStringList{"--welcome", "--welcome-step", "3", "--welcome-step", "1"};
}

void TestSingleInstance::welcomeIsShownAsAskedOnLaunch()
{
    // The running instance shows the onboarding as a run of its own would.
    QFETCH(QStringList, arguments);
    // Follows the arguments through both ends of the hand-over without a bus: the sender turns
    // them into a map, and the receiver turns the map back into options.
    const std::optional<SingleInstance::Request> request = SingleInstance::handOverRequest(args(arguments));
    QVERIFY(request);
    // A plain --welcome gives an empty map, which is passed as an empty list and not as a list
    // holding an empty map.
    const QVariantList parameter = request->welcome.isEmpty() ? QVariantList() : QVariantList{request->welcome};
    const std::optional<LaunchOptions> asked = SingleInstance::welcomeAsked(parameter);
    QVERIFY(asked);
    // Compares what would be shown and not the options themselves. For step 9 the request carries
    // 4, so this also checks that cutting the step does not change the window.
    QCOMPARE(WelcomeLaunch::showing(*asked), WelcomeLaunch::showing(args(arguments)));
}

// Rows list what a caller may put in the action's parameter. In refused rows step and look are 0
// and empty, and the test does not compare them.
void TestSingleInstance::welcomeParameterIsReadStrictly_data()
{
    QTest::addColumn<QVariantList>("parameter");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("step"); // 0: none
    QTest::addColumn<QString>("look");
    const QString dark = QStringLiteral("dark");
    // Returns the map inside a QVariant, so that it counts as one element of the parameter list.
    const auto map = [](std::initializer_list<std::pair<const char *, QVariant>> entries) {
        QVariantMap m;
        for (const auto &[key, value] : entries)
            m.insert(QLatin1String(key), value);
        return QVariant(m);
    };
    // An empty parameter is valid and means the welcome window with no step or look asked for.
    QTest::newRow("nothing") << QVariantList{} << true << 0 << QString();
    QTest::newRow("a step") << QVariantList{map({{"step", 2}})} << true << 2 << QString();
    QTest::newRow("the last step, dark") << QVariantList{map({{"step", 4}, {"appearance", dark}})} << true << 4 << dark;
    QTest::newRow("light") << QVariantList{map({{"appearance", QStringLiteral("light")}})} << true << 0
                           << QStringLiteral("light");
    // The sign of the integer type is not part of the rule: a caller may send 3 as an unsigned
    // number.
    QTest::newRow("unsigned step") << QVariantList{map({{"step", 3u}})} << true << 3 << QString();
    QTest::newRow("step 0") << QVariantList{map({{"step", 0}})} << false << 0 << QString();
    QTest::newRow("step 5") << QVariantList{map({{"step", 5}})} << false << 0 << QString();
    // The low 32 bits of this value are 2, so narrowing it to int before the range check would let
    // it pass as step 2. The check has to see the full width.
    QTest::newRow("a huge unsigned step")
        << QVariantList{map({{"step", QVariant::fromValue(Q_UINT64_C(0x8000000000000002))}})} << false << 0
        << QString();
    // The type counts, not what it converts to: QVariant would turn both the text "2" and the
    // fraction 2.0 of the next row into the integer 2.
    QTest::newRow("step as text") << QVariantList{map({{"step", QStringLiteral("2")}})} << false << 0 << QString();
    QTest::newRow("step as a fraction") << QVariantList{map({{"step", 2.0}})} << false << 0 << QString();
    // The look is matched by exact case: "dark" is taken and "Dark" is not.
    QTest::newRow("an unknown look") << QVariantList{map({{"appearance", QStringLiteral("Dark")}})} << false << 0
                                     << QString();
    // An unknown key refuses the whole map; the valid step beside it is not used.
    QTest::newRow("a picture to write") << QVariantList{map({{"step", 2}, {"snapshot", QStringLiteral("/tmp/w.png")}})}
                                        << false << 0 << QString();
    // What older copies sent, and the line that made one write and quit.
    QTest::newRow("flags as text") << QVariantList{QStringList{"--welcome-step", "2"}} << false << 0 << QString();
    QTest::newRow("the write-and-quit line")
        << QVariantList{QStringList{"--welcome-step", "--welcome-snapshot", "--welcome-appearance", "dark"}} << false
        << 0 << QString();
    // At most one map is taken. With two there is no rule for which step wins, so the call is
    // refused.
    QTest::newRow("two maps") << QVariantList{map({{"step", 2}}), map({{"step", 3}})} << false << 0 << QString();
    QTest::newRow("a number") << QVariantList{42} << false << 0 << QString();
}

void TestSingleInstance::welcomeParameterIsReadStrictly()
{
    // Each row also goes over the bus as any process may send it: a refused
    // parameter is an error to the caller and runs nothing.
    QFETCH(QVariantList, parameter);
    QFETCH(bool, taken);
    QFETCH(int, step);
    QFETCH(QString, look);
    const std::optional<LaunchOptions> asked = SingleInstance::welcomeAsked(parameter);
    QCOMPARE(asked.has_value(), taken);
    if (asked) {
        // Zero can stand for "no step" because step 0 is itself refused, so the two cases cannot
        // be confused.
        QCOMPARE(asked->welcomeStep.value_or(0), step);
        QCOMPARE(asked->welcomeAppearance.has_value(), !look.isEmpty());
        if (!look.isEmpty())
            QCOMPARE(*asked->welcomeAppearance == LaunchOptions::Appearance::dark, look == u"dark");
        // Nothing but the step and the look is ever taken.
        LaunchOptions only;
        only.welcomeStep = asked->welcomeStep;
        only.welcomeAppearance = asked->welcomeAppearance;
        QVERIFY(*asked == only);
    }

    VELBO_REQUIRE_BUS(m_bus);
    const QDBusConnection firstBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("first"));
    const QDBusConnection secondBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("second"));
    {
        SingleInstance first(firstBus, name);
        QList<std::optional<int>> heard;
        // The handlers stand in the order activate, action, launchDone. Here the action handler
        // records the step it was given, and an absent step is still recorded as an empty
        // optional, so the count of calls stays right.
        first.setActions({[] {}, [&heard](Command, const LaunchOptions &a) { heard << a.welcomeStep; }, {}});
        QCOMPARE(first.claim(), SingleInstance::Claim::owned);
        // The message is built by hand because a Request holds its welcome part as a map, while
        // many rows send lists, numbers or two maps.
        QDBusMessage call = QDBusMessage::createMethodCall(name, AppIdentity::objectPath(name),
                                                           SingleInstance::interface, QStringLiteral("ActivateAction"));
        call << QStringLiteral("welcome") << parameter << QVariantMap();
        // BlockWithGui keeps the event loop running during the wait. The first instance lives in
        // this same thread, so with a plain block it could not answer before the 5 s ran out.
        const QDBusMessage reply = secondBus.call(call, QDBus::BlockWithGui, 5000);
        QCOMPARE(reply.type(), taken ? QDBusMessage::ReplyMessage : QDBusMessage::ErrorMessage);
        // A refused row must leave the list empty: an error reply alone would not show that the
        // handler stayed unrun.
        QCOMPARE(heard.size(), taken ? 1 : 0);
        if (taken)
            QCOMPARE(heard.first().value_or(0), step);
    }
    // Removes the connection from Qt's table of names. Otherwise connectToBus() would hand the
    // next row this same connection under the same name. The instance was destroyed at the end of
    // the block above, while its connection was still open.
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

void TestSingleInstance::launcherActionsAreServed()
{
    // The launcher entry's actions, each started as its own flag, are the
    // names the running instance serves.
    const QString entry = QString::fromUtf8(LauncherEntry::text(QStringLiteral("app.velbo.quay"), "/usr/bin/velbo"));
    QStringList offered;
    // Cuts the eight characters of "Actions=" and splits the rest at semicolons. Desktop files end
    // such lists with a semicolon, so empty parts are skipped: "a;b;" gives a and b.
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(QLatin1String("Actions=")))
            offered = line.mid(8).split(u';', Qt::SkipEmptyParts);
    }
    // Without an action found the loop below would check nothing and the test would pass.
    QVERIFY(!offered.isEmpty());
    for (const QString &action : offered) {
        QVERIFY2(SingleInstance::commandNamed(action), qPrintable(action));
        QVERIFY2(entry.contains(QStringLiteral("[Desktop Action %1]\nName=").arg(action)), qPrintable(action));
        // The line end after the flag makes the match exact: --welcome followed by more text, as
        // in --welcome-step, would not count.
        QVERIFY2(entry.contains(QStringLiteral(" --%1\n").arg(action)), qPrintable(action));
        QCOMPARE(SingleInstance::handOverRequest(args({QStringLiteral("--") + action}))->actions, QStringList{action});
    }
}

// Both ends run in this thread, and heard collects what the first instance is told in order of
// arrival. It is declared outside the block, so it outlives the handlers that refer to it.
void TestSingleInstance::secondClaimAsksTheFirst()
{
    VELBO_REQUIRE_BUS(m_bus);
    const QDBusConnection firstBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("first"));
    const QDBusConnection secondBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("second"));
    QStringList heard;
    {
        SingleInstance first(firstBus, name);
        first.setActions({[&] { heard << QStringLiteral("activate"); },
                          [&](Command command, const LaunchOptions &asked) {
                              // Adds the step to the action's name, so one list shows both:
                              // "welcome" with step 2 becomes "welcome step 2".
                              QString said = SingleInstance::actionName(command);
                              if (asked.welcomeStep)
                                  said += QStringLiteral(" step %1").arg(*asked.welcomeStep);
                              heard << said;
                          },
                          {}});
        QCOMPARE(first.claim(), SingleInstance::Claim::owned);
        // Claiming again while already the owner is harmless and gives the same answer.
        QCOMPARE(first.claim(), SingleInstance::Claim::owned);

        SingleInstance second(secondBus, name);
        // The second instance learns that the name is taken from the result of claim(), and must
        // not count itself as owner afterwards.
        QCOMPARE(second.claim(), SingleInstance::Claim::taken);
        QVERIFY(!second.ownsName());

        // A request with no actions is a plain launch and reaches the activate handler; one with
        // actions, as in the next call, reaches the action handler once for each of them, in
        // order.
        QVERIFY(SingleInstance::ask(secondBus, name, {}));
        QVERIFY(
            SingleInstance::ask(secondBus, name, asking({QStringLiteral("choose-stop"), QStringLiteral("settings")})));
        // The welcome window's step and look travel with its action.
        QVERIFY(SingleInstance::ask(secondBus, name, asking({QStringLiteral("welcome")}, step(2))));
        // Compared without a wait, so ask() may return true only once the handlers have run.
        QCOMPARE(heard, (QStringList{"activate", "choose-stop", "settings", "welcome step 2"}));

        // An action the application does not have is an error, and runs nothing.
        QVERIFY(!SingleInstance::ask(secondBus, name, asking({QStringLiteral("rm -rf")})));
        // Still the four entries from before: the unknown name reached no handler.
        QCOMPARE(heard.size(), 4);

        // What another action is sent is never read.
        QDBusMessage odd = QDBusMessage::createMethodCall(name, AppIdentity::objectPath(name),
                                                          SingleInstance::interface, QStringLiteral("ActivateAction"));
        odd << QStringLiteral("settings") << QVariantList{42, QStringLiteral("x")} << QVariantMap();
        // The same kind of odd list is an error for welcome, but settings ignores its parameter
        // and so answers normally.
        QCOMPARE(secondBus.call(odd, QDBus::BlockWithGui, 5000).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(heard.last(), QStringLiteral("settings"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

// Walks the name from one owner to the other and back to a refusal. No actions are set, as no call
// is made; the results of claim() tell the whole story.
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

// Needs no private bus, so it does not ask for one: the socket path does not exist and the
// connection is never made.
void TestSingleInstance::noBusRunsAlone()
{
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/velbo-no-bus"), QStringLiteral("none"));
    SingleInstance alone(none, name);
    // A missing bus has its own result, apart from taken, so a caller can tell "run alone" from
    // "another copy is running".
    QCOMPARE(alone.claim(), SingleInstance::Claim::noBus);
    // Asking over a dead connection fails with false, so the launch is not mistaken for one that
    // was handed over.
    QVERIFY(!SingleInstance::ask(none, name, {}));
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// The id is a QVariant so that a row can leave it out or give it a wrong type. An empty completed
// column means that launchDone must not be called.
void TestSingleInstance::startupIdIsCompleted_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QByteArray>("completed");
    const QString id = QStringLiteral("launcher-42-host-velbo-0_TIME1234");
    QTest::newRow("activate") << "Activate" << QVariant(id) << id.toUtf8();
    QTest::newRow("action") << "ActivateAction" << QVariant(id) << id.toUtf8();
    QTest::newRow("open") << "Open" << QVariant(id) << id.toUtf8();
    // An invalid QVariant makes the test leave the key out of the platform data altogether, unlike
    // the "empty" row, which sends the key with empty text.
    QTest::newRow("no id") << "Activate" << QVariant() << QByteArray();
    QTest::newRow("not text") << "Activate" << QVariant(42) << QByteArray();
    QTest::newRow("empty") << "Activate" << QVariant(QString()) << QByteArray();
    // An overlong id is dropped whole, not shortened: a cut id would match no launch.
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
        // Activate and action are given empty bodies because this test watches launchDone alone.
        actions.activate = [] {};
        actions.action = [](Command, const LaunchOptions &) {};
        actions.launchDone = [&ended](const QByteArray &startupId) { ended << startupId; };
        first.setActions(std::move(actions));
        QCOMPARE(first.claim(), SingleInstance::Claim::owned);

        QVariantMap platformData;
        if (id.isValid())
            platformData.insert(QStringLiteral("desktop-startup-id"), id);
        // The three methods differ in what comes before the platform data, which is last in each:
        // Activate has nothing, ActivateAction a name and a parameter list, Open a list of
        // addresses. The arguments have to be appended in that order to match the signature.
        QDBusMessage call =
            QDBusMessage::createMethodCall(name, AppIdentity::objectPath(name), SingleInstance::interface, method);
        if (method == QLatin1String("ActivateAction"))
            call << QStringLiteral("settings") << QVariantList();
        if (method == QLatin1String("Open"))
            call << QStringList();
        call << platformData;
        const QDBusMessage reply = secondBus.call(call, QDBus::BlockWithGui, 5000);
        // A missing or unusable id is no error: the call still succeeds, and only the feedback
        // step is left out.
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // Compares the whole list, so a second report of the same id would fail as well as a
        // missing one.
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
        first.setActions({[] {}, [&activations](Command, const auto &) { ++activations; }, {}});
        QCOMPARE(first.claim(), SingleInstance::Claim::owned);

        // One call just past what the bus library reads before it pauses the
        // connection (63 MiB), in two arguments: one array may hold at most
        // 64 MiB.
        QDBusMessage call = QDBusMessage::createMethodCall(name, AppIdentity::objectPath(name),
                                                           SingleInstance::interface, QStringLiteral("ActivateAction"));
        // Each array is 32 << 20 = 33554432 bytes, or 32 MiB. Together they make 64 MiB, past the
        // 63 MiB mark, while each stays below the limit for one array. The padding rides on
        // settings, whose parameter is not read, so the call is still valid.
        call << QStringLiteral("settings") << QVariantList{QByteArray(32 << 20, 'x')}
             << QVariantMap{{QStringLiteral("padding"), QByteArray(32 << 20, 'y')}};
        // The call takes as long as the bus and this process need to pass it
        // on: no time limit of its own, a wait for as long as it moves.
        QDBusPendingCallWatcher huge(secondBus.asyncCall(call, std::numeric_limits<int>::max()));
        // Lists the processes whose work counts as progress. If the bus does not give the daemon's
        // process id, this process alone is watched.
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
        // One activation from the huge call and three from the loop: none was lost or run twice.
        QCOMPARE(activations, 4);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

void TestSingleInstance::removeMessageInPieces_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("text");
    // The text takes 12 bytes up to the opening quote, 7 for the id and 1 for the closing quote,
    // 20 in all. The NUL makes 21, so it travels alone in a second piece.
    QTest::newRow("plain") << QByteArray("x_TIME5") << QByteArray("remove: ID=\"x_TIME5\"");
    // Inside the quotes a quote and a backslash each get a backslash in front: a"b\c is sent as
    // a\"b\\c. An unescaped quote would end the id early.
    QTest::newRow("quotes and backslashes") << QByteArray("a\"b\\c") << QByteArray("remove: ID=\"a\\\"b\\\\c\"");
    // Here 12 + 26 + 1 bytes and the NUL make exactly 40, so the last piece is full and no empty
    // third one may follow.
    QTest::newRow("exactly two pieces with its NUL")
        << QByteArray("01234567890123456789012345") << QByteArray("remove: ID=\"01234567890123456789012345\"");
}

// An X11 client message holds 20 bytes, so a longer text is sent as a series of them and the
// receiver joins them up to the NUL.
void TestSingleInstance::removeMessageInPieces()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, text);
    const QList<QByteArray> pieces = LaunchFeedback::removeMessage(id);
    QByteArray joined;
    // Each piece but the last must be full. A short one in the middle would leave a gap in the
    // text as the receiver joins it.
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
    // /bin/true starts and ends at once, which is enough: the test looks at whether the process
    // started, not at what it did.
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
    // The two callbacks are release and reclaim, in that order. They write to a list in place of
    // touching a bus, so the order of calls can be compared.
    const Relauncher relauncher =
        Relauncher::system({[&] { heard << QStringLiteral("release"); }, [&] { heard << QStringLiteral("reclaim"); }});
    const bool started = relauncher.launch(program, {});
    // The calls column also tells the expected result: one call means the process started, and two
    // mean it did not and the name was taken back.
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

// Runs the executable as separate processes that share one environment, and follows the first
// through the log lines it writes to standard error.
void TestSingleInstance::secondLaunchActivatesTheFirst()
{
    QFETCH(QStringList, second);
    QFETCH(QByteArray, firstHears);
    VELBO_REQUIRE_BUS(m_bus);
    StandinProcess standin;
    VELBO_REQUIRE_STANDIN(standin);
    QTemporaryDir config;
    QProcessEnvironment env = standin.environment(config.path());
    // Points the launches at the private bus; with the inherited address they could reach a copy
    // running in the user's own session.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // Turns on the information messages of this logging category, since the texts in the
    // firstHears column are looked for in that output.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velbo.shell.instance.info=true"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VELBO_EXECUTABLE), QStringList{});
    QVERIFY(first.waitForStarted());
    // This connection only looks at who is on the bus and claims no name, so it does not disturb
    // the two launches.
    const QDBusConnection watcher = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("watcher"));
    const QString busName = QStringLiteral("app.velbo.quay.velbo");
    // The first launch must own the name before the second starts. Otherwise the second could
    // claim it, stay running and never exit.
    QTRY_VERIFY_WITH_TIMEOUT(watcher.interface()->isServiceRegistered(busName).value(), WorkProgress::hungMs);

    QProcess launch;
    launch.setProcessEnvironment(env);
    launch.start(QStringLiteral(VELBO_EXECUTABLE), second);
    // A launch that hands over has to end on its own, with exit code 0; if it became a second
    // running copy, this wait would run out.
    QVERIFY(launch.waitForFinished(WorkProgress::hungMs));
    QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launch.exitCode(), 0);
    QByteArray heard;
    // Reading empties the process's buffer, so what was read is added to heard on every try. A
    // line that arrives in two parts is still found.
    QTRY_VERIFY_WITH_TIMEOUT((heard += first.readAllStandardError()).contains(firstHears), WorkProgress::hungMs);
    QCOMPARE(first.state(), QProcess::Running);
    // The count so far is the baseline for the dump below, which must not add to it.
    const qsizetype asked = heard.count("another launch");

    // A tool never hands over: the dump runs in its own process and prints.
    QProcess dump;
    dump.setProcessEnvironment(env);
    dump.start(QStringLiteral(VELBO_EXECUTABLE), {QStringLiteral("--dump")});
    QVERIFY(dump.waitForFinished(WorkProgress::hungMs));
    QVERIFY2(dump.exitStatus() == QProcess::NormalExit && dump.exitCode() == 0,
             dump.readAllStandardError().constData());
    QVERIFY2(!dump.readAllStandardOutput().isEmpty(), "the dump printed its board");
    heard += first.readAllStandardError();
    QCOMPARE(heard.count("another launch"), asked);

    first.terminate();
    // The next row starts its own first instance under the same bus name, so this one has to be
    // gone before the test returns.
    QVERIFY(first.waitForFinished(WorkProgress::hungMs));
    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

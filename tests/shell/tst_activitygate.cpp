// Activity gating: the rule over the board, the onboarding and the four
// presence flags; the wake refresh; windows that open and close; and the
// D-Bus observer against a small fake logind and screen saver on a private bus.

#include "ActivityGate.h"
#include "AppHider.h"
#include "DBusActivityObserver.h"
#include "FakeActivityObserver.h"
#include "PrivateBus.h"

#include "StoreFixture.h"

#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace StoreFixture;
using namespace std::chrono_literals;

namespace {

// The fake manager hands out this path, the fake session is registered at it, and the observer
// must arrive at it.
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_7");

// The parts of logind the observer asks: the manager finds the session.
class FakeLogindManager : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit FakeLogindManager(QObject *parent)
        : QDBusAbstractAdaptor(parent)
    {
    }

public Q_SLOTS:
    // Both lookups give the same path whatever they are asked, so the observer may search by id or
    // by process and the test needs no real login session.
    QDBusObjectPath GetSession(const QString &) { return QDBusObjectPath(sessionPath); }
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(sessionPath); }
};

// The session's two properties, served through org.freedesktop.DBus.Properties.
class FakeLogindSession : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint MEMBER lockedHint)
    Q_PROPERTY(bool Active MEMBER active)

public:
    explicit FakeLogindSession(QObject *parent)
        : QDBusAbstractAdaptor(parent)
    {
    }
    // Setting this field or the next sends nothing on the bus. The test emits PropertiesChanged
    // itself and so decides whether the value travels with the signal or has to be read back.
    bool lockedHint = false;
    bool active = true;
};

// A client of the private bus that can hold service names and send signals.
struct Peer
{
    // The id must be unique in the process: connectToBus() returns the existing connection for a
    // name already in use. With separate ids each peer is a sender of its own on the bus.
    Peer(const QString &address, const QString &id)
        : id(id)
        , bus(QDBusConnection::connectToBus(address, id))
    {
    }
    // This releases the name; the connection itself closes when the last QDBusConnection copy of
    // it goes.
    ~Peer() { QDBusConnection::disconnectFromBus(id); }

    bool signal(const QString &path, const QString &interface, const QString &name, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        // True means that the message was queued, not that anyone received it, so the tests wait
        // for its effect.
        return bus.send(message);
    }

    // Returns once the bus has routed everything this client sent before:
    // messages of different clients reach a receiver in no fixed order.
    void flush() { bus.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus")); }

    QString id;
    QDBusConnection bus;
};

} // namespace

class TestActivityGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void rule_data();
    void rule();
    void hidingAndUnhiding();
    void wake_data();
    void wake();
    void onboardingWindowOpensAndCloses();

    void desktopSignalsOnThePrivateBus();

private:
    PrivateBus m_bus;
};

void TestActivityGate::initTestCase()
{
    // The result is not checked here, since just the D-Bus test needs the bus and asks for it
    // there.
    m_bus.start();
}

// The expected value is (board or onboarding) and none of the four flags. Each flag is raised
// alone over a showing board, so a flag that the gate ignored would fail its own row. The last row
// shows that onboarding does not override a lock.
void TestActivityGate::rule_data()
{
    QTest::addColumn<bool>("board");
    QTest::addColumn<bool>("onboarding");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("asleep");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("away");
    QTest::addColumn<bool>("active");
    QTest::newRow("board shows") << true << false << false << false << false << false << true;
    QTest::newRow("board hidden, no onboarding") << false << false << false << false << false << false << false;
    QTest::newRow("onboarding over a hidden board") << false << true << false << false << false << false << true;
    QTest::newRow("application hidden") << true << false << true << false << false << false << false;
    QTest::newRow("displays asleep") << true << false << false << true << false << false << false;
    QTest::newRow("screen locked") << true << false << false << false << true << false << false;
    QTest::newRow("session switched away") << true << false << false << false << false << true << false;
    QTest::newRow("onboarding while locked") << false << true << false << false << true << false << false;
}

void TestActivityGate::rule()
{
    QFETCH(bool, board);
    QFETCH(bool, onboarding);
    QFETCH(bool, hidden);
    QFETCH(bool, asleep);
    QFETCH(bool, locked);
    QFETCH(bool, away);
    QFETCH(bool, active);
    Rig rig;
    DepartureStore &store = rig.make();
    // The gate gets two callbacks rather than values, and asks them whenever it works out the
    // rule.
    ActivityGate gate(store, {[=] { return board; }, [=] { return onboarding; }});
    FakeActivityObserver observer;
    gate.observe(observer);
    gate.setAppHidden(hidden);
    observer.setDisplaysAsleep(asleep);
    observer.setScreenLocked(locked);
    // The observer reports an active session while the table holds its opposite, hence the
    // negation.
    observer.setSessionActive(!away);
    QCOMPARE(gate.allowsPolling(), active);
    // The first check covers the rule, this one that the gate passed its result on to the store.
    QCOMPARE(store.isActive(), active);

    // Every flag clears again: the store follows the board and onboarding alone.
    gate.setAppHidden(false);
    observer.setDisplaysAsleep(false);
    observer.setScreenLocked(false);
    observer.setSessionActive(true);
    // The "screen locked" row goes from false to true here, while "board hidden, no onboarding"
    // stays false.
    QCOMPARE(store.isActive(), board || onboarding);
}

void TestActivityGate::hidingAndUnhiding()
{
    Rig rig;
    DepartureStore &store = rig.make();
    AppHider hider;
    ActivityGate gate(store, {[] { return true; }, [] { return false; }});
    // The path under test: the hider emits hiddenChanged, the gate takes it as a flag, and the
    // store goes inactive.
    connect(&hider, &AppHider::hiddenChanged, &gate, &ActivityGate::setAppHidden);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    store.refresh();
    // A first success gives the store an age to measure from; without it the fetch after unhiding
    // would not show that staleness caused it.
    rig.service.lastDepartures().answer(response({}));
    const int before = rig.service.departuresSent();

    hider.hide();
    QVERIFY(!window.isVisible());
    QVERIFY(!store.isActive());
    // Well past the 20 s at which wake_data() expects data to be stale, so a poll still running
    // would have been sent.
    rig.clock.advance(60s);
    settle();
    QCOMPARE(rig.service.departuresSent(), before); // nothing while hidden

    // Unhiding shows the window again, and the stale store fetches at once.
    hider.unhide();
    QVERIFY(window.isVisible());
    QVERIFY(store.isActive());
    settle();
    // Exactly one more: becoming active must not send a second request beside the immediate one.
    QCOMPARE(rig.service.departuresSent(), before + 1);
}

void TestActivityGate::wake_data()
{
    QTest::addColumn<bool>("board");
    QTest::addColumn<int>("secondsSinceSuccess");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("pollArmed");
    // 19 and 20 seconds sit on either side of the limit: data aged exactly 20 s already counts as
    // stale.
    QTest::newRow("fresh: the poll is armed again") << true << 19 << 0 << true;
    // Here the false in the last column means that the timer is not checked; the row for the
    // hidden board has its own check in wake().
    QTest::newRow("stale: fetched at once") << true << 20 << 1 << false;
    QTest::newRow("board hidden: nothing") << false << 40 << 0 << false;
}

void TestActivityGate::wake()
{
    QFETCH(bool, board);
    QFETCH(int, secondsSinceSuccess);
    QFETCH(int, requests);
    QFETCH(bool, pollArmed);
    Rig rig;
    DepartureStore &store = rig.make();
    // Starts true for every row so that the first refresh happens under a showing board; the row's
    // own value comes in after that success.
    bool boardShows = true;
    ActivityGate gate(store, {[&] { return boardShows; }, [] { return false; }});
    store.refresh();
    rig.service.lastDepartures().answer(response({}));
    boardShows = board;
    // Changing the variable tells the gate nothing, so it has to be asked to look again. With the
    // board hidden this stops polling before the clock moves.
    gate.update();
    rig.clock.advance(std::chrono::seconds(secondsSinceSuccess));
    // A poll that fell due on the way fails: the last success stays as old.
    for (const auto &call : rig.service.departures) {
        // The first refresh was answered with success and is skipped; a second answer to it is not
        // wanted.
        if (!call->answered)
            call->answer(failure());
    }
    settle();
    // Counted after the advance, so a poll sent on the way is not taken for the request that the
    // wake causes.
    const int before = rig.service.departuresSent();

    gate.woke();
    settle();
    QCOMPARE(rig.service.departuresSent() - before, requests);
    // The full 20 s shows that the wake armed the poll anew: one armed at the success would have 1
    // s left after 19 s.
    if (pollArmed)
        QCOMPARE(rig.clock.nextTimerIn(), std::optional(std::chrono::milliseconds(20s)));
    // A hidden board must leave no timer behind, as a later one could still send a request.
    if (!board)
        QCOMPARE(rig.clock.pendingTimers(), 0);
}

void TestActivityGate::onboardingWindowOpensAndCloses()
{
    Rig rig;
    DepartureStore &store = rig.make();
    QWidget onboarding;
    // Visibility is read from the window itself, so the window is declared first and outlives the
    // gate that refers to it.
    ActivityGate gate(store, {[] { return false; }, [&] { return onboarding.isVisible(); }});
    FakeActivityObserver observer;
    gate.observe(observer);
    // Settles the starting state: neither callback is true, so the store has to be inactive before
    // the window opens.
    gate.update();
    QVERIFY(!store.isActive());

    // Nobody calls the gate: showing and closing the window are enough.
    onboarding.show();
    QTRY_VERIFY(store.isActive());
    onboarding.close();
    QTRY_VERIFY(!store.isActive());
}

// Three clients share one bus: the desktop's services, a stranger, and the one the observer uses.
// The fakes answer from this thread's event loop, which the QTRY macros keep turning while the
// observer waits for replies.
void TestActivityGate::desktopSignalsOnThePrivateBus()
{
    VELBO_REQUIRE_BUS(m_bus);
    // One private bus plays both the system bus (logind) and the session bus.
    Peer services(m_bus.address(), QStringLiteral("services"));
    QObject manager;
    // An adaptor attaches to its parent object and is deleted with it, so it is made with new and
    // not kept.
    new FakeLogindManager(&manager);
    QObject sessionObject;
    auto *session = new FakeLogindSession(&sessionObject);
    // Objects are registered before the service names are taken, so whoever sees a name finds its
    // object in place. ExportAdaptors publishes the adaptors under the interface names in their
    // class info.
    QVERIFY(services.bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                        QDBusConnection::ExportAdaptors));
    QVERIFY(services.bus.registerObject(sessionPath, &sessionObject, QDBusConnection::ExportAdaptors));
    for (const QString &name : {QStringLiteral("org.freedesktop.login1"), QStringLiteral("org.freedesktop.ScreenSaver"),
                                QStringLiteral("org.gnome.ScreenSaver")})
        QVERIFY(services.bus.registerService(name));
    Peer rogue(m_bus.address(), QStringLiteral("rogue"));

    Peer client(m_bus.address(), QStringLiteral("client"));
    DBusActivityObserver observer(client.bus, client.bus);
    QSignalSpy asleep(&observer, &ActivityObserver::displaysAsleepChanged);
    QSignalSpy locked(&observer, &ActivityObserver::screenLockedChanged);
    QSignalSpy sessionActive(&observer, &ActivityObserver::sessionActiveChanged);
    QSignalSpy woke(&observer, &ActivityObserver::woke);
    // Session signals are sent once the observer knows which path is its own; an earlier one could
    // be missed.
    QTRY_COMPARE(observer.sessionPath(), sessionPath);

    const QString props = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    QVERIFY(services.signal(sessionPath, props, QStringLiteral("PropertiesChanged"),
                            {sessionInterface, QVariantMap{{QStringLiteral("LockedHint"), true}}, QStringList()}));
    QTRY_COMPARE(locked.size(), 1);
    // The fake's own lockedHint is still false, so this true can only have come from the value
    // inside the signal.
    QCOMPARE(locked.last().at(0).toBool(), true);

    // A change announced without its value is asked for.
    session->active = false;
    QVERIFY(services.signal(sessionPath, props, QStringLiteral("PropertiesChanged"),
                            {sessionInterface, QVariantMap(), QStringList{QStringLiteral("Active")}}));
    QTRY_COMPARE(sessionActive.size(), 1);
    QCOMPARE(sessionActive.last().at(0).toBool(), false);

    QVERIFY(services.signal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), {true}));
    QTRY_COMPARE(asleep.size(), 1);
    QVERIFY(services.signal(QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"),
                            QStringLiteral("ActiveChanged"), {false}));
    // Both screen savers feed the same signal: the first turned it on, the other turns it off
    // again.
    QTRY_COMPARE(asleep.size(), 2);
    QCOMPARE(asleep.last().at(0).toBool(), false);

    // Going to sleep is no wake; coming back is.
    const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
    QVERIFY(services.signal(QStringLiteral("/org/freedesktop/login1"), managerInterface,
                            QStringLiteral("PrepareForSleep"), {true}));
    QVERIFY(services.signal(QStringLiteral("/org/freedesktop/login1"), managerInterface,
                            QStringLiteral("PrepareForSleep"), {false}));
    QTRY_COMPARE(woke.size(), 1);

    // Another client sending the same signals is not the desktop: ignored.
    // (Its signals are routed before the real service's next one, which is
    // awaited, so a wrongly accepted one would be counted.)
    QVERIFY(rogue.signal(sessionPath, props, QStringLiteral("PropertiesChanged"),
                         {sessionInterface, QVariantMap{{QStringLiteral("LockedHint"), false}}, QStringList()}));
    QVERIFY(rogue.signal(QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                         QStringLiteral("ActiveChanged"), {true}));
    // Waits for the bus's reply, by which time the stranger's two signals have been routed.
    rogue.flush();
    QVERIFY(services.signal(QStringLiteral("/org/freedesktop/login1"), managerInterface,
                            QStringLiteral("PrepareForSleep"), {false}));
    QTRY_COMPARE(woke.size(), 2);
    // The stranger sent the opposite of each current state: unlocked while locked, asleep while
    // awake. Accepting either would have been a real change and raised a count, even if the
    // observer drops repeated values.
    QCOMPARE(locked.size(), 1);
    QCOMPARE(asleep.size(), 2);
}

QTEST_MAIN(TestActivityGate)
#include "tst_activitygate.moc"

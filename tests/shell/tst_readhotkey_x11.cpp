/*
 * Checks the read-aloud hot key at two levels: on a fake key whose counters show how often it was
 * grabbed, given back or handed a handler, and on the real X11 key against a private server. main
 * passes the file-wide server pointer to the runner, initTestCase connects a probe to that server,
 * and tap sends key events through the probe, so the presses come from a client other than the one
 * holding the key. The two server tests first ask haveServer(); the fake ones need neither server
 * nor probe.
 */
#include "FakeGlobalHotKey.h"
#include "MissingTool.h"
#include "ReadHotKey.h"
#include "StatusMenu.h"
#include "WorkProgress.h"
#include "X11GlobalHotKey.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include <QApplication>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

namespace {

// Null as long as there is no private server, so tests go through haveServer() before they use it.
X11TestServer *server = nullptr;

// Keysyms, not key codes: codes depend on the server's keyboard map, so tap looks them up for each
// call.
constexpr uint32_t keysymControl = 0xffe3, keysymAlt = 0xffe9, keysymSuper = 0xffeb, keysymD = 0x64,
                   keysymNumLock = 0xff7f;

} // namespace

class TestReadHotKeyX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // The switch, on a fake key.
    void enablingTwiceGrabsOnce();
    void handlerInstalledOnceAcrossSwitches();
    void refusedGrabIsRetriedOnNextEnable();
    void pressRunsHandlerLaterOnMainThread();
    // The real key on a private X server.
    void pressReachesHandlerOncePerPress_data();
    void pressReachesHandlerOncePerPress();
    void keyHeldByAnotherClientFailsUntilFreed();

private:
    bool haveServer() const;
    void tap(std::initializer_list<uint32_t> keysyms);

    std::unique_ptr<X11Probe> m_x11;
};

// Both parts count: initTestCase drops the probe when the server lacks XTEST, and without it no
// key can be sent.
bool TestReadHotKeyX11::haveServer() const
{
    return server && m_x11;
}

void TestReadHotKeyX11::initTestCase()
{
    // Returns without failing, because a failure in initTestCase would keep the tests on the fake
    // key from running too.
    if (!server)
        return;
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
    if (!m_x11->hasXTest())
        m_x11.reset();
}

void TestReadHotKeyX11::cleanupTestCase()
{
    m_x11.reset();
}

// Presses the keys in order and releases them in reverse.
void TestReadHotKeyX11::tap(std::initializer_list<uint32_t> keysyms)
{
    // All codes are looked up before the first press, so a missing keysym leaves no key held down
    // on the server.
    std::vector<uint8_t> codes;
    for (uint32_t sym : keysyms) {
        const uint8_t code = X11GlobalHotKey::keyCodeFor(m_x11->connection(), {sym});
        QVERIFY2(code != 0, "keysym missing from the server's keyboard map");
        codes.push_back(code);
    }
    for (uint8_t code : codes)
        m_x11->fakeInput(XCB_KEY_PRESS, code);
    // For Control, Alt, Super, D this lets go of D first, so the modifiers stay down for the whole
    // of its press.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        m_x11->fakeInput(XCB_KEY_RELEASE, *it);
    m_x11->sync(); // all sent
}

void TestReadHotKeyX11::enablingTwiceGrabsOnce()
{
    auto key = std::make_unique<FakeGlobalHotKey>();
    // Still valid after the move below: only the pointer changes hands, the object stays where it
    // is.
    FakeGlobalHotKey &fake = *key;
    ReadHotKey hotKey(std::move(key));
    hotKey.setEnabled(true);
    hotKey.setEnabled(true);
    QCOMPARE(fake.grabs, 1);
    hotKey.setEnabled(false);
    hotKey.setEnabled(false);
    QCOMPARE(fake.ungrabs, 1);
    QVERIFY(!hotKey.isRegistered());
}

void TestReadHotKeyX11::handlerInstalledOnceAcrossSwitches()
{
    auto key = std::make_unique<FakeGlobalHotKey>();
    FakeGlobalHotKey &fake = *key;
    ReadHotKey hotKey(std::move(key));
    hotKey.setEnabled(true);
    hotKey.setEnabled(false);
    hotKey.setEnabled(true);
    // On, off, on: two grabs but one handler, which stays installed while the key is given back.
    QCOMPARE(fake.handlersSet, 1);
    QCOMPARE(fake.grabs, 2);
}

void TestReadHotKeyX11::refusedGrabIsRetriedOnNextEnable()
{
    auto key = std::make_unique<FakeGlobalHotKey>();
    FakeGlobalHotKey &fake = *key;
    ReadHotKey hotKey(std::move(key));
    fake.refuse = true;
    hotKey.setEnabled(true);
    QVERIFY(!hotKey.isRegistered());
    // Nothing held: switching off gives nothing back.
    hotKey.setEnabled(false);
    QCOMPARE(fake.ungrabs, 0);
    fake.refuse = false;
    hotKey.setEnabled(true);
    QVERIFY(hotKey.isRegistered());
    // The refused attempt counts as well: one refused, one granted.
    QCOMPARE(fake.grabs, 2);
}

void TestReadHotKeyX11::pressRunsHandlerLaterOnMainThread()
{
    auto key = std::make_unique<FakeGlobalHotKey>();
    FakeGlobalHotKey &fake = *key;
    ReadHotKey hotKey(std::move(key));
    hotKey.setEnabled(true);
    fake.press(); // no handler when its job runs: nothing happens
    // Runs the job of the first press while no handler is set; left in the queue, it would be
    // counted later.
    QCoreApplication::processEvents();
    int presses = 0;
    hotKey.handler = [&presses] {
        // A failed check returns from the lambda only, so a call on the wrong thread also goes
        // uncounted.
        QCOMPARE(QThread::currentThread(), qApp->thread());
        ++presses;
    };
    QCoreApplication::processEvents();
    QCOMPARE(presses, 0);
    fake.press();
    QCOMPARE(presses, 0); // queued, not run inside the press
    QTRY_COMPARE_WITH_TIMEOUT(presses, 1, WorkProgress::hungMs);
}

void TestReadHotKeyX11::pressReachesHandlerOncePerPress_data()
{
    // X matches a grab's modifiers exactly, and NumLock is one of them: a grab for the bare chord
    // alone would miss the second row.
    QTest::addColumn<bool>("numLock");
    QTest::newRow("plain") << false;
    QTest::newRow("NumLock on") << true;
}

void TestReadHotKeyX11::pressReachesHandlerOncePerPress()
{
    if (!haveServer())
        VELBO_MISSING_TOOL("needs Xvfb with XTEST");
    QFETCH(bool, numLock);
    auto key = X11GlobalHotKey::connect(server->display());
    QVERIFY(key);
    ReadHotKey hotKey(std::move(key));
    int presses = 0;
    hotKey.handler = [&presses] {
        QCOMPARE(QThread::currentThread(), qApp->thread());
        ++presses;
    };
    hotKey.setEnabled(true);
    // Enabled twice on purpose: one chord must still count as one press.
    hotKey.setEnabled(true);
    QVERIFY(hotKey.isRegistered());
    if (numLock)
        tap({keysymNumLock});
    tap({keysymControl, keysymAlt, keysymSuper, keysymD});
    QTRY_COMPARE_WITH_TIMEOUT(presses, 1, WorkProgress::hungMs);
    // Without the full chord the key is not ours; the next chord counts once more.
    tap({keysymControl, keysymAlt, keysymD});
    tap({keysymControl, keysymAlt, keysymSuper, keysymD});
    QTRY_COMPARE_WITH_TIMEOUT(presses, 2, WorkProgress::hungMs);
    // A second tap turns the lock off again, as the server keeps it beyond this row.
    if (numLock)
        tap({keysymNumLock});
}

void TestReadHotKeyX11::keyHeldByAnotherClientFailsUntilFreed()
{
    if (!haveServer())
        VELBO_MISSING_TOOL("needs Xvfb with XTEST");
    auto other = X11GlobalHotKey::connect(server->display());
    // Each connect() is an X client of its own, and the server grants a key combination to one
    // client at a time.
    QVERIFY(other && other->grab());
    ReadHotKey hotKey(X11GlobalHotKey::connect(server->display()));
    hotKey.setEnabled(true);
    QVERIFY(!hotKey.isRegistered());
    // The menu offers no key that would reach the other program.
    StatusMenu::State state;
    state.screenReader = true;
    // Builds the rows anew at each call from the state held by reference, so later changes to
    // readAloudKeys show.
    const auto readRow = [&state] {
        const QList<StatusMenu::Row> rows = StatusMenu::rows(state);
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [](const StatusMenu::Row &r) { return r.command == Command::readBoard; });
        return row == rows.cend() ? StatusMenu::Row{} : *row;
    };
    state.readAloudKeys = hotKey.shownKeys();
    QCOMPARE(readRow().globalKeys, QString());
    QVERIFY(readRow().shortcut.isEmpty());
    other->ungrab();
    // The switch is already on; enabling it again is what retries the refused grab.
    hotKey.setEnabled(true);
    QVERIFY(hotKey.isRegistered());
    state.readAloudKeys = hotKey.shownKeys();
    QCOMPARE(readRow().globalKeys, QStringLiteral("Ctrl+Alt+Super+D"));
    // Now ours: the other client is refused in turn, and gets it once we let go.
    QVERIFY(!other->grab());
    hotKey.setEnabled(false);
    QVERIFY(other->grab());
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestReadHotKeyX11, QApplication>(argc, argv, QSize(800, 600), server);
}

#include "tst_readhotkey_x11.moc"

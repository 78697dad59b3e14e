// The pointer watch and the full-screen window level against a real X server:
// a private Xvfb, later openbox, each started here and stopped by its PID.
// Pointer input comes through the XTEST extension, as a device's would: only
// such input makes raw motion (a warp moves the pointer without any).

#include "MissingTool.h"
#include "WorkProgress.h"
#include "X11PointerWatch.h"
#include "X11Probe.h"
#include "X11TestServer.h"
#include "XcbReply.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <csignal>

#include <poll.h>
#include <sys/prctl.h>

namespace {

const QSize rootSize(1024, 768);
constexpr int eventTimeoutMs = WorkProgress::hungMs;

X11TestServer *server = nullptr;
// Where a program puts the pointer.
const QPoint board(700, 650);

using X11::Reply;

enum class Situation { plain, drag, grab };

} // namespace

class TestPointerWatchX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void logicalPosition_data();
    void logicalPosition();
    void unreachableDisplay();

    void nativeWatchOnXcb();
    void positionIsQtGlobal_data();
    void positionIsQtGlobal();
    void warpCallsBack();
    void motionCallsBack_data();
    void motionCallsBack();
    void burstCallsOnce();
    void motionReadByPositionQueryCallsBack();
    void clearedCallbackIsNotCalled();
    void watchGoneWithCallDue();
    void warpAfterMotionCallsBack_data();
    void warpAfterMotionCallsBack();
    void withoutInputExtensionAsksPeriodically();

private:
    xcb_window_t root() const { return m_x11->root(); }
    void sync() const { m_x11->sync(); }
    void fakeInput(uint8_t type, uint8_t detail = 0, QPoint at = {}) const { m_x11->fakeInput(type, detail, at); }
    void moveTo(QPoint at) const { m_x11->moveTo(at); }
    // Relative motion, as a mouse makes it.
    void moveBy(QPoint delta) const { m_x11->fakeInput(XCB_MOTION_NOTIFY, 1, delta); }
    void warpTo(QPoint at) const { m_x11->warpTo(at); }
    // Raw motion reaches every client that asked for it in the same flush: once
    // the test's connection has seen `count` of them, so has the watch's socket.
    bool awaitRawMotions(int count);
    void drainObserver();

    // The test's own connection; it watches raw motion too.
    std::unique_ptr<X11Probe> m_x11;
    xcb_connection_t *m_x = nullptr;
    uint8_t m_inputOpcode = 0;
    bool m_hasXTest = false;
    std::unique_ptr<X11PointerWatch> m_watch;
    int m_calls = 0;
    std::unique_ptr<QProcess> m_windowManager;
};

void TestPointerWatchX11::initTestCase()
{
    if (!server)
        return; // the pure tests run; the rest skip
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
    m_x = m_x11->connection();
    m_hasXTest = m_x11->hasXTest();

    // The test's own connection watches raw motion too, to know when the
    // server has sent what the test made.
    const xcb_query_extension_reply_t *input = xcb_get_extension_data(m_x, &xcb_input_id);
    QVERIFY(input && input->present);
    m_inputOpcode = input->major_opcode;
    Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(m_x, xcb_input_xi_query_version(m_x, 2, 2), nullptr));
    QVERIFY(version && version->major_version == 2);
    struct
    {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    xcb_input_xi_select_events(m_x, root(), 1, &mask.head);
    sync();
}

void TestPointerWatchX11::cleanupTestCase()
{
    m_watch.reset();
    if (m_windowManager)
        X11TestServer::stopProcess(*m_windowManager);
    m_x = nullptr;
    m_x11.reset();
}

void TestPointerWatchX11::init()
{
    m_calls = 0;
    if (!server || m_watch)
        return;
    m_watch = X11PointerWatch::connect(server->display());
    QVERIFY(m_watch);
    QVERIFY(m_watch->reportsMoves());
    m_watch->setOnMove([this] { ++m_calls; });
}

bool TestPointerWatchX11::awaitRawMotions(int count)
{
    const QDeadlineTimer deadline(eventTimeoutMs);
    int seen = 0;
    for (;;) {
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_x)}) {
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event.get());
            if ((generic->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == m_inputOpcode
                && generic->event_type == XCB_INPUT_RAW_MOTION)
                ++seen;
        }
        if (seen >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        pollfd socket{xcb_get_file_descriptor(m_x), POLLIN, 0};
        ::poll(&socket, 1, int(deadline.remainingTime()));
    }
}

void TestPointerWatchX11::drainObserver()
{
    sync();
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_x)}) {}
}

void TestPointerWatchX11::logicalPosition_data()
{
    using Screens = QList<X11PointerWatch::ScreenScale>;
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QPoint>("devicePixels");
    QTest::addColumn<QPoint>("logical");

    const Screens single{{QRect(0, 0, 1920, 1080), 1}};
    const Screens doubled{{QRect(0, 0, 960, 540), 2}};
    // A 1920 × 1080 screen at ratio 1 and, right of it, a 2560 × 1440 one at 2.
    const Screens mixed{{QRect(0, 0, 1920, 1080), 1}, {QRect(1920, 0, 1280, 720), 2}};
    const Screens fractional{{QRect(0, 0, 1280, 720), 1.5}};

    QTest::newRow("no screens") << Screens{} << QPoint(700, 500) << QPoint(700, 500);
    QTest::newRow("ratio 1") << single << QPoint(700, 500) << QPoint(700, 500);
    QTest::newRow("ratio 2") << doubled << QPoint(1000, 600) << QPoint(500, 300);
    QTest::newRow("mixed: first screen") << mixed << QPoint(1919, 1000) << QPoint(1919, 1000);
    QTest::newRow("mixed: second screen, from its corner")
        << mixed << QPoint(1920 + 800, 400) << QPoint(1920 + 400, 200);
    QTest::newRow("mixed: below the first screen's end, on the second")
        << mixed << QPoint(1920 + 100, 1300) << QPoint(1920 + 50, 650);
    QTest::newRow("on no screen: by the primary") << doubled << QPoint(3000, 2000) << QPoint(1500, 1000);
    QTest::newRow("ratio 1.5, rounded") << fractional << QPoint(1001, 4) << QPoint(667, 3);
}

void TestPointerWatchX11::logicalPosition()
{
    QFETCH(QList<X11PointerWatch::ScreenScale>, screens);
    QFETCH(QPoint, devicePixels);
    QFETCH(QPoint, logical);
    QCOMPARE(X11PointerWatch::logicalPosition(devicePixels, screens), logical);
}

void TestPointerWatchX11::unreachableDisplay()
{
    QVERIFY(!X11PointerWatch::connect("no-such-host-for-velbo.invalid:99"));
}

void TestPointerWatchX11::nativeWatchOnXcb()
{
    if (!server)
        VELBO_MISSING_TOOL("Xvfb is not installed or did not start");
    const std::unique_ptr<PointerWatch> watch = PointerWatch::createNative();
    const auto *x11 = dynamic_cast<const X11PointerWatch *>(watch.get());
    QVERIFY(x11);
    QVERIFY(x11->reportsMoves());
}

void TestPointerWatchX11::positionIsQtGlobal_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::newRow("top-left corner") << QPoint(0, 0);
    QTest::newRow("middle") << QPoint(512, 384);
    QTest::newRow("bottom-right corner") << QPoint(1023, 767);
}

void TestPointerWatchX11::positionIsQtGlobal()
{
    if (!server)
        VELBO_MISSING_TOOL("Xvfb is not installed or did not start");
    QFETCH(QPoint, at);
    warpTo(at);
    QCOMPARE(m_watch->position(), std::optional<QPoint>(at));
    QCOMPARE(m_watch->position(), std::optional<QPoint>(QCursor::pos()));
}

void TestPointerWatchX11::motionCallsBack_data()
{
    QTest::addColumn<Situation>("situation");
    QTest::newRow("plain motion") << Situation::plain;
    // Pressing over a window of another client grabs the pointer for it: the
    // motion is a drag there, and still reaches the watch.
    QTest::newRow("left drag in another client") << Situation::drag;
    // An open menu elsewhere holds an active grab.
    QTest::newRow("another client's grab") << Situation::grab;
}

void TestPointerWatchX11::motionCallsBack()
{
    if (!server || !m_hasXTest)
        VELBO_MISSING_TOOL("needs Xvfb with XTEST");
    QFETCH(Situation, situation);
    drainObserver();

    xcb_window_t window = XCB_NONE;
    const auto cleanUp = qScopeGuard([&] {
        if (situation == Situation::drag)
            fakeInput(XCB_BUTTON_RELEASE, 1);
        xcb_ungrab_pointer(m_x, XCB_CURRENT_TIME);
        if (window != XCB_NONE)
            xcb_destroy_window(m_x, window);
        sync();
    });
    if (situation != Situation::plain) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        window = xcb_generate_id(m_x);
        const uint32_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, window, root(), 0, 0, uint16_t(rootSize.width()),
                          uint16_t(rootSize.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_EVENT_MASK, &events);
        xcb_map_window(m_x, window);
        sync();
    }
    if (situation == Situation::drag) {
        moveTo({100, 100});
        fakeInput(XCB_BUTTON_PRESS, 1);
        // What the set-up moved is not this row's motion.
        QVERIFY(awaitRawMotions(1));
    } else if (situation == Situation::grab) {
        Reply<xcb_grab_pointer_reply_t> grab(
            xcb_grab_pointer_reply(m_x,
                                   xcb_grab_pointer(m_x, 0, window, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                                    XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                   nullptr));
        QVERIFY(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
    }
    sync();
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    m_calls = 0;

    moveTo({300, 200});
    QTRY_VERIFY_WITH_TIMEOUT(m_calls > 0, eventTimeoutMs);
    QCOMPARE(m_watch->position(), std::optional<QPoint>(QPoint(300, 200)));
}

void TestPointerWatchX11::burstCallsOnce()
{
    if (!server || !m_hasXTest)
        VELBO_MISSING_TOOL("needs Xvfb with XTEST");
    QCoreApplication::processEvents();
    drainObserver();
    m_calls = 0;

    // All of it waits in the watch's socket before the loop runs again.
    const int motions = 40;
    for (int i = 0; i < motions; ++i)
        moveTo({10 + 5 * i, 700 - 5 * i});
    QVERIFY(awaitRawMotions(motions));
    QTRY_COMPARE_WITH_TIMEOUT(m_calls, 1, eventTimeoutMs);
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    QCOMPARE(m_calls, 1);
    QCOMPARE(m_watch->position(), std::optional<QPoint>(QPoint(10 + 5 * (motions - 1), 700 - 5 * (motions - 1))));
}

void TestPointerWatchX11::warpCallsBack()
{
    if (!server)
        VELBO_MISSING_TOOL("Xvfb is not installed or did not start");
    // Put there by a program: no motion at all, raw or otherwise. Found by
    // the watch's own check, and told once.
    warpTo({200, 300});
    QTRY_VERIFY_WITH_TIMEOUT(m_watch->position() == std::optional<QPoint>(QPoint(200, 300)), eventTimeoutMs);
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    m_calls = 0;
    warpTo({900, 100});
    QTRY_VERIFY_WITH_TIMEOUT(m_calls > 0, eventTimeoutMs);
    QCOMPARE(m_calls, 1);
    QCOMPARE(m_watch->position(), std::optional<QPoint>(QPoint(900, 100)));
}

void TestPointerWatchX11::motionReadByPositionQueryCallsBack()
{
    if (!server || !m_hasXTest)
        VELBO_MISSING_TOOL("needs Xvfb with XTEST");
    QCoreApplication::processEvents();
    drainObserver();
    m_calls = 0;

    moveTo({640, 480});
    QVERIFY(awaitRawMotions(1));
    // The query's reply wait reads the motion off the socket first: no
    // socket notification will tell of it any more.
    QCOMPARE(m_watch->position(), std::optional<QPoint>(QPoint(640, 480)));
    QTRY_COMPARE_WITH_TIMEOUT(m_calls, 1, eventTimeoutMs);
}

void TestPointerWatchX11::clearedCallbackIsNotCalled()
{
    if (!server || !m_hasXTest)
        VELBO_MISSING_TOOL("needs Xvfb with XTEST");
    QCoreApplication::processEvents();
    drainObserver();

    // Cleared with a call already due and motion still unread.
    moveTo({50, 60});
    QVERIFY(awaitRawMotions(1));
    QVERIFY(m_watch->position()); // makes the call due
    moveTo({55, 65});
    QVERIFY(awaitRawMotions(1));
    m_watch->setOnMove({});
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    QCOMPARE(m_calls, 0);

    // A new callback gets the next motion, the old one nothing.
    int laterCalls = 0;
    m_watch->setOnMove([&laterCalls] { ++laterCalls; });
    moveTo({70, 80});
    QTRY_VERIFY_WITH_TIMEOUT(laterCalls > 0, eventTimeoutMs);
    QCOMPARE(m_calls, 0);
    m_watch->setOnMove([this] { ++m_calls; });
}

void TestPointerWatchX11::watchGoneWithCallDue()
{
    if (!server || !m_hasXTest)
        VELBO_MISSING_TOOL("needs Xvfb with XTEST");
    auto watch = X11PointerWatch::connect(server->display());
    QVERIFY(watch);
    bool called = false;
    watch->setOnMove([&called] { called = true; });
    moveTo({90, 90});
    QVERIFY(awaitRawMotions(1));
    QVERIFY(watch->position()); // makes the call due
    watch.reset();
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    QVERIFY(!called);
}

void TestPointerWatchX11::warpAfterMotionCallsBack_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QList<QPoint>>("moves");
    // Each within the half second between two of the watch's own checks.
    QTest::newRow("a warp right after a move") << QPoint(400, 300) << QList<QPoint>{{30, 20}};
    QTest::newRow("a warp after a nudge out and back") << QPoint(400, 300) << QList<QPoint>{{15, 0}, {-15, 0}};
    // Back onto the board it rested on, where the watch's own check last
    // found it.
    QTest::newRow("a warp back to where the pointer rested") << board << QList<QPoint>{{-300, -350}};
}

void TestPointerWatchX11::warpAfterMotionCallsBack()
{
    if (!server || !m_hasXTest)
        VELBO_MISSING_TOOL("needs Xvfb with XTEST");
    QFETCH(QPoint, start);
    QFETCH(QList<QPoint>, moves);
    // As the overlay does: each call asks where the pointer is.
    std::optional<QPoint> seen;
    m_watch->setOnMove([&] { seen = m_watch->position(); });
    const auto restore = qScopeGuard([this] { m_watch->setOnMove([this] { ++m_calls; }); });
    QCoreApplication::processEvents();
    drainObserver();
    moveTo(start);
    QVERIFY(awaitRawMotions(1));
    QTRY_COMPARE_WITH_TIMEOUT(seen, std::optional<QPoint>(start), eventTimeoutMs);

    // A mouse's motion, told at once.
    QPoint at = start;
    for (const QPoint delta : std::as_const(moves)) {
        moveBy(delta);
        at += delta;
    }
    QVERIFY(awaitRawMotions(int(moves.size())));
    seen.reset();
    QVERIFY(QTest::qWaitFor([&] { return seen == std::optional<QPoint>(at); }, eventTimeoutMs));

    // Then a program puts the pointer on the board.
    warpTo(board);
    QTRY_COMPARE_WITH_TIMEOUT(seen, std::optional<QPoint>(board), eventTimeoutMs);
}

void TestPointerWatchX11::withoutInputExtensionAsksPeriodically()
{
    if (!server)
        VELBO_MISSING_TOOL("Xvfb is not installed or did not start");
    // An X server whose input extension cannot send events of its version 2
    // (it sends them as generic events, switched off here): no raw motion.
    QProcess xvfb;
    const auto stop = qScopeGuard([&] { X11TestServer::stopProcess(xvfb); });
    xvfb.setStandardErrorFile(QProcess::nullDevice());
    xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-extension"),
                QStringLiteral("Generic Event Extension"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(xvfb.waitForStarted(eventTimeoutMs));
    QByteArray number;
    QVERIFY(QTest::qWaitFor(
        [&] {
            number += xvfb.readAllStandardOutput();
            return number.contains('\n');
        },
        eventTimeoutMs));
    const auto watch = X11PointerWatch::connect(':' + number.trimmed());
    QVERIFY(watch);
    // It still answers where the pointer is; the overlay has to ask.
    QVERIFY(watch->position());
    QVERIFY(!watch->reportsMoves());
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestPointerWatchX11, QApplication>(argc, argv, rootSize, server);
}

#include "tst_pointerwatch_x11.moc"

// The onboarding under a tiling window manager (i3, which tiles X windows by
// the same rules as sway does XWayland's): whatever it has tiled already,
// the manager floats the onboarding, which keeps its own size, Continue
// inside it.
#include "ConfigHome.h"
#include "FakeClock.h"
#include "WelcomeFixture.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include "VelboButtonStyle.h"
#include "WelcomeView.h"
#include "WelcomeWindow.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// Handed to runOnPrivateServer by main; the tests use it only after VELBO_REQUIRE_X11 in
// initTestCase.
X11TestServer *server = nullptr;
constexpr QSize rootSize(1440, 900);

// How the manager holds a window: tiled, floating, or not at all (yet).
enum class Held { none, tiled, floating };

// Searches the tree depth first. The floating flag is passed down because i3 wraps a floating
// window in a container: the window sits in that container's plain nodes, and only an ancestor was
// listed under floating_nodes.
Held heldIn(const QJsonObject &node, quint64 window, bool floating)
{
    // A container without a window has null here, which becomes 0 and matches no real window id.
    if (node.value(QStringLiteral("window")).toVariant().toULongLong() == window)
        return floating ? Held::floating : Held::tiled;
    for (const QString &key : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")}) {
        for (const QJsonValue &child : node.value(key).toArray()) {
            const Held held = heldIn(child.toObject(), window, floating || key == u"floating_nodes");
            if (held != Held::none)
                return held;
        }
    }
    return Held::none;
}

} // namespace

class TestWelcomeTilingX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void floatsAtItsOwnSize_data();
    void floatsAtItsOwnSize();

private:
    // What i3 says of `window` in its tree.
    Held held(quint64 window) const;

    ConfigHome m_home;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<X11Probe> m_x11;
    FakeClock m_clock;
    FakePickerService m_service;
};

void TestWelcomeTilingX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    VELBO_REQUIRE_PROGRAM("i3");
    VELBO_REQUIRE_PROGRAM("i3-msg");
    QVERIFY(m_home.reset());
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
    m_windowManager = server->launchWindowManager(QStringLiteral("i3"));
    QVERIFY(m_windowManager);
}

void TestWelcomeTilingX11::cleanupTestCase()
{
    // cleanupTestCase also runs when initTestCase failed or skipped, so the manager may never have
    // been started. The probe's connection is closed first.
    m_x11.reset();
    if (m_windowManager)
        X11TestServer::stopProcess(*m_windowManager);
}

Held TestWelcomeTilingX11::held(quint64 window) const
{
    QProcess tree;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // i3-msg finds its manager through the display, so it must get the test server's and not the
    // one of the surrounding session.
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server->display()));
    tree.setProcessEnvironment(env);
    tree.start(QStringLiteral("i3-msg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
    // A failed question counts as none, the same as a window not yet in the tree, so the waiting
    // checks simply ask again.
    if (!tree.waitForFinished(30000) || tree.exitCode() != 0)
        return Held::none;
    return heldIn(QJsonDocument::fromJson(tree.readAllStandardOutput()).object(), window, false);
}

void TestWelcomeTilingX11::floatsAtItsOwnSize_data()
{
    QTest::addColumn<int>("tiled"); // the windows the manager tiles before it
    QTest::newRow("alone") << 0;
    QTest::newRow("beside one window") << 1;
    QTest::newRow("beside four windows") << 4;
}

void TestWelcomeTilingX11::floatsAtItsOwnSize()
{
    QFETCH(int, tiled);
    QList<xcb_window_t> others;
    for (int i = 0; i < tiled; ++i) {
        others.append(m_x11->createClientWindow(QRect(0, 0, 300, 200)));
        // Each window has to be tiled before the next one is made, so the onboarding meets a
        // finished layout.
        QTRY_COMPARE_WITH_TIMEOUT(held(others.last()), Held::tiled, 10000);
    }
    // Runs on a failed check too, so no window stays behind for the next row. The requests sit in
    // xcb's buffer until the flush sends them.
    const auto destroyOthers = qScopeGuard([&] {
        for (const xcb_window_t other : std::as_const(others))
            xcb_destroy_window(m_x11->connection(), other);
        xcb_flush(m_x11->connection());
    });

    WelcomeWindow window;
    WelcomeInputs inputs = stillWelcomeInputs(1, m_clock, m_service, true);
    window.setView(new WelcomeView(std::move(inputs)));
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Only the window's arrival in the tree is waited for. Floating is then demanded at once, so
    // that being tiled first does not pass.
    QTRY_VERIFY_WITH_TIMEOUT(held(window.winId()) != Held::none, 10000);
    QCOMPARE(held(window.winId()), Held::floating);
    // The size is waited for because the manager's resizing reaches the window as later events.
    QTRY_COMPARE_WITH_TIMEOUT(window.size(), WelcomeView::usualSize, 10000);
    // Continue inside it.
    const QWidget &next = window.view()->continueButton();
    // Moved into the window's coordinates; contains() asks for the whole button, not just a
    // corner.
    const QRect button(next.mapTo(&window, QPoint(0, 0)), next.size());
    QVERIFY(window.rect().contains(button));
}

int main(int argc, char **argv)
{
    // QApplication connects to its display when constructed, so main names the type and leaves
    // building it to runOnPrivateServer.
    return runOnPrivateServer<TestWelcomeTilingX11, QApplication>(argc, argv, rootSize, server);
}

#include "tst_welcometiling_x11.moc"

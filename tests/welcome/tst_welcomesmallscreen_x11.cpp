// The onboarding on a 1024 x 600 screen with a panel along the bottom edge,
// framed by a window manager: on every step and in both languages the
// window, its buttons and its texts stay in the screen's free area, and a
// real click (XTEST) on Back and Continue presses them.
#include "ConfigHome.h"
#include "FakeClock.h"
#include "WelcomeFixture.h"
#include "WorkProgress.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include "L.h"
#include "StyledText.h"
#include "VelboButtonStyle.h"
#include "WelcomeView.h"
#include "WelcomeWindow.h"
#include "WindowPalette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

X11TestServer *server = nullptr;
constexpr QSize rootSize(1024, 600);
constexpr int panelHeight = 30;

QString describe(const QRect &r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

QRect onScreen(const QWidget &widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

QString nameOf(const QWidget &widget)
{
    QString reads = widget.accessibleName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget); button && reads.isEmpty())
        reads = button->text();
    if (const auto *label = qobject_cast<const QLabel *>(&widget); label && reads.isEmpty())
        reads = label->text();
    if (const auto *text = qobject_cast<const StyledText *>(&widget); text && reads.isEmpty())
        reads = text->text();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget.metaObject()->className()), reads);
}

} // namespace

class TestWelcomeSmallScreenX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void everyStepInsideAndPressable_data();
    void everyStepInsideAndPressable();
    void maximisedFillsTheFreeArea();

private:
    std::unique_ptr<WelcomeWindow> show(int step);
    // A left click where a user would make it: the pointer moved there and
    // the button pressed and released, through XTEST.
    void click(const QWidget &target);
    // The window's frame as the manager has it now, read from the server:
    // Qt's frameGeometry() keeps margins it read before the manager's last
    // change. An empty rectangle while there is none.
    QRect frameOf(const QWidget &window) const
    {
        return m_x11->managedFrame(xcb_window_t(window.winId())).value_or(QRect());
    }
    QRect clientOf(const QWidget &window) const { return m_x11->rootGeometry(xcb_window_t(window.winId())); }

    ConfigHome m_home;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_panel;
    std::unique_ptr<X11Probe> m_x11;
    FakeClock m_clock;
    FakePickerService m_service;
    int m_done = 0;
};

void TestWelcomeSmallScreenX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    VELBO_REQUIRE_PROGRAM("openbox");
    QVERIFY(m_home.reset());
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
    QVERIFY(m_x11->hasXTest());
    m_windowManager = server->launchWindowManager();
    QVERIFY(m_windowManager);
    m_panel = server->launchPanel(
        {QStringLiteral("dock"), QStringLiteral("0"), QString::number(rootSize.width()), QString::number(panelHeight)});
    QVERIFY(m_panel);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->availableGeometry(),
                              QRect(0, 0, rootSize.width(), rootSize.height() - panelHeight), WorkProgress::hungMs);
}

void TestWelcomeSmallScreenX11::cleanupTestCase()
{
    m_x11.reset();
    for (auto *process : {&m_panel, &m_windowManager})
        if (*process)
            X11TestServer::stopProcess(**process);
}

void TestWelcomeSmallScreenX11::cleanup()
{
    L::overrideForTesting(std::nullopt);
}

std::unique_ptr<WelcomeWindow> TestWelcomeSmallScreenX11::show(int step)
{
    auto window = std::make_unique<WelcomeWindow>();
    // An installed copy: the ready step's longest form, with the login row.
    WelcomeInputs inputs = stillWelcomeInputs(step, m_clock, m_service, true);
    inputs.onDone = [this] { ++m_done; };
    window->setView(new WelcomeView(std::move(inputs)));
    WindowPalette::light().applyTo(*window);
    window->showCentred();
    return window;
}

void TestWelcomeSmallScreenX11::click(const QWidget &target)
{
    const QPoint at = target.mapToGlobal(target.rect().center());
    m_x11->moveTo(at);
    // The window under the pointer has it before the button goes down.
    QTRY_VERIFY_WITH_TIMEOUT(target.underMouse(), WorkProgress::hungMs);
    m_x11->fakeInput(XCB_BUTTON_PRESS, 1, at);
    m_x11->fakeInput(XCB_BUTTON_RELEASE, 1, at);
}

void TestWelcomeSmallScreenX11::everyStepInsideAndPressable_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("czech");
    for (int step = 0; step < WelcomeView::stepCount; ++step)
        for (const bool czech : {false, true})
            QTest::addRow("step %d %s", step + 1, czech ? "cs" : "en") << step << czech;
}

void TestWelcomeSmallScreenX11::everyStepInsideAndPressable()
{
    QFETCH(int, step);
    QFETCH(bool, czech);
    L::overrideForTesting(czech);
    m_done = 0;
    const std::unique_ptr<WelcomeWindow> window = show(step);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Framed: the manager's title bar is around it.
    QTRY_VERIFY_WITH_TIMEOUT(!frameOf(*window).isEmpty() && frameOf(*window).top() < clientOf(*window).top(),
                             WorkProgress::hungMs);
    const QRect area = window->screen()->availableGeometry();
    QTRY_VERIFY2_WITH_TIMEOUT(
        area.contains(frameOf(*window)),
        qPrintable(QStringLiteral("framed it is %2, the free area %3").arg(describe(frameOf(*window)), describe(area))),
        WorkProgress::hungMs);
    // Where the server has it is where Qt places its widgets.
    QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), clientOf(*window), WorkProgress::hungMs);
    WelcomeView &view = *window->view();
    QTRY_COMPARE_WITH_TIMEOUT(view.size(), window->size(), WorkProgress::hungMs);
    QVERIFY(view.height() < WelcomeView::usualSize.height());

    // Every button and every text of the step, wholly inside the free area
    // and inside the view (so no part of it is cut off).
    const QRect viewOnScreen = onScreen(view);
    int buttons = 0;
    for (QWidget *widget : view.findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->size().isEmpty())
            continue;
        const bool isButton = qobject_cast<QAbstractButton *>(widget) && widget->isEnabled();
        const bool isText = qobject_cast<StyledText *>(widget) || qobject_cast<QLabel *>(widget);
        if (!isButton && !isText)
            continue;
        buttons += isButton;
        const QRect rect = onScreen(*widget);
        QVERIFY2(area.contains(rect) && viewOnScreen.contains(rect),
                 qPrintable(QStringLiteral("%1 is at %2, the free area %3, the view %4")
                                .arg(nameOf(*widget), describe(rect), describe(area), describe(viewOnScreen))));
    }
    QVERIFY(buttons >= 1);

    // WELCOMEFIT_PICTURES=folder keeps the screen for a look.
    if (const QString folder = qEnvironmentVariable("WELCOMEFIT_PICTURES"); !folder.isEmpty()) {
        QTest::qWait(300); // drawn by the server before it is read back
        window->screen()->grabWindow(0).save(
            folder + u'/' + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + QStringLiteral(".png"));
    }

    // Real clicks: Back (where it shows), then Continue, which ends the
    // onboarding on the last step.
    if (step > 0) {
        click(view.backButton());
        QTRY_COMPARE_WITH_TIMEOUT(view.step(), step - 1, WorkProgress::hungMs);
        view.go(1);
    }
    click(view.continueButton());
    if (step < WelcomeView::stepCount - 1) {
        QTRY_COMPARE_WITH_TIMEOUT(view.step(), step + 1, WorkProgress::hungMs);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(m_done, 1, WorkProgress::hungMs);
    }
    m_x11->moveTo(QPoint(0, 0));
}

void TestWelcomeSmallScreenX11::maximisedFillsTheFreeArea()
{
    const std::unique_ptr<WelcomeWindow> window = show(3);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!frameOf(*window).isEmpty() && frameOf(*window).top() < clientOf(*window).top(),
                             WorkProgress::hungMs);
    window->showMaximized();
    const QRect area = window->screen()->availableGeometry();
    // The manager gives it the whole free area, frame included.
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(*window).width(), area.width(), WorkProgress::hungMs);
    QTRY_VERIFY2_WITH_TIMEOUT(
        area.contains(frameOf(*window)),
        qPrintable(
            QStringLiteral("maximised it is %1, the free area %2").arg(describe(frameOf(*window)), describe(area))),
        WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), clientOf(*window), WorkProgress::hungMs);
    const QRect button = onScreen(window->view()->continueButton());
    QVERIFY2(area.contains(button), qPrintable(QStringLiteral("Done is at ") + describe(button)));
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestWelcomeSmallScreenX11, QApplication>(argc, argv, rootSize, server);
}

#include "tst_welcomesmallscreen_x11.moc"

/*
 * Drives the onboarding window by clicks, direct calls and simulated keys, and checks the step,
 * the page shown, the focus and the calls out. Each test builds a Rig, whose show() puts a new
 * view into the window and returns it; the view reports picks and its end through callbacks that
 * write into the Rig, so tests read rig.picks and rig.done. A picker search starts when a test
 * advances the simulated clock, and its results arrive when the test answers the fake service.
 * Tests that send keys first wait for the window to be active. Language, work area and the https
 * handler are process-wide, so they are set and undone around a test.
 */
#include "FakeClock.h"
#include "PickerFixture.h"

#include "PageSlide.h"
#include "PickerSearchField.h"
#include "StopPickerView.h"
#include "VelboButtonStyle.h"
#include "WelcomeIntroStep.h"
#include "WelcomePhoneStep.h"
#include "WelcomePlatformStep.h"
#include "WelcomeRail.h"
#include "WelcomeRailDirector.h"
#include "WelcomeReadyStep.h"
#include "WelcomeStepDots.h"
#include "WelcomeView.h"
#include "WelcomeWindow.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// The modifiers columns need this: addColumn and QFETCH carry their values by metatype.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// The onboarding in its window, on a simulated clock, with a picker over a
// fake service. Still pictures unless asked: no slides, trams stand at once.
struct Rig
{
    // A screen with room for the usual size.
    Rig() { WindowPlacement::setWorkAreaForTesting(QRect(0, 0, 1280, 690)); }
    // The work area belongs to the process, not to the Rig; left set, it would place the windows
    // of later tests.
    ~Rig() { WindowPlacement::setWorkAreaForTesting(std::nullopt); }

    // Declared ahead of the window on purpose of order: members are destroyed in reverse, so the
    // window and its view go while the clock, the service and the lists their callbacks write to
    // still exist.
    FakeClock clock;
    FakePickerService service;
    int done = 0;
    QList<StopSearchResult> picks;
    WelcomeWindow window;

    // The step goes in unchecked, so a test can hand over -1 or 9. A second call replaces the
    // view, and references returned by earlier calls are then dangling.
    WelcomeView &show(int step, bool animates = false)
    {
        WelcomeInputs inputs;
        inputs.board = [] { return BoardContent(QStringLiteral("Anděl"), std::nullopt, {}, {}, {}, 4); };
        inputs.boardSizeNames = {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")};
        // The callbacks hold the Rig's address, so a Rig has to stay where it was built for as
        // long as its view lives.
        inputs.onPick = [this](const StopSearchResult &r) { picks.append(r); };
        inputs.onDone = [this] { ++done; };
        inputs.animates = animates;
        inputs.step = step;
        inputs.clock = &clock;
        inputs.resourceFolder = QStringLiteral(VELBO_SOURCE_DIR "/Resources");
        inputs.pickerServices = [this] { return pickerServices(clock, service); };
        window.setView(new WelcomeView(std::move(inputs)));
        window.showCentred();
        // This only asks for activation; a test that depends on focus still has to wait with
        // qWaitForWindowActive().
        window.activateWindow();
        return *window.view();
    }

    WelcomeView &view() { return *window.view(); }
};

// Takes the https addresses the program opens, in place of the browser.
class OpenedAddresses : public QObject
{
    Q_OBJECT

public:
    // Qt calls the handler by its name, so "open" must remain a slot that takes a QUrl. The
    // handler holds for the whole process.
    OpenedAddresses() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // Without this, Qt would keep a handler that points to a destroyed object.
    ~OpenedAddresses() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

// True for the page class or one derived from it; a view with no page gives false, as the cast of
// null is null.
template<typename Page>
bool shows(WelcomeView &view)
{
    return qobject_cast<Page *>(view.page()) != nullptr;
}

} // namespace

class TestWelcomeView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row, so the English texts in the tables hold whatever the language of
    // the machine. A test in Czech overrides it again in its body.
    void init() { L::overrideForTesting(false); }
    void cleanup() { L::overrideForTesting(std::nullopt); }

    void startingStep_data();
    void startingStep();
    void backIsAbsentOnTheFirstStep_data();
    void backIsAbsentOnTheFirstStep();
    void continueMovesOnAndDoneEnds();
    void escapeEndsOnEveryStep_data();
    void escapeEndsOnEveryStep();
    void returnKey_data();
    void returnKey();
    void returnOnThePlatformStepPicksInThePicker();
    void backIsInTheTabChain();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void keysOnTheLinkOpenIt_data();
    void keysOnTheLinkOpenIt();
    void pickedPlatformIsCurrentWhenComingBack();
    void showingAgainStartsAnew();
    void pagesSlideAndTheRailFollows();
    void czechTexts();
};

// The outer rows pin the clamping: -1 opens step 0 and 9 opens step 3, the last of four. The dots
// count from one, so step 1 reads "Step 2 of 4".
void TestWelcomeView::startingStep_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("dots");
    QTest::addColumn<QString>("button");

    QTest::newRow("below") << -1 << 0 << "Step 1 of 4"
                           << "Let's go";
    QTest::newRow("intro") << 0 << 0 << "Step 1 of 4"
                           << "Let's go";
    QTest::newRow("platform") << 1 << 1 << "Step 2 of 4"
                              << "Continue";
    QTest::newRow("phone") << 2 << 2 << "Step 3 of 4"
                           << "Continue";
    QTest::newRow("ready") << 3 << 3 << "Step 4 of 4"
                           << "Done";
    QTest::newRow("beyond") << 9 << 3 << "Step 4 of 4"
                            << "Done";
}

void TestWelcomeView::startingStep()
{
    QFETCH(int, given);
    QFETCH(int, step);
    QFETCH(QString, dots);
    QFETCH(QString, button);

    Rig rig;
    WelcomeView &view = rig.show(given);
    QCOMPARE(view.step(), step);
    QCOMPARE(view.dots().accessibleName(), dots);
    QCOMPARE(view.continueButton().text(), button);
    QCOMPARE(view.backButton().isEnabled(), step > 0);
    // Ties the class of the page to the step, so a right number above the wrong page fails too.
    const bool pageMatches = (step == 0 && shows<WelcomeIntroStep>(view))
        || (step == 1 && shows<WelcomePlatformStep>(view)) || (step == 2 && shows<WelcomePhoneStep>(view))
        || (step == 3 && shows<WelcomeReadyStep>(view));
    QVERIFY(pageMatches);
    QCOMPARE(view.rail().step(), step);
}

void TestWelcomeView::backIsAbsentOnTheFirstStep_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier);
}

void TestWelcomeView::backIsAbsentOnTheFirstStep()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Rig rig;
    WelcomeView &view = rig.show(0);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QVERIFY(!view.backButton().isEnabled());
    // Sent to the window itself, with no control in between. On step 0 the shortcut must leave the
    // step alone.
    QTest::keyClick(&rig.window, Qt::Key(key), modifiers);
    QCOMPARE(view.step(), 0);

    // go() takes a distance, not a target: 0 + 2 gives step 2, the shortcut then leads to 1 and
    // the button to 0.
    view.go(2);
    QVERIFY(view.backButton().isEnabled());
    QTest::keyClick(&rig.window, Qt::Key(key), modifiers);
    QCOMPARE(view.step(), 1);
    QVERIFY(!view.forward());
    view.backButton().click();
    QCOMPARE(view.step(), 0);
    QVERIFY(!view.backButton().isEnabled());
}

void TestWelcomeView::continueMovesOnAndDoneEnds()
{
    Rig rig;
    WelcomeView &view = rig.show(0);
    view.continueButton().click();
    view.continueButton().click();
    QCOMPARE(view.step(), 2);
    QVERIFY(view.forward());
    view.continueButton().click();
    QCOMPARE(view.step(), 3);
    // Reaching the last step must not end the onboarding; only the next press, on Done, calls
    // back, and it leaves the step at 3.
    QCOMPARE(rig.done, 0);
    view.continueButton().click();
    QCOMPARE(rig.done, 1);
    QCOMPARE(view.step(), 3);
    // A distance past the end stays at the last step: 3 + 5 gives 3, not 8.
    view.go(5);
    QCOMPARE(view.step(), 3);
}

void TestWelcomeView::escapeEndsOnEveryStep_data()
{
    QTest::addColumn<int>("step");
    // Rows come from stepCount, so a step added to the view is covered without a change here.
    for (int step = 0; step < WelcomeView::stepCount; ++step)
        QTest::addRow("step %d", step) << step;
}

void TestWelcomeView::escapeEndsOnEveryStep()
{
    QFETCH(int, step);
    Rig rig;
    rig.show(step);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    // The key goes through the control that has the focus, as for a user, so a control that
    // swallowed Escape would fail its row. With nothing focused, the window gets it.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &rig.window;
    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(rig.done, 1);
}

void TestWelcomeView::returnKey_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("done");

    // The platform step has no row: Return there belongs to the picker, which
    // returnOnThePlatformStepPicksInThePicker covers.
    QTest::newRow("intro continues") << 0 << 1 << 0;
    QTest::newRow("phone continues") << 2 << 3 << 0;
    QTest::newRow("ready is done") << 3 << 3 << 1;
}

void TestWelcomeView::returnKey()
{
    QFETCH(int, step);
    QFETCH(int, after);
    QFETCH(int, done);

    Rig rig;
    WelcomeView &view = rig.show(step);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QTest::keyClick(&rig.window, Qt::Key_Return);
    QCOMPARE(view.step(), after);
    QCOMPARE(rig.done, done);
}

void TestWelcomeView::returnOnThePlatformStepPicksInThePicker()
{
    Rig rig;
    WelcomeView &view = rig.show(1);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    auto *page = qobject_cast<WelcomePlatformStep *>(view.page());
    QVERIFY(page);
    StopPickerModel &picker = page->picker().model();
    QVERIFY(!picker.mode().selectsMany());
    picker.setQuery(QStringLiteral("an"));
    // Typing alone does not search; the delay has to pass on the simulated clock. One search is
    // then waiting, unanswered, in the fake service.
    rig.clock.advance(StopPickerModel::searchDelay);
    QCOMPARE(rig.service.searches.size(), 1);
    rig.service.searches.first().done(
        QList<StopSearchResult>{platform(QStringLiteral("U1Z1"), QStringLiteral("Anděl")),
                                platform(QStringLiteral("U2Z1"), QStringLiteral("Andělská Hora"))});

    // No row was chosen by arrow or mouse, so Return takes the first result, U1Z1. The step stays
    // at 1, which shows that the same key did not press Continue as well.
    QTest::keyClick(&page->picker().searchField().edit(), Qt::Key_Return);
    QCOMPARE(rig.picks.size(), 1);
    QCOMPARE(rig.picks.first().id, QStringLiteral("U1Z1"));
    QCOMPARE(view.pickedID(), std::optional<QString>(QStringLiteral("U1Z1")));
    QCOMPARE(view.step(), 1);
    // The button still moves on.
    view.continueButton().click();
    QCOMPARE(view.step(), 2);
}

void TestWelcomeView::backIsInTheTabChain()
{
    Rig rig;
    WelcomeView &view = rig.show(2);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    // Round the whole chain: Back is on it.
    bool reached = false;
    // Twelve presses bound the walk, so a chain without Back ends in a failure and not in an
    // endless loop. A page with more stops than that needs a higher bound.
    for (int i = 0; i < 12 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &rig.window, Qt::Key_Tab);
        reached = QApplication::focusWidget() == &view.backButton();
    }
    QVERIFY(reached);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(view.step(), 1);
    // Disabled on the first step, it leaves the chain.
    view.go(-1);
    // go(-1) led from step 1 to 0. A disabled button that kept the focus would leave the keyboard
    // with nowhere to act.
    QVERIFY(!view.backButton().isEnabled());
    QVERIFY(!view.backButton().hasFocus());
}

void TestWelcomeView::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("done");
    // Steps are given before and after the key: Back on step 2 ends on 1, while Share and a size
    // act on the page and leave the step as it was.
    QTest::newRow("Back on the phone step") << 2 << QStringLiteral("back") << 1 << 0;
    QTest::newRow("Back on the ready step") << 3 << QStringLiteral("back") << 2 << 0;
    QTest::newRow("Back on the platform step, a row highlighted") << 1 << QStringLiteral("back") << 0 << 0;
    QTest::newRow("Continue on the platform step, a row highlighted") << 1 << QStringLiteral("continue") << 2 << 0;
    QTest::newRow("Share on the phone step") << 2 << QStringLiteral("share") << 2 << 0;
    QTest::newRow("a size on the ready step") << 3 << QStringLiteral("size") << 3 << 0;
    QTest::newRow("Done on the ready step") << 3 << QStringLiteral("continue") << 3 << 1;
}

void TestWelcomeView::returnPressesTheFocusedButton()
{
    QFETCH(int, step);
    QFETCH(QString, focus);
    Rig rig;
    WelcomeView &view = rig.show(step);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    // Without a result in the list, Return would have nothing to pick and the two "row
    // highlighted" cases would prove nothing.
    if (auto *page = qobject_cast<WelcomePlatformStep *>(view.page())) {
        // The picker has a row it would pick with Return.
        page->picker().model().setQuery(QStringLiteral("an"));
        rig.clock.advance(StopPickerModel::searchDelay);
        QCOMPARE(rig.service.searches.size(), 1);
        rig.service.searches.first().done(
            QList<StopSearchResult>{platform(QStringLiteral("U1Z1"), QStringLiteral("Anděl"))});
    }
    QAbstractButton *button = &view.continueButton();
    if (focus == u"back")
        button = &view.backButton();
    else if (focus == u"share")
        button = &qobject_cast<WelcomePhoneStep *>(view.page())->shareButton();
    else if (focus == u"size")
        button = qobject_cast<WelcomeReadyStep *>(view.page())->sizeSegment(2);
    QVERIFY(button);
    // Counts clicks so that a key handled twice is caught, once by the button and once by the
    // window.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(clicked.size(), 1);
    // QTEST compares with the column of that name in the current row, so these two columns need no
    // QFETCH.
    QTEST(view.step(), "after");
    QTEST(rig.done, "done");
    QVERIFY(rig.picks.isEmpty());
}

void TestWelcomeView::keysOnTheLinkOpenIt_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // The keypad's Enter is a key code of its own and comes with a modifier, so code that looks
    // for a plain Return would miss it.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
}

void TestWelcomeView::keysOnTheLinkOpenIt()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // Stands before the Rig, so the handler is in place before any key is sent and outlives the
    // window.
    OpenedAddresses opened;
    Rig rig;
    WelcomeView &view = rig.show(2);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    auto *page = qobject_cast<WelcomePhoneStep *>(view.page());
    QVERIFY(page);
    QLabel &link = page->link();
    link.setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), &link);
    QTest::keyClick(&link, Qt::Key(key), modifiers);
    // Comparing whole lists also catches a link opened twice by one key. The unchanged step shows
    // that Return did not reach Continue.
    QCOMPARE(opened.urls, QList<QUrl>{WelcomeView::appURL()});
    QCOMPARE(view.step(), 2);
    QCOMPARE(rig.done, 0);
}

void TestWelcomeView::pickedPlatformIsCurrentWhenComingBack()
{
    Rig rig;
    WelcomeView &view = rig.show(1);
    auto *page = qobject_cast<WelcomePlatformStep *>(view.page());
    QVERIFY(page);
    QVERIFY(page->picker().model().inputs().currentIDs.isEmpty());
    page->picker().model().pick(platform(QStringLiteral("U1Z1"), QStringLiteral("Anděl")));
    // The second pick replaces the first as the current platform, though both are reported.
    page->picker().model().pick(platform(QStringLiteral("U9Z2"), QStringLiteral("Bílá Hora")));
    view.go(1);
    view.go(-1);
    // Fetched again after the moves: the pointer from before go() must not be used for the page
    // now shown.
    page = qobject_cast<WelcomePlatformStep *>(view.page());
    QVERIFY(page);
    QCOMPARE(page->picker().model().inputs().currentIDs, QStringList{QStringLiteral("U9Z2")});
    QCOMPARE(rig.picks.size(), 2);
}

void TestWelcomeView::showingAgainStartsAnew()
{
    Rig rig;
    WelcomeView &first = rig.show(1);
    qobject_cast<WelcomePlatformStep *>(first.page())
        ->picker()
        .model()
        .pick(platform(QStringLiteral("U1Z1"), QStringLiteral("Anděl")));
    first.go(2);
    // A QPointer turns null when its object is deleted, so the check below proves that the first
    // view is gone as soon as the second is set, without a turn of the event loop.
    const QPointer<WelcomeView> old(&first);
    WelcomeView &again = rig.show(0);
    QVERIFY(!old);
    QCOMPARE(again.step(), 0);
    QVERIFY(!again.pickedID());
    QVERIFY(again.forward());
    QCOMPARE(rig.window.size(), WelcomeView::usualSize);
}

void TestWelcomeView::pagesSlideAndTheRailFollows()
{
    Rig rig;
    WelcomeView &view = rig.show(0, true);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    // Where the page rests before any slide; the next page has to come to rest at the same point.
    const QPoint settled = view.page()->pos();
    view.go(1);
    QVERIFY(view.isSliding());
    QVERIFY(view.slide()->isForward()); // in from the right
    // The pictures slide; the page itself shows once they are done.
    QVERIFY(!view.page()->isVisible());
    QTRY_VERIFY(!view.isSliding());
    QVERIFY(view.page()->isVisible());
    QCOMPARE(view.page()->pos(), settled);
    QCOMPARE(view.rail().step(), 1);

    // The moves add up from step 1: back to 0, then forward to 1 and 2, with no wait between them.
    view.go(-1);
    QVERIFY(!view.slide()->isForward()); // back: in from the left
    // A second move during the slide ends the first at once.
    view.go(1);
    view.go(1);
    QCOMPARE(view.step(), 2);
    QTRY_VERIFY(!view.isSliding());
    QVERIFY(view.page()->isVisible());
    QVERIFY(qobject_cast<WelcomePhoneStep *>(view.page()));
    // A closed view leaves no order of its rail behind.
    rig.window.setView(nullptr);
    // Setting no view destroys the old one, so nothing may use `view` from here on. A timer left
    // on the clock would fire into a destroyed rail.
    QCOMPARE(rig.clock.pendingTimers(), 0);
}

void TestWelcomeView::czechTexts()
{
    // Replaces the English set by init(), before the window is built; cleanup() takes it back.
    L::overrideForTesting(true);
    Rig rig;
    WelcomeView &view = rig.show(1);
    QCOMPARE(view.dots().accessibleName(), QStringLiteral("Krok 2 ze 4"));
    QCOMPARE(view.continueButton().text(), QStringLiteral("Pokračovat"));
    QCOMPARE(view.backButton().accessibleName(), QStringLiteral("Zpět"));
    QCOMPARE(WelcomeWindow::title(), QStringLiteral("Vítejte ve Velbu"));
    // From step 1 two steps on is step 3, the last, so the button reads as Done.
    view.go(2);
    QCOMPARE(view.continueButton().text(), QStringLiteral("Hotovo"));
}

// Classes with Q_OBJECT are defined in this .cpp, so the moc output has to be included after them.
QTEST_MAIN(TestWelcomeView)
#include "tst_welcomeview.moc"

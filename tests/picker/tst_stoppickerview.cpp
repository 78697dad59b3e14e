// The stop picker on screen: its window, keys, clicks, accessibility and
// pictures in both palettes and both modes.
#include "PickerFixture.h"
#include "PickerKeyFilter.h"
#include "PickerRow.h"
#include "PickerRowList.h"
#include "PickerSearchField.h"
#include "PickerStatusArea.h"
#include "StopPickerModeButton.h"
#include "StopPickerView.h"
#include "StopPickerWindow.h"
#include "VelboButtonStyle.h"
#include "WindowSnapshot.h"

#include <QAccessible>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
// Lets the modifiers travel in a QVariant, which addColumn and QFETCH need for a column of this
// type.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// Three platforms in a fixed order that the tests count on: at(0) is U1040Z1P, mid(1) is the metro
// and the bus, mid(2) is the bus alone. The first two share the name Anděl, so a row has to be
// looked up by platform ID and not by name.
QList<StopSearchResult> history()
{
    StopSearchResult andel = platform(QStringLiteral("U1040Z1P"), QStringLiteral("Anděl"),
                                      {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("12")},
                                      QStringLiteral("A"), QStringLiteral("Zborovská"));
    // Only this entry gets a locality here; accessibleRows() expects it in the spoken name,
    // between the platform letter and the direction.
    andel.locality = QStringLiteral("Praha");
    StopSearchResult metro = platform(QStringLiteral("U1040Z101P"), QStringLiteral("Anděl"), {QStringLiteral("B")},
                                      QStringLiteral("M1"), QStringLiteral("Smíchovské nádraží"));
    metro.platformType = QStringLiteral("metro");
    // Replaces the lines set through platform() with a single entry that also carries Zličín and
    // metro.
    metro.lines =
        QList<StopSearchResult::Line>{{QStringLiteral("B"), QStringLiteral("Zličín"), QStringLiteral("metro")}};
    StopSearchResult bus =
        platform(QStringLiteral("U1072Z2P"), QStringLiteral("Hlavní nádraží"),
                 {QStringLiteral("9"), QStringLiteral("15"), QStringLiteral("26"), QStringLiteral("98")});
    return {andel, metro, bus};
}

// A window with a picker over the fixture's services.
struct Window
{
    // Declared first and so destroyed last: the services point at its clock and the closures below
    // write into its lists, so it has to outlive the window.
    PickerFixture f;
    StopPickerWindow window;
    // Points at the picker that present() returned; nothing here deletes it.
    StopPickerView *view = nullptr;
    // Shared with the picker's inputs, so a test reads the same object that the mode button
    // changes.
    std::shared_ptr<StopPickerMode> mode;

    // By default the board holds one platform, which is also the first row of history(), so the
    // History list opens with one chosen row and two others.
    explicit Window(bool selectsMany = false, QStringList current = {QStringLiteral("U1040Z1P")})
    {
        StopPickerInputs inputs;
        inputs.currentIDs = current;
        inputs.history = history();
        mode = std::make_shared<StopPickerMode>(selectsMany);
        inputs.mode = mode;
        // The fixture's closures and clock, in a view of the window's own.
        StopPickerModel::Services services;
        services.clock = &f.clock;
        LocationProvider::Setup setup;
        auto source = std::make_unique<FakePositionSource>();
        // The raw pointer has to be taken before the next line moves the source away; afterwards
        // the provider's setup owns it and the fixture only refers to it.
        f.source = source.get();
        setup.source = std::move(source);
        setup.switches = LocationProvider::Switches{};
        setup.log = [](const QString &) {};
        services.location = std::make_unique<LocationProvider>(std::move(setup));
        services.service = f.service.service();
        // This closure and the three below hold the Window's address, so a Window has to stay
        // where it was built; the tests create it in place and never move it.
        services.announce = [this](const QString &text) { f.announced.append(text); };
        inputs.onPick = [this](const StopSearchResult &r) { f.picks.append(r); };
        inputs.onToggle = [this](const StopSearchResult &r) { f.toggles.append(r); };
        inputs.onClose = [this] { ++f.closes; };
        // Both structs are moved from and not to be used after this. The mode stays reachable
        // because the member holds its own share of it.
        view = &window.present(std::move(inputs), std::move(services));
    }

    StopPickerModel &model() { return view->model(); }
    // The picker leaves keys alone while another window is active, so tests that type wait for
    // activation here. A failed QVERIFY returns from this helper only: the test is marked failed,
    // but its caller runs on.
    void showActive()
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // The picker starts on Near You, so tests that need rows switch here first. The count makes
    // sure that later lookups by ID have all three rows to find.
    void showHistory()
    {
        model().setTab(StopPickerModel::Tab::history);
        QCOMPARE(view->list().rows().size(), 3);
    }
};

} // namespace

// Each test builds its own Window, so no picks, toggles or announcements carry over from one to
// the next. A slot ending in _data supplies the rows for the slot of the same name.
class TestStopPickerView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, because the tests compare English texts such as
    // "Choose Stop" and "Near You" and find the chips by them. cleanup() drops the override again.
    void init() { L::overrideForTesting(false); }
    void cleanup() { L::overrideForTesting(std::nullopt); }

    void windowLayout();
    void keysReachThePickerFromTheSearchField_data();
    void keysReachThePickerFromTheSearchField();
    void keysForOtherWindowsAreLeftAlone();
    void noKeysWhileComposing();
    void returnOnEmptyListGoesOn();
    void escapeCloses();
    void clearButton();
    void ctrlClickToggles();
    void searchKeepsTheKeyboardAfterAClick();
    void tabReachesBothChips();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void modeButtonShowsRingsAtOnce();
    void rowsAreReusedByPlatform();
    void accessibleRows();
    void pictures();
};

void TestStopPickerView::windowLayout()
{
    Window w;
    // The window is 28 taller than the view below, 468 against 440, which is also the height of
    // the mode button.
    QCOMPARE(w.window.size(), QSize(420, 468));
    QCOMPARE(w.view->size(), QSize(420, 440));
    QCOMPARE(w.window.windowTitle(), QStringLiteral("Choose Stop"));
    QCOMPARE(w.window.modeButton()->size(), QSize(98, 28));
    QCOMPARE(w.window.modeButton()->text(), QStringLiteral("Combine"));
    // Closing only hides; showing again puts a fresh picker in.
    w.showActive();
    // The window has to be shown first, otherwise the check for invisibility would hold without
    // close() doing anything.
    w.window.close();
    QVERIFY(!w.window.isVisible());
}

void TestStopPickerView::keysReachThePickerFromTheSearchField_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("handled");
    QTest::newRow("down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << true;
    QTest::newRow("shift does not matter") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    // Keypad Enter arrives with KeypadModifier set, which, like Shift, must not stop the picker
    // from taking the key.
    QTest::newRow("keypad enter picks") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
    QTest::newRow("ctrl") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("alt") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    QTest::newRow("meta") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::MetaModifier) << false;
    // Left has no meaning for the list and stays with the text cursor of the search field.
    QTest::newRow("another key") << int(Qt::Key_Left) << Qt::KeyboardModifiers() << false;
}

void TestStopPickerView::keysReachThePickerFromTheSearchField()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, handled);
    Window w;
    w.showActive();
    w.showHistory();
    QLineEdit &edit = w.view->searchField().edit();
    // Focus can arrive a few events after activation, so it is waited for instead of checked once.
    QTRY_VERIFY(edit.hasFocus());
    QTest::keyClick(&edit, Qt::Key(key), modifiers);
    // One verdict for both kinds of key: Down leaves a highlight, Enter leaves a pick. A key that
    // was not taken leaves neither.
    const bool acted = w.model().highlightedID().has_value() || !w.f.picks.isEmpty();
    QCOMPARE(acted, handled);
    if (handled)
        QVERIFY(!w.f.announced.isEmpty());
}

void TestStopPickerView::keysForOtherWindowsAreLeftAlone()
{
    Window w;
    w.showActive();
    w.showHistory();
    QWidget other;
    QLineEdit otherEdit(&other);
    other.show();
    other.activateWindow();
    // Without this wait the picker could still be the active window when the key is sent, and the
    // test would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&otherEdit, Qt::Key_Down);
    QVERIFY(!w.model().highlightedID());
    // A key sent to the picker while another window is active is not ours either.
    QTest::keyClick(&w.view->searchField().edit(), Qt::Key_Down);
    // keyClick hands the event to the given widget whether or not its window is active, so
    // arriving at the search field is not enough to move the highlight.
    QVERIFY(!w.model().highlightedID());
}

void TestStopPickerView::noKeysWhileComposing()
{
    Window w;
    w.showActive();
    w.showHistory();
    QLineEdit &edit = w.view->searchField().edit();
    // Preedit text without a commit string puts the field into composition. Until that ends, the
    // arrow keys belong to the input method.
    QInputMethodEvent composing(QStringLiteral("c"), {});
    QCoreApplication::sendEvent(&edit, &composing);
    QTest::keyClick(&edit, Qt::Key_Down);
    QVERIFY(!w.model().highlightedID());
    // Empty preedit text together with a commit string ends the composition and inserts the
    // letter.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("č"));
    QCoreApplication::sendEvent(&edit, &committed);
    QTest::keyClick(&edit, Qt::Key_Down);
    // The same key works now, so it was the composition that held the first one back and not a
    // list without rows.
    QVERIFY(w.model().highlightedID());
}

// The tab stays on Near You, which has nothing to pick here. Return then has to pass on to the
// line edit, whose returnPressed signal shows that it got there.
void TestStopPickerView::returnOnEmptyListGoesOn()
{
    Window w;
    w.showActive();
    QLineEdit &edit = w.view->searchField().edit();
    int returns = 0;
    QObject::connect(&edit, &QLineEdit::returnPressed, [&returns] { ++returns; });
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(returns, 1);
    QVERIFY(w.f.picks.isEmpty());
}

void TestStopPickerView::escapeCloses()
{
    Window w;
    w.showActive();
    QTest::keyClick(&w.view->searchField().edit(), Qt::Key_Escape);
    // The picker asks to be closed through onClose, and the fixture counts those calls; exactly
    // one is expected for one key press.
    QCOMPARE(w.f.closes, 1);
}

void TestStopPickerView::clearButton()
{
    Window w;
    w.showActive();
    PickerSearchField &field = w.view->searchField();
    QVERIFY(field.clearButton().isHidden());
    QTest::keyClicks(&field.edit(), QStringLiteral("  "));
    // Blanks reach the model untrimmed, and they are enough to bring up the clear button, which
    // goes by the text in the field.
    QCOMPARE(w.model().query(), QStringLiteral("  "));
    QVERIFY(!field.clearButton().isHidden());
    QTest::keyClicks(&field.edit(), QStringLiteral("an"));
    // The search waits on the fake clock, so no real time passes. Four typed characters, two
    // blanks and "an", lead to one search and not one per key.
    w.f.clock.advance(300ms);
    QCOMPARE(w.f.service.searches.size(), 1);
    QTest::mouseClick(&field.clearButton(), Qt::LeftButton);
    QCOMPARE(w.model().query(), QString());
    QCOMPARE(field.edit().text(), QString());
    QVERIFY(field.clearButton().isHidden());
    // The click went to the button, so the keyboard has to come back to the field for typing to go
    // on.
    QTRY_VERIFY(field.edit().hasFocus());
}

void TestStopPickerView::ctrlClickToggles()
{
    Window w;
    w.showActive();
    w.showHistory();
    PickerRow *bus = w.view->list().row(QStringLiteral("U1072Z2P"));
    // The picker is in single mode here, so it is Ctrl that turns the click from a pick into a
    // toggle.
    QTest::mouseClick(bus, Qt::LeftButton, Qt::ControlModifier, QPoint(40, 20));
    QCOMPARE(w.f.toggles.size(), 1);
    QVERIFY(w.f.picks.isEmpty());
    // The toggled platform goes to the end: U1040Z1P was on the board from the start and U1072Z2P
    // follows it.
    QCOMPARE(w.model().chosenIDs(), QStringList({"U1040Z1P", "U1072Z2P"}));
    QTest::mouseClick(bus, Qt::LeftButton, {}, QPoint(40, 20));
    QCOMPARE(w.f.picks.size(), 1);
    QCOMPARE(w.f.announced.last(), QStringLiteral("Selected Hlavní nádraží"));
}

void TestStopPickerView::searchKeepsTheKeyboardAfterAClick()
{
    Window w;
    w.showActive();
    w.showHistory();
    QLineEdit &edit = w.view->searchField().edit();
    QTRY_VERIFY(edit.hasFocus());
    QTest::mouseClick(w.view->list().row(QStringLiteral("U1072Z2P")), Qt::LeftButton, {}, QPoint(40, 20));
    QCOMPARE(w.f.picks.size(), 1);
    QVERIFY(edit.hasFocus());
    // Typing goes to whichever widget has the focus and not to the field by name, so the text
    // shows where the keyboard really is.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("an"));
    QCOMPARE(edit.text(), QStringLiteral("an"));
}

// The Near You and History chips are two buttons, each a stop of the Tab
// chain after the search field; the keyboard switches the list with them.
void TestStopPickerView::tabReachesBothChips()
{
    Window w;
    w.showActive();
    QLineEdit &edit = w.view->searchField().edit();
    QTRY_VERIFY(edit.hasFocus());
    QAbstractButton *nearby = nullptr;
    QAbstractButton *history = nullptr;
    // The chips are recognised by their English texts, which init() keeps fixed; the check after
    // the loop stops the test if either is not found.
    for (QAbstractButton *button : w.view->statusArea().findChildren<QAbstractButton *>()) {
        if (button->text() == u"Near You")
            nearby = button;
        else if (button->text() == u"History")
            history = button;
    }
    QVERIFY(nearby && history);
    // Hidden widgets are skipped by the Tab key, so both have to be visible for the walk below.
    QVERIFY(nearby->isVisible() && history->isVisible());
    QVERIFY(nearby->isChecked() && !history->isChecked());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), nearby);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), history);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(w.model().tab(), StopPickerModel::Tab::history);
    QVERIFY(history->isChecked() && !nearby->isChecked());
    // Switching the list must not pull the focus off the chip that was just pressed, or Shift+Tab
    // would start from elsewhere.
    QCOMPARE(QApplication::focusWidget(), history);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), nearby);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), &edit);

    // A click on the current chip keeps it current.
    QTest::mouseClick(history, Qt::LeftButton, {}, history->rect().center());
    QCOMPARE(w.model().tab(), StopPickerModel::Tab::history);
    // An ordinary checkable button would uncheck on a click while checked; the current chip has to
    // stay checked.
    QVERIFY(history->isChecked() && !nearby->isChecked());
}

// onNearby and combiningAfter describe the state after the key. Each row starts on History, so
// only the Near You rows end with onNearby true, and only Combine and Done change the mode: false
// to true and true to false.
void TestStopPickerView::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<bool>("combining");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("onNearby");
    QTest::addColumn<bool>("combiningAfter");
    QTest::newRow("Near You") << false << QStringLiteral("Near You") << int(Qt::Key_Return) << true << false;
    QTest::newRow("Near You, combining") << true << QStringLiteral("Near You") << int(Qt::Key_Return) << true << true;
    QTest::newRow("History") << false << QStringLiteral("History") << int(Qt::Key_Return) << false << false;
    QTest::newRow("History, combining, keypad Enter")
        << true << QStringLiteral("History") << int(Qt::Key_Enter) << false << true;
    QTest::newRow("Combine") << false << QStringLiteral("Combine") << int(Qt::Key_Return) << false << true;
    QTest::newRow("Done, keypad Enter") << true << QStringLiteral("Done") << int(Qt::Key_Enter) << false << false;
}

// With the History list showing and two platforms on the board, Return on a
// focused chip or on the mode button presses that button and leaves the
// board's platforms as they were.
void TestStopPickerView::returnPressesTheFocusedButton()
{
    QFETCH(bool, combining);
    QFETCH(QString, focus);
    QFETCH(int, key);
    // Both platforms are on the board, so a Return that also reached the list would show up as a
    // pick, a toggle or a changed board.
    Window w(combining, {QStringLiteral("U1040Z1P"), QStringLiteral("U1072Z2P")});
    w.showActive();
    w.showHistory();
    const QStringList board = w.model().chosenIDs();

    // The mode button is the default, and a chip with the wanted text replaces it. If the History
    // chip were missing, the button would still read "Combine" and the text check after the loop
    // would fail.
    QAbstractButton *button = w.window.modeButton();
    for (QAbstractButton *chip : w.view->statusArea().findChildren<QAbstractButton *>()) {
        if (chip->text() == focus)
            button = chip;
    }
    QCOMPARE(button->text(), focus);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    button->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    // Exactly one click: the key must neither get lost before the button nor press it twice.
    QCOMPARE(clicked.size(), 1);
    QTEST(w.model().tab() == StopPickerModel::Tab::nearby, "onNearby");
    QTEST(w.mode->selectsMany(), "combiningAfter");
    QCOMPARE(w.model().chosenIDs(), board);
    QVERIFY(w.f.picks.isEmpty());
    QVERIFY(w.f.toggles.isEmpty());
}

void TestStopPickerView::modeButtonShowsRingsAtOnce()
{
    Window w(false, {QStringLiteral("U1040Z1P"), QStringLiteral("U1072Z2P")});
    w.showActive();
    w.showHistory();
    // Asks the list for its rows on every call, so the count also holds if rows were replaced in
    // between.
    const auto rings = [&w] {
        int shown = 0;
        for (PickerRow *row : w.view->list().rows())
            shown += row->ring().isVisible() ? 1 : 0;
        return shown;
    };
    QCOMPARE(rings(), 0);
    StopPickerView *before = w.view;
    // The button is 98 by 28, so this point lies inside it, halfway down.
    QTest::mouseClick(w.window.modeButton(), Qt::LeftButton, {}, QPoint(60, 14));
    QVERIFY(w.mode->selectsMany());
    QCOMPARE(w.window.modeButton()->text(), QStringLiteral("Done"));
    // Changing the mode updates the picker in place; a new view would leave w.view pointing at the
    // old one.
    QCOMPARE(w.window.view(), before);
    // Every row gets a ring, including the metro platform, which is not on the board.
    QCOMPARE(rings(), 3);
    // The ring takes a platform off.
    QTest::mouseClick(&w.view->list().row(QStringLiteral("U1072Z2P"))->ring(), Qt::LeftButton);
    QCOMPARE(w.model().chosenIDs(), QStringList{QStringLiteral("U1040Z1P")});
    QCOMPARE(w.f.announced.last(), QStringLiteral("Removed Hlavní nádraží"));
    // The last one's ring is off.
    QVERIFY(!w.view->list().row(QStringLiteral("U1040Z1P"))->ring().isEnabled());
    QTest::mouseClick(w.window.modeButton(), Qt::LeftButton, {}, QPoint(60, 14));
    QCOMPARE(rings(), 0);
    // Only the click on the ring counts as a toggle; the two mode changes add none.
    QCOMPARE(w.f.toggles.size(), 1);
}

void TestStopPickerView::rowsAreReusedByPlatform()
{
    Window w;
    w.showActive();
    w.showHistory();
    // A QPointer becomes null when its row is deleted, so comparing it with a new lookup tells a
    // reused row from a rebuilt one.
    const QPointer<PickerRow> bus = w.view->list().row(QStringLiteral("U1072Z2P"));
    w.model().handle(StopPickerModel::Key::down);
    w.model().pick(history().at(0));
    QCOMPARE(w.view->list().row(QStringLiteral("U1072Z2P")), bus.data());
    QVERIFY(w.view->list().row(QStringLiteral("U1040Z1P"))->isHighlighted());

    // One search's results after another's: the platform in both keeps its row.
    QTest::keyClicks(&w.view->searchField().edit(), QStringLiteral("hl"));
    w.f.clock.advance(300ms);
    // Answers the latest search by hand with the bus platform alone. The highlighted U1040Z1P is
    // not among the results, so the highlight has to go.
    w.f.service.searches.last().done(history().mid(2));
    QVERIFY(!w.model().highlightedID());
    const QPointer<PickerRow> found = w.view->list().row(QStringLiteral("U1072Z2P"));
    QVERIFY(found);
    QTest::keyClicks(&w.view->searchField().edit(), QStringLiteral("a"));
    w.f.clock.advance(300ms);
    // Now the metro comes first and the bus second: its row moves from index 0 to index 1 and must
    // still be the same widget.
    w.f.service.searches.last().done(history().mid(1));
    QCOMPARE(w.view->list().rows().size(), 2);
    QVERIFY(found);
    QCOMPARE(w.view->list().rows().at(1), found.data());
}

void TestStopPickerView::accessibleRows()
{
    Window w;
    w.showActive();
    w.showHistory();
    PickerRow *andel = w.view->list().row(QStringLiteral("U1040Z1P"));
    // The interface belongs to Qt's accessibility cache, so the test does not delete it.
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(andel);
    QVERIFY(element);
    QCOMPARE(element->text(QAccessible::Name),
             QStringLiteral("Anděl A, Praha, towards Zborovská, lines 4, 5, 12, on the board"));
    QVERIFY(element->state().selected);
    // A row is a single element to a screen reader; what the ring does is offered as an action of
    // the row instead of a child.
    QCOMPARE(element->childCount(), 0);
    QAccessibleActionInterface *actions = element->actionInterface();
    QVERIFY(actions);
    // The second action follows the board: this platform is on it and offers removal, while the
    // bus row below offers "Add to board".
    QCOMPARE(actions->actionNames(), QStringList({QAccessibleActionInterface::pressAction(), "Remove from board"}));

    PickerRow *bus = w.view->list().row(QStringLiteral("U1072Z2P"));
    QAccessibleInterface *busElement = QAccessible::queryAccessibleInterface(bus);
    QVERIFY(!busElement->state().selected);
    busElement->actionInterface()->doAction(QStringLiteral("Add to board"));
    QCOMPARE(w.f.toggles.size(), 1);
    // The same interface object reports the new state, so it reads the row live and keeps no copy
    // from when it was queried.
    QVERIFY(busElement->state().selected);
    busElement->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(w.f.picks.size(), 1);
}

void TestStopPickerView::pictures()
{
    // Both palettes, both modes, with the history and a status line: written
    // where a person can look at them.
    const QString dir = QStringLiteral(VELBO_BINARY_DIR "/picker-snapshots");
    QDir().mkpath(dir);
    for (const bool many : {false, true}) {
        for (const auto scheme : {WindowPalette::Scheme::light, WindowPalette::Scheme::dark}) {
            // A new picker for each of the four combinations, so no highlight or scheme is left
            // over from the picture before.
            Window w(many, {QStringLiteral("U1040Z1P"), QStringLiteral("U1072Z2P")});
            w.window.setScheme(scheme);
            w.showActive();
            w.showHistory();
            // Puts a highlight into the picture as well, next to the rows that are on the board.
            w.model().handle(StopPickerModel::Key::down);
            const QString name =
                QStringLiteral("%1/picker-%2-%3.png")
                    .arg(dir, many ? QStringLiteral("combine") : QStringLiteral("single"),
                         scheme == WindowPalette::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            QVERIFY(WindowSnapshot::write(w.window, name));
            // Read back from disk, so the checks below cover the file that was written and not
            // just the widget.
            const QImage picture(name);
            // The picture is measured in device pixels: at a ratio of 2 it has to be 840 by 936.
            QCOMPARE(picture.size(), QSize(420, 468) * w.window.devicePixelRatio());
            // A point close to the corner, where the plain window colour of the chosen palette has
            // to show.
            QCOMPARE(picture.pixelColor(2, 2), WindowPalette::forScheme(scheme).window);
        }
    }
}

// Widgets need a QApplication, which this macro creates. The class with Q_OBJECT is defined in
// this source file, so its moc output has to be included after it.
QTEST_MAIN(TestStopPickerView)
#include "tst_stoppickerview.moc"

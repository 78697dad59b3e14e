/*
 * Builds the settings form over plain values and recording services, operates its controls and
 * checks which writes, relaunches and opened links come out. Recorder stands behind the bindings
 * and Fixture behind the services; both are captured by reference in the callbacks, so they have
 * to outlive the views. The language override and the work area are global, which is why cleanup()
 * puts them back after each test. The later tests place the form in a window to check colours,
 * title, Escape and the fit on low screens.
 */
#include "FakeColorSchemeSource.h"
#include "FormGroup.h"
#include "L.h"
#include "Settings.h"
#include "SettingsView.h"
#include "SettingsWindow.h"
#include "TestFiles.h"
#include "TrackTile.h"
#include "WelcomeLinks.h"
#include "WindowPalette.h"
#include "WindowPlacement.h"
#include "WindowSnapshot.h"
#include "VelboButtonStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <optional>

// QtTest stores table columns as QVariant data, so each type used with addColumn and QFETCH has to
// be known to the meta-type system.
Q_DECLARE_METATYPE(WindowPalette::Scheme)
Q_DECLARE_METATYPE(ColorSchemeSource::Scheme)
Q_DECLARE_METATYPE(std::optional<WindowPalette::Scheme>)

namespace {

// A SettingsActions over plain values that records every write.
struct Recorder
{
    // Starting values of the form. A test that needs others sets the field before it builds the
    // view.
    int boardSize = 1;
    bool runsOnScreenEdge = false;
    bool showsInTaskbar = true;
    int boardRows = 4;
    bool showsVehicles = true;
    bool staysOnDesktop = false;
    QStringList writes; // "field=value", in order
    // Counted apart from the writes, because resetting the position is a plain callback and not a
    // binding.
    int resets = 0;

    // Makes a binding that reads and writes the field in place. Each call of the writer is logged,
    // even with the value the field already has, so a needless write shows up in the list. Writing
    // 6 to boardRows, for example, appends "boardRows=6", and writing false to showsVehicles
    // appends "showsVehicles=false".
    template<typename T>
    Binding<T> bind(T &field, const QString &name)
    {
        return {[&field] { return field; },
                [this, &field, name](T v) {
                    writes.append(name + u'=' + QVariant::fromValue(v).toString());
                    field = v;
                }};
    }

    // isBoardMoved is copied in as a plain value, so a view learns it once, at construction.
    // watchBoardSize stays unset here; the test that needs it fills it in.
    SettingsActions actions(bool isBoardMoved = false)
    {
        SettingsActions a;
        a.boardSize = bind(boardSize, QStringLiteral("boardSize"));
        a.runsOnScreenEdge = bind(runsOnScreenEdge, QStringLiteral("runsOnScreenEdge"));
        a.showsInTaskbar = bind(showsInTaskbar, QStringLiteral("showsInTaskbar"));
        a.boardRows = bind(boardRows, QStringLiteral("boardRows"));
        a.showsVehicles = bind(showsVehicles, QStringLiteral("showsVehicles"));
        a.staysOnDesktop = bind(staysOnDesktop, QStringLiteral("staysOnDesktop"));
        a.isBoardMoved = isBoardMoved;
        a.resetBoardPosition = [this] { ++resets; };
        return a;
    }
};

// Services in a temporary settings domain, with a launcher that only counts.
struct Fixture
{
    QTemporaryDir config;
    QList<QStringList> launches;
    int quits = 0;
    // What the login switch asked for, in order. The writer leaves loginOn alone, so the reader
    // keeps giving what the test set.
    QList<bool> loginSwitches;
    bool loginOn = false;
    QList<QUrl> opened;

    // Without a login item the optional stays empty, which is how the form learns that it has no
    // such row to offer. The callbacks capture this fixture, so the services must not be used
    // after it is gone.
    SettingsView::Services services(bool withLoginItem = false)
    {
        SettingsView::Services s{Defaults(QStringLiteral("velbo-settings-test")), {}, std::nullopt, {}, std::nullopt};
        // Reports success, so the relaunch goes on to quit; neither step touches the test process
        // itself.
        s.relauncher.launch = [this](const QString &, const QStringList &arguments) {
            launches.append(arguments);
            return true;
        };
        s.relauncher.quit = [this] { ++quits; };
        if (withLoginItem)
            s.loginItem = Binding<bool>{[this] { return loginOn; }, [this](bool on) { loginSwitches.append(on); }};
        s.openUrl = [this](const QUrl &url) { opened.append(url); };
        return s;
    }
};

// Looks a widget up by object name and type. A missing one is named in the log before the null
// pointer reaches the caller, as most callers use the result directly.
template<typename T>
T *child(QWidget &view, const char *name)
{
    T *found = view.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// Sends a press and a release to the button's centre. A disabled button ignores them, which the
// stepper test relies on when it presses more often than there are steps.
void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Collects hidden labels as well, since findChildren() pays no heed to visibility. Captions that a
// button or check box draws itself are not included.
QStringList labelTexts(QWidget &view)
{
    QStringList texts;
    for (const QLabel *label : view.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

class TestSettingsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void buildingAndShowingWritesNothing();
    void stepperWritesEachStepAndStopsAtItsEnds_data();
    void stepperWritesEachStepAndStopsAtItsEnds();
    void positionRowOnlyWhileMovedAndResetOnce();
    void vehiclesToggleShowsAndHidesTheRunBlock();
    void tilesWriteOnlyAChange();
    void directControlsWriteOnlyAChange();
    void sizeFollowsAChangeMadeElsewhere();
    void sizeIsOneTabStopOnTheChosenSize();
    void levelRowSaysWhereTheDesktopLevelCannotHold();
    void sameLanguageDoesNothing();
    void otherLanguageIsStoredAndRelaunchesOnce();
    void loginRowOnlyWithALoginItem();
    void versionText_data();
    void versionText();
    void textsFollowTheLanguage();
    void linkOpensThePhoneAppPage();
    void formIsFixedWidthAndDrawsInBothPalettes();
    void windowFollowsTheDesktopUnlessForced_data();
    void windowFollowsTheDesktopUnlessForced();
    void windowTitleFollowsTheLanguage_data();
    void windowTitleFollowsTheLanguage();
    void escapeClosesTheWindow_data();
    void escapeClosesTheWindow();
    void resetIsACapsuleButton();
    void sectionsScrollAboveTheFooterOnALowScreen_data();
    void sectionsScrollAboveTheFooterOnALowScreen();

private:
    std::unique_ptr<Fixture> m_fixture;
};

void TestSettingsView::initTestCase()
{
    // The language flag starts English; rows that switch it restore it.
    L::overrideForTesting(false);
}

void TestSettingsView::init()
{
    m_fixture = std::make_unique<Fixture>();
    QVERIFY(m_fixture->config.isValid());
    // Set before a test asks for services(), so that the settings file lands in this test's own
    // folder.
    qputenv("XDG_CONFIG_HOME", m_fixture->config.path().toUtf8());
}

void TestSettingsView::cleanup()
{
    // cleanup() also runs after a failed check, so a row that stops halfway does not pass its
    // language or work area on to the next one.
    L::overrideForTesting(false);
    WindowPlacement::setWorkAreaForTesting(std::nullopt);
    m_fixture.reset();
}

void TestSettingsView::buildingAndShowingWritesNothing()
{
    Recorder recorder;
    recorder.boardRows = 9; // out of range: shown clamped, not written back
    // The position row and the login row are both present here, so their controls are covered by
    // the check as well.
    SettingsView view(recorder.actions(true), m_fixture->services(true));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.hide();
    // A second showing must be as silent as the first. Handling the pending events afterwards
    // gives a queued write the chance to arrive before the checks.
    view.show();
    QCoreApplication::processEvents();
    QVERIFY(recorder.writes.isEmpty());
    QCOMPARE(recorder.resets, 0);
    QVERIFY(m_fixture->loginSwitches.isEmpty());
    QVERIFY(m_fixture->launches.isEmpty());
    // The recorder sees only what goes through the bindings. That the settings file does not exist
    // shows that nothing was stored past them, such as the language.
    QVERIFY(!QFile::exists(Defaults(QStringLiteral("velbo-settings-test")).filePath()));
    QCOMPARE(child<QLabel>(view, "rowsValue")->text(), QStringLiteral("8"));
}

void TestSettingsView::stepperWritesEachStepAndStopsAtItsEnds_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("expected");
    // Six presses follow in each row. From 5 upwards three of them write 6, 7 and 8, and the other
    // three meet a disabled button; from 4 downwards two write and four do not.
    QTest::newRow("up to 8") << 5 << true
                             << QStringList{QStringLiteral("boardRows=6"), QStringLiteral("boardRows=7"),
                                            QStringLiteral("boardRows=8")};
    QTest::newRow("down to 2") << 4 << false
                               << QStringList{QStringLiteral("boardRows=3"), QStringLiteral("boardRows=2")};
    // Already at the lower end: the button is disabled from the start, and the value is not
    // written again.
    QTest::newRow("at 2 already") << 2 << false << QStringList{};
}

void TestSettingsView::stepperWritesEachStepAndStopsAtItsEnds()
{
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(QStringList, expected);
    Recorder recorder;
    recorder.boardRows = start;
    SettingsView view(recorder.actions(), m_fixture->services());
    auto *button = child<QToolButton>(view, up ? "rowsUp" : "rowsDown");
    // More presses than there is room for.
    for (int i = 0; i < 6; ++i)
        click(button);
    QCOMPARE(recorder.writes, expected);
    QVERIFY(!button->isEnabled());
    QCOMPARE(child<QLabel>(view, "rowsValue")->text(), QString::number(up ? 8 : 2));
}

void TestSettingsView::positionRowOnlyWhileMovedAndResetOnce()
{
    Recorder recorder;
    {
        SettingsView view(recorder.actions(false), m_fixture->services());
        // isHidden() reads the row's own flag. The view is never shown in this block, so
        // isVisible() would be false even for a row that is meant to appear. The row is built in
        // either case, unlike the login row.
        QVERIFY(child<QWidget>(view, "positionRow")->isHidden());
    }
    SettingsView view(recorder.actions(true), m_fixture->services());
    view.show();
    QWidget *row = child<QWidget>(view, "positionRow");
    QVERIFY(row->isVisible());
    click(child<QAbstractButton>(view, "resetPosition"));
    QCOMPARE(recorder.resets, 1);
    // The row goes at once on the click, although isBoardMoved was fixed when the view was built;
    // this leaves no button for a second reset.
    QVERIFY(row->isHidden());
    QVERIFY(recorder.writes.isEmpty());
}

void TestSettingsView::vehiclesToggleShowsAndHidesTheRunBlock()
{
    Recorder recorder;
    // Not the recorder's default, so the tile checks at the end show that the choice outlasts
    // hiding and showing the block.
    recorder.runsOnScreenEdge = true;
    SettingsView view(recorder.actions(), m_fixture->services());
    view.show();
    auto *toggle = child<QCheckBox>(view, "showsVehicles");
    QWidget *block = child<QWidget>(view, "runAlong");
    QVERIFY(block->isVisible());
    click(toggle);
    QVERIFY(block->isHidden());
    // Hiding the block must not write runsOnScreenEdge along with the toggle, hence the comparison
    // with the whole list.
    QCOMPARE(recorder.writes, QStringList{QStringLiteral("showsVehicles=false")});
    click(toggle);
    QVERIFY(block->isVisible());
    QCOMPARE(recorder.writes.last(), QStringLiteral("showsVehicles=true"));
    QVERIFY(child<TrackTile>(view, "edgeTile")->isSelected());
    QVERIFY(!child<TrackTile>(view, "dockTile")->isSelected());
}

void TestSettingsView::tilesWriteOnlyAChange()
{
    Recorder recorder;
    SettingsView view(recorder.actions(), m_fixture->services());
    view.show();
    auto *dockTile = child<TrackTile>(view, "dockTile");
    auto *edgeTile = child<TrackTile>(view, "edgeTile");
    QVERIFY(dockTile->isSelected());
    // Clicking the tile that is already selected neither writes nor deselects it; the click on the
    // other tile then moves the selection and writes once.
    click(dockTile);
    QVERIFY(recorder.writes.isEmpty());
    click(edgeTile);
    QCOMPARE(recorder.writes, QStringList{QStringLiteral("runsOnScreenEdge=true")});
    QVERIFY(edgeTile->isSelected());
    QVERIFY(!dockTile->isSelected());
}

void TestSettingsView::directControlsWriteOnlyAChange()
{
    Recorder recorder;
    SettingsView view(recorder.actions(), m_fixture->services());
    view.show();
    click(child<QAbstractButton>(view, "boardSize1")); // the size it has
    click(child<QAbstractButton>(view, "boardSize2"));
    auto *level = child<QComboBox>(view, "boardLevel");
    // QComboBox emits activated for a user's choice, even of the current entry, but not for
    // setCurrentIndex(). The test therefore sets the index and emits the signal itself, as a real
    // choice would do both.
    Q_EMIT level->activated(0); // above windows, as it is
    level->setCurrentIndex(1);
    Q_EMIT level->activated(1);
    click(child<QCheckBox>(view, "showsInTaskbar"));
    // Five actions leave three writes: the click on size 1 and the choice of level 0 repeat what
    // is already set.
    QCOMPARE(recorder.writes,
             (QStringList{QStringLiteral("boardSize=2"), QStringLiteral("staysOnDesktop=true"),
                          QStringLiteral("showsInTaskbar=false")}));
}

void TestSettingsView::levelRowSaysWhereTheDesktopLevelCannotHold()
{
    // Searches for the whole text of a label, so a sentence that merely contains the wanted words
    // does not count.
    const auto says = [](QWidget &view, const QString &text) {
        const QList<QLabel *> labels = view.findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(), [&text](const QLabel *l) { return l->text() == text; });
    };
    Recorder recorder;
    SettingsView::Services services = m_fixture->services();
    SettingsView usual(recorder.actions(), services);
    QVERIFY(says(usual, QStringLiteral("On the desktop, other windows cover the board and its vehicles.")));

    // Set after the first view was built, so the two views differ in nothing but this name, which
    // the sentence below has to contain.
    services.managerWithoutDesktopLevel = QStringLiteral("Mutter");
    SettingsView underMutter(recorder.actions(), services);
    QVERIFY(says(underMutter,
                 QStringLiteral("“On the desktop” is not available with the Mutter window manager: the "
                                "board stays above windows.")));
    // The warning takes the place of the usual sentence and does not stand beside it.
    QVERIFY(!says(underMutter, QStringLiteral("On the desktop, other windows cover the board and its vehicles.")));
    // A level that cannot hold changes only the explanation; the stored choice is left as it is.
    QVERIFY(recorder.writes.isEmpty());
}

void TestSettingsView::sizeFollowsAChangeMadeElsewhere()
{
    Recorder recorder;
    SettingsActions actions = recorder.actions();
    // Declared before the view, so it is still alive when the view and its connection go.
    QObject source; // stands for the board, which tells of every size change
    std::function<void()> notify;
    // Borrows objectNameChanged as the signal. It is emitted only when the name really changes, so
    // each notification adds one more character. The context object ends the connection together
    // with the receiver.
    actions.watchBoardSize = [&source, &notify](QObject *context, std::function<void()> changed) {
        QObject::connect(&source, &QObject::objectNameChanged, context, [changed] { changed(); });
        notify = [&source] { source.setObjectName(source.objectName() + u'x'); };
    };
    SettingsView view(std::move(actions), m_fixture->services());
    view.show();
    QVERIFY(child<QAbstractButton>(view, "boardSize1")->isChecked());
    // Changing the field tells the view nothing by itself; the view has to read the binding again
    // when notified.
    recorder.boardSize = 2; // the onboarding, say
    // Empty unless the view subscribed while it was being built.
    QVERIFY(notify);
    notify();
    QVERIFY(child<QAbstractButton>(view, "boardSize2")->isChecked());
    QVERIFY(!child<QAbstractButton>(view, "boardSize1")->isChecked());
    // Following a change must not write it back, or the board and the form would answer each
    // other.
    QVERIFY(recorder.writes.isEmpty());
}

// The size control is one stop of the Tab chain, on the chosen size: the
// other sizes are no second choice. The arrows choose the size beside it.
void TestSettingsView::sizeIsOneTabStopOnTheChosenSize()
{
    Recorder recorder;
    recorder.boardSize = 2;
    SettingsView view(recorder.actions(), m_fixture->services());
    view.show();
    view.activateWindow();
    // Keyboard focus exists only in an active window, so the walk along the Tab chain cannot start
    // earlier.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QTRY_VERIFY(QApplication::focusWidget());
    const auto tab = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    // Once round the chain.
    QWidget *start = QApplication::focusWidget();
    QStringList sizeStops;
    QWidget *stop = start;
    // The limit ends the walk if focus never returns to the start; the comparison after the loop
    // then fails. Each stop is noted before Tab is pressed, so the starting widget is counted once
    // and not again on the return.
    for (int steps = 0; steps < 100; ++steps) {
        if (stop->objectName().startsWith(u"boardSize"))
            sizeStops.append(stop->objectName());
        stop = tab();
        QVERIFY(stop);
        if (stop == start)
            break;
    }
    QCOMPARE(stop, start);
    QCOMPARE(sizeStops, QStringList{QStringLiteral("boardSize2")});

    // Takes no step if the focus is on the chosen size already. The first walk has shown that the
    // chain passes it, so this loop ends.
    for (QWidget *focus = QApplication::focusWidget(); focus->objectName() != u"boardSize2";) {
        focus = tab();
        QVERIFY(focus);
    }
    // From size 2 the left arrow goes to size 1 and chooses it with a single write, and the focus
    // moves along with the choice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(recorder.writes, QStringList{QStringLiteral("boardSize=1")});
    QCOMPARE(QApplication::focusWidget(), child<QAbstractButton>(view, "boardSize1"));
    QVERIFY(child<QAbstractButton>(view, "boardSize1")->isChecked());
    // The control is still one stop after the change: a single Tab leaves it and does not land on
    // another size.
    QVERIFY(!tab()->objectName().startsWith(u"boardSize"));
}

void TestSettingsView::sameLanguageDoesNothing()
{
    Recorder recorder;
    SettingsView::Services services = m_fixture->services();
    // Stored before the view is built, so the list opens on Czech and choosing the current entry
    // is no change.
    L::setChoice(L::Choice::czech, services.defaults);
    // The raw bytes are kept, so that a rewrite that alters the file in any way would be noticed,
    // even if the language itself stayed the same.
    const QByteArray before = TestFiles::read(services.defaults.filePath());
    SettingsView view(recorder.actions(), services);
    auto *language = child<QComboBox>(view, "language");
    QCOMPARE(language->currentData().toString(), QStringLiteral("cs"));
    Q_EMIT language->activated(language->currentIndex());
    QVERIFY(m_fixture->launches.isEmpty());
    QCOMPARE(m_fixture->quits, 0);
    QFile after(services.defaults.filePath());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestSettingsView::otherLanguageIsStoredAndRelaunchesOnce()
{
    Recorder recorder;
    SettingsView::Services services = m_fixture->services();
    const Defaults defaults = services.defaults;
    SettingsView view(recorder.actions(), services);
    auto *language = child<QComboBox>(view, "language");
    // With nothing stored the list stands on the system entry, so English is a real change.
    QCOMPARE(language->currentData().toString(), QStringLiteral("system"));
    // Looked up by its code, so the test does not depend on the order of the entries.
    const int english = language->findData(QStringLiteral("en"));
    language->setCurrentIndex(english);
    Q_EMIT language->activated(english);
    QCOMPARE(L::choice(defaults), L::Choice::english);
    // The choice is also stored as a list of preferred languages, here with the single entry "en".
    QCOMPARE(Settings::preferredLanguages.read(defaults), QStringList{QStringLiteral("en")});
    // The new process gets --settings as its sole argument, and the running one quits once.
    QCOMPARE(m_fixture->launches, QList<QStringList>{QStringList{QStringLiteral("--settings")}});
    QCOMPARE(m_fixture->quits, 1);
    QVERIFY(recorder.writes.isEmpty());
}

void TestSettingsView::loginRowOnlyWithALoginItem()
{
    Recorder recorder;
    {
        SettingsView view(recorder.actions(), m_fixture->services(false));
        // Uses findChild() directly, because child() would log a warning for an absence that is
        // expected here.
        QVERIFY(!view.findChild<QCheckBox *>(QStringLiteral("opensAtLogin")));
        QVERIFY(!labelTexts(view).contains(QStringLiteral("Open at login")));
    }
    m_fixture->loginOn = true;
    SettingsView view(recorder.actions(), m_fixture->services(true));
    view.show();
    auto *login = child<QCheckBox>(view, "opensAtLogin");
    QVERIFY(login->isChecked());
    click(login);
    click(login);
    // loginOn stays true throughout, so the second click gives true only if the switch goes by its
    // own state: on, then off, then on again.
    QCOMPARE(m_fixture->loginSwitches, (QList<bool>{false, true}));

    // The real services of a bare build (these tests run from the build tree).
    SettingsView bare(recorder.actions(), SettingsView::Services::system());
    QVERIFY(!bare.findChild<QCheckBox *>(QStringLiteral("opensAtLogin")));
    // Building the form over the system services must not create the autostart folder either.
    QVERIFY(!QDir(m_fixture->config.filePath(QStringLiteral("autostart"))).exists());
}

void TestSettingsView::versionText_data()
{
    QTest::addColumn<std::optional<QString>>("shortVersion");
    QTest::addColumn<bool>("czech");
    QTest::addColumn<QString>("expected");
    // Name and number read the same in both languages, while the text for a missing version is
    // translated.
    QTest::newRow("release") << std::optional<QString>(QStringLiteral("1.4.2")) << false << "Velbo 1.4.2";
    QTest::newRow("release, Czech") << std::optional<QString>(QStringLiteral("1.4.2")) << true << "Velbo 1.4.2";
    QTest::newRow("bare") << std::optional<QString>() << false << "Development build";
    QTest::newRow("bare, Czech") << std::optional<QString>() << true << "Vývojové sestavení";
}

void TestSettingsView::versionText()
{
    QFETCH(std::optional<QString>, shortVersion);
    QFETCH(bool, czech);
    QFETCH(QString, expected);
    // Has to come before both the static call and the building of the view, which are expected to
    // give the same text.
    L::overrideForTesting(czech);
    QCOMPARE(SettingsView::version(shortVersion), expected);
    Recorder recorder;
    SettingsView::Services services = m_fixture->services();
    services.shortVersion = shortVersion;
    SettingsView view(recorder.actions(), services);
    QCOMPARE(child<QLabel>(view, "version")->text(), expected);
}

// Compares the label texts of two forms, each built and destroyed under its own language, with the
// position and login rows present. Besides the listed samples, each English text has to be absent
// from the Czech form. Empty texts are excepted, and so is "4", the row count the recorder starts
// with.
void TestSettingsView::textsFollowTheLanguage()
{
    Recorder recorder;
    const QStringList english = [&] {
        L::overrideForTesting(false);
        SettingsView view(recorder.actions(true), m_fixture->services(true));
        return labelTexts(view);
    }();
    const QStringList czech = [&] {
        L::overrideForTesting(true);
        SettingsView view(recorder.actions(true), m_fixture->services(true));
        return labelTexts(view);
    }();
    for (const char *text : {"Board", "Vehicles", "General", "Departures shown", "Run along", "Open at login",
                             "Show icon in the taskbar", "Position"})
        QVERIFY2(english.contains(QString::fromUtf8(text)), text);
    for (const char *text : {"Tabule", "Vozidla", "Obecné", "Zobrazené odjezdy", "Jezdí po", "Spouštět po přihlášení",
                             "Zobrazit ikonu na hlavním panelu", "Umístění"})
        QVERIFY2(czech.contains(QString::fromUtf8(text)), text);
    // No English left in the Czech form, except the two language names.
    for (const QString &text : english)
        QVERIFY2(!czech.contains(text) || text.isEmpty() || text == QStringLiteral("4"), qPrintable(text));
}

void TestSettingsView::linkOpensThePhoneAppPage()
{
    Recorder recorder;
    SettingsView view(recorder.actions(), m_fixture->services());
    click(child<QAbstractButton>(view, "appLink"));
    // The fixture records the address in place of opening it, so no browser starts during the
    // test.
    QCOMPARE(m_fixture->opened, QList<QUrl>{WelcomeLinks::appURL()});
    QCOMPARE(WelcomeLinks::appURL().scheme(), QStringLiteral("https"));
    QCOMPARE(WelcomeLinks::appURL().path(), QStringLiteral("/app"));
}

void TestSettingsView::formIsFixedWidthAndDrawsInBothPalettes()
{
    const QByteArray pictures = qgetenv("VELBO_SETTINGS_PICTURES"); // a folder, to look at them
    for (const bool czech : {false, true}) {
        L::overrideForTesting(czech);
        Recorder recorder;
        recorder.boardRows = 5;
        // Owns the view as its parent and is declared after the recorder, so the view is gone
        // before the values its bindings refer to.
        QWidget window;
        auto *view = new SettingsView(recorder.actions(true), m_fixture->services(true), &window);
        // The plain window has no layout that would size the form, so the form takes its preferred
        // size here and the window is then fitted to it.
        view->adjustSize();
        QCOMPARE(view->width(), SettingsView::formWidth);
        QVERIFY(view->height() >= view->minimumSizeHint().height());
        window.resize(view->size());

        for (const auto scheme : {WindowPalette::Scheme::light, WindowPalette::Scheme::dark}) {
            const WindowPalette palette = WindowPalette::forScheme(scheme);
            // The same window is recoloured from light to dark, so the second pass also shows that
            // nothing keeps the first palette.
            palette.applyTo(window);
            const QImage image = WindowSnapshot::render(window);
            QVERIFY(!image.isNull());
            // The ground is the palette's window colour.
            QCOMPARE(image.pixelColor(2, 2).rgb(), palette.window.rgb());
            if (!pictures.isEmpty())
                image.save(QStringLiteral("%1/%2-%3.png")
                               .arg(QString::fromLocal8Bit(pictures), czech ? "cs" : "en",
                                    scheme == WindowPalette::Scheme::dark ? "dark" : "light"));
        }
        QVERIFY(recorder.writes.isEmpty());
    }
}

void TestSettingsView::windowFollowsTheDesktopUnlessForced_data()
{
    using Scheme = WindowPalette::Scheme;
    QTest::addColumn<ColorSchemeSource::Scheme>("desktop");
    QTest::addColumn<std::optional<Scheme>>("forced");
    QTest::addColumn<Scheme>("shown");
    const auto dark = ColorSchemeSource::Scheme::dark, light = ColorSchemeSource::Scheme::light;
    QTest::newRow("dark desktop") << dark << std::optional<Scheme>() << Scheme::dark;
    QTest::newRow("light desktop") << light << std::optional<Scheme>() << Scheme::light;
    // In both forced rows the desktop's answer disagrees with the forced scheme, so a late answer
    // that wrongly took over would show in the result.
    QTest::newRow("forced light wins over a dark answer") << dark << std::optional(Scheme::light) << Scheme::light;
    QTest::newRow("forced dark wins over a light answer") << light << std::optional(Scheme::dark) << Scheme::dark;
}

void TestSettingsView::windowFollowsTheDesktopUnlessForced()
{
    QFETCH(ColorSchemeSource::Scheme, desktop);
    QFETCH(std::optional<WindowPalette::Scheme>, forced);
    FakeColorSchemeSource source(desktop);
    SystemColorScheme::setSource(&source);
    // A failed check returns from the function early, and the guard still takes the pointer back.
    // It is declared after the source, so it runs before the source is destroyed.
    const auto restore = qScopeGuard([] { SystemColorScheme::setSource(nullptr); });

    SettingsWindow window;
    window.followSystemScheme();
    // Forced while the desktop's answer is still on its way.
    if (forced)
        window.setScheme(*forced);
    // The one request comes from followSystemScheme(); forcing a scheme asks the desktop nothing
    // more.
    QCOMPARE(source.requests, 1);
    // Answers come in order: once this one is in, so is the window's.
    bool answered = false;
    SystemColorScheme::request(&window, [&answered](WindowPalette::Scheme) { answered = true; });
    QTRY_VERIFY(answered);
    QFETCH(WindowPalette::Scheme, shown);
    QCOMPARE(WindowPalette::of(window), WindowPalette::forScheme(shown));
}

void TestSettingsView::windowTitleFollowsTheLanguage_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<QString>("title");
    QTest::newRow("en") << false << QStringLiteral("Velbo Settings");
    // The name declines: the settings of Velbo.
    QTest::newRow("cs") << true << QStringLiteral("Nastavení Velba");
}

void TestSettingsView::windowTitleFollowsTheLanguage()
{
    QFETCH(bool, czech);
    L::overrideForTesting(czech);
    SettingsWindow window;
    // QTEST compares with the named column of the current row, so the title needs no QFETCH.
    QTEST(window.windowTitle(), "title");
}

void TestSettingsView::escapeClosesTheWindow_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("nothing focused") << QString();
    QTest::newRow("a switch") << QStringLiteral("showsVehicles");
    QTest::newRow("the stepper") << QStringLiteral("rowsUp");
    // The list is not popped up, so Escape has nothing to close there and has to reach the window.
    QTest::newRow("a closed list") << QStringLiteral("language");
    QTest::newRow("the reset button") << QStringLiteral("resetPosition");
}

void TestSettingsView::escapeClosesTheWindow()
{
    QFETCH(QString, focus);
    Recorder recorder;
    SettingsWindow window;
    window.present(new SettingsView(recorder.actions(true), m_fixture->services(true)));
    // setFocus() takes effect at once only in an active window, and hasFocus() is checked right
    // after it below.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *target = &window;
    if (!focus.isEmpty()) {
        target = window.findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
    }
    // The key goes to the focused control first. The window closes only if that control lets
    // Escape pass on to its parents.
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(window.isHidden());
    // Closing must not count as using the focused control: no value is written and the position is
    // not reset.
    QVERIFY(recorder.writes.isEmpty());
    QCOMPARE(recorder.resets, 0);
}

// "Reset to the panel" is the windows' capsule, not a square push button:
// its corners show the row's ground.
void TestSettingsView::resetIsACapsuleButton()
{
    Recorder recorder;
    QWidget window;
    auto *view = new SettingsView(recorder.actions(true), m_fixture->services(), &window);
    view->adjustSize();
    window.resize(view->size());
    for (const auto scheme : {WindowPalette::Scheme::light, WindowPalette::Scheme::dark}) {
        WindowPalette::forScheme(scheme).applyTo(window);
        auto *reset = qobject_cast<VelboButtonStyle *>(child<QAbstractButton>(*view, "resetPosition"));
        QVERIFY(reset);
        QVERIFY(reset->options().compact);
        QVERIFY(!reset->options().prominent);
        const QImage image = WindowSnapshot::render(window);
        // In window coordinates, since the picture is of the whole window and not of the button.
        const QRect box(reset->mapTo(&window, QPoint(0, 0)), reset->size());
        // Three samples tell a capsule from a square. For a button at 300,200 of 100 by 24 they
        // lie at 349,203 inside the fill, at 301,201 in the corner and at 297,211 on the row
        // beside it. A rounded end leaves the corner in the row's colour; a square button would
        // fill it.
        const QColor middle = image.pixelColor(box.center().x(), box.top() + 3);
        const QColor corner = image.pixelColor(box.topLeft() + QPoint(1, 1));
        const QColor beside = image.pixelColor(box.left() - 3, box.center().y());
        QCOMPARE(corner.rgb(), beside.rgb());
        QVERIFY(middle.rgb() != corner.rgb());
    }
}

void TestSettingsView::sectionsScrollAboveTheFooterOnALowScreen_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<bool>("scrolls");
    for (const bool czech : {false, true}) {
        const char *language = czech ? "cs" : "en";
        // The area is the screen less the panel, here 1080 - 30 = 1050 high, enough for the whole
        // form. At 690 and 560 the sections have to scroll.
        QTest::addRow("%s 1920x1080, panel 30", language) << czech << QRect(0, 0, 1920, 1050) << false;
        QTest::addRow("%s 1280x720, panel 30", language) << czech << QRect(0, 0, 1280, 690) << true;
        // As high as the row above but starting at y = 30, so a window placed from the screen's
        // top edge would fail.
        QTest::addRow("%s 1280x720, panel 30 on top", language) << czech << QRect(0, 30, 1280, 690) << true;
        QTest::addRow("%s 1024x600, panel 40", language) << czech << QRect(0, 0, 1024, 560) << true;
    }
}

// With every optional row showing, the window with its title bar stays in
// the screen's free area; the footer stays in view, the sections scroll, and
// their last row can be scrolled to.
void TestSettingsView::sectionsScrollAboveTheFooterOnALowScreen()
{
    QFETCH(bool, czech);
    QFETCH(QRect, workArea);
    QFETCH(bool, scrolls);
    L::overrideForTesting(czech);
    // Needed before present(), which sizes and places the window by the work area.
    WindowPlacement::setWorkAreaForTesting(workArea);
    Recorder recorder;
    SettingsWindow window;
    SettingsView::Services services = m_fixture->services(true);
    services.shortVersion = QStringLiteral("1.0.0");
    auto *view = new SettingsView(recorder.actions(true), std::move(services));
    window.present(view);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QMargins frame = WindowPlacement::frameMargins(window);
    // geometry() leaves out the title bar and borders, so they are added before the comparison.
    // With a title bar of 20, for example, a window whose geometry starts at y = 19 would reach up
    // to -1 and fail in an area that starts at 0.
    const QRect framed = window.geometry().marginsAdded(frame);
    QVERIFY2(
        workArea.contains(framed),
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(framed.x()).arg(framed.y()).arg(framed.width()).arg(framed.height())));
    QCOMPARE(window.width(), SettingsView::formWidth);
    QScrollArea *scroll = view->scrollArea();
    QCOMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
    // The footer shows whole at the window's bottom.
    auto *footer = child<QWidget>(*view, "footer");
    const QRect footerBox(footer->mapTo(&window, QPoint(0, 0)), footer->size());
    QVERIFY(window.rect().contains(footerBox));
    // bottom() is the last pixel row inside the scroll area, so a footer directly beneath it
    // starts one further down.
    QVERIFY(footerBox.top() >= scroll->geometry().bottom());
    // The rows keep their width with the bar showing, and the last one is reached.
    auto *language = child<QWidget>(*view, "language");
    // Climbs from the language list to the form group around it, whose right edge is what the next
    // check measures.
    QWidget *group = language;
    while (group && !qobject_cast<FormGroup *>(group))
        group = group->parentWidget();
    QVERIFY(group);
    // The edge is the same with and without the scroll bar, so the bar must not take its width
    // from the rows.
    QCOMPARE(group->mapTo(view, QPoint(group->width(), 0)).x(), SettingsView::formWidth - SettingsView::bodyMargin);
    scroll->ensureWidgetVisible(language, 0, 0);
    // Measured against the viewport after scrolling, so the control has to be in view whole and
    // not just in part.
    const QRect shown(language->mapTo(scroll->viewport(), QPoint(0, 0)), language->size());
    QVERIFY(scroll->viewport()->rect().contains(shown));
    // Rows that go make the window shorter only as far as they free room.
    const int tall = window.height();
    click(child<QAbstractButton>(*view, "resetPosition"));
    // While the sections scroll, a freed row may only shorten what is out of view. If 100 pixels
    // were hidden and the row frees 40, 60 remain hidden and the window keeps its height. Where
    // all of it fits, the window has to get shorter.
    QTRY_VERIFY(scrolls ? window.height() <= tall : window.height() < tall);
    // Checked again with the frame, since the change of height must not push the window out of the
    // free area.
    QVERIFY(workArea.contains(window.geometry().marginsAdded(WindowPlacement::frameMargins(window))));
}

QTEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"

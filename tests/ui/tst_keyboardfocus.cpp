// The keyboard's focus in the windows' controls: a ring shows only while the
// keyboard moves the focus, and the size control is one stop of the Tab
// chain, on its chosen segment, whose arrows choose as a radio group does.
#include "PixelProbe.h"
#include "PopUpPicker.h"
#include "RingArea.h"
#include "SegmentedControl.h"
#include "SwitchToggle.h"
#include "VelboButtonStyle.h"
#include "WindowPalette.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window of the shared controls in Tab order: a switch, the size control,
// a switch that a click focuses (as the track tiles are), a button and a
// pop-up picker.
struct Controls
{
    QWidget window;
    SwitchToggle *first = new SwitchToggle(&window);
    SegmentedControl *sizes =
        new SegmentedControl({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")}, &window);
    SwitchToggle *clickable = new SwitchToggle(&window);
    VelboButtonStyle *button = new VelboButtonStyle(QStringLiteral("Done"), {}, &window);
    PopUpPicker *picker = new PopUpPicker(&window);

    explicit Controls(int chosen = 2)
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        for (QWidget *control :
             {static_cast<QWidget *>(first), static_cast<QWidget *>(sizes), static_cast<QWidget *>(clickable),
              static_cast<QWidget *>(button), static_cast<QWidget *>(picker)})
            column->addWidget(control, 0, Qt::AlignLeft);
        first->setAccessibleName(QStringLiteral("first"));
        clickable->setAccessibleName(QStringLiteral("clickable"));
        clickable->setFocusPolicy(Qt::StrongFocus);
        picker->addItems({QStringLiteral("Above windows"), QStringLiteral("On the desktop")});
        picker->setAccessibleName(QStringLiteral("picker"));
        sizes->setCurrentIndex(chosen);
        WindowPalette::light().applyTo(window);
    }

    bool showActive()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// Keys go where the keyboard's focus is, as the window system sends them.
void press(QWidget &window, Qt::Key key)
{
    QWidget *focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : &window, key);
}

// How far the ring area of the control with the focus changes when the focus
// leaves it (contrast, 1 when nothing changes): 3 or more is a ring.
double ringContrast(QWidget &window)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->window() != &window)
        return 1;
    const QRect area = ringArea(*focused, window) & window.rect();
    const QImage with = window.grab(area).toImage();
    focused->clearFocus();
    const QImage without = window.grab(area).toImage();
    focused->setFocus(Qt::OtherFocusReason);
    double most = 1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            most = std::max(most, PixelProbe::contrast(QColor(with.pixel(x, y)), QColor(without.pixel(x, y))));
    return most;
}

QString focusName()
{
    const QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return QStringLiteral("nothing");
    const auto *button = qobject_cast<const QAbstractButton *>(focused);
    return focused->accessibleName().isEmpty() && button ? button->text() : focused->accessibleName();
}

} // namespace

class TestKeyboardFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ringOnlyWhileTheKeyboardMovesTheFocus_data();
    void ringOnlyWhileTheKeyboardMovesTheFocus();
    void chosenSegmentTakesTab_data();
    void chosenSegmentTakesTab();
    void arrowsChooseTheSegmentBeside_data();
    void arrowsChooseTheSegmentBeside();
};

void TestKeyboardFocus::ringOnlyWhileTheKeyboardMovesTheFocus_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("ring");
    const auto steps = [](const char *list) { return QString::fromLatin1(list).split(u' '); };
    QTest::newRow("opening") << QStringList() << false;
    QTest::newRow("Tab") << steps("tab") << true;
    QTest::newRow("Backtab") << steps("backtab") << true;
    QTest::newRow("Tab, click on the ground") << steps("tab ground") << false;
    QTest::newRow("Tab, click on a control that takes no focus") << steps("tab segment") << false;
    QTest::newRow("Tab, click on a control that takes the focus") << steps("tab clickable") << false;
    QTest::newRow("click, Tab") << steps("clickable tab") << true;
    QTest::newRow("Tab, click, Tab") << steps("tab ground tab") << true;
    QTest::newRow("Tab, click, arrow") << steps("tab ground left") << true;
    QTest::newRow("Tab, the window opens again") << steps("tab reopen") << false;
    QTest::newRow("Tab to a pop-up picker") << steps("topicker") << true;
    QTest::newRow("Tab to a pop-up picker, a choice with the keys") << steps("topicker keychoice") << true;
    QTest::newRow("Tab to a pop-up picker, a choice with the mouse") << steps("topicker mousechoice") << false;
}

// Tab, Backtab and the arrows show the ring where the focus goes; a click,
// anywhere in the window, hides it until the keyboard moves the focus again.
void TestKeyboardFocus::ringOnlyWhileTheKeyboardMovesTheFocus()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, ring);
    Controls c;
    QVERIFY(c.showActive());
    QTRY_COMPARE(QApplication::focusWidget(), c.first);
    for (const QString &step : std::as_const(steps)) {
        if (step == u"tab") {
            press(c.window, Qt::Key_Tab);
        } else if (step == u"backtab") {
            press(c.window, Qt::Key_Backtab);
        } else if (step == u"left") {
            press(c.window, Qt::Key_Left);
        } else if (step == u"ground") {
            QTest::mouseClick(&c.window, Qt::LeftButton, {}, QPoint(4, 4));
        } else if (step == u"segment") {
            QTest::mouseClick(c.sizes->segment(0), Qt::LeftButton, {}, c.sizes->segment(0)->rect().center());
        } else if (step == u"clickable") {
            QTest::mouseClick(c.clickable, Qt::LeftButton, {}, c.clickable->rect().center());
            QCOMPARE(QApplication::focusWidget(), c.clickable);
        } else if (step == u"topicker") {
            for (int tabs = 0; tabs < 8 && QApplication::focusWidget() != c.picker; ++tabs)
                press(c.window, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), c.picker);
        } else if (step == u"keychoice" || step == u"mousechoice") {
            QTest::keyClick(c.picker, Qt::Key_Down, Qt::AltModifier);
            QAbstractItemView *list = c.picker->view();
            QTRY_VERIFY(list->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(list->window()));
            if (step == u"keychoice") {
                QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Return);
            } else {
                const QRect item = list->visualRect(c.picker->model()->index(1, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            }
            QTRY_VERIFY(!list->isVisible());
            QCOMPARE(c.picker->currentIndex(), 1);
            QCOMPARE(QApplication::focusWidget(), c.picker);
        } else if (step == u"reopen") {
            c.window.hide();
            // Another window comes between, as the menu from which it opens.
            QWidget between;
            between.show();
            between.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&between));
            QVERIFY(c.showActive());
            // As a window gives its first focus when it opens.
            c.first->setFocus(Qt::OtherFocusReason);
        }
    }
    QTRY_VERIFY(QApplication::focusWidget());
    const double contrast = ringContrast(c.window);
    if (ring)
        QVERIFY2(contrast >= 3, qPrintable(QStringLiteral("no ring on %1 (%2:1)").arg(focusName()).arg(contrast)));
    else
        QVERIFY2(contrast == 1, qPrintable(QStringLiteral("a ring on %1 (%2:1)").arg(focusName()).arg(contrast)));
}

void TestKeyboardFocus::chosenSegmentTakesTab_data()
{
    QTest::addColumn<int>("chosen");
    QTest::newRow("Small") << 0;
    QTest::newRow("Medium") << 1;
    QTest::newRow("Large") << 2;
}

// Tab reaches the chosen segment, and only it: the others are no second
// choice. Its accessible name and state say which segment it is.
void TestKeyboardFocus::chosenSegmentTakesTab()
{
    QFETCH(int, chosen);
    Controls c(chosen);
    QVERIFY(c.showActive());
    c.first->setFocus(Qt::OtherFocusReason);
    QAbstractButton *segment = c.sizes->segment(chosen);

    press(c.window, Qt::Key_Tab);
    QCOMPARE(focusName(), segment->text());
    QVERIFY(ringContrast(c.window) >= 3);
    QAccessibleInterface *reads = QAccessible::queryAccessibleInterface(segment);
    QVERIFY(reads);
    QCOMPARE(reads->text(QAccessible::Name), segment->text());
    QVERIFY(reads->state().checked);

    press(c.window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), c.clickable);
    press(c.window, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), segment);
    press(c.window, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), c.first);
}

void TestKeyboardFocus::arrowsChooseTheSegmentBeside_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("after");
    QTest::newRow("Large, left") << 2 << Qt::Key_Left << false << 1;
    QTest::newRow("Large, up") << 2 << Qt::Key_Up << false << 1;
    QTest::newRow("Large, right: the last") << 2 << Qt::Key_Right << false << 2;
    QTest::newRow("Small, right") << 0 << Qt::Key_Right << false << 1;
    QTest::newRow("Small, down") << 0 << Qt::Key_Down << false << 1;
    QTest::newRow("Small, left: the first") << 0 << Qt::Key_Left << false << 0;
    QTest::newRow("Medium, left, right to left") << 1 << Qt::Key_Left << true << 2;
}

// An arrow chooses the segment beside the chosen one and takes the focus
// (and its ring) there, as a radio group does; the next Tab leaves the control.
void TestKeyboardFocus::arrowsChooseTheSegmentBeside()
{
    QFETCH(int, chosen);
    QFETCH(Qt::Key, key);
    QFETCH(bool, rightToLeft);
    QFETCH(int, after);
    Controls c(chosen);
    if (rightToLeft)
        c.sizes->setLayoutDirection(Qt::RightToLeft);
    QVERIFY(c.showActive());
    c.first->setFocus(Qt::OtherFocusReason);
    press(c.window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), c.sizes->segment(chosen));
    QSignalSpy activated(c.sizes, &SegmentedControl::activated);

    press(c.window, key);
    QCOMPARE(c.sizes->currentIndex(), after);
    QCOMPARE(QApplication::focusWidget(), c.sizes->segment(after));
    QCOMPARE(activated.size(), after == chosen ? 0 : 1);
    if (after != chosen)
        QCOMPARE(activated.first().first().toInt(), after);
    QVERIFY(ringContrast(c.window) >= 3);

    press(c.window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), c.clickable);
    press(c.window, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), c.sizes->segment(after));
}

QTEST_MAIN(TestKeyboardFocus)
#include "tst_keyboardfocus.moc"

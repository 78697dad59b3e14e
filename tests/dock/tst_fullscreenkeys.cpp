// The full-screen board's keys: told apart by their place on the keyboard
// (X11 key codes), whatever the layout types; by Qt key and keypad modifier
// where no key code comes with the event.

#include "FullScreenKeys.h"

#include <QKeyEvent>
#include <QTest>

using FullScreenKeys::Key;

class TestFullScreenKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void physicalKey_data();
    void physicalKey();
};

void TestFullScreenKeys::physicalKey_data()
{
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Key>("expected");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

    // By key code: the layout's symbol and the modifiers do not matter.
    QTest::newRow("escape") << 9u << int(Qt::Key_Escape) << none << Key::escape;
    QTest::newRow("top-row 1, US") << 10u << int(Qt::Key_1) << none << Key::digit1;
    QTest::newRow("top-row 1, Czech '+'") << 10u << int(Qt::Key_Plus) << none << Key::digit1;
    QTest::newRow("top-row 1 with shift '!'")
        << 10u << int(Qt::Key_Exclam) << Qt::KeyboardModifiers(Qt::ShiftModifier) << Key::digit1;
    QTest::newRow("top-row 6, US") << 15u << int(Qt::Key_6) << none << Key::digit6;
    QTest::newRow("top-row 6, Czech 'ž'") << 15u << 0x17D /* Ž */ << none << Key::digit6;
    QTest::newRow("keypad 1") << 87u << int(Qt::Key_1) << keypad << Key::keypad1;
    QTest::newRow("keypad 1, NumLock off") << 87u << int(Qt::Key_End) << keypad << Key::keypad1;
    QTest::newRow("keypad 6") << 85u << int(Qt::Key_6) << keypad << Key::keypad6;
    QTest::newRow("keypad 6, NumLock off") << 85u << int(Qt::Key_Right) << keypad << Key::keypad6;
    // Qt's key says 1, but the key sits elsewhere (keycode 11 is the top-row 2).
    QTest::newRow("other key typing 1") << 11u << int(Qt::Key_1) << none << Key::other;
    QTest::newRow("arrow right") << 114u << int(Qt::Key_Right) << none << Key::other;
    QTest::newRow("keypad 2") << 88u << int(Qt::Key_2) << keypad << Key::other;

    // Without a key code: Qt's key and the keypad modifier.
    QTest::newRow("no code: escape") << 0u << int(Qt::Key_Escape) << none << Key::escape;
    QTest::newRow("no code: 1") << 0u << int(Qt::Key_1) << none << Key::digit1;
    QTest::newRow("no code: keypad 1") << 0u << int(Qt::Key_1) << keypad << Key::keypad1;
    QTest::newRow("no code: keypad End") << 0u << int(Qt::Key_End) << keypad << Key::keypad1;
    QTest::newRow("no code: 6") << 0u << int(Qt::Key_6) << none << Key::digit6;
    QTest::newRow("no code: keypad 6") << 0u << int(Qt::Key_6) << keypad << Key::keypad6;
    QTest::newRow("no code: keypad Right") << 0u << int(Qt::Key_Right) << keypad << Key::keypad6;
    QTest::newRow("no code: End") << 0u << int(Qt::Key_End) << none << Key::other;
    QTest::newRow("no code: Right") << 0u << int(Qt::Key_Right) << none << Key::other;
    QTest::newRow("no code: '+'") << 0u << int(Qt::Key_Plus) << none << Key::other;
}

void TestFullScreenKeys::physicalKey()
{
    QFETCH(quint32, scanCode);
    QFETCH(int, qtKey);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Key, expected);

    const QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, scanCode, 0, 0);
    QCOMPARE(FullScreenKeys::physicalKey(event), expected);
}

QTEST_GUILESS_MAIN(TestFullScreenKeys)

#include "tst_fullscreenkeys.moc"

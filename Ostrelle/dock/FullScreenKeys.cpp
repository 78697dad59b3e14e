/*
 * Turns a key event into one of the board's keys by its hardware code, falling back to the Qt key
 * when the event has none.
 */
#include "FullScreenKeys.h"

#include <QKeyEvent>

namespace FullScreenKeys {

namespace {

// X11 key codes: the Linux input codes plus 8.
constexpr quint32 escapeCode = 9;
// For example, the top-row 1 has Linux input code 2, and 2 + 8 = 10.
constexpr quint32 digit1Code = 10;
constexpr quint32 digit6Code = 15;
constexpr quint32 keypad6Code = 85;
constexpr quint32 keypad1Code = 87;

Key fromQtKey(int key, bool keypad)
{
    switch (key) {
    case Qt::Key_Escape:
        return Key::escape;
    case Qt::Key_1:
        return keypad ? Key::keypad1 : Key::digit1;
    case Qt::Key_6:
        return keypad ? Key::keypad6 : Key::digit6;
    // Without the keypad modifier, End and Right are the separate navigation keys.
    case Qt::Key_End:
        return keypad ? Key::keypad1 : Key::other;
    case Qt::Key_Right:
        return keypad ? Key::keypad6 : Key::other;
    default:
        return Key::other;
    }
}

} // namespace

Key physicalKey(const QKeyEvent &event)
{
    switch (event.nativeScanCode()) {
    case 0:
        return fromQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
    case escapeCode:
        return Key::escape;
    case digit1Code:
        return Key::digit1;
    case digit6Code:
        return Key::digit6;
    case keypad1Code:
        return Key::keypad1;
    case keypad6Code:
        return Key::keypad6;
    // A nonzero code never reaches the fallback, even if the key types "1".
    default:
        return Key::other;
    }
}

} // namespace FullScreenKeys

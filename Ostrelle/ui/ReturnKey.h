#pragma once

class QAbstractButton;
class QEvent;
class QKeyEvent;
class QWidget;

// Return as the windows take it: it presses the button that has the
// keyboard focus; a window's default action (its prominent button) answers
// it only while no button has the focus.
namespace ReturnKey {

// Return, or Enter on the keypad, without Ctrl, Alt, Meta or Shift.
bool is(const QKeyEvent &event);

// For a button's event(): while it has the focus, Return and Enter press it,
// ahead of any window-wide shortcut for them. True when `event` was used.
bool pressesButton(QAbstractButton &button, QEvent *event);

// The enabled button inside `scope` that has the keyboard focus, if any.
QAbstractButton *focusedButton(const QWidget &scope);

} // namespace ReturnKey

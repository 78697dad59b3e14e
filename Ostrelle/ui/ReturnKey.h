#pragma once

#include <functional>

class QAbstractButton;
class QEvent;
class QKeyEvent;
class QWidget;

// Return as the windows take it: it acts on the control that has the
// keyboard focus (presses a button, opens a link); a window's default action
// (its prominent button) answers it only while no such control has the focus.
namespace ReturnKey {

// Return, or Enter on the keypad, without Ctrl, Alt, Meta or Shift.
bool is(const QKeyEvent &event);

// For the event() of a control that acts on Return itself: while it has the
// focus, Return and Enter call `act`, ahead of any window-wide shortcut for
// them. True when `event` was used.
bool acts(QWidget &control, QEvent *event, const std::function<void()> &act);

// The same for a button: Return and Enter press it.
bool pressesButton(QAbstractButton &button, QEvent *event);

// The enabled button inside `scope` that has the keyboard focus, if any.
QAbstractButton *focusedButton(const QWidget &scope);

} // namespace ReturnKey

/*
 * Tells a plain Return or Enter from other keys and lets the focused control act on it. A control
 * hands its events to acts or pressesButton before its own handling; the shortcut override is
 * claimed first, and the press that follows runs the action.
 */
#include "ReturnKey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace ReturnKey {

bool is(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    // Enter on the keypad carries KeypadModifier, so that flag is masked out before no modifier is
    // asked for.
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool acts(QWidget &control, QEvent *event, const std::function<void()> &act)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!is(*key) || !control.isEnabled() || !control.hasFocus())
        return false;
    // Accepting the override keeps a window's shortcut for Return from
    // taking the key; the press itself follows.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        act();
    // Repeats of a held key are used up too, without acting again.
    event->accept();
    return true;
}

bool pressesButton(QAbstractButton &button, QEvent *event)
{
    return acts(button, event, [&button] { button.click(); });
}

QAbstractButton *focusedButton(const QWidget &scope)
{
    auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    if (!button || !button->isEnabled() || !scope.isAncestorOf(button))
        return nullptr;
    return button;
}

} // namespace ReturnKey

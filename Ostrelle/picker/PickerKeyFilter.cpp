#include "PickerKeyFilter.h"

#include "ReturnKey.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

PickerKeyFilter::PickerKeyFilter(QWidget &inside, Handler handler, QObject *parent)
    : QObject(parent)
    , m_inside(&inside)
    , m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

PickerKeyFilter::~PickerKeyFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

std::optional<StopPickerModel::Key> PickerKeyFilter::keyFor(const QKeyEvent &event)
{
    // Shift does not matter; the keypad's own flag neither.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Up:
        return StopPickerModel::Key::up;
    case Qt::Key_Down:
        return StopPickerModel::Key::down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return StopPickerModel::Key::enter;
    default:
        return std::nullopt;
    }
}

bool PickerKeyFilter::isOurs(QObject *watched) const
{
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (!m_inside || !widget)
        return false;
    QWidget *window = m_inside->window();
    return widget->window() == window && window->isActiveWindow();
}

bool PickerKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::InputMethod && isOurs(watched)) {
        // Composing while the input method shows uncommitted text.
        m_composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
        return false;
    }
    if (event->type() != QEvent::KeyPress || !m_handler || !isOurs(watched))
        return false;
    const auto key = keyFor(*static_cast<QKeyEvent *>(event));
    if (!key || m_composing)
        return false;
    // A button that has the focus takes Return itself: the picker's own
    // chips as much as the window's mode button or the onboarding's Back and
    // Continue. Asked of the focus, not of `watched`: a key a button leaves
    // goes on to its parents, which are no buttons.
    if (*key == StopPickerModel::Key::enter && ReturnKey::focusedButton(*m_inside->window()))
        return false;
    return m_handler(*key);
}

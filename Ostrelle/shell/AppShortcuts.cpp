/*
 * Turns key presses on the application's widgets into commands. Once installed, the event filter
 * sees events before their receivers, looks each widget key press up through commandFor, and
 * swallows a match after handing it to the callback. The lookup uses the same keys() that callers
 * can ask for.
 */
#include "AppShortcuts.h"

#include "StatusMenu.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <array>

namespace {

// The lookup tries only these commands, so one given keys in keys() must be listed here too before
// it acts.
constexpr std::array keyedCommands{Command::showSettings, Command::quit, Command::closeWindow, Command::hideApp,
                                   Command::fullScreen};

} // namespace

AppShortcuts::AppShortcuts(std::function<void(Command)> perform, QObject *parent)
    : QObject(parent)
    , m_perform(std::move(perform))
{
}

void AppShortcuts::install()
{
    // Without an application object nothing is installed, so this has to run after its creation.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QKeySequence AppShortcuts::keys(Command command)
{
    switch (command) {
    case Command::showSettings:
        return StatusMenu::settingsKeys();
    case Command::quit:
        return StatusMenu::quitKeys();
    case Command::closeWindow:
        return QKeySequence(Qt::CTRL | Qt::Key_W);
    case Command::hideApp:
        return QKeySequence(Qt::CTRL | Qt::Key_H);
    case Command::fullScreen:
        return StatusMenu::fullScreenKeys();
    default:
        return {};
    }
}

std::optional<Command> AppShortcuts::commandFor(const QKeyEvent &event)
{
    // The keypad flag and Shift are no part of these keys.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Ctrl+Shift+W is reduced to Ctrl and Key_W and matches closeWindow; Ctrl+Alt+W keeps its Alt
    // and matches nothing.
    const QKeyCombination pressed(modifiers, Qt::Key(event.key()));
    for (const Command command : keyedCommands) {
        if (keys(command)[0] == pressed)
            return command;
    }
    return std::nullopt;
}

bool AppShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    // Qt delivers a key press to the native window object before the focused widget, and this
    // filter sees both; the widget test ignores the first.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (const std::optional<Command> command = commandFor(*key)) {
            // Taken here: the event never travels on to the parents, so it
            // acts once.
            if (!key->isAutoRepeat() && m_perform)
                m_perform(*command);
            // Repeats of a held key are swallowed too, without performing the command again.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

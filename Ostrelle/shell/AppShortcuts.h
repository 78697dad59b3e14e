#pragma once

#include "Command.h"

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <optional>

class QKeyEvent;

// The commands as keys that act in every window of the
// application, in the Linux convention: Ctrl+, settings, Ctrl+Q quit,
// Ctrl+W closes the active window, Ctrl+H hides Velbo, F11 full screen.
// Cut, copy, paste and select all are the text fields' own.
class AppShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit AppShortcuts(std::function<void(Command)> perform, QObject *parent = nullptr);

    // Installs the shortcuts on the application.
    void install();

    // The command a key press asks for, if any.
    static std::optional<Command> commandFor(const QKeyEvent &event);
    // A command's keys; empty for a command no key asks for.
    static QKeySequence keys(Command command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(Command)> m_perform;
};

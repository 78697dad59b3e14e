#pragma once

#include "WindowPalette.h"

#include <QWidget>

class SettingsView;

// The settings window: built once and kept; closing only hides it. Every
// showing puts a fresh view in, sizes the window to it (no taller than the
// screen's free area leaves room for), centres it only when it was hidden,
// and brings it to the front. Escape closes it.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget *parent = nullptr);

    // Replaces the content with `view` (taken over) and shows the window.
    void present(SettingsView *view);
    SettingsView *view() const { return m_view; }

    // Light or dark; the desktop's choice until a scheme is forced.
    void setScheme(WindowPalette::Scheme scheme);
    // Follows the desktop's light or dark choice (asked once, asynchronously).
    void followSystemScheme();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // Sizes the window to its view within the free area; centres it there,
    // or only keeps it inside.
    void fit(bool centred);

    SettingsView *m_view = nullptr;
    bool m_awaitsFrame = false;
    bool m_schemeForced = false;
};

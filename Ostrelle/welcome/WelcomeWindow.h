#pragma once

#include <QWidget>

class WelcomeView;

// The onboarding's window: built once by the shell and kept when closed;
// every showing puts a fresh WelcomeView into it. Escape closes it even
// when no widget in it takes the key.
class WelcomeWindow : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeWindow(QWidget *parent = nullptr);

    static QString title();

    // Replaces the view (the old one goes with its rail and timers).
    void setView(WelcomeView *view);
    WelcomeView *view() const { return m_view; }

    // 760 × 600 points, centred on its screen, in front.
    void showCentred();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    WelcomeView *m_view = nullptr;
};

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

    enum class Size { fitsScreen, usual };
    // The view's usual size, or shorter where the screen's free area leaves
    // less room for it and the window's frame (a still picture keeps the
    // usual size); centred there, in front.
    void showCentred(Size size = Size::fitsScreen);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void fit();

    WelcomeView *m_view = nullptr;
    // Sized for a guessed frame until the window manager has framed it.
    bool m_awaitsFrame = false;
    Size m_size = Size::fitsScreen;
};

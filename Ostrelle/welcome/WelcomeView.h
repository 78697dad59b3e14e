#pragma once

#include "PageSlide.h"
#include "WelcomeInputs.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QShortcut;

class VelboButtonStyle;
class WelcomeMaterial;
class WelcomeRail;
class WelcomeStepDots;

// The onboarding's root view: the top bar with Back and the step dots, the
// page of the current step, the rail along the bottom and the continue
// button. Continue moves on (Done ends it on the last step), Back, Ctrl+[
// and Alt+Left go back, Escape ends the onboarding. Return presses the
// focused button; with none focused it continues on every step but the
// platform step (where it picks in the stop picker).
class WelcomeView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int stepCount = 4;
    // The size the onboarding is drawn for. A screen that leaves less room
    // gets a shorter view, down to the smallest: the top bar moves up first,
    // then the page area gives up height (the platform step's picker list
    // scrolls); at the usual size and above nothing changes.
    static constexpr QSize usualSize{760, 600};
    static constexpr QSize smallestSize{760, 520};

    // The product's phone-app page.
    static const QUrl &appURL();

    explicit WelcomeView(WelcomeInputs inputs, QWidget *parent = nullptr);
    ~WelcomeView() override;

    int step() const { return m_step; }
    bool forward() const { return m_forward; }
    const std::optional<QString> &pickedID() const { return m_pickedID; }

    // Moves by `delta` steps, clamped into 0 … 3.
    void go(int delta);

    QWidget *page() const { return m_page; }
    QAbstractButton &backButton() const;
    VelboButtonStyle &continueButton() const { return *m_continue; }
    WelcomeRail &rail() const { return *m_rail; }
    WelcomeStepDots &dots() const { return *m_dots; }
    // The page transition under way, if any.
    PageSlide *slide() const { return m_slide; }
    bool isSliding() const { return m_slide != nullptr; }

    static QString continueTitle(int step);
    // The top bar's distance from the top for a view `height` tall.
    static int barTopFor(int height);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void continueAction();
    void showStep();
    QWidget *makePage();
    QRect pageArea() const;
    QRect pageGeometry(const QWidget *page) const;
    void placePage();
    void layOut();

    WelcomeInputs m_inputs;
    Clock &m_clock;
    QString m_resources;
    int m_step;
    bool m_forward = true;
    std::optional<QString> m_pickedID;

    WelcomeMaterial *m_background;
    QAbstractButton *m_back;
    WelcomeStepDots *m_dots;
    WelcomeRail *m_rail;
    VelboButtonStyle *m_continue;
    QWidget *m_page = nullptr;
    QPointer<PageSlide> m_slide;
    QShortcut *m_backKey;
    QShortcut *m_returnKey;
    QShortcut *m_enterKey;
};

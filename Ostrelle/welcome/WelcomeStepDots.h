#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The row of step capsules in the onboarding's top bar: the current step a
// wide capsule, the others small dots; a change moves them on the page
// spring. Read out as one element ("Step 2 of 4").
class WelcomeStepDots : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeStepDots(int step, int count = 4, QWidget *parent = nullptr);

    void setStep(int step);
    int step() const { return m_step; }

    static QString spokenLabel(int step, int count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_step;
    int m_from = m_step; // the step the capsules move away from
    int m_count;
    double m_progress = 1;
    QVariantAnimation m_motion;
};

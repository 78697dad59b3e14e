#pragma once

#include <QWidget>

// The row of step capsules in the onboarding's top bar: the current step a
// wide capsule, the others small dots. Read out as one element ("Step 2 of 4").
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
    int m_count;
};

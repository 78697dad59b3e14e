#pragma once

#include <QToolButton>
#include <QWidget>

// A joined pair of − and + buttons on one tinted capsule, as a count is
// stepped. An end that cannot go further is disabled and drawn faded.
// The owner keeps the count: it listens to the buttons' clicks and enables
// them. Colours from the window's palette; each button shows the focus ring.
class Stepper : public QWidget
{
    Q_OBJECT

public:
    explicit Stepper(QWidget *parent = nullptr);

    QToolButton &down() const { return *m_down; }
    QToolButton &up() const { return *m_up; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_down;
    QToolButton *m_up;
};

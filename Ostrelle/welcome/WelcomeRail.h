#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

class Clock;
class WelcomeRailDirector;

// The strip along the bottom of the onboarding: the rail director's tram and
// the track line. Frames are painted only while the tram moves and the strip
// is visible.
class WelcomeRail : public QWidget
{
    Q_OBJECT

public:
    WelcomeRail(int step, bool animates, Clock &clock, QWidget *parent = nullptr);
    ~WelcomeRail() override;

    void setStep(int step);
    int step() const { return m_step; }
    WelcomeRailDirector &director() { return *m_director; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void directorChanged();

    int m_step;
    bool m_appeared = false;
    std::unique_ptr<WelcomeRailDirector> m_director;
    QTimer m_frameTimer;
};

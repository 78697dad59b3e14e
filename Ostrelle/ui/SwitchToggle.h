#pragma once

#include <QCheckBox>
#include <QVariantAnimation>

// A check box drawn as a switch: a capsule track, filled in the accent when
// on, with a round knob that slides to the side of its state. Colours from
// the window's palette; the focus ring follows the track.
class SwitchToggle : public QCheckBox
{
    Q_OBJECT

public:
    static constexpr QSize trackSize{38, 22};

    explicit SwitchToggle(QWidget *parent = nullptr);

    QSize sizeHint() const override { return trackSize; }
    QSize minimumSizeHint() const override { return trackSize; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;

private:
    // 0 off … 1 on, moving while the knob slides.
    double m_position;
    QVariantAnimation m_slide;
};

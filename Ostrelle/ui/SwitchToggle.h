#pragma once

#include <QCheckBox>
#include <QVariantAnimation>

// A check box drawn as a switch: a capsule track, filled in the accent when
// on, with a round knob that slides to the side of its state. Colours from
// the window's palette; the focus ring goes around the track, in room the
// widget keeps for it on every side.
class SwitchToggle : public QCheckBox
{
    Q_OBJECT

public:
    static constexpr QSize trackSize{38, 22};
    static constexpr int ringRoom = 4; // FocusRing::outset, whole
    static constexpr QSize widgetSize{trackSize.width() + 2 * ringRoom, trackSize.height() + 2 * ringRoom};

    explicit SwitchToggle(QWidget *parent = nullptr);

    QSize sizeHint() const override { return widgetSize; }
    QSize minimumSizeHint() const override { return widgetSize; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;

private:
    // The track within the widget.
    QRectF track() const;

    // 0 off … 1 on, moving while the knob slides.
    double m_position;
    QVariantAnimation m_slide;
};

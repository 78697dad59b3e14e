#pragma once

#include <QPixmap>
#include <QPoint>
#include <QVariantAnimation>
#include <QWidget>

// The move from one onboarding page to the next, painted from pictures of
// both pages: the new one slides in 60 pt from the side it comes from while
// fading in, the old one slides 60 pt the other way while fading out, on
// the page spring; both pictures fade out towards their sides. The
// real pages take no part, so their own shadows and video need no nesting
// of graphics effects.
class PageSlide : public QWidget
{
    Q_OBJECT

public:
    static constexpr int offset = 60;
    // As long as the page spring takes to settle.
    static int durationMs();

    struct Page
    {
        QPixmap picture;
        QPoint at; // where the page stands when settled, in the parent
    };

    // `forward`: the new page comes from the right.
    PageSlide(Page leaving, Page arriving, bool forward, QWidget *parent);

    void start();
    // Jumps to the end (finished() follows).
    void finish();
    double progress() const { return m_progress; }
    bool isForward() const { return m_forward; }

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Page m_leaving;
    Page m_arriving;
    bool m_forward;
    double m_progress = 0;
    QVariantAnimation m_animation;
};

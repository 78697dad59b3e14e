#include "PageSlide.h"

#include <QPainter>

PageSlide::PageSlide(Page leaving, Page arriving, bool forward, QWidget *parent)
    : QWidget(parent)
    , m_leaving(std::move(leaving))
    , m_arriving(std::move(arriving))
    , m_forward(forward)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(parent->rect());
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, &PageSlide::finished);
}

void PageSlide::start()
{
    m_animation.start();
}

void PageSlide::finish()
{
    m_animation.setCurrentTime(durationMs);
    m_animation.stop();
    m_progress = 1;
    Q_EMIT finished();
}

void PageSlide::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int direction = m_forward ? 1 : -1;
    const double t = m_progress;
    painter.setOpacity(1 - t);
    painter.drawPixmap(QPointF(m_leaving.at) - QPointF(direction * offset * t, 0), m_leaving.picture);
    painter.setOpacity(t);
    painter.drawPixmap(QPointF(m_arriving.at) + QPointF(direction * offset * (1 - t), 0), m_arriving.picture);
}

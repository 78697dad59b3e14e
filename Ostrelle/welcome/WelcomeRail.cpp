#include "WelcomeRail.h"

#include "WelcomeRailDirector.h"

#include <QPainter>
#include <QPalette>

#include <cmath>

WelcomeRail::WelcomeRail(int step, bool animates, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
    , m_director(std::make_unique<WelcomeRailDirector>(clock, animates))
{
    setFixedHeight(int(std::ceil(WelcomeRailDirector::stripHeight)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        if (!m_director->isMoving())
            m_frameTimer.stop();
        update();
    });
    connect(m_director.get(), &WelcomeRailDirector::changed, this, &WelcomeRail::directorChanged);
}

WelcomeRail::~WelcomeRail()
{
    m_director->close();
}

void WelcomeRail::setStep(int step)
{
    if (step == m_step)
        return;
    m_step = step;
    m_director->setStep(step);
}

QSize WelcomeRail::sizeHint() const
{
    return {760, int(std::ceil(WelcomeRailDirector::stripHeight))};
}

void WelcomeRail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        m_director->appear(m_step);
    }
    directorChanged();
}

void WelcomeRail::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_frameTimer.stop();
}

void WelcomeRail::directorChanged()
{
    if (!isVisible())
        return;
    if (m_director->isMoving() && !m_frameTimer.isActive())
        m_frameTimer.start();
    update();
}

void WelcomeRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (const auto picture = m_director->currentPicture()) {
        const QSizeF size = m_director->shownSize();
        painter.drawImage(QRectF(QPointF(m_director->x() + WelcomeRailDirector::pictureOffset, 0), size), *picture);
    }
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.35f);
    painter.fillRect(QRectF(0, WelcomeRailDirector::trackTop, width(), WelcomeRailDirector::trackHeight), track);
}

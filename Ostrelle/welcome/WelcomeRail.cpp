/*
 * Paints the director's tram and the track line, and repaints on a 16 ms timer while there is
 * movement to show. The director's changed signal starts the timer, which stops itself once the
 * movement is over. The tram's position is asked for at each paint, so a late tick costs a frame
 * but does not slow the tram.
 */
#include "WelcomeRail.h"

#include "PaintBands.h"
#include "WelcomeMaterial.h"
#include "WelcomeRailDirector.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPalette>

#include <cmath>

WelcomeRail::WelcomeRail(int step, bool animates, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
    , m_director(std::make_unique<WelcomeRailDirector>(clock, animates))
{
    setFixedHeight(int(std::ceil(WelcomeRailDirector::stripHeight)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt no longer clears the background, so paintEvent has to cover the whole requested area; its
    // ground fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        // The repaint below still follows the stop, so the last frame shows the tram at its end
        // position.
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
    // Without this check a repeated step would send the standing tram away and order it again.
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
    // Only the first showing orders a tram. Later ones just restart the frames if a movement is
    // still under way.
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

void WelcomeRail::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double ratio = painter.device()->devicePixelRatioF();
    // Opaque, in bands: each frame repaints only this strip, never the window's ground beneath.
    const QColor ground = WelcomeMaterial::colour(palette());
    for (const QRect &band : PaintBands::of(event->rect(), ratio))
        painter.fillRect(band, ground);
    // At a ratio of 1.5 and a tram x of 0.4, 32.4 points are 48.6 device pixels, rounded to 49 and
    // turned back into about 32.67 points.
    if (const auto picture = m_director->currentPicture()) {
        // On whole device pixels, where the picture's pixels meet the screen's one to one.
        const double x = std::round((m_director->x() + WelcomeRailDirector::pictureOffset) * ratio) / ratio;
        const QRectF target(QPointF(x, 0), m_director->shownSize());
        // Picture pixels per shown point: at 2, a band starting 10 points into the target reads
        // from pixel 20.
        const double sx = picture->width() / target.width();
        const double sy = picture->height() / target.height();
        for (const QRect &band : PaintBands::of(event->rect(), ratio)) {
            const QRectF part = target.intersected(band);
            if (part.isEmpty())
                continue;
            const QRectF source((part.x() - target.x()) * sx, (part.y() - target.y()) * sy, part.width() * sx,
                                part.height() * sy);
            painter.drawImage(part, *picture, source);
        }
    }
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.35f);
    painter.fillRect(QRectF(0, WelcomeRailDirector::trackTop, width(), WelcomeRailDirector::trackHeight), track);
}

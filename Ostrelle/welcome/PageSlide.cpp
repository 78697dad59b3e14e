/*
 * Cross-fades the pictures of two pages while moving them sideways, all from one progress value.
 * The constructor softens the pictures' sides and sets up the animation; start() runs it, each new
 * value is stored in m_progress and asks for a repaint, and paintEvent() derives both positions
 * and opacities from that value.
 */
#include "PageSlide.h"

#include "Spring.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// How far in from a page's sides its picture fades out: a sliding page has
// no hard edge where the page area cuts it.
constexpr double softEdge = 40;

QPixmap withSoftSides(QPixmap picture)
{
    if (picture.isNull())
        return picture;
    const double width = picture.width() / picture.devicePixelRatio();
    // At most a quarter of the width on each side, so the gradient stops stay in order on a narrow
    // picture: a width of 100 gives an edge of 25 and stops at 0, 0.25, 0.75 and 1.
    const double edge = std::min(softEdge, width / 4);
    QPainter painter(&picture);
    // DestinationIn keeps the picture's colours and multiplies its alpha by the mask's, so black
    // here only means opaque.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient mask(0, 0, width, 0);
    mask.setColorAt(0, Qt::transparent);
    mask.setColorAt(edge / width, Qt::black);
    mask.setColorAt(1 - edge / width, Qt::black);
    mask.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(0, 0, width, picture.height() / picture.devicePixelRatio()), mask);
    return picture;
}

} // namespace

PageSlide::PageSlide(Page leaving, Page arriving, bool forward, QWidget *parent)
    : QWidget(parent)
    , m_leaving{withSoftSides(std::move(leaving.picture)), leaving.at}
    , m_arriving{withSoftSides(std::move(arriving.picture)), arriving.at}
    , m_forward(forward)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The size is taken once, so `parent` must not be null and must have its final size already.
    setGeometry(parent->rect());
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(durationMs());
    m_animation.setEasingCurve(Springs::curve<Springs::page>());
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
    m_animation.setCurrentTime(durationMs());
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
    // Going forward at t = 0.25, the old page stands 15 pt to the left at opacity 0.75 and the new
    // one 45 pt to the right at 0.25.
    painter.drawPixmap(QPointF(m_leaving.at) - QPointF(direction * offset * t, 0), m_leaving.picture);
    painter.setOpacity(t);
    painter.drawPixmap(QPointF(m_arriving.at) + QPointF(direction * offset * (1 - t), 0), m_arriving.picture);
}

int PageSlide::durationMs()
{
    return int(Springs::page.settlingTime().count());
}

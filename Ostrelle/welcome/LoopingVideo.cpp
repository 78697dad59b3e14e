/*
 * Plays a video in a widget by decoding one frame per timer tick. The first frame is taken on
 * construction, so there is a picture before the timer runs. The timer starts when the widget is
 * shown with a playable file and stops when it is hidden or decoding fails. Painting copies the
 * frame if it matches the widget's device pixels and scales it otherwise.
 */
#include "LoopingVideo.h"

#include "LoopDecoder.h"
#include "PaintBands.h"
#include "WelcomeMaterial.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

LoopingVideo::LoopingVideo(const QString &file, QSize pixels, QWidget *parent)
    : QWidget(parent)
    , m_decoder(std::make_unique<LoopDecoder>())
{
    // Qt no longer clears the ground before a paint, so the frame has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_decoder->open(file, pixels)) {
        m_frame = m_decoder->nextFrame();
        m_frame.reinterpretAsFormat(QImage::Format_RGB32);
    }
    m_timer.setTimerType(Qt::PreciseTimer);
    // The lower bound of 1.0 keeps a rate of zero from dividing; 30 frames a second give an
    // interval of 33 ms.
    m_timer.setInterval(int(std::lround(1000.0 / std::max(m_decoder->frameRate(), 1.0))));
    connect(&m_timer, &QTimer::timeout, this, &LoopingVideo::advance);
}

LoopingVideo::~LoopingVideo() = default;

bool LoopingVideo::isPlayable() const
{
    return m_decoder->isOpen() && !m_frame.isNull();
}

void LoopingVideo::advance()
{
    QImage next = m_decoder->nextFrame();
    if (next.isNull()) {
        // A file that breaks midway stops on its last good frame.
        m_timer.stop();
        return;
    }
    m_frame = std::move(next);
    // Opaque pixels: as RGB32 they are copied, not blended.
    m_frame.reinterpretAsFormat(QImage::Format_RGB32);
    ++m_framesShown;
    update();
}

void LoopingVideo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (isPlayable())
        m_timer.start();
}

void LoopingVideo::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void LoopingVideo::paintEvent(QPaintEvent *)
{
    if (m_frame.isNull())
        return;
    QPainter painter(this);
    paintFrame(painter);
    if (m_cornerRadius > 0) {
        QPainterPath corners;
        corners.addRect(QRectF(rect()));
        // Under the path's default odd-even rule the area inside both shapes is left out, so only
        // the four corners outside the rounding are filled, over the frame.
        corners.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(corners, WelcomeMaterial::colour(palette()));
    }
}

void LoopingVideo::paintFrame(QPainter &painter)
{
    // Decoded at the widget's size in device pixels: a plain copy.
    const double ratio = painter.device()->devicePixelRatioF();
    if (m_frame.size() == size() * ratio) {
        m_frame.setDevicePixelRatio(ratio);
        for (const QRect &band : PaintBands::of(rect(), ratio)) {
            // The source rectangle counts in the frame's own pixels and the target in logical
            // units: at a ratio of 1.5, a band starting at y = 100 reads from row 150.
            const QRectF source(band.x() * ratio, band.y() * ratio, band.width() * ratio, band.height() * ratio);
            painter.drawImage(QPointF(band.topLeft()), m_frame, source);
        }
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fill the widget, keeping the aspect: the overflow is cut off.
    const QSizeF frame = m_frame.size();
    // The larger ratio wins: a 400 by 300 frame in an 800 by 300 widget is scaled by 2 to 800 by
    // 600 and drawn from y = -150, losing 150 at the top and at the bottom.
    const double scale = std::max(width() / frame.width(), height() / frame.height());
    const QSizeF shown = frame * scale;
    painter.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), m_frame);
}

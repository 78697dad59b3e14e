/*
 * Paints one capsule per step and animates a change of step by blending two layouts. setStep()
 * records the step being left and the new one, then runs m_motion from 0 to 1; each value lands in
 * m_progress and requests a repaint, and paintEvent() derives widths and opacity from it.
 */
#include "WelcomeStepDots.h"

#include "L.h"
#include "Spring.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double gap = 6;
constexpr double dot = 7;
constexpr double wide = 22;

} // namespace

WelcomeStepDots::WelcomeStepDots(int step, int count, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
    , m_count(count)
{
    setAccessibleName(spokenLabel(step, count));
    m_motion.setStartValue(0.0);
    m_motion.setEndValue(1.0);
    m_motion.setDuration(int(Springs::page.settlingTime().count()));
    m_motion.setEasingCurve(Springs::curve<Springs::page>());
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
}

QString WelcomeStepDots::spokenLabel(int step, int count)
{
    return L::pick(QStringLiteral("Krok %1 ze %2"), QStringLiteral("Step %1 of %2")).arg(step + 1).arg(count);
}

// Interrupted on the way from 1 to 2, the next move starts from 1 at progress 0.3 but from 2 at
// 0.7. m_from has to be settled before m_step is overwritten.
void WelcomeStepDots::setStep(int step)
{
    if (step == m_step)
        return;
    // From where the capsules stand now, also in the middle of a move.
    m_from = m_progress >= 0.5 ? m_step : m_from;
    m_step = step;
    setAccessibleName(spokenLabel(step, m_count));
    // start() does not rewind an animation that is already running, so it is stopped first.
    m_motion.stop();
    if (isVisible()) {
        m_progress = 0;
        m_motion.start();
    } else {
        m_progress = 1;
    }
    update();
}

QSize WelcomeStepDots::sizeHint() const
{
    // Four steps need 22 + 3 * 13 = 61 pixels.
    return {int(std::ceil(wide + (m_count - 1) * (dot + gap))), int(dot) + 1};
}

void WelcomeStepDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    const double total = wide + (m_count - 1) * (dot + gap);
    double x = (width() - total) / 2;
    const double y = (height() - dot) / 2;
    const double t = m_progress;
    const auto mix = [t](double from, double to) { return from + (to - from) * t; };
    for (int i = 0; i < m_count; ++i) {
        // Halfway between two steps both capsules are 14.5 wide, so the row keeps its total width.
        // The lower bound holds a capsule at dot size if the curve runs past 1: at 1.1 the leaving
        // one would come to 5.5.
        const double w = std::max(dot, mix(i == m_from ? wide : dot, i == m_step ? wide : dot));
        QColor fill = primary;
        fill.setAlphaF(float(std::clamp(mix(i == m_from ? 0.85 : 0.18, i == m_step ? 0.85 : 0.18), 0.0, 1.0)));
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(x, y, w, dot), dot / 2, dot / 2);
        painter.fillPath(capsule, fill);
        x += w + gap;
    }
}

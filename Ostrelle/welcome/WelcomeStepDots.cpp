#include "WelcomeStepDots.h"

#include "L.h"

#include <QPainter>
#include <QPainterPath>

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
}

QString WelcomeStepDots::spokenLabel(int step, int count)
{
    return L::pick(QStringLiteral("Krok %1 ze %2"), QStringLiteral("Step %1 of %2")).arg(step + 1).arg(count);
}

void WelcomeStepDots::setStep(int step)
{
    if (step == m_step)
        return;
    m_step = step;
    setAccessibleName(spokenLabel(step, m_count));
    update();
}

QSize WelcomeStepDots::sizeHint() const
{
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
    for (int i = 0; i < m_count; ++i) {
        const bool current = i == m_step;
        const double w = current ? wide : dot;
        QColor fill = primary;
        fill.setAlphaF(current ? 0.85f : 0.18f);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(x, y, w, dot), dot / 2, dot / 2);
        painter.fillPath(capsule, fill);
        x += w + gap;
    }
}

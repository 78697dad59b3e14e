/*
 * Paints a check box from m_position rather than from its checked state, so that knob and track
 * colour can stand between off and on. A click goes through nextCheckState, which changes the
 * state and then starts a slide that feeds m_position. The check box underneath still keeps the
 * state and sends the signals.
 */
#include "SwitchToggle.h"

#include "FocusRing.h"
#include "Spring.h"
#include "WindowPalette.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double knobInset = 2;
constexpr double offTrackOpacity = 0.2;

// The ring lies outside the track and a widget's painting is clipped to its rectangle, so the
// margin has to hold it.
static_assert(SwitchToggle::ringRoom >= FocusRing::outset);

} // namespace

QRectF SwitchToggle::track() const
{
    // Centred: the track of 38 by 22 in a widget of 46 by 30 starts at 4, 4.
    const QSizeF size(trackSize);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

SwitchToggle::SwitchToggle(QWidget *parent)
    : QCheckBox(parent)
    , m_position(0)
{
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(widgetSize);
    setCursor(Qt::PointingHandCursor);
    // The easing curve spreads the spring over its settling time, so the duration has to be that
    // time for the spring to run at its own speed.
    m_slide.setDuration(int(Springs::press.settlingTime().count()));
    m_slide.setEasingCurve(Springs::curve<Springs::press>());
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        update();
    });
    // A state set from outside shows at once; a click slides.
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        // On a click this runs before the slide starts and jumps to the end; nextCheckState then
        // begins the slide from the position it saved.
        if (m_slide.state() != QAbstractAnimation::Running)
            m_position = on ? 1 : 0;
        update();
    });
}

void SwitchToggle::nextCheckState()
{
    // Read before the base call, whose toggled signal can overwrite m_position. After a second
    // click in mid-slide it is a value between 0 and 1, and the knob turns round from there.
    const double from = m_position;
    QCheckBox::nextCheckState();
    if (isVisible()) {
        m_slide.stop();
        m_slide.setStartValue(from);
        m_slide.setEndValue(isChecked() ? 1.0 : 0.0);
        m_slide.start();
    }
}

bool SwitchToggle::hitButton(const QPoint &pos) const
{
    // The whole widget takes the click, the room for the ring included, not just an indicator and
    // label as in a plain check box.
    return rect().contains(pos);
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    const WindowPalette palette = WindowPalette::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QRectF t = track();
    const double radius = t.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(t, radius, radius);
    // The spring overshoots, and a colour component outside 0 … 1 is not valid. The knob below
    // uses the unclamped position and so shows the overshoot.
    const double on = std::clamp(m_position, 0.0, 1.0);
    // The track blends from the tint to the accent as the knob moves.
    const QColor off = palette.primaryAt(offTrackOpacity);
    const QColor accent = palette.accent;
    const auto mix = [on](double a, double b) { return a + (b - a) * on; };
    const QColor fill =
        QColor::fromRgbF(float(mix(off.redF(), accent.redF())), float(mix(off.greenF(), accent.greenF())),
                         float(mix(off.blueF(), accent.blueF())), float(mix(off.alphaF(), accent.alphaF())));
    painter.fillPath(shape, fill);
    // With a track of 38 by 22 the knob is 18 wide and travels 38 - 4 - 18 = 16, from 2 to 18
    // within the track.
    const double knob = t.height() - 2 * knobInset;
    const double x = t.left() + knobInset + (t.width() - 2 * knobInset - knob) * m_position;
    const QRectF knobRect(x, t.top() + knobInset, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knobRect.translated(0, 0.5));
    // White on the ink track in light; black on the white track in dark, once on.
    painter.setBrush(
        on > 0.5 ? palette.onAccent
                 : (palette.scheme == WindowPalette::Scheme::dark ? QColor(0xe8, 0xe8, 0xea) : QColor(Qt::white)));
    painter.drawEllipse(knobRect);
    // Around the track: inside it, an on track would hide the ring in its own colour.
    if (FocusRing::shows(*this))
        FocusRing::paintAround(painter, t, radius, FocusRing::colour(palette, false));
}

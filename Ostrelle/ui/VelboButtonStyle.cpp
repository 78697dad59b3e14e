/*
 * Paints a capsule button whose look lookFor derives from palette, options and state. The pressed
 * and released signals start a spring that writes m_pressed and asks for a repaint; paintedLook
 * mixes the resting and the pressed look by that number, and paintEvent draws from the mix. Return
 * and Enter become a click() and so send the same signals as the mouse. sizeHint and paintEvent
 * add up symbol, gap and label separately from the same constants, so a change to one has to be
 * made in the other.
 */
#include "VelboButtonStyle.h"

#include "FocusRing.h"
#include "ReturnKey.h"
#include "Spring.h"
#include "canvas/Fonts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pressedScale = 0.96;
constexpr double pressedProminentOpacity = 0.82;
constexpr double disabledOpacity = 0.4;
constexpr double tintPressed = 0.14;
constexpr double tintResting = 0.08;
constexpr double tintHovered = 0.11;
// How far a filled ground goes towards the label's colour under the pointer.
constexpr double fillHovered = 0.12;
// The symbol is as tall as the label's capitals, a little more.
constexpr double symbolToFont = 1.05;
constexpr double symbolGap = 6;

QPainterPath capsule(const QRectF &r)
{
    QPainterPath p;
    // Half the shorter side makes the ends full half circles: 15 for a button of 100 by 30.
    const double radius = std::min(r.width(), r.height()) / 2;
    p.addRoundedRect(r, radius, radius);
    return p;
}

} // namespace

VelboButtonStyle::VelboButtonStyle(const QString &text, Options options, QWidget *parent)
    : QAbstractButton(parent)
    , m_options(options)
{
    setText(text);
    setFont(labelFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The curve spans the spring's settling time, so the duration has to match it.
    m_press.setDuration(int(Springs::press.settlingTime().count()));
    m_press.setEasingCurve(Springs::curve<Springs::press>());
    connect(&m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressed = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { springTo(1); });
    connect(this, &QAbstractButton::released, this, [this] { springTo(0); });
}

void VelboButtonStyle::springTo(double pressed)
{
    // Stopped first, as a spring still running would go on to overwrite the value set for a hidden
    // button below.
    m_press.stop();
    if (!isVisible()) {
        m_pressed = pressed;
        return;
    }
    // Starts where the last spring stands, so letting go in the middle of a press turns round
    // without a jump.
    m_press.setStartValue(m_pressed);
    m_press.setEndValue(pressed);
    m_press.start();
}

void VelboButtonStyle::setSymbol(std::optional<Symbols::Symbol> symbol)
{
    m_symbol = symbol;
    // The symbol is part of the width in sizeHint, so the layout has to ask again.
    updateGeometry();
    update();
}

VelboButtonStyle::Look VelboButtonStyle::lookFor(const WindowPalette &palette, const Options &options, bool pressed,
                                                 bool enabled, bool hovered)
{
    Look look;
    look.foreground = options.prominent ? palette.onAccent : palette.accent;
    // Pressing wins over the pointer; a disabled button does not answer it.
    hovered = hovered && enabled && !pressed;
    if (options.prominent) {
        look.fill = palette.accent;
        if (hovered) {
            // Each channel goes 12 % of the way: from 0 towards 255 it becomes 31, from 255
            // towards 0 it becomes 224.
            const auto towards = [](int from, int to) { return int(std::lround(from + (to - from) * fillHovered)); };
            look.fill = QColor(towards(palette.accent.red(), palette.onAccent.red()),
                               towards(palette.accent.green(), palette.onAccent.green()),
                               towards(palette.accent.blue(), palette.onAccent.blue()), palette.accent.alpha());
        }
    } else {
        look.fill = WindowPalette::withOpacity(palette.accent,
                                               pressed       ? tintPressed
                                                   : hovered ? tintHovered
                                                             : tintResting);
    }
    // Being disabled wins over being pressed. Only the prominent button fades when pressed; the
    // plain one answers with a deeper tint, 0.14 instead of 0.08.
    if (!enabled)
        look.opacity = disabledOpacity;
    else if (pressed && options.prominent)
        look.opacity = pressedProminentOpacity;
    look.scale = pressed ? pressedScale : 1;
    return look;
}

VelboButtonStyle::Look VelboButtonStyle::look() const
{
    // The look of the state itself, which changes at once; the spring has no part in it.
    return lookFor(WindowPalette::of(*this), m_options, isDown(), isEnabled(), underMouse());
}

VelboButtonStyle::Look VelboButtonStyle::paintedLook() const
{
    // Between the resting and the pressed look, where the spring stands.
    const WindowPalette palette = WindowPalette::of(*this);
    const Look rest = lookFor(palette, m_options, false, isEnabled(), underMouse());
    // The pointer is left out, as pressing overrides it anyway.
    const Look down = lookFor(palette, m_options, true, isEnabled());
    const double t = m_pressed;
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    // The foreground does not depend on pressing, so the copy from the resting look is already
    // right.
    Look l = rest;
    // The spring overshoots, so m_pressed can leave 0 … 1 for a moment. Opacity and colours are
    // held in range; the scale is not, and shows the bounce.
    l.opacity = std::clamp(mix(rest.opacity, down.opacity), 0.0, 1.0);
    l.scale = mix(rest.scale, down.scale);
    const auto channel = [&mix](float a, float b) { return float(std::clamp(mix(a, b), 0.0, 1.0)); };
    l.fill = QColor::fromRgbF(
        channel(rest.fill.redF(), down.fill.redF()), channel(rest.fill.greenF(), down.fill.greenF()),
        channel(rest.fill.blueF(), down.fill.blueF()), channel(rest.fill.alphaF(), down.fill.alphaF()));
    return l;
}

QFont VelboButtonStyle::labelFont() const
{
    // sizeHint and paintEvent both take the font from here and not from font(), so a font set on
    // the widget later does not change the label.
    return Canvas::Fonts::font(Canvas::FontWeight::Bold, int(fontSize(m_options.compact)));
}

QSize VelboButtonStyle::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    double content = metrics.horizontalAdvance(text());
    // The gap counts only between a symbol and a text; a symbol alone is not pushed off centre by
    // it.
    if (m_symbol)
        content += fontSize(m_options.compact) * symbolToFont + (text().isEmpty() ? 0 : symbolGap);
    double width = content + 2 * horizontalInset(m_options.compact);
    // A minimum and not a fixed width: a longer label still widens the button.
    if (m_options.width)
        width = std::max(width, *m_options.width);
    const double height = std::max(minimumHeight(m_options.compact), metrics.height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QRectF VelboButtonStyle::capsuleRect() const
{
    return QRectF(rect());
}

void VelboButtonStyle::paintEvent(QPaintEvent *)
{
    const Look l = paintedLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setOpacity(l.opacity);

    const QPointF centre = capsuleRect().center();
    // Scales about the centre: without the two moves the button would shrink towards its top left
    // corner.
    painter.translate(centre);
    painter.scale(l.scale, l.scale);
    painter.translate(-centre);

    painter.setPen(Qt::NoPen);
    painter.setBrush(l.fill);
    painter.drawPath(capsule(capsuleRect()));

    // Label and symbol centred together.
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double symbolSide = m_symbol ? fontSize(m_options.compact) * symbolToFont : 0;
    const double gap = m_symbol && !text().isEmpty() ? symbolGap : 0;
    const double textWidth = metrics.horizontalAdvance(text());
    const double total = symbolSide + gap + textWidth;
    // Half the joint width to the left of the centre. The symbol, if there is one, starts here and
    // moves x on to where the text begins.
    double x = centre.x() - total / 2;
    if (m_symbol) {
        Symbols::paint(painter, *m_symbol, QRectF(x, centre.y() - symbolSide / 2, symbolSide, symbolSide),
                       l.foreground);
        x += symbolSide + gap;
    }
    painter.setFont(font);
    painter.setPen(l.foreground);
    // Centres the span from ascent to descent: with 12 and 4 the baseline is 4 below the centre,
    // and the text reaches 8 above it and 8 below.
    const double baseline = centre.y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(x, baseline), text());

    if (FocusRing::shows(*this)) {
        // On the filled capsule the ring sits a little inside, in the label's colour.
        const double inset = m_options.prominent ? FocusRing::width : 0;
        FocusRing::paint(painter, capsule(capsuleRect().adjusted(inset, inset, -inset, -inset)),
                         FocusRing::colour(WindowPalette::of(*this), m_options.prominent));
    }
}

bool VelboButtonStyle::hitButton(const QPoint &pos) const
{
    // The half pixel tests the middle of the pixel. The corners outside the capsule do not press,
    // and the capsule is taken unscaled, so the target does not shrink under a press.
    return capsule(capsuleRect()).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

bool VelboButtonStyle::event(QEvent *event)
{
    switch (event->type()) {
    // The look reads underMouse() when it is painted, so crossing the edge has to ask for a
    // repaint.
    case QEvent::Enter:
    case QEvent::Leave:
        update();
        break;
    default:
        // Asked before the base class, so that a key used here is not handled a second time.
        if (ReturnKey::pressesButton(*this, event))
            return true;
        break;
    }
    return QAbstractButton::event(event);
}

void VelboButtonStyle::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

/*
 * Sets two buttons of fixed size edge to edge over one capsule track with a divider, which the
 * parent paints. Each button adds only its sign, its pressed tint and its focus ring, cut to its
 * own half of the capsule, so the pair looks like one piece.
 */
#include "Stepper.h"

#include "FocusRing.h"
#include "WindowPalette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int buttonWidth = 30;
constexpr int controlHeight = 26;
constexpr double trackOpacity = 0.08;
constexpr double pressedOpacity = 0.1;
constexpr double disabledGlyphOpacity = 0.3;

class StepperButton : public QToolButton
{
public:
    StepperButton(bool plus, QWidget *parent)
        : QToolButton(parent)
        , m_plus(plus)
    {
        // The text is not what shows: paintEvent draws the sign from lines, which centres it
        // exactly whatever the font.
        setText(plus ? QStringLiteral("+") : QStringLiteral("−"));
        setFixedSize(buttonWidth, controlHeight);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const WindowPalette palette = WindowPalette::of(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half of the capsule this button is.
        QPainterPath half;
        const QRectF r(rect());
        // The whole capsule in this button's coordinates, reaching over the neighbour: with
        // buttons 30 wide it runs from -30 to 30 for plus and from 0 to 60 for minus. Cut to the
        // button's own rectangle, it is round at the outer end and straight at the join.
        const QRectF whole = m_plus ? r.adjusted(-r.width(), 0, 0, 0) : r.adjusted(0, 0, r.width(), 0);
        half.addRoundedRect(whole, controlHeight / 2.0, controlHeight / 2.0);
        QPainterPath mine;
        mine.addRect(r);
        half = half.intersected(mine);
        if (isDown())
            painter.fillPath(half, palette.primaryAt(pressedOpacity));
        QColor ink = palette.primary;
        if (!isEnabled())
            ink = palette.primaryAt(disabledGlyphOpacity);
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = r.center();
        constexpr double arm = 4.5;
        painter.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
        if (m_plus)
            painter.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
        // The ring follows the cut half, so it marks one button and not the pair.
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, half, FocusRing::colour(palette, false));
    }

private:
    bool m_plus;
};

} // namespace

Stepper::Stepper(QWidget *parent)
    : QWidget(parent)
    , m_down(new StepperButton(false, this))
    , m_up(new StepperButton(true, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_down);
    row->addWidget(m_up);
    // Fixed, because the divider and the buttons' halves are drawn from the constants and would
    // not follow a stretched widget.
    setFixedSize(sizeHint());
}

QSize Stepper::sizeHint() const
{
    return {2 * buttonWidth, controlHeight};
}

void Stepper::paintEvent(QPaintEvent *)
{
    const WindowPalette palette = WindowPalette::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), controlHeight / 2.0, controlHeight / 2.0);
    painter.fillPath(shape, palette.primaryAt(trackOpacity));
    painter.setPen(QPen(palette.primaryAt(0.14), 1));
    // The first column of pixels past the left button, 30.5 for a width of 30; the half pixel
    // centres the pen on it.
    const double x = buttonWidth + 0.5;
    painter.drawLine(QPointF(x, 6), QPointF(x, controlHeight - 6));
}

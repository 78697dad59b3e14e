/*
 * Draws a capsule track holding one checkable button per title and keeps the choice in an
 * exclusive button group. A click goes from the segment through the group to activated;
 * setCurrentIndex only toggles, so it moves the Tab stop without that signal. The focused segment
 * ignores the arrow keys, so they reach the control, which focuses and clicks the neighbour and so
 * takes the same path as the mouse. The control paints track and hairlines, the segments their
 * thumb and text over them.
 */
#include "SegmentedControl.h"

#include "FocusRing.h"
#include "WindowPalette.h"
#include "canvas/Fonts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int controlHeight = 28;
constexpr int padding = 12;
constexpr double trackInset = 2;
constexpr double trackOpacity = 0.08;
constexpr double hairlineOpacity = 0.14;
constexpr int fontSize = 13;

// The raised thumb under the chosen segment: white in light, a lifted grey in dark.
QColor thumbColour(const WindowPalette &palette)
{
    return palette.scheme == WindowPalette::Scheme::dark ? QColor(0x5c, 0x5c, 0x60) : QColor(Qt::white);
}

// Paints no ground of its own while neither chosen nor held down, so the control's track shows
// through behind the text.
class Segment : public QAbstractButton
{
public:
    Segment(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        Canvas::Fonts::ensureRegistered();
        QFont font = Canvas::Fonts::font(Canvas::FontWeight::Medium);
        font.setPixelSize(fontSize);
        setFont(font);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    static bool isArrow(const QKeyEvent &event)
    {
        switch (event.key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Arrow keys can carry KeypadModifier, so it is masked out and they still count as
            // plain.
            return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        default:
            return false;
        }
    }

    QSize sizeHint() const override
    {
        // Measured in the heavier weight of the chosen state, so that a title does not outgrow its
        // segment when it is chosen.
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        return {int(std::ceil(QFontMetricsF(bold).horizontalAdvance(text()))) + 2 * padding, controlHeight};
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The control chooses the next segment.
        if (isArrow(*event))
            event->ignore();
        else
            QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const WindowPalette palette = WindowPalette::of(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset leaves a rim of the track visible: a segment 28 high gets a thumb 24 high with
        // a radius of 12.
        const QRectF thumb = QRectF(rect()).adjusted(trackInset, trackInset, -trackInset, -trackInset);
        const double radius = thumb.height() / 2;
        if (isChecked()) {
            QPainterPath shadow;
            shadow.addRoundedRect(thumb.translated(0, 0.5), radius, radius);
            painter.fillPath(shadow, QColor(0, 0, 0, 30));
            QPainterPath shape;
            shape.addRoundedRect(thumb, radius, radius);
            painter.fillPath(shape, thumbColour(palette));
        } else if (isDown()) {
            QPainterPath shape;
            shape.addRoundedRect(thumb, radius, radius);
            painter.fillPath(shape, palette.primaryAt(0.08));
        }
        QFont font = this->font();
        if (isChecked())
            font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        QColor ink = palette.primary;
        if (!isEnabled())
            ink = palette.secondary;
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()), controlHeight / 2.0, FocusRing::colour(palette, false));
    }
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto *segment = new Segment(titles.at(i), this);
        // The id is the position in `titles`. segment(), currentIndex() and the arrow keys count
        // on ids that run from 0 without a gap.
        m_group->addButton(segment, i);
        row->addWidget(segment, 1);
    }
    setFixedHeight(controlHeight);
    keepOneTabStop();
    // idToggled also fires for a choice made in code, so the Tab stop follows that too; idClicked
    // does not, which keeps activated for clicks.
    connect(m_group, &QButtonGroup::idToggled, this, [this] { keepOneTabStop(); });
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) {
        // The hairlines beside the old and the new choice belong to the control, so it has to
        // repaint along with the segments.
        update();
        Q_EMIT activated(index);
    });
}

int SegmentedControl::count() const
{
    return int(m_group->buttons().size());
}

QAbstractButton *SegmentedControl::segment(int index) const
{
    // Null for an index that has no segment.
    return m_group->button(index);
}

int SegmentedControl::currentIndex() const
{
    // -1 while no segment is chosen.
    return m_group->checkedId();
}

void SegmentedControl::setCurrentIndex(int index)
{
    // An index without a segment leaves the choice as it is.
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
    update();
}

QSize SegmentedControl::sizeHint() const
{
    // Columns are equal, so the widest title sets them all: hints of 50, 70 and 60 make 3 × 70 =
    // 210.
    int widest = 0;
    for (QAbstractButton *button : m_group->buttons())
        widest = std::max(widest, button->sizeHint().width());
    return {widest * count(), controlHeight};
}

void SegmentedControl::keepOneTabStop()
{
    const int stop = std::max(currentIndex(), 0);
    // Taking away the focus policy does not take away the focus, so a segment that still has it is
    // remembered and dealt with after the loop.
    QWidget *focused = nullptr;
    for (QAbstractButton *button : m_group->buttons()) {
        button->setFocusPolicy(m_group->id(button) == stop ? Qt::TabFocus : Qt::NoFocus);
        if (button->hasFocus())
            focused = button;
    }
    // A choice made elsewhere takes the focus along.
    if (focused && focused != segment(stop))
        segment(stop)->setFocus(Qt::OtherFocusReason);
}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    // An empty control stops here as well: the clamp below would get an upper bound of -1, under
    // its lower bound of 0.
    if (!Segment::isArrow(*event) || count() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    bool forward = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
    // In a right-to-left layout the next segment lies to the left, so Left and Right swap; Up and
    // Down keep their direction.
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && isRightToLeft())
        forward = !forward;
    // The ends do not wrap: with three segments and 2 chosen, Right gives 3, held at 2. With none
    // chosen (-1), both directions lead to 0.
    const int next = std::clamp(currentIndex() + (forward ? 1 : -1), 0, count() - 1);
    // As in a group of radio buttons: the focus moves as from the keyboard, and chooses.
    if (next != currentIndex()) {
        QAbstractButton *button = segment(next);
        // Focus goes first: the click moves the Tab stop, and keepOneTabStop would otherwise move
        // the focus itself, with a reason that is not the keyboard's.
        button->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        button->click();
    }
    // Used up at the ends too, so that the key does not travel on to the parent.
    event->accept();
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    const WindowPalette palette = WindowPalette::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(shape, palette.primaryAt(trackOpacity));
    // Hairlines between two segments neither of which is raised.
    const int current = currentIndex();
    painter.setPen(QPen(palette.primaryAt(hairlineOpacity), 1));
    for (int i = 1; i < count(); ++i) {
        if (i == current || i - 1 == current)
            continue;
        // The half pixel centres the pen, 1 wide, on one column of pixels.
        const double x = segment(i)->geometry().left() + 0.5;
        painter.drawLine(QPointF(x, 7), QPointF(x, controlHeight - 7));
    }
}

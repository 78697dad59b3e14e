/*
 * Draws a text button that flips the shared StopPickerMode and takes its label from it. A click
 * changes only the mode; the label follows through selectsManyChanged, so a change made elsewhere
 * relabels the button just the same. Holding the mode by shared pointer keeps it alive as long as
 * the button.
 */
#include "StopPickerModeButton.h"

#include "FocusRing.h"
#include "L.h"
#include "ReturnKey.h"
#include "WindowPalette.h"
#include "canvas/Fonts.h"

#include <QPainter>

StopPickerModeButton::StopPickerModeButton(std::shared_ptr<StopPickerMode> mode, QWidget *parent)
    : QAbstractButton(parent)
    , m_mode(std::move(mode))
{
    // 84 plus the margin of 14 gives 98 by 28. The margin belongs to the widget, so it takes
    // clicks too.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard in the search field.
    setFocusPolicy(Qt::TabFocus);
    setToolTip(L::pick(QStringLiteral("Zobrazit na jedné tabuli více nástupišť"),
                       QStringLiteral("Show several platforms on one board")));
    // Used for the first label and for each later change.
    const auto relabel = [this](bool many) {
        setText(many ? L::pick(QStringLiteral("Hotovo"), QStringLiteral("Done"))
                     : L::pick(QStringLiteral("Sloučit"), QStringLiteral("Combine")));
        update();
    };
    relabel(m_mode->selectsMany());
    connect(m_mode.get(), &StopPickerMode::selectsManyChanged, this, relabel);
    // Nothing else: the board keeps its platforms until the next pick or toggle.
    connect(this, &QAbstractButton::clicked, this, [this] { m_mode->toggle(); });
}

QSize StopPickerModeButton::sizeHint() const
{
    return QSize(frame.width() + trailingMargin, frame.height());
}

bool StopPickerModeButton::event(QEvent *event)
{
    return ReturnKey::pressesButton(*this, event) || QAbstractButton::event(event);
}

void StopPickerModeButton::paintEvent(QPaintEvent *)
{
    const WindowPalette palette = WindowPalette::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(
        Canvas::Fonts::font(m_mode->selectsMany() ? Canvas::FontWeight::Semibold : Canvas::FontWeight::Regular, 13));
    painter.setPen(isDown() ? palette.secondary : palette.primary);
    // The text is right-aligned in the frame, so its real rectangle is measured for the focus
    // ring. A label 50 wide spans 34 to 84 and its ring 28 to 90, reaching into the trailing
    // margin but staying inside the widget.
    const QRect label = painter.boundingRect(QRect(QPoint(0, 0), frame), Qt::AlignRight | Qt::AlignVCenter, text());
    painter.drawText(QRect(QPoint(0, 0), frame), Qt::AlignRight | Qt::AlignVCenter, text());
    if (FocusRing::shows(*this)) {
        const QRectF ring = QRectF(label).adjusted(-6, -3, 6, 3).intersected(QRectF(rect()));
        FocusRing::paint(painter, ring, 6, FocusRing::colour(palette, false));
    }
}

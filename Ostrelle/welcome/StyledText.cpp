/*
 * Wraps and draws a text with QTextLayout and reports the sizes that follow. layOut() alone breaks
 * and stacks the lines; the size hints, lineRects() and paintEvent() run it afresh on their own
 * layouts, so measured and painted lines agree at the same width and no cache can go stale.
 */
#include "StyledText.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// Wide enough for a heading on one line; a layout asks heightForWidth for less.
constexpr double preferredWidth = 600;

} // namespace

StyledText::StyledText(const QString &text, TextStyle style, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_style(std::move(style))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void StyledText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The parent layout has to ask for the sizes again, as another text may wrap to another
    // height; update() alone would only repaint.
    updateGeometry();
    update();
}

void StyledText::setStyle(TextStyle style)
{
    m_style = std::move(style);
    updateGeometry();
    update();
}

void StyledText::setAlignment(Qt::Alignment alignment)
{
    // Alignment shifts lines only while painting, so the size stays as it is and lineRects() does
    // not reflect it.
    m_alignment = alignment;
    update();
}

double StyledText::layOut(QTextLayout &layout, double width) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.setFont(m_style.font);
    layout.setText(m_text);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        // True from the second line on, so the spacing goes between lines but not before the first
        // or after the last: three lines of 20 with a spacing of 4 give 68.
        if (y > 0)
            y += m_style.lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

QList<QRectF> StyledText::lineRects(double width) const
{
    QTextLayout layout;
    layOut(layout, width);
    QList<QRectF> rects;
    for (int i = 0; i < layout.lineCount(); ++i)
        rects.append(layout.lineAt(i).naturalTextRect());
    return rects;
}

QSize StyledText::sizeHint() const
{
    QTextLayout layout;
    layOut(layout, std::min(preferredWidth, double(maximumWidth())));
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    // Rounded up, since a width cut from 240.3 to 240 could push the last word of the widest line
    // onto a new one.
    return {int(std::ceil(widest)), heightForWidth(int(std::ceil(widest)))};
}

QSize StyledText::minimumSizeHint() const
{
    // The width may shrink to nothing, but the height must hold the text at its present width, or
    // at the hinted width before the widget has one.
    return {0, heightForWidth(width() > 0 ? width() : sizeHint().width())};
}

int StyledText::heightForWidth(int width) const
{
    // A layout asks with the width it has, which may be more than the text
    // is ever given: the text wraps at its own maximum width.
    QTextLayout layout;
    return int(std::ceil(layOut(layout, std::min(width, maximumWidth()))));
}

void StyledText::paintEvent(QPaintEvent *)
{
    QTextLayout layout;
    layOut(layout, width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(m_style.role));
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        double dx = 0;
        if (m_alignment & Qt::AlignHCenter)
            dx = (width() - line.naturalTextWidth()) / 2;
        else if (m_alignment & Qt::AlignRight)
            dx = width() - line.naturalTextWidth();
        line.draw(&painter, QPointF(dx, 0));
    }
}

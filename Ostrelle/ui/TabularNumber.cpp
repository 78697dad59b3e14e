/*
 * Places each character in a cell of its own instead of letting the label lay out the text.
 * sizeHint and paintEvent both measure with cellWidth, so the room asked for matches what is
 * drawn.
 */
#include "TabularNumber.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

TabularNumber::TabularNumber(int value, QWidget *parent)
    : QLabel(QString::number(value), parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TabularNumber::setValue(int value)
{
    setText(QString::number(value));
}

double TabularNumber::cellWidth(const QFont &font)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

QSize TabularNumber::sizeHint() const
{
    // Room for the widest count the owners show (two digits).
    const QFontMetricsF metrics(font());
    // 7 already asks for two cells, so going on to 10 does not move the layout; 100 and -12 ask
    // for three.
    const int digits = std::max<int>(2, int(text().size()));
    return {int(std::ceil(digits * cellWidth(font()))), int(std::ceil(metrics.height()))};
}

void TabularNumber::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const double cell = cellWidth(font());
    const QString digits = text();
    const double total = cell * double(digits.size());
    // Without a left or centre flag the number ends at the right edge. Two cells of 8 in a width
    // of 40 start at 24, or at 12 when centred.
    double x = alignment() & Qt::AlignLeft ? 0
        : alignment() & Qt::AlignHCenter   ? (width() - total) / 2
                                           : width() - total;
    for (const QChar digit : digits) {
        painter.drawText(QRectF(x, 0, cell, height()), Qt::AlignCenter, QString(digit));
        x += cell;
    }
}

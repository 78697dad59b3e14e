/*
 * Stacks rows in a vertical layout and paints a faint rounded ground, an outline and the hairlines
 * between rows behind them. The tints are the palette's WindowText at low opacity, so they suit a
 * light or a dark palette.
 */
#include "FormGroup.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr double cornerRadius = 8;
constexpr int rowInset = 12;

} // namespace

FormGroup::FormGroup(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(rowInset, 2, rowInset, 2);
    m_rows->setSpacing(0);
}

void FormGroup::addRow(QWidget *row)
{
    row->setContentsMargins(0, 8, 0, 8);
    m_rows->addWidget(row);
}

void FormGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground = palette().color(QPalette::WindowText);
    ground.setAlphaF(0.05f);
    QPainterPath path;
    // Half a pixel in on each side: the 1 px outline stroked along this path then covers whole
    // pixels and is not cut off at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(path, ground);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.1f);
    painter.setPen(QPen(line, 1));
    painter.drawPath(path);

    // A hairline above every visible row but the first.
    bool first = true;
    for (int i = 0; i < m_rows->count(); ++i) {
        const QWidget *row = m_rows->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        if (!first) {
            const double y = row->geometry().top() + 0.5;
            painter.drawLine(QPointF(rowInset, y), QPointF(width() - rowInset, y));
        }
        first = false;
    }
}

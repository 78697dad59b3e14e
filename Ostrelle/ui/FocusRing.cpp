#include "FocusRing.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace FocusRing {

QColor colour(const WindowPalette &palette, bool onAccentFill)
{
    return onAccentFill ? palette.onAccent : palette.accent;
}

void paint(QPainter &painter, const QPainterPath &shape, const QColor &colour)
{
    QPainterPathStroker stroker;
    stroker.setWidth(2 * width);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Only the half of the stroke inside the outline: nothing is drawn past the control.
    const QPainterPath ring = stroker.createStroke(shape).intersected(shape);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(ring);
    painter.restore();
}

void paint(QPainter &painter, const QRectF &rect, double radius, const QColor &colour)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    paint(painter, shape, colour);
}

} // namespace FocusRing

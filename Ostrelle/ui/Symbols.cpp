/*
 * Builds each glyph as a closed area from coordinates between 0 and 1, scaled into a box. path
 * centres a square in the box and picks the builder; lines are widened into areas by stroked, so
 * that they can be united with other shapes or cut out of a disc. paint then fills the result with
 * one brush and no pen.
 */
#include "Symbols.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>

namespace Symbols {

namespace {

// Every glyph is designed on a unit square and scaled into its box.
QRectF square(const QRectF &box)
{
    // The shorter side counts, so a glyph is not distorted: a box of 20 by 10 gives a square of 10
    // that starts 5 from the left.
    const double side = std::min(box.width(), box.height());
    return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

QPointF at(const QRectF &s, double x, double y)
{
    return QPointF(s.left() + x * s.width(), s.top() + y * s.height());
}

QPainterPath stroked(const QPainterPath &centreLine, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Simplifying merges the overlaps within the stroke, such as where the two lines of the cross
    // meet, into one outline before it is united or subtracted.
    return stroker.createStroke(centreLine).simplified();
}

QPainterPath disc(const QRectF &s)
{
    QPainterPath p;
    // A margin of 0.04 on each side leaves a radius of 0.46 of the square.
    p.addEllipse(s.adjusted(s.width() * 0.04, s.height() * 0.04, -s.width() * 0.04, -s.height() * 0.04));
    return p;
}

QPainterPath magnifyingGlass(const QRectF &s)
{
    const double w = s.width();
    QPainterPath lens;
    lens.addEllipse(at(s, 0.42, 0.42), 0.30 * w, 0.30 * w);
    // The lens's line meets the diagonal at 0.42 + 0.30 × 0.707, about 0.63, so the handle starts
    // on it and the union is one piece.
    QPainterPath handle(at(s, 0.64, 0.64));
    handle.lineTo(at(s, 0.88, 0.88));
    return stroked(lens, 0.11 * w).united(stroked(handle, 0.13 * w));
}

QPainterPath cross(const QRectF &s)
{
    QPainterPath lines(at(s, 0.34, 0.34));
    lines.lineTo(at(s, 0.66, 0.66));
    // A new subpath, so that the two strokes are not joined along the edge.
    lines.moveTo(at(s, 0.66, 0.34));
    lines.lineTo(at(s, 0.34, 0.66));
    return stroked(lines, 0.10 * s.width());
}

QPainterPath tick(const QRectF &s)
{
    QPainterPath line(at(s, 0.29, 0.52));
    line.lineTo(at(s, 0.44, 0.67));
    line.lineTo(at(s, 0.72, 0.36));
    return stroked(line, 0.12 * s.width());
}

QPainterPath arrow(const QRectF &s)
{
    // The navigation arrow: tip at the upper right, notch towards the centre.
    QPainterPath p(at(s, 0.90, 0.10));
    p.lineTo(at(s, 0.58, 0.90));
    p.lineTo(at(s, 0.47, 0.53));
    p.lineTo(at(s, 0.10, 0.42));
    p.closeSubpath();
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath ring(const QRectF &s)
{
    QPainterPath circle;
    const double w = s.width();
    circle.addEllipse(s.center(), 0.43 * w, 0.43 * w);
    // Half the stroke lies outside the circle: 0.43 + 0.0375 = 0.4675 of the side, still within
    // the square.
    return stroked(circle, 0.075 * w);
}

// Three separate lines: the shaft, the arrow's head, and a box whose top edge stays open between
// 0.36 and 0.64 to let the shaft through.
QPainterPath share(const QRectF &s)
{
    const auto at = [&s](double x, double y) { return QPointF(s.left() + x * s.width(), s.top() + y * s.height()); };
    QPainterPath outline;
    outline.moveTo(at(0.5, 0.6));
    outline.lineTo(at(0.5, 0.08));
    outline.moveTo(at(0.32, 0.26));
    outline.lineTo(at(0.5, 0.08));
    outline.lineTo(at(0.68, 0.26));
    outline.moveTo(at(0.36, 0.4));
    outline.lineTo(at(0.2, 0.4));
    outline.lineTo(at(0.2, 0.92));
    outline.lineTo(at(0.8, 0.92));
    outline.lineTo(at(0.8, 0.4));
    outline.lineTo(at(0.64, 0.4));
    return stroked(outline, 0.1 * s.width());
}

} // namespace

QPainterPath path(Symbol symbol, const QRectF &box)
{
    const QRectF s = square(box);
    // Stays empty for a value outside the enum, and painting it then draws nothing.
    QPainterPath result;
    switch (symbol) {
    case Symbol::magnifyingGlass:
        result = magnifyingGlass(s);
        break;
    case Symbol::clear:
        result = disc(s).subtracted(cross(s));
        break;
    case Symbol::location:
        result = arrow(s);
        break;
    case Symbol::checkmark:
        result = disc(s).subtracted(tick(s));
        break;
    case Symbol::ring:
        result = ring(s);
        break;
    case Symbol::share:
        result = share(s);
        break;
    }
    return result;
}

void paint(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &colour)
{
    // Pen, brush and render hint are the caller's again after the restore.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(path(symbol, box));
    painter.restore();
}

} // namespace Symbols

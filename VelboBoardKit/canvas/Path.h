#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>
#include <span>
#include <vector>

namespace Canvas {

// How a rounded rectangle limits its corner radius r on a w x h rectangle.
//  PerAxis: corners min(r, w/2) wide and min(r, h/2) high. Every glazed pane
//           (windows, windscreens, door glazing: "corner cap", "window
//           radius") and the bodies whose drawings limit each axis apart.
//  Uniform: one radius min(r, w/2, h/2) on both axes ("r <= k", "capped").
// The rule differs between vehicle families, so each drawing names its rule;
// there is deliberately no default.
enum class RadiusRule { PerAxis, Uniform };

// A path in y-up user coordinates that keeps its elements as added:
// quadratic and cubic curves stay curves and a close stays a close, so the
// light strings can walk them. Fills and clips of a Path always use the
// non-zero winding rule (toQPainterPath sets it).
//
// A line or curve without a current point is
// ignored, and after close() the current point is the subpath's start.
// Elements with a non-finite coordinate are ignored.
class Path
{
public:
    enum class ElementKind { MoveTo, LineTo, QuadTo, CubicTo, Close };

    struct Element
    {
        ElementKind kind = ElementKind::MoveTo;
        // MoveTo/LineTo: points[0] is the end point. QuadTo: control, end.
        // CubicTo: control 1, control 2, end. Close: unused (zero).
        std::array<QPointF, 3> points{};

        // The point the element ends on (the subpath start is not known
        // here, so a Close answers a zero point).
        QPointF end() const;
        int pointCount() const;

        friend bool operator==(const Element &, const Element &) = default;
    };

    Path() = default;

    void moveTo(QPointF p);
    void moveTo(double x, double y) { moveTo(QPointF(x, y)); }
    void lineTo(QPointF p);
    void lineTo(double x, double y) { lineTo(QPointF(x, y)); }
    void quadTo(QPointF control, QPointF end);
    void cubicTo(QPointF control1, QPointF control2, QPointF end);
    void close();

    // A closed rectangle, counter-clockwise in y-up coordinates starting at
    // its lower left corner. Negative sizes are standardised first.
    void addRect(const QRectF &rect);
    void addRects(std::span<const QRectF> rects);
    // The ellipse inscribed in rect: four cubic quarters, counter-clockwise,
    // starting at the right end of its horizontal axis.
    void addEllipse(const QRectF &rect);
    // A move to the first point and lines to the rest (open).
    void addLines(std::span<const QPointF> points);
    // addLines, closed when close is true. An empty list adds nothing.
    void addPolygon(std::span<const QPointF> points, bool close);
    // A rounded rectangle with corner radius r limited by rule.
    void addRoundedRect(const QRectF &rect, double radius, RadiusRule rule);
    // A rounded rectangle with elliptic corners cornerWidth across and
    // cornerHeight up, each limited to half the side it lies on.
    void addRoundedRect(const QRectF &rect, double cornerWidth, double cornerHeight);
    // Appends the other path's elements, mapped through transform.
    void addPath(const Path &other, const QTransform &transform = QTransform());

    static Path rect(const QRectF &rect);
    static Path ellipse(const QRectF &rect);
    static Path polygon(std::span<const QPointF> points, bool close = true);
    static Path roundedRect(const QRectF &rect, double radius, RadiusRule rule);
    static Path roundedRect(const QRectF &rect, double cornerWidth, double cornerHeight);
    static Path line(QPointF from, QPointF to);

    const std::vector<Element> &elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty(); }
    bool hasCurrentPoint() const { return m_hasCurrent; }
    // The current point, or the origin when there is none.
    QPointF currentPoint() const { return m_current; }
    // The tight bounds of the curves (control points excluded); a null
    // rect for an empty path.
    QRectF boundingRect() const;

    Path transformed(const QTransform &transform) const;
    // The equivalent QPainterPath with Qt::WindingFill.
    QPainterPath toQPainterPath() const;

    friend bool operator==(const Path &, const Path &) = default;

private:
    void append(ElementKind kind, QPointF a, QPointF b = {}, QPointF c = {});

    std::vector<Element> m_elements;
    QPointF m_current;
    QPointF m_subpathStart;
    bool m_hasCurrent = false;
};

} // namespace Canvas

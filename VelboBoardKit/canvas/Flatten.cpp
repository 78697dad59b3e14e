/*
 * Maps paths into device pixels and replaces their curves with line segments. Both path overloads
 * walk the elements, map the points through t and feed them to a Builder, which gathers one
 * subpath at a time and gives up the result in take. Points are mapped before flattening so that
 * the tolerance is measured in pixels. mapped makes the same walk but keeps the curves.
 */
#include "canvas/Flatten.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace Canvas::Flatten {

namespace {

// Segments that keep a polynomial curve within the tolerance: its distance
// from n equal parameter steps is at most d(d-1)/8 * max|second difference| / n^2.
int segments(double factor, double squaredSecondDifference)
{
    // The factor is d(d-1)/8: 0.25 for a quadratic, 0.75 for a cubic. A quadratic whose second
    // difference is 8 pixels long gives sqrt(0.25 * 8 * 32) = 8 segments. A straight, evenly
    // spaced curve gives 0, raised to 1.
    const double n = std::ceil(std::sqrt(factor * std::sqrt(squaredSecondDifference) / tolerance));
    // Bounded for degenerate or huge input; a curve across the largest bitmap
    // needs far fewer.
    return std::isfinite(n) ? int(std::clamp(n, 1.0, 1024.0)) : 1;
}

double squaredLength(QPointF p)
{
    return p.x() * p.x() + p.y() * p.y();
}

// Collects the points of one subpath at a time and hands each to the path
// whole (element by element costs a check per point).
class Builder
{
public:
    // QPainterPath fills odd-even by default, which would leave holes where subpaths overlap.
    Builder() { m_path.setFillRule(Qt::WindingFill); }

    void moveTo(QPointF p)
    {
        flush();
        m_points.append(p);
    }
    void lineTo(QPointF p) { m_points.append(p); }
    void close()
    {
        // addPolygon does not close a polygon by itself, so the first point is repeated unless the
        // outline already ends there.
        if (m_points.size() > 1 && m_points.back() != m_points.front())
            m_points.append(m_points.front());
        // Copied before flush, which empties m_points.
        const QPointF start = m_points.isEmpty() ? QPointF() : m_points.front();
        flush();
        // Like a path: drawing on after a close starts from the subpath's start.
        m_points.append(start);
    }
    QPointF current() const { return m_points.isEmpty() ? QPointF() : m_points.back(); }

    void quad(QPointF p1, QPointF p2)
    {
        const QPointF p0 = current();
        const int n = segments(0.25, squaredLength(p0 - 2 * p1 + p2));
        // Adds the inner points only; the end point is appended as given, so that the next segment
        // starts from it without rounding error. With n = 1 the curve becomes a single line.
        for (int i = 1; i < n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            m_points.append(u * u * p0 + 2 * u * t * p1 + t * t * p2);
        }
        m_points.append(p2);
    }

    void cubic(QPointF p1, QPointF p2, QPointF p3)
    {
        const QPointF p0 = current();
        // The larger of a cubic's two second differences bounds its bend. Their squares can be
        // compared directly, which saves a root.
        const int n = segments(0.75, std::max(squaredLength(p0 - 2 * p1 + p2), squaredLength(p1 - 2 * p2 + p3)));
        for (int i = 1; i < n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            m_points.append(a * p0 + b * p1 + c * p2 + d * p3);
        }
        m_points.append(p3);
    }

    QPainterPath take()
    {
        // The last subpath is still in m_points and would be lost without this flush. The path is
        // moved out, so a Builder is used up after take.
        flush();
        return std::move(m_path);
    }

private:
    // Ends a subpath. The start point that close leaves behind is dropped here if nothing was
    // drawn from it.
    void flush()
    {
        // A lone point outlines nothing.
        if (m_points.size() > 1)
            m_path.addPolygon(m_points);
        m_points.clear();
    }

    QPainterPath m_path;
    QPolygonF m_points;
};

} // namespace

QPainterPath path(const Path &path, const QTransform &t)
{
    // A projective transform bends curves; Qt maps those itself.
    if (t.type() == QTransform::TxProject)
        return Flatten::path(path.toQPainterPath(), t);
    Builder out;
    for (const Path::Element &e : path.elements()) {
        switch (e.kind) {
        case Path::ElementKind::MoveTo:
            out.moveTo(t.map(e.points[0]));
            break;
        case Path::ElementKind::LineTo:
            out.lineTo(t.map(e.points[0]));
            break;
        case Path::ElementKind::QuadTo:
            out.quad(t.map(e.points[0]), t.map(e.points[1]));
            break;
        case Path::ElementKind::CubicTo:
            out.cubic(t.map(e.points[0]), t.map(e.points[1]), t.map(e.points[2]));
            break;
        case Path::ElementKind::Close:
            out.close();
            break;
        }
    }
    return out.take();
}

QPainterPath path(const QPainterPath &path, const QTransform &t)
{
    const bool projective = t.type() == QTransform::TxProject;
    const QPainterPath source = projective ? t.map(path) : path;
    // After a projection the points are already in device pixels, so the identity keeps them from
    // being mapped twice.
    const QTransform map = projective ? QTransform() : t;
    Builder out;
    const int count = source.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = source.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.moveTo(map.map(QPointF(e)));
            break;
        // QPainterPath has no close element: a closed subpath comes as a line back to its start,
        // so Builder::close is not needed here.
        case QPainterPath::LineToElement:
            out.lineTo(map.map(QPointF(e)));
            break;
        case QPainterPath::CurveToElement:
            // A cubic takes three elements: this one holds the first control point, the next two
            // the second control point and the end. If they are cut short, the outline so far is
            // returned.
            if (i + 2 >= count)
                return out.take();
            out.cubic(map.map(QPointF(e)), map.map(QPointF(source.elementAt(i + 1))),
                      map.map(QPointF(source.elementAt(i + 2))));
            // Steps over the two data elements: a curve at index 4 uses 5 and 6, and the loop goes
            // on at 7.
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out.take();
}

QPainterPath mapped(const Path &path, const QTransform &t)
{
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    // Mapping the control points alone gives the exact mapped curve, which is true only of an
    // affine t.
    for (const Path::Element &e : path.elements()) {
        switch (e.kind) {
        case Path::ElementKind::MoveTo:
            out.moveTo(t.map(e.points[0]));
            break;
        case Path::ElementKind::LineTo:
            out.lineTo(t.map(e.points[0]));
            break;
        case Path::ElementKind::QuadTo:
            out.quadTo(t.map(e.points[0]), t.map(e.points[1]));
            break;
        case Path::ElementKind::CubicTo:
            out.cubicTo(t.map(e.points[0]), t.map(e.points[1]), t.map(e.points[2]));
            break;
        case Path::ElementKind::Close:
            out.closeSubpath();
            break;
        }
    }
    return out;
}

} // namespace Canvas::Flatten

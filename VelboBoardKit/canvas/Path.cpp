/*
 * Records drawing commands as a list of elements and converts them to a QPainterPath on request.
 * The shapes are all built from moveTo, lineTo, quadTo, cubicTo and close, which share the current
 * point, the start of the subpath and a flag saying that a current point exists. These calls
 * ignore non-finite points, and segments before the first moveTo have no effect. addPath replays
 * another path through the same calls, so mapped copies follow the same rules.
 */
#include "canvas/Path.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace Canvas {

namespace {

// Control-point distance of a cubic quarter ellipse, as a fraction of the radius.
constexpr double kappa = 0.5522847498307936;

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool finite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

double nonNegative(double v)
{
    // NaN, infinite and negative values all become 0, so an infinite radius gives square corners,
    // not the largest possible ones.
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

} // namespace

QPointF Path::Element::end() const
{
    switch (kind) {
    case ElementKind::MoveTo:
    case ElementKind::LineTo:
        return points[0];
    case ElementKind::QuadTo:
        return points[1];
    case ElementKind::CubicTo:
        return points[2];
    // A Close has no point of its own and yields (0, 0). Code that needs the position after a
    // close must remember where the subpath started.
    case ElementKind::Close:
        break;
    }
    return {};
}

int Path::Element::pointCount() const
{
    switch (kind) {
    case ElementKind::MoveTo:
    case ElementKind::LineTo:
        return 1;
    case ElementKind::QuadTo:
        return 2;
    case ElementKind::CubicTo:
        return 3;
    case ElementKind::Close:
        break;
    }
    return 0;
}

void Path::append(ElementKind kind, QPointF a, QPointF b, QPointF c)
{
    m_elements.push_back(Element{kind, {a, b, c}});
}

void Path::moveTo(QPointF p)
{
    if (!finite(p))
        return;
    append(ElementKind::MoveTo, p);
    // The start is kept apart from the current point because close has to return to it.
    m_current = m_subpathStart = p;
    m_hasCurrent = true;
}

void Path::lineTo(QPointF p)
{
    // A rejected point leaves the current point alone, so the next segment runs on from the last
    // accepted one.
    if (!m_hasCurrent || !finite(p))
        return;
    append(ElementKind::LineTo, p);
    m_current = p;
}

void Path::quadTo(QPointF control, QPointF end)
{
    if (!m_hasCurrent || !finite(control) || !finite(end))
        return;
    append(ElementKind::QuadTo, control, end);
    m_current = end;
}

void Path::cubicTo(QPointF control1, QPointF control2, QPointF end)
{
    if (!m_hasCurrent || !finite(control1) || !finite(control2) || !finite(end))
        return;
    append(ElementKind::CubicTo, control1, control2, end);
    m_current = end;
}

void Path::close()
{
    if (!m_hasCurrent)
        return;
    // A repeated close adds nothing: the subpath is closed already.
    if (!m_elements.empty() && m_elements.back().kind == ElementKind::Close)
        return;
    append(ElementKind::Close, {});
    // The flag stays set, so a lineTo right after a close starts a new outline from the old start
    // point. Flatten's Builder follows the same rule.
    m_current = m_subpathStart;
}

void Path::addRect(const QRectF &rect)
{
    if (!finite(rect))
        return;
    // Makes a negative width or height positive: x 10 with width -4 becomes 6 to 10. All
    // rectangles therefore run in the same direction, and overlapping ones add up under the
    // winding rule instead of cancelling out.
    const QRectF r = rect.normalized();
    moveTo(r.left(), r.top());
    lineTo(r.right(), r.top());
    lineTo(r.right(), r.bottom());
    lineTo(r.left(), r.bottom());
    close();
}

void Path::addRects(std::span<const QRectF> rects)
{
    for (const QRectF &r : rects)
        addRect(r);
}

void Path::addEllipse(const QRectF &rect)
{
    if (!finite(rect))
        return;
    // QRectF's "top" is the smaller y, which is the bottom in y-up space.
    const QRectF r = rect.normalized();
    const double cx = r.center().x(), cy = r.center().y();
    const double rx = r.width() / 2, ry = r.height() / 2;
    // For a radius of 10 the control points lie about 5.52 along the tangent from each end of the
    // quarter arc.
    const double kx = rx * kappa, ky = ry * kappa;
    // Four quarter arcs starting at the largest x and going first towards larger y. The last one
    // ends exactly on the start point.
    moveTo(cx + rx, cy);
    cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

void Path::addLines(std::span<const QPointF> points)
{
    // front() must not be called on an empty span. A single point records only a move.
    if (points.empty())
        return;
    moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        lineTo(points[i]);
}

void Path::addPolygon(std::span<const QPointF> points, bool closePath)
{
    if (points.empty())
        return;
    addLines(points);
    if (closePath)
        close();
}

void Path::addRoundedRect(const QRectF &rect, double radius, RadiusRule rule)
{
    if (!finite(rect))
        return;
    const QRectF r = rect.normalized();
    const double rad = nonNegative(radius);
    if (rule == RadiusRule::Uniform) {
        // Uniform limits the one radius by the shorter side, so corners stay circular; otherwise
        // each direction is limited by itself. In a 40 x 10 rectangle a radius of 8 becomes 5 by 5
        // under Uniform and 8 by 5 under the other rule.
        const double u = std::min({rad, r.width() / 2, r.height() / 2});
        addRoundedRect(r, u, u);
    } else {
        addRoundedRect(r, rad, rad);
    }
}

void Path::addRoundedRect(const QRectF &rect, double cornerWidth, double cornerHeight)
{
    if (!finite(rect))
        return;
    const QRectF r = rect.normalized();
    // No corner may pass the middle of a side, or opposite corners would overlap.
    const double cw = std::min(nonNegative(cornerWidth), r.width() / 2);
    const double ch = std::min(nonNegative(cornerHeight), r.height() / 2);
    // A corner that is flat in one direction is no curve at all, so a plain rectangle is recorded.
    // This also covers rectangles of zero width or height.
    if (cw <= 0 || ch <= 0) {
        addRect(r);
        return;
    }
    const double x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    const double kx = cw * kappa, ky = ch * kappa;
    // Counter-clockwise in y-up space from the end of the lower left corner;
    // straight sides of zero length are left out.
    moveTo(x0 + cw, y0);
    // With height 10 and corner height 5 the two corners on a vertical side meet, and only the
    // horizontal sides get lines.
    if (x1 - cw > x0 + cw)
        lineTo(x1 - cw, y0);
    // The control points sit on the straight edges, kappa of the way from each end of the arc to
    // the sharp corner, so the arc joins the sides smoothly.
    cubicTo({x1 - cw + kx, y0}, {x1, y0 + ch - ky}, {x1, y0 + ch});
    if (y1 - ch > y0 + ch)
        lineTo(x1, y1 - ch);
    cubicTo({x1, y1 - ch + ky}, {x1 - cw + kx, y1}, {x1 - cw, y1});
    if (x1 - cw > x0 + cw)
        lineTo(x0 + cw, y1);
    cubicTo({x0 + cw - kx, y1}, {x0, y1 - ch + ky}, {x0, y1 - ch});
    if (y1 - ch > y0 + ch)
        lineTo(x0, y0 + ch);
    cubicTo({x0, y0 + ch - ky}, {x0 + cw - kx, y0}, {x0 + cw, y0});
    close();
}

void Path::addPath(const Path &other, const QTransform &t)
{
    for (const Element &e : other.m_elements) {
        switch (e.kind) {
        case ElementKind::MoveTo:
            // Going through the public calls checks the mapped points again, so one that t makes
            // non-finite is dropped, and this path's current point stays up to date.
            moveTo(t.map(e.points[0]));
            break;
        case ElementKind::LineTo:
            lineTo(t.map(e.points[0]));
            break;
        case ElementKind::QuadTo:
            quadTo(t.map(e.points[0]), t.map(e.points[1]));
            break;
        case ElementKind::CubicTo:
            cubicTo(t.map(e.points[0]), t.map(e.points[1]), t.map(e.points[2]));
            break;
        case ElementKind::Close:
            close();
            break;
        }
    }
}

Path Path::rect(const QRectF &r)
{
    // The factories start from an empty path, so a non-finite rectangle gives back an empty path.
    Path p;
    p.addRect(r);
    return p;
}

Path Path::ellipse(const QRectF &r)
{
    Path p;
    p.addEllipse(r);
    return p;
}

Path Path::polygon(std::span<const QPointF> points, bool closePath)
{
    Path p;
    p.addPolygon(points, closePath);
    return p;
}

Path Path::roundedRect(const QRectF &r, double radius, RadiusRule rule)
{
    Path p;
    p.addRoundedRect(r, radius, rule);
    return p;
}

Path Path::roundedRect(const QRectF &r, double cornerWidth, double cornerHeight)
{
    Path p;
    p.addRoundedRect(r, cornerWidth, cornerHeight);
    return p;
}

Path Path::line(QPointF from, QPointF to)
{
    Path p;
    p.moveTo(from);
    p.lineTo(to);
    return p;
}

QRectF Path::boundingRect() const
{
    if (m_elements.empty())
        return {};
    // QPainterPath measures the curves themselves, so control points that lie outside the outline
    // do not enlarge the result.
    return toQPainterPath().boundingRect();
}

Path Path::transformed(const QTransform &transform) const
{
    Path p;
    p.addPath(*this, transform);
    return p;
}

QPainterPath Path::toQPainterPath() const
{
    QPainterPath qp;
    // Set because the default odd-even rule would cut holes where subpaths of the same direction
    // overlap.
    qp.setFillRule(Qt::WindingFill);
    for (const Element &e : m_elements) {
        switch (e.kind) {
        case ElementKind::MoveTo:
            qp.moveTo(e.points[0]);
            break;
        case ElementKind::LineTo:
            qp.lineTo(e.points[0]);
            break;
        case ElementKind::QuadTo:
            qp.quadTo(e.points[0], e.points[1]);
            break;
        case ElementKind::CubicTo:
            qp.cubicTo(e.points[0], e.points[1], e.points[2]);
            break;
        case ElementKind::Close:
            // Qt also moves its current position back to the subpath's start here, which matches
            // what close does with m_current.
            qp.closeSubpath();
            break;
        }
    }
    return qp;
}

} // namespace Canvas

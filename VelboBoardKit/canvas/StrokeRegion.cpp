/*
 * Computes the exact pixel coverage of strokes that run along the device axes. StrokeRegion::of()
 * recognises a single straight line or a closed rectangle and cuts its stroke into boxes and
 * clipped discs in device pixels, answering nothing for other input. coverage() then adds up,
 * pixel by pixel, the area each piece covers. The pieces may touch but must not overlap: areas are
 * summed without a union, so a shared part would count twice.
 */
#include "canvas/StrokeRegion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Canvas {

namespace {

// The area of the disc of radius r about the origin inside the box
// [x0, x1] x [y0, y1]: the integral over x of the disc's height clamped to
// the box, from the antiderivative of sqrt(r^2 - x^2).
double discBoxArea(double r, double x0, double x1, double y0, double y1)
{
    // Beyond the radius there is no disc, and the limits keep r^2 - x^2 from going negative in H.
    x0 = std::max(x0, -r);
    x1 = std::min(x1, r);
    y0 = std::max(y0, -r);
    y1 = std::min(y1, r);
    if (!(x0 < x1) || !(y0 < y1))
        return 0;
    const double width = x1 - x0;
    // H' = sqrt(r^2 - x^2)
    const auto H = [r](double x) {
        const double q = std::clamp(x / r, -1.0, 1.0);
        return 0.5 * (x * std::sqrt(std::max(0.0, r * r - x * x)) + r * r * std::asin(q));
    };
    // The integral over [x0, x1] of max(h(x) - c, 0), h the disc's upper half.
    const auto J = [&](double c) {
        if (c >= r)
            return 0.0;
        // The upper half is never below 0, so for a negative c the max has no effect and the
        // integral is taken over the whole width.
        if (c < 0)
            return H(x1) - H(x0) - c * width;
        // The disc's edge is higher than c only where |x| < s, so the integral is narrowed to that
        // range.
        const double s = std::sqrt(r * r - c * c);
        const double lo = std::max(x0, -s), hi = std::min(x1, s);
        return lo < hi ? H(hi) - H(lo) - c * (hi - lo) : 0.0;
    };
    // The integral of the upper half clamped to [a, b].
    const auto I = [&](double a, double b) { return a * width + J(a) - J(b); };
    // In each column the height is clamp(h, y0, y1) - clamp(-h, y0, y1), and the second term
    // equals +clamp(h, -y1, -y0), hence the mirrored call. For r = 1 and the box [0, 1] x [0, 1]
    // the calls give pi/4 and 0, a quarter disc. The max removes tiny negative rounding errors.
    return std::max(0.0, I(y0, y1) + I(-y1, -y0));
}

double overlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

} // namespace

void StrokeRegion::addBox(const QRectF &box)
{
    // Empty boxes do occur: the side bands of a rectangle exactly 2h high have no height.
    if (box.width() > 0 && box.height() > 0)
        m_boxes.push_back(box);
}

// Here h is half the stroke width in device pixels. Mirroring is accepted, since only the
// magnitudes of the two scales are compared, but any rotation or shear is refused, even a quarter
// turn.
std::optional<StrokeRegion> StrokeRegion::of(const Path &path, const QTransform &dt, double h, LineCap cap,
                                             LineJoin join, double miterLimit)
{
    // Upright, and as wide across as along, so that round ends stay round.
    if (dt.type() > QTransform::TxScale || !(h > 0) || !std::isfinite(h)
        || std::abs(std::abs(dt.m11()) - std::abs(dt.m22())) > 1e-12 * std::abs(dt.m11()))
        return std::nullopt;
    const std::vector<Path::Element> &e = path.elements();
    using Kind = Path::ElementKind;
    StrokeRegion region;

    // A straight line along an axis: a box with its caps.
    if (e.size() == 2 && e[0].kind == Kind::MoveTo && e[1].kind == Kind::LineTo) {
        const QPointF a = dt.map(e[0].points[0]), b = dt.map(e[1].points[0]);
        const bool vertical = a.x() == b.x();
        // A line without length has no direction for its caps, and a slanted one is no box.
        if (a == b || (!vertical && a.y() != b.y()))
            return std::nullopt;
        const double lo = vertical ? std::min(a.y(), b.y()) : std::min(a.x(), b.x());
        const double hi = vertical ? std::max(a.y(), b.y()) : std::max(a.x(), b.x());
        const double across = vertical ? a.x() : a.y();
        // For a line from (2, 5) to (8, 5) with h = 1, a butt cap gives x from 2 to 8 and a square
        // cap 1 to 9. A round cap keeps 2 to 8 and adds its discs below.
        const double extend = cap == LineCap::Square ? h : 0.0;
        const auto box = [&](double from, double to) {
            return vertical ? QRectF(QPointF(across - h, from), QPointF(across + h, to))
                            : QRectF(QPointF(from, across - h), QPointF(to, across + h));
        };
        region.addBox(box(lo - extend, hi + extend));
        if (cap == LineCap::Round) {
            const QPointF start = vertical ? QPointF(across, lo) : QPointF(lo, across);
            const QPointF end = vertical ? QPointF(across, hi) : QPointF(hi, across);
            // Each disc is cut to the half beyond the line's end, because the box already covers
            // the other half.
            region.m_discs.push_back({start, h, box(lo - h, lo)});
            region.m_discs.push_back({end, h, box(hi, hi + h)});
        }
        return region;
    }

    // A rectangle's outline, closed: four bands and four corners.
    if (e.size() == 5 && e[0].kind == Kind::MoveTo && e[1].kind == Kind::LineTo && e[2].kind == Kind::LineTo
        && e[3].kind == Kind::LineTo && e[4].kind == Kind::Close) {
        // A bevel is a triangle, which neither piece can express. At a right angle the miter is
        // sqrt(2) line widths long, so a lower limit would turn it into a bevel.
        if (join == LineJoin::Bevel || (join == LineJoin::Miter && miterLimit < std::numbers::sqrt2))
            return std::nullopt;
        std::array<QPointF, 4> p;
        for (std::size_t i = 0; i < 4; ++i)
            p[i] = dt.map(e[i].points[0]);
        const double x0 = std::min({p[0].x(), p[1].x(), p[2].x(), p[3].x()});
        const double x1 = std::max({p[0].x(), p[1].x(), p[2].x(), p[3].x()});
        const double y0 = std::min({p[0].y(), p[1].y(), p[2].y(), p[3].y()});
        const double y1 = std::max({p[0].y(), p[1].y(), p[2].y(), p[3].y()});
        for (std::size_t i = 0; i < 4; ++i) {
            const QPointF q = p[i], n = p[(i + 1) % 4];
            const bool corner = (q.x() == x0 || q.x() == x1) && (q.y() == y0 || q.y() == y1);
            // Exactly one coordinate may change along a side: a repeated point changes none and a
            // slanted side both. The modulo includes the closing side.
            const bool axis = (q.x() == n.x()) != (q.y() == n.y());
            if (!corner || !axis)
                return std::nullopt;
        }
        // The hole inside must stay open, or the bands would overlap.
        if (!(x1 - x0 >= 2 * h) || !(y1 - y0 >= 2 * h))
            return std::nullopt;
        // The bands at y0 and y1 take the full stroke width, and the side bands fit between them.
        // For a 10 x 6 rectangle at the origin with h = 1, the first covers y from -1 to 1 and the
        // left one y from 1 to 5.
        region.addBox(QRectF(QPointF(x0, y0 - h), QPointF(x1, y0 + h)));
        region.addBox(QRectF(QPointF(x0, y1 - h), QPointF(x1, y1 + h)));
        region.addBox(QRectF(QPointF(x0 - h, y0 + h), QPointF(x0 + h, y1 - h)));
        region.addBox(QRectF(QPointF(x1 - h, y0 + h), QPointF(x1 + h, y1 - h)));
        // Outside each corner: the side's own band, and the join (a square
        // for a miter, a quarter disc for a round join).
        for (const double x : {x0, x1}) {
            for (const double y : {y0, y1}) {
                const double out = x == x0 ? -h : h; // outwards along x
                const double in = y == y0 ? h : -h;  // inwards along y
                // Either offset may be negative, and addBox drops negative sizes, so the box is
                // normalised first.
                region.addBox(QRectF(QPointF(x, y), QPointF(x + out, y + in)).normalized());
                const QRectF joint = QRectF(QPointF(x, y), QPointF(x + out, y - in)).normalized();
                if (join == LineJoin::Miter)
                    region.addBox(joint);
                else
                    region.m_discs.push_back({QPointF(x, y), h, joint});
            }
        }
        return region;
    }
    return std::nullopt;
}

std::shared_ptr<const Coverage> StrokeRegion::coverage(QRect limit) const
{
    QRectF extent;
    for (const QRectF &b : m_boxes)
        extent |= b;
    for (const DiscPiece &d : m_discs)
        extent |= d.box;
    const QRectF grown = extent & QRectF(limit);
    QRect bounds;
    // QRect's corner points are inclusive, hence the - 1: an extent from 1.2 to 3.5 covers columns
    // 1 to 3.
    if (!grown.isEmpty())
        bounds = QRect(QPoint(int(std::floor(grown.left())), int(std::floor(grown.top()))),
                       QPoint(int(std::ceil(grown.right())) - 1, int(std::ceil(grown.bottom())) - 1))
            & limit;
    std::vector<float> area(std::size_t(std::max(0, bounds.width())) * std::size_t(std::max(0, bounds.height())), 0.0f);
    // Clipping to bounds keeps every index made by at() inside area; a piece wholly outside leaves
    // an empty range and its loops do not run.
    const auto cellsOf = [&](const QRectF &r) {
        return QRect(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
                     QPoint(int(std::ceil(r.right())) - 1, int(std::ceil(r.bottom())) - 1))
            & bounds;
    };
    const auto at = [&](int x, int y) -> float & {
        return area[std::size_t(y - bounds.top()) * std::size_t(bounds.width()) + std::size_t(x - bounds.left())];
    };
    for (const QRectF &b : m_boxes) {
        const QRect cells = cellsOf(b);
        for (int y = cells.top(); y <= cells.bottom(); ++y) {
            // A pixel's share of a box is its covered height times its covered width: 0.5 by 0.75
            // adds 0.375.
            const double dy = overlap(b.top(), b.bottom(), y, y + 1.0);
            for (int x = cells.left(); x <= cells.right(); ++x)
                at(x, y) += float(dy * overlap(b.left(), b.right(), x, x + 1.0));
        }
    }
    for (const DiscPiece &d : m_discs) {
        const QRect cells = cellsOf(d.box);
        for (int y = cells.top(); y <= cells.bottom(); ++y) {
            // The pixel is cut to the piece's own box and moved so that the disc's centre is the
            // origin, as discBoxArea expects.
            const double y0 = std::max(d.box.top(), double(y)) - d.centre.y();
            const double y1 = std::min(d.box.bottom(), y + 1.0) - d.centre.y();
            for (int x = cells.left(); x <= cells.right(); ++x) {
                const double x0 = std::max(d.box.left(), double(x)) - d.centre.x();
                const double x1 = std::min(d.box.right(), x + 1.0) - d.centre.x();
                at(x, y) += float(discBoxArea(d.radius, x0, x1, y0, y1));
            }
        }
    }
    return Coverage::fromAreas(bounds, area);
}

} // namespace Canvas

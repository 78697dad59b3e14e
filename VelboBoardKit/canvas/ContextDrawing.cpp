#include "canvas/ContextPrivate.h"
#include "canvas/CoverageCache.h"
#include "canvas/Flatten.h"
#include "canvas/Pixels.h"
#include "canvas/StrokeCache.h"
#include "canvas/StrokeRegion.h"
#include "canvas/TextPainter.h"

#include <QLinearGradient>
#include <QPen>
#include <QVarLengthArray>

namespace Canvas {

using namespace ContextDetail;

// ---- drawing ----

std::string ContextDetail::fillKey(const Path &path, const QTransform &dt)
{
    return CoverageCache::Key('f').add(dt).add(path).bytes();
}

namespace {

// The bounds of the path's points and control points: they hold its curves.
QRectF controlBounds(const Path &path)
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const Path::Element &e : path.elements()) {
        for (int i = 0; i < e.pointCount(); ++i) {
            const QPointF p = e.points[std::size_t(i)];
            if (!any) {
                x0 = x1 = p.x();
                y0 = y1 = p.y();
                any = true;
                continue;
            }
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
    }
    return any ? QRectF(QPointF(x0, y0), QPointF(x1, y1)) : QRectF();
}

// The gradient's colour at t (premultiplied): stops interpolated
// componentwise, unpremultiplied, the end colours holding beyond them.
QRgb gradientColor(const QGradientStops &stops, double t)
{
    if (t <= stops.front().first)
        return qPremultiply(stops.front().second.rgba());
    if (t >= stops.back().first)
        return qPremultiply(stops.back().second.rgba());
    qsizetype i = 1;
    while (i + 1 < stops.size() && stops[i].first <= t)
        ++i;
    const QGradientStop &lo = stops[i - 1], &hi = stops[i];
    const double span = hi.first - lo.first;
    const double f = span > 0 ? (t - lo.first) / span : 1.0;
    const QRgb c0 = lo.second.rgba(), c1 = hi.second.rgba();
    const auto mix = [f](int u, int v) { return int(std::lround(u + (v - u) * f)); };
    return qPremultiply(qRgba(mix(qRed(c0), qRed(c1)), mix(qGreen(c0), qGreen(c1)), mix(qBlue(c0), qBlue(c1)),
                              mix(qAlpha(c0), qAlpha(c1))));
}

// A linear gradient along a device axis, from device coordinate `from` to
// `to` (y when vertical, else x), over area: each pixel takes the colour at
// its centre, times the share of it inside the band between the ends.
void paintGradientStrip(QImage &image, QPoint origin, QRect area, const QGradientStops &stops, double from, double to,
                        bool vertical, double alpha)
{
    const double lo = std::min(from, to), hi = std::max(from, to);
    const unsigned opacity = unsigned(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    const auto colorAt = [&](int pixel) {
        const double share = std::clamp(std::min(hi, pixel + 1.0) - std::max(lo, double(pixel)), 0.0, 1.0);
        const QRgb c = gradientColor(stops, (pixel + 0.5 - from) / (to - from));
        return Pixels::byteMul(c, unsigned(std::lround(share * opacity)));
    };
    const int width = area.width();
    if (vertical) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb c = colorAt(y);
            if (qAlpha(c) == 0)
                continue;
            QRgb *row = Pixels::writable(image, area.left() - origin.x(), y - origin.y());
            if (qAlpha(c) == 255)
                Pixels::fill(row, width, c);
            else
                Pixels::blend(row, width, c);
        }
        return;
    }
    QVarLengthArray<QRgb, 512> columns(width);
    for (int i = 0; i < width; ++i)
        columns[i] = colorAt(area.left() + i);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb *row = Pixels::writable(image, area.left() - origin.x(), y - origin.y());
        for (int i = 0; i < width; ++i)
            Pixels::blendOne(row[i], columns[i]);
    }
}

// Paints an op's shape in its colour (or the given one).
void fillShape(const Context::Op &op, QPainter &p, const QTransform &toLocal, const QColor *color)
{
    p.setTransform(toLocal);
    p.setPen(Qt::NoPen);
    p.setBrush(color ? *color : op.color);
    p.drawPath(op.shape());
}

} // namespace

void Context::fillPath(const Path &path)
{
    if (path.isEmpty() || !isValid())
        return;
    const QTransform dt = deviceTransform();
    Op op;
    op.bounds = dt.mapRect(controlBounds(path)).adjusted(-1, -1, 1, 1);
    op.solid = true;
    op.color = state().fill;
    op.makeShape = [&] { return Flatten::path(path, dt); };
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) { fillShape(op, p, toLocal, color); };
    if (dt.type() != QTransform::TxProject)
        op.key = fillKey(path, dt);
    render(op);
}

void Context::strokePath(const Path &path)
{
    if (path.isEmpty() || !isValid())
        return;
    const State &st = state();
    const QTransform dt = deviceTransform();

    Op op;
    op.solid = true;
    op.color = st.stroke;
    if (st.lineWidth <= 0 || !(stretchOf(dt) > 0)) {
        // A zero width is the thinnest line the device can show.
        const QPainterPath device = Flatten::path(path, dt);
        op.bounds = device.boundingRect().adjusted(-2, -2, 2, 2);
        op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
            p.setTransform(toLocal);
            QPen pen(color ? *color : op.color, 0);
            pen.setCosmetic(true);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(device);
        };
        render(op);
        return;
    }

    // The stroke is outlined and filled: exact-area antialiasing for every
    // width. (QPainter draws strokes under a device pixel wide with its
    // cosmetic line algorithm, which shifts thin lines by up to a pixel
    // depending on their position, so a mirrored picture would not match.)
    // It is outlined in user space scaled up to the device's size: the same
    // outline, scaled, but Qt's stroker no longer labours over curves that
    // are tiny in user units. The rest of the transform maps it into pixels.
    const double s = std::sqrt(std::abs(dt.determinant()));
    if (!(s > 0) || !std::isfinite(s))
        return; // a transform that squashes everything flat shows no area
    const QTransform rest = QTransform::fromScale(1 / s, 1 / s) * dt;
    const StrokeCache::Style style{st.lineWidth * s, qtCap(st.cap), qtJoin(st.join), st.miterLimit,
                                   0.05 / stretchOf(rest)}; // a twentieth of a device pixel
    // Past the line's points by at most half the width, times the miter
    // limit at a miter join or the diagonal of a square cap.
    const double reach = st.lineWidth / 2 * (st.join == LineJoin::Miter ? std::max(st.miterLimit, 1.5) : 1.5);
    op.bounds = dt.mapRect(controlBounds(path).adjusted(-reach, -reach, reach, reach)).adjusted(-1, -1, 1, 1);
    op.makeShape = [&] {
        const StrokeCache::Outline outline = StrokeCache::outline(path, s, style);
        // Where the rest only turns, mirrors and moves, the outline flattened
        // once serves every picture.
        const bool rigid = rest.type() <= QTransform::TxRotate
            && std::abs(rest.m11() * rest.m11() + rest.m12() * rest.m12() - 1) < 1e-9
            && std::abs(rest.m21() * rest.m21() + rest.m22() * rest.m22() - 1) < 1e-9
            && std::abs(rest.m11() * rest.m21() + rest.m12() * rest.m22()) < 1e-9;
        return rigid ? rest.map(outline.flat) : Flatten::path(outline.curved, rest);
    };
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) { fillShape(op, p, toLocal, color); };
    // Lines and rectangles along the device axes are covered exactly without an outline.
    const std::optional<StrokeRegion> region =
        StrokeRegion::of(path, dt, st.lineWidth * s / 2, st.cap, st.join, st.miterLimit);
    if (region)
        op.makeCoverage = [&](QRect limit) { return region->coverage(limit); };
    if (dt.type() != QTransform::TxProject) {
        op.key = CoverageCache::Key('s')
                     .add(dt)
                     .add(path)
                     .add(style.width)
                     .add(int(style.cap))
                     .add(int(style.join))
                     .add(style.miterLimit)
                     .bytes();
    }
    render(op);
}

void Context::fillRect(const QRectF &rect)
{
    fillRects(std::span<const QRectF>(&rect, 1));
}

void Context::fillRects(std::span<const QRectF> rects)
{
    if (rects.empty())
        return;
    const QTransform dt = deviceTransform();
    QRectF userBounds;
    bool any = false;
    for (const QRectF &r : rects) {
        if (!finiteRect(r))
            continue;
        userBounds = any ? (userBounds | r.normalized()) : r.normalized();
        any = true;
    }
    if (!any)
        return;
    Op op;
    op.bounds = dt.mapRect(userBounds).adjusted(-1, -1, 1, 1);
    op.solid = true;
    op.color = state().fill;
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
        p.setTransform(dt * toLocal);
        const QColor c = color ? *color : op.color;
        for (const QRectF &r : rects) {
            if (finiteRect(r))
                p.fillRect(r.normalized(), c);
        }
    };
    QVarLengthArray<QRectF, 16> device;
    if (dt.type() <= QTransform::TxScale) {
        for (const QRectF &r : rects) {
            if (finiteRect(r))
                device.append(dt.mapRect(r.normalized()));
        }
        op.deviceRects = std::span<const QRectF>(device.constData(), std::size_t(device.size()));
    }
    render(op);
}

void Context::strokeRect(const QRectF &rect)
{
    strokePath(Path::rect(rect));
}

void Context::fillEllipse(const QRectF &rect)
{
    fillPath(Path::ellipse(rect));
}

void Context::strokeEllipse(const QRectF &rect)
{
    strokePath(Path::ellipse(rect));
}

void Context::strokeLine(QPointF from, QPointF to)
{
    strokePath(Path::line(from, to));
}

// ---- gradients, images, text ----

void Context::drawLinearGradient(const Gradient &gradient, QPointF start, QPointF end)
{
    if (!isValid() || !gradient.isValid())
        return;
    const QPointF d = end - start;
    const double length = std::hypot(d.x(), d.y());
    if (!(length > 0) || !std::isfinite(length))
        return;
    const QTransform dt = deviceTransform();
    bool invertible = false;
    const QTransform inverse = dt.inverted(&invertible);
    if (!invertible)
        return;
    const State &st = state();
    QRect limit = surface().rect();
    if (st.clip.active)
        limit &= st.clip.bounds;
    if (limit.isEmpty())
        return;

    QGradientStops stops;
    for (const Gradient::Stop &s : gradient.stops) {
        if (std::isfinite(s.location) && s.color.isValid())
            stops.append({std::clamp(s.location, 0.0, 1.0), s.color});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop &a, const QGradientStop &b) { return a.first < b.first; });
    if (stops.size() == 1)
        stops.append({1.0, stops.front().second});

    // Along a device axis (panel shading, glass sheens) the band between the
    // ends is a strip of whole rows or columns, each of one colour: painted
    // here directly.
    const QPointF a = dt.map(start), b = dt.map(end);
    const bool vertical = std::abs(a.x() - b.x()) <= 1e-9 * std::abs(a.y() - b.y());
    const bool horizontal = std::abs(a.y() - b.y()) <= 1e-9 * std::abs(a.x() - b.x());
    const bool finite = std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y());
    const bool strip = finite && dt.type() <= QTransform::TxScale && (vertical || horizontal);

    // Otherwise QPainter fills the band: the lines through start and end,
    // perpendicular to start-end, long enough to cross everything that can
    // be drawn on.
    const auto band = [&] {
        const QPolygonF corners = inverse.map(QPolygonF(QRectF(limit)));
        double reach = 1.0;
        for (const QPointF &c : corners)
            reach = std::max(reach, std::hypot(c.x() - start.x(), c.y() - start.y()));
        reach += length;
        const QPointF n(-d.y() / length * reach, d.x() / length * reach);
        return QPolygonF({start + n, start - n, end - n, end + n});
    };

    Op op;
    if (strip) {
        const double lo = vertical ? std::min(a.y(), b.y()) : std::min(a.x(), b.x());
        const double hi = vertical ? std::max(a.y(), b.y()) : std::max(a.x(), b.x());
        op.bounds = vertical ? QRectF(limit.left(), lo, limit.width(), hi - lo)
                             : QRectF(lo, limit.top(), hi - lo, limit.height());
        op.bounds.adjust(-1, -1, 1, 1);
        op.paintPixels = [&](QImage &image, QPoint origin, QRect area, double alpha) {
            paintGradientStrip(image, origin, area, stops, vertical ? a.y() : a.x(), vertical ? b.y() : b.x(), vertical,
                               alpha);
        };
    } else {
        op.bounds = dt.map(band()).boundingRect().adjusted(-1, -1, 1, 1);
    }
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *) {
        QLinearGradient brush(start, end);
        brush.setInterpolationMode(QGradient::ComponentInterpolation);
        brush.setStops(stops);
        p.setTransform(dt * toLocal);
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawPolygon(band());
    };
    if (clearsDestination(st.blend)) {
        QPainterPath bandPath;
        bandPath.addPolygon(band());
        bandPath.closeSubpath();
        op.coverage = dt.map(bandPath);
    }
    render(op);
}

void Context::drawImage(const QImage &image, const QRectF &rect)
{
    if (!isValid() || image.isNull() || !finiteRect(rect))
        return;
    const QRectF r = rect.normalized();
    if (r.isEmpty())
        return;
    const QRectF source(0, 0, image.width(), image.height());
    // Image pixel (u, v), v down, to user space: the top row along the top edge.
    const QTransform imageToUser(r.width() / source.width(), 0, 0, -r.height() / source.height(), r.left(),
                                 r.top() + r.height());
    const QTransform full = imageToUser * deviceTransform();

    Op op;
    op.bounds = full.mapRect(source).adjusted(-1, -1, 1, 1);
    QPainterPath cover;
    cover.addRect(source);
    op.coverage = full.map(cover);
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *) {
        p.setTransform(full * toLocal);
        p.drawImage(source, image, source);
    };
    render(op);
}

void Context::drawTextLine(const TextLine &line, QPointF position)
{
    if (!isValid() || !line.isValid() || line.outline().isEmpty())
        return;
    if (!std::isfinite(position.x()) || !std::isfinite(position.y()))
        return;
    // Font coordinates run y down from the baseline; flip them upright.
    const QTransform full = QTransform(1, 0, 0, -1, position.x(), position.y()) * deviceTransform();

    Op op;
    op.bounds = full.mapRect(line.inkBounds()).adjusted(-1, -1, 1, 1);
    op.solid = true;
    op.color = line.color();
    op.makeShape = [&] { return Flatten::path(line.outline(), full); };
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) { fillShape(op, p, toLocal, color); };
    if (full.type() != QTransform::TxProject) {
        op.key =
            CoverageCache::Key('t').add(full).add(line.text()).add(int(line.weight())).add(line.pointSize()).bytes();
    }
    render(op);
}

} // namespace Canvas

#include "canvas/ContextPrivate.h"
#include "canvas/Flatten.h"
#include "canvas/StrokeCache.h"
#include "canvas/TextPainter.h"

#include <QLinearGradient>
#include <QPen>
#include <QVarLengthArray>

namespace Canvas {

using namespace ContextDetail;

// ---- drawing ----

void Context::fillPath(const Path &path)
{
    if (path.isEmpty() || !isValid())
        return;
    const QPainterPath device = Flatten::path(path, deviceTransform());
    Op op;
    op.bounds = device.boundingRect().adjusted(-1, -1, 1, 1);
    op.solid = true;
    op.color = state().fill;
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
        p.setTransform(toLocal);
        p.setPen(Qt::NoPen);
        p.setBrush(color ? *color : op.color);
        p.drawPath(device);
    };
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
    const StrokeCache::Outline outline = StrokeCache::outline(path, s, style);
    if (outline.curved.isEmpty())
        return;
    // Where the rest only turns, mirrors and moves, the outline flattened
    // once serves every picture.
    const bool rigid = rest.type() <= QTransform::TxRotate
        && std::abs(rest.m11() * rest.m11() + rest.m12() * rest.m12() - 1) < 1e-9
        && std::abs(rest.m21() * rest.m21() + rest.m22() * rest.m22() - 1) < 1e-9
        && std::abs(rest.m11() * rest.m21() + rest.m12() * rest.m22()) < 1e-9;
    const QPainterPath device = rigid ? rest.map(outline.flat) : Flatten::path(outline.curved, rest);
    op.bounds = device.boundingRect().adjusted(-1, -1, 1, 1);
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
        p.setTransform(toLocal);
        p.setPen(Qt::NoPen);
        p.setBrush(color ? *color : op.color);
        p.drawPath(device);
    };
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

    // The band between the lines through start and end, perpendicular to
    // start-end, long enough to cross everything that can be drawn on.
    const State &st = state();
    QRect limit = surface().rect();
    if (st.clip.active)
        limit &= st.clip.bounds;
    if (limit.isEmpty())
        return;
    const QPolygonF corners = inverse.map(QPolygonF(QRectF(limit)));
    double reach = 1.0;
    for (const QPointF &c : corners)
        reach = std::max(reach, std::hypot(c.x() - start.x(), c.y() - start.y()));
    reach += length;
    const QPointF n(-d.y() / length * reach, d.x() / length * reach);
    const QPolygonF band({start + n, start - n, end - n, end + n});

    QLinearGradient brush(start, end);
    brush.setInterpolationMode(QGradient::ComponentInterpolation);
    QGradientStops stops;
    for (const Gradient::Stop &s : gradient.stops) {
        if (std::isfinite(s.location) && s.color.isValid())
            stops.append({std::clamp(s.location, 0.0, 1.0), s.color});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop &a, const QGradientStop &b) { return a.first < b.first; });
    if (stops.size() == 1)
        stops.append({1.0, stops.front().second});
    brush.setStops(stops);

    QPainterPath bandPath;
    bandPath.addPolygon(band);
    bandPath.closeSubpath();

    Op op;
    op.bounds = dt.map(band).boundingRect().adjusted(-1, -1, 1, 1);
    op.coverage = dt.map(bandPath);
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *) {
        p.setTransform(dt * toLocal);
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawPolygon(band);
    };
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
    const QTransform textToUser(1, 0, 0, -1, position.x(), position.y());
    const QPainterPath device = Flatten::path(line.outline(), textToUser * deviceTransform());

    Op op;
    op.bounds = device.boundingRect().adjusted(-1, -1, 1, 1);
    op.solid = true;
    op.color = line.color();
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
        p.setTransform(toLocal);
        p.setPen(Qt::NoPen);
        p.setBrush(color ? *color : op.color);
        p.drawPath(device);
    };
    render(op);
}

} // namespace Canvas

#include "canvas/ContextPrivate.h"
#include "canvas/TextPainter.h"

#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QPen>

namespace Canvas {

using namespace ContextDetail;

// ---- drawing ----

void Context::fillPath(const Path &path)
{
    if (path.isEmpty())
        return;
    const QPainterPath qp = path.toQPainterPath();
    const QTransform dt = deviceTransform();
    Op op;
    op.bounds = dt.mapRect(qp.boundingRect()).adjusted(-1, -1, 1, 1);
    op.solid = true;
    op.color = state().fill;
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
        p.setTransform(dt * toLocal);
        p.setPen(Qt::NoPen);
        p.setBrush(color ? *color : op.color);
        p.drawPath(qp);
    };
    render(op);
}

void Context::strokePath(const Path &path)
{
    if (path.isEmpty())
        return;
    const State &st = state();
    const QPainterPath qp = path.toQPainterPath();
    const QTransform dt = deviceTransform();
    const double stretch = stretchOf(dt);

    Op op;
    op.solid = true;
    op.color = st.stroke;
    if (st.lineWidth <= 0 || !(stretch > 0)) {
        // A zero width is the thinnest line the device can show.
        op.bounds = dt.mapRect(qp.boundingRect()).adjusted(-2, -2, 2, 2);
        op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
            p.setTransform(dt * toLocal);
            QPen pen(color ? *color : op.color, 0);
            pen.setCosmetic(true);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(qp);
        };
        render(op);
        return;
    }

    // The stroke is outlined in user space and filled: exact-area antialiasing
    // for every width. (QPainter draws strokes under a device pixel wide with
    // its cosmetic line algorithm, which shifts thin lines by up to a pixel
    // depending on their position, so a mirrored picture would not match.)
    QPainterPathStroker stroker;
    stroker.setWidth(st.lineWidth);
    stroker.setCapStyle(qtCap(st.cap));
    stroker.setJoinStyle(qtJoin(st.join));
    stroker.setMiterLimit(st.miterLimit);
    stroker.setCurveThreshold(0.05 / stretch); // a twentieth of a device pixel
    QPainterPath outline = stroker.createStroke(qp);
    outline.setFillRule(Qt::WindingFill);
    if (outline.isEmpty())
        return;
    op.bounds = dt.mapRect(outline.boundingRect()).adjusted(-1, -1, 1, 1);
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
        p.setTransform(dt * toLocal);
        p.setPen(Qt::NoPen);
        p.setBrush(color ? *color : op.color);
        p.drawPath(outline);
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
    QRect limit = layerSurface().rect();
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
    const QTransform full = textToUser * deviceTransform();
    const QPainterPath &outline = line.outline();

    Op op;
    op.bounds = full.mapRect(outline.boundingRect()).adjusted(-1, -1, 1, 1);
    op.solid = true;
    op.color = line.color();
    op.paint = [&](QPainter &p, const QTransform &toLocal, const QColor *color) {
        p.setTransform(full * toLocal);
        p.setPen(Qt::NoPen);
        p.setBrush(color ? *color : op.color);
        p.drawPath(outline);
    };
    render(op);
}

} // namespace Canvas

#include "canvas/Coverage.h"

#include "canvas/Pixels.h"

#include <cmath>

namespace Canvas {

const Coverage::Run *Coverage::rowBegin(int y) const
{
    if (y < m_bounds.top() || y > m_bounds.bottom())
        return nullptr;
    return m_runs.data() + m_rowStart[std::size_t(y - m_bounds.top())];
}

const Coverage::Run *Coverage::rowEnd(int y) const
{
    if (y < m_bounds.top() || y > m_bounds.bottom())
        return nullptr;
    return m_runs.data() + m_rowStart[std::size_t(y - m_bounds.top() + 1)];
}

std::size_t Coverage::byteSize() const
{
    return sizeof(Coverage) + m_rowStart.size() * sizeof(int) + m_runs.size() * sizeof(Run) + m_values.size();
}

void Coverage::paint(QImage &image, QPoint origin, QRect area, QRgb color) const
{
    area &= m_bounds & QRect(origin, image.size());
    if (area.isEmpty() || qAlpha(color) == 0)
        return;
    const bool opaque = qAlpha(color) == 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (const Run *run = rowBegin(y), *last = rowEnd(y); run != last; ++run) {
            const int left = std::max(run->x, area.left());
            const int right = std::min(run->x + run->length, area.right() + 1);
            if (left >= right)
                continue;
            QRgb *pixels = Pixels::writable(image, left - origin.x(), y - origin.y());
            const int n = right - left;
            if (run->values < 0) {
                if (opaque)
                    Pixels::fill(pixels, n, color);
                else
                    Pixels::blend(pixels, n, color);
                continue;
            }
            const unsigned char *cover = values(*run) + (left - run->x);
            for (int i = 0; i < n; ++i)
                Pixels::blendOne(pixels[i], Pixels::byteMul(color, cover[i]));
        }
    }
}

std::shared_ptr<const Coverage> Rasterizer::rasterize(const QPainterPath &path, QRect limit)
{
    auto coverage = std::make_shared<Coverage>();
    const QRectF pathBounds = path.controlPointRect();
    QRect bounds;
    if (std::isfinite(pathBounds.left()) && std::isfinite(pathBounds.right()) && std::isfinite(pathBounds.top())
        && std::isfinite(pathBounds.bottom()) && !limit.isEmpty()) {
        const QRectF grown = pathBounds.adjusted(-1, -1, 1, 1) & QRectF(limit);
        if (!grown.isEmpty())
            bounds = QRect(QPoint(int(std::floor(grown.left())), int(std::floor(grown.top()))),
                           QPoint(int(std::ceil(grown.right())) - 1, int(std::ceil(grown.bottom())) - 1))
                & limit;
    }
    if (bounds.isEmpty())
        return coverage;

    if (m_scratch.width() < bounds.width() || m_scratch.height() < bounds.height()) {
        if (m_painter.isActive())
            m_painter.end();
        m_scratch = QImage(std::max(bounds.width(), m_scratch.width()), std::max(bounds.height(), m_scratch.height()),
                           QImage::Format_ARGB32_Premultiplied);
        if (m_scratch.isNull())
            return coverage;
        m_scratch.fill(Qt::transparent);
    }
    if (!m_painter.isActive()) {
        m_painter.begin(&m_scratch);
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(Qt::white);
    }
    m_painter.resetTransform();
    m_painter.setClipRect(QRect(QPoint(0, 0), bounds.size()));
    m_painter.setTransform(QTransform::fromTranslate(-bounds.left(), -bounds.top()));
    m_painter.drawPath(path);

    // Read the covered pixels back as runs, clearing the scratch for the next shape.
    coverage->m_bounds = bounds;
    coverage->m_rowStart.reserve(std::size_t(bounds.height()) + 1);
    const int w = bounds.width();
    for (int y = 0; y < bounds.height(); ++y) {
        coverage->m_rowStart.push_back(int(coverage->m_runs.size()));
        QRgb *row = Pixels::writable(m_scratch, 0, y);
        int x = 0;
        while (x < w) {
            while (x + 4 <= w && (row[x] | row[x + 1] | row[x + 2] | row[x + 3]) == 0)
                x += 4;
            while (x < w && row[x] == 0)
                ++x;
            if (x == w)
                break;
            const int start = x;
            if (row[x] == 0xffffffffu) {
                while (x < w && row[x] == 0xffffffffu)
                    row[x++] = 0;
                coverage->m_runs.push_back({bounds.left() + start, x - start, -1});
            } else {
                const int values = int(coverage->m_values.size());
                while (x < w && row[x] != 0 && row[x] != 0xffffffffu) {
                    coverage->m_values.push_back(static_cast<unsigned char>(qAlpha(row[x])));
                    row[x++] = 0;
                }
                coverage->m_runs.push_back({bounds.left() + start, x - start, values});
            }
        }
    }
    coverage->m_rowStart.push_back(int(coverage->m_runs.size()));
    return coverage;
}

} // namespace Canvas

/*
 * Turns shapes into coverage and paints it in any colour. Rasterizer draws a path in white on a
 * scratch image and passes each row's alpha to addRow, while fromAreas does the same with float
 * shares. addRow packs one row into runs and must be called once per row of the bounds, top to
 * bottom, because rowBegin and rowEnd find a row by its position in m_rowStart. The finished
 * object is handed out as const, and paint then only reads it.
 */
#include "canvas/Coverage.h"

#include "canvas/Pixels.h"

#include <cmath>

namespace Canvas {

const Coverage::Run *Coverage::rowBegin(int y) const
{
    // Outside the bounds rowBegin and rowEnd both return null, so a loop from one to the other
    // runs zero times.
    if (y < m_bounds.top() || y > m_bounds.bottom())
        return nullptr;
    return m_runs.data() + m_rowStart[std::size_t(y - m_bounds.top())];
}

const Coverage::Run *Coverage::rowEnd(int y) const
{
    if (y < m_bounds.top() || y > m_bounds.bottom())
        return nullptr;
    // A row ends where the next one starts; the extra entry at the end of m_rowStart makes this
    // work for the last row too.
    return m_runs.data() + m_rowStart[std::size_t(y - m_bounds.top() + 1)];
}

std::size_t Coverage::byteSize() const
{
    return sizeof(Coverage) + m_rowStart.size() * sizeof(int) + m_runs.size() * sizeof(Run) + m_values.size();
}

void Coverage::paint(QImage &image, QPoint origin, QRect area, QRgb color) const
{
    // After this clip every pixel touched lies inside both the coverage and the image, so the
    // loops need no further checks.
    area &= m_bounds & QRect(origin, image.size());
    if (area.isEmpty() || qAlpha(color) == 0)
        return;
    const bool opaque = qAlpha(color) == 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (const Run *run = rowBegin(y), *last = rowEnd(y); run != last; ++run) {
            // Clips the run to the area. A run at x 10 of length 5 in an area spanning 12 to 20
            // gives left 12, right 15 and n 3, and its values are read from the third one on.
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
            // Scaling the premultiplied colour by the coverage scales its alpha as well, so an
            // edge pixel blends as a fainter colour.
            for (int i = 0; i < n; ++i)
                Pixels::blendOne(pixels[i], Pixels::byteMul(color, cover[i]));
        }
    }
}

Coverage::Coverage(QRect bounds)
    : m_bounds(bounds.isEmpty() ? QRect() : bounds)
{
    // One entry per row plus the closing one. Empty bounds were replaced by QRect(), whose height
    // is 0.
    m_rowStart.reserve(std::size_t(std::max(0, m_bounds.height())) + 1);
    m_rowStart.push_back(0);
}

void Coverage::addRow(const unsigned char *levels)
{
    // Splits the row at each change between none, whole and partial. With left edge 10, the levels
    // 0, 255, 255, 128, 0 give a whole run at 11 of length 2 and a partial run at 13 of length 1.
    const unsigned char *x = levels;
    const unsigned char *const end = levels + m_bounds.width();
    while (x != end) {
        x = std::find_if(x, end, [](unsigned char v) { return v != 0; });
        if (x == end)
            break;
        const unsigned char *start = x;
        const int left = m_bounds.left() + int(start - levels);
        if (*x == 255) {
            x = std::find_if(x, end, [](unsigned char v) { return v != 255; });
            m_runs.push_back({left, int(x - start), -1});
        } else {
            x = std::find_if(x, end, [](unsigned char v) { return v == 0 || v == 255; });
            m_runs.push_back({left, int(x - start), int(m_values.size())});
            m_values.insert(m_values.end(), start, x);
        }
    }
    // Pushed for a blank row too, or all later rows would be looked up one entry off.
    m_rowStart.push_back(int(m_runs.size()));
}

std::shared_ptr<const Coverage> Coverage::fromAreas(QRect bounds, const std::vector<float> &areas)
{
    std::shared_ptr<Coverage> coverage(new Coverage(bounds));
    const int w = coverage->m_bounds.width();
    std::vector<unsigned char> levels(std::size_t(std::max(0, w)));
    for (int y = 0; y < coverage->m_bounds.height(); ++y) {
        const float *row = areas.data() + std::size_t(y) * std::size_t(w);
        // Adding 0.5 rounds to the nearest level: a share of 0.5 gives 127.5 + 0.5, stored as 128.
        for (int x = 0; x < w; ++x)
            levels[std::size_t(x)] = static_cast<unsigned char>(std::clamp(row[x], 0.0f, 1.0f) * 255 + 0.5f);
        coverage->addRow(levels.data());
    }
    return coverage;
}

std::shared_ptr<const Coverage> Rasterizer::rasterize(const QPainterPath &path, QRect limit)
{
    const QRectF pathBounds = path.controlPointRect();
    QRect bounds;
    if (std::isfinite(pathBounds.left()) && std::isfinite(pathBounds.right()) && std::isfinite(pathBounds.top())
        && std::isfinite(pathBounds.bottom()) && !limit.isEmpty()) {
        // The margin of one pixel leaves room for antialiased edges. Clipping to the limit comes
        // before the conversion to int, so huge coordinates cannot overflow it. A path from 2.5 to
        // 7.25 grows to 1.5 to 8.25 and takes columns 1 to 8, since QRect's corners are inclusive.
        const QRectF grown = pathBounds.adjusted(-1, -1, 1, 1) & QRectF(limit);
        if (!grown.isEmpty())
            bounds = QRect(QPoint(int(std::floor(grown.left())), int(std::floor(grown.top()))),
                           QPoint(int(std::ceil(grown.right())) - 1, int(std::ceil(grown.bottom())) - 1))
                & limit;
    }
    // The scratch only grows, each side by itself: after 100 x 20, a shape of 30 x 50 makes it 100
    // x 50. The painter must end before the image it draws on is replaced.
    if (!bounds.isEmpty() && (m_scratch.width() < bounds.width() || m_scratch.height() < bounds.height())) {
        if (m_painter.isActive())
            m_painter.end();
        m_scratch = QImage(std::max(bounds.width(), m_scratch.width()), std::max(bounds.height(), m_scratch.height()),
                           QImage::Format_ARGB32_Premultiplied);
        m_scratch.fill(Qt::transparent);
    }
    // The scratch is null if its memory could not be allocated; the result is then an empty
    // coverage, not a null pointer.
    if (bounds.isEmpty() || m_scratch.isNull())
        return std::shared_ptr<Coverage>(new Coverage(QRect()));
    // The painter stays active between shapes, so these settings are made once per scratch image.
    if (!m_painter.isActive()) {
        m_painter.begin(&m_scratch);
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(Qt::white);
    }
    // The clip is set in scratch pixels, hence before the translation. It matters because only
    // this rectangle is cleared below; paint outside it would show up in a later shape.
    m_painter.resetTransform();
    m_painter.setClipRect(QRect(QPoint(0, 0), bounds.size()));
    m_painter.setTransform(QTransform::fromTranslate(-bounds.left(), -bounds.top()));
    m_painter.drawPath(path);

    // Read the white's alpha back, clearing the scratch for the next shape.
    std::shared_ptr<Coverage> coverage(new Coverage(bounds));
    const int w = bounds.width();
    std::vector<unsigned char> levels(static_cast<std::size_t>(w));
    for (int y = 0; y < bounds.height(); ++y) {
        QRgb *row = Pixels::writable(m_scratch, 0, y);
        for (int x = 0; x < w; ++x)
            levels[std::size_t(x)] = static_cast<unsigned char>(qAlpha(row[x]));
        std::fill(row, row + w, 0u);
        coverage->addRow(levels.data());
    }
    return coverage;
}

} // namespace Canvas

/*
 * Blends a regular grid of squares into an image by computing how much of each pixel a square
 * covers. Because the squares are axis-aligned, coverage splits into a column share and a row
 * share, which paint multiplies per pixel. The painter keeps a reference to the image, which must
 * outlive it.
 */
#include "DotMatrixPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Coverage of the pixels along one axis by the interval [from, to) in pixels.
template<typename Span>
Span spanOf(double from, double to, int limit)
{
    Span span;
    // Parts outside the image are cut off, and a span wholly outside stays empty. From 2.25 to 4.5
    // touches pixels 2, 3 and 4 with coverages 191, 255 and 128.
    const int first = std::max(0, static_cast<int>(std::floor(from)));
    const int last = std::min(limit - 1, static_cast<int>(std::ceil(to)) - 1);
    // A span holds at most as many pixels as its coverage array, so larger dots need a larger
    // array.
    const int count = std::min(last - first + 1, static_cast<int>(std::size(span.coverage)));
    if (count <= 0)
        return span;
    span.first = first;
    span.count = count;
    for (int i = 0; i < count; ++i) {
        const double lo = std::max(from, static_cast<double>(first + i));
        const double hi = std::min(to, static_cast<double>(first + i + 1));
        span.coverage[i] = static_cast<uint>(std::lround(std::max(0.0, hi - lo) * 255.0));
    }
    return span;
}

// Each byte of x times a / 255, rounded (two channels per multiply).
inline QRgb byteMul(QRgb x, uint a)
{
    // Two channels sit 16 bits apart, and 255 * 255 still fits into 16 bits, so neither product
    // spills into the other.
    uint t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// Source-over of a premultiplied colour at a coverage of a / 255.
inline QRgb blend(QRgb destination, QRgb source, uint a)
{
    if (a == 0)
        return destination;
    if (a == 255 && qAlpha(source) == 255)
        return source;
    // White at a = 128 over opaque black: covered is 128 in each channel, the black keeps 127 of
    // its alpha, and the sum is an opaque mid grey.
    const QRgb covered = byteMul(source, a);
    return covered + byteMul(destination, 255 - qAlpha(covered));
}

} // namespace

DotMatrixPainter::DotMatrixPainter(QImage &image, const Grid &grid)
    : m_image(image)
    , m_grid(grid)
{
}

DotMatrixPainter::Span DotMatrixPainter::columnSpan(int column) const
{
    const double left = (m_grid.left + m_grid.pitch * column) * m_grid.scale;
    return spanOf<Span>(left, left + m_grid.size * m_grid.scale, m_image.width());
}

DotMatrixPainter::Span DotMatrixPainter::rowSpan(int rowFromTop) const
{
    // y-up points to pixel rows counted from the image's top.
    const int rowFromBottom = m_grid.rows - 1 - rowFromTop;
    const double bottom = (m_grid.bottom + m_grid.pitch * rowFromBottom) * m_grid.scale;
    const double height = m_image.height();
    // The dot's upper edge in y-up points becomes the smaller pixel row, hence the swapped ends.
    return spanOf<Span>(height - (bottom + m_grid.size * m_grid.scale), height - bottom, m_image.height());
}

void DotMatrixPainter::paint(const std::function<bool(int, int)> &selected, QRgb colour)
{
    if (m_image.isNull() || m_image.format() != QImage::Format_ARGB32_Premultiplied || m_grid.columns <= 0)
        return;
    const auto columnCount = static_cast<size_t>(m_grid.columns);
    // Column spans are the same for all rows, so they are worked out once.
    std::vector<Span> columns(columnCount);
    for (int c = 0; c < m_grid.columns; ++c)
        columns[static_cast<size_t>(c)] = columnSpan(c);

    // bits() detaches an image that shares its data, so the pointer is fetched before any pixel is
    // written.
    uchar *bits = m_image.bits();
    const qsizetype bytesPerLine = m_image.bytesPerLine();
    std::vector<char> chosen(columnCount);
    for (int r = 0; r < m_grid.rows; ++r) {
        bool any = false;
        for (int c = 0; c < m_grid.columns; ++c) {
            chosen[static_cast<size_t>(c)] = selected(c, r);
            any = any || chosen[static_cast<size_t>(c)];
        }
        // Rows without a chosen dot cost no span or pixel work.
        if (!any)
            continue;
        const Span rows = rowSpan(r);
        for (int y = 0; y < rows.count; ++y) {
            auto *line = reinterpret_cast<QRgb *>(bits + (rows.first + y) * bytesPerLine);
            const uint cy = rows.coverage[y];
            for (size_t c = 0; c < columnCount; ++c) {
                if (!chosen[c])
                    continue;
                const Span &cols = columns[c];
                QRgb *pixel = line + cols.first;
                for (int x = 0; x < cols.count; ++x) {
                    const uint v = cy * cols.coverage[x] + 128; // cy * cx / 255, rounded
                    pixel[x] = blend(pixel[x], colour, (v + (v >> 8)) >> 8);
                }
            }
        }
    }
}

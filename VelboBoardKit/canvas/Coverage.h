#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <algorithm>
#include <memory>
#include <vector>

// Internal to the drawing layer: antialiased shapes as the pixels they
// cover, kept as runs so that painting one again costs a pass over its own
// pixels and nothing more.
namespace Canvas {

// An antialiased shape's coverage, row by row: runs of pixels covered whole
// and runs of pixels covered in part (one value per pixel, 1...254 of 255),
// left to right, never overlapping. Pixels in no run are not covered.
class Coverage
{
public:
    struct Run
    {
        int x = 0;
        int length = 0;
        int values = -1; // index of the run's values; -1: covered whole
    };

    QRect bounds() const { return m_bounds; }
    bool isEmpty() const { return m_runs.empty(); }
    // The runs of row y (empty outside the bounds).
    const Run *rowBegin(int y) const;
    const Run *rowEnd(int y) const;
    const unsigned char *values(const Run &run) const { return m_values.data() + run.values; }
    std::size_t byteSize() const;

    // Calls f(y, left, right, values) for every pixel run of rect the shape
    // does not cover whole, in row order: values holds the run's coverage,
    // or is null where the shape does not reach.
    template<typename F>
    void forEachPartial(QRect rect, F f) const;

    // Source-over of a premultiplied colour through the coverage onto image
    // (its top left pixel at device origin), within area.
    void paint(QImage &image, QPoint origin, QRect area, QRgb color) const;

    // From the share of each pixel of bounds that is covered (row by row,
    // 0...1).
    static std::shared_ptr<const Coverage> fromAreas(QRect bounds, const std::vector<float> &areas);

private:
    friend class Rasterizer;

    // Starts the runs (empty ones) for bounds.
    explicit Coverage(QRect bounds);
    // The next row's runs, from its pixels' coverage levels (0...255).
    void addRow(const unsigned char *levels);

    QRect m_bounds;
    std::vector<int> m_rowStart; // runs of row y start at m_rowStart[y - top]; one more at the end
    std::vector<Run> m_runs;
    std::vector<unsigned char> m_values;
};

// Turns device-space paths into coverage with QPainter, in a scratch image
// reused from shape to shape.
class Rasterizer
{
public:
    // The coverage of path (non-zero winding, device pixels) within limit.
    std::shared_ptr<const Coverage> rasterize(const QPainterPath &path, QRect limit);

private:
    QImage m_scratch;
    QPainter m_painter;
};

template<typename F>
void Coverage::forEachPartial(QRect rect, F f) const
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        int x = rect.left();
        const int end = rect.right() + 1;
        for (const Run *run = rowBegin(y), *last = rowEnd(y); run != last && x < end; ++run) {
            const int runEnd = std::min(run->x + run->length, end);
            if (runEnd <= x)
                continue;
            if (run->x > x) {
                const int gapEnd = std::min(run->x, end);
                f(y, x, gapEnd, static_cast<const unsigned char *>(nullptr));
                x = gapEnd;
                if (x >= end)
                    break;
            }
            if (run->values >= 0)
                f(y, x, runEnd, values(*run) + (x - run->x));
            x = runEnd;
        }
        if (x < end)
            f(y, x, end, static_cast<const unsigned char *>(nullptr));
    }
}

} // namespace Canvas

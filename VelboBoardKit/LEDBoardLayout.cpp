/*
 * Lays out a departure board as a row-major grid of lit and unlit dots, row 0 at the top. bitmap
 * first finds the column where line numbers end, since badge, stop name and destinations are all
 * placed from it, then sets header, rows and footer through Grid. Texts keep clear of each other
 * by width limits computed beforehand, not by checking for overlap.
 */
#include "LEDBoardLayout.h"

#include "LEDBoardFont.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace LEDBoardLayout {
namespace {

class Grid
{
public:
    explicit Grid(int rows)
        : m_rows(rows)
        , m_dots(static_cast<size_t>(rows) * cols, false)
    {
    }

    int rows() const { return m_rows; }

    // Dots outside the grid are dropped, never an error.
    void light(int column, int row)
    {
        if (column >= 0 && column < cols && row >= 0 && row < m_rows)
            m_dots[static_cast<size_t>(row) * cols + column] = true;
    }

    void rule(int row)
    {
        for (int c = 3; c <= 146; ++c)
            light(c, row);
    }

    // Sets a text with its box top on boxTop; returns the pen's final position.
    int text(QStringView text, int x, int boxTop, bool alignRight = false, std::optional<int> widthLimit = std::nullopt)
    {
        // With alignRight, x is the column just past the text: "11" at 147 starts at 142 and its
        // last dot is in 146, where the rules end too.
        if (alignRight)
            x -= LEDBoardFont::width(text);
        // The limit counts from the shifted start and is exclusive.
        const int limitColumn = widthLimit ? x + *widthLimit : cols;
        int pen = x;
        bool stopped = false;
        LEDBoardFont::forEachScalar(text, [&](char32_t scalar) {
            // After one glyph fails to fit, the rest is dropped too, so a narrower one cannot slip
            // in behind the gap. Scalars without a glyph leave the pen where it is.
            if (stopped)
                return;
            const LEDBoardFont::Glyph *glyph = LEDBoardFont::glyph(scalar);
            if (!glyph)
                return;
            const int start = pen + glyph->xOffset;
            const int count = static_cast<int>(glyph->columns.size());
            if (start + count > limitColumn) {
                stopped = true; // whole glyphs only
                return;
            }
            for (int j = 0; j < count; ++j) {
                const std::uint32_t column = glyph->columns[static_cast<size_t>(j)];
                for (int b = 0; b < LEDBoardFont::cellRows; ++b) {
                    if (column & (1u << b))
                        light(start + j, boxTop - LEDBoardFont::boxTopRow + b);
                }
            }
            pen += glyph->advance;
        });
        return pen;
    }

    // Moves the dots out, so the grid must not be used afterwards.
    std::vector<bool> take() { return std::move(m_dots); }

private:
    int m_rows;
    std::vector<bool> m_dots;
};

void drawBadge(Grid &grid, const QString &code, int lineColumn)
{
    // The code's glyph columns joined by single blank columns; advances,
    // offsets and column-less glyphs play no part.
    std::vector<std::uint32_t> strip;
    LEDBoardFont::forEachScalar(code, [&strip](char32_t scalar) {
        const LEDBoardFont::Glyph *glyph = LEDBoardFont::glyph(scalar);
        if (!glyph || glyph->columns.empty())
            return;
        if (!strip.empty())
            strip.push_back(0);
        strip.insert(strip.end(), glyph->columns.begin(), glyph->columns.end());
    });
    if (strip.empty())
        return;

    const int count = static_cast<int>(strip.size());
    // Up to 7 columns get the small ring, 8 or 9 the larger one, and wider codes none. "A1" has 5
    // + 1 + 2 = 8 columns, so its radius is 6.
    const int radius = count <= 7 ? 5 : count <= 9 ? 6 : 0;
    if (radius > 0) {
        for (int r = -1; r <= 13; ++r) {
            for (int c = 5; c <= 19; ++c) {
                const double distance = std::sqrt((c - 12.0) * (c - 12.0) + (r - 6.0) * (r - 6.0));
                // Lights the dots within half a dot of the circle around column 12, row 6, giving
                // a thin ring.
                if (std::abs(distance - radius) < 0.5)
                    grid.light(c, r);
            }
        }
    }

    std::uint32_t allBits = 0;
    for (const std::uint32_t column : strip)
        allBits |= column;
    int lo = 0;
    int hi = 0;
    // With no bits set, countr_zero would return 32, so both bounds stay 0.
    if (allBits != 0) {
        lo = std::countr_zero(allBits);
        hi = 31 - std::countl_zero(allBits);
    }
    // Centres the rows actually used on row 6: "1" uses bits 4 to 10 and lands on rows 3 to 9.
    const int topRow = 6 - (hi - lo) / 2;
    // Centred on column 12 up to 20 columns, where the start reaches column 3; wider codes start
    // there as well.
    const int firstColumn = count < 21 ? 12 - (count - 1) / 2 : 3;
    for (int j = 0; j < count; ++j) {
        const int column = firstColumn + j;
        // The stop name starts at lineColumn + 7, so at least two columns stay dark before it.
        if (column >= lineColumn + 5)
            continue;
        for (int k = lo; k <= hi; ++k) {
            if (strip[static_cast<size_t>(j)] & (1u << k))
                grid.light(column, topRow + (k - lo));
        }
    }
}

} // namespace

std::vector<bool> bitmap(const QString &stopName, const std::optional<QString> &platformCode, const QList<Row> &rows,
                         const QString &footerLeft, const QString &footerRight, int rowCount)
{
    // Clamped before mid(), which takes a length of -1 as all remaining rows.
    const int n = std::max(rowCount, 0);
    Grid grid(ledRows(n));
    const QList<Row> visible = rows.mid(0, n);

    int widest = 0;
    for (const Row &row : visible)
        widest = std::max(widest, LEDBoardFont::width(row.line));
    // Line numbers end just before this column, with a margin of 3 on the left. A widest number of
    // 30 gives 33; the minimum of 20 leaves room for the badge ring.
    const int lineColumn = std::clamp(widest + 3, 20, 46);

    if (platformCode && !platformCode->isEmpty())
        drawBadge(grid, *platformCode, lineColumn);

    grid.text(stopName, lineColumn + 7, 1, false, 139 - lineColumn);
    grid.rule(13);

    for (int i = 0; i < visible.size(); ++i) {
        const Row &row = visible[i];
        const int boxTop = headerH + rowH * i;
        // Numbers too wide for the column start at the left margin instead and lose their end, not
        // their beginning.
        if (LEDBoardFont::width(row.line) <= lineColumn - 3)
            grid.text(row.line, lineColumn, boxTop, true);
        else
            grid.text(row.line, 3, boxTop, false, lineColumn - 3);

        const QString star = QStringLiteral("*");
        const int markReserve = row.marked ? LEDBoardFont::width(star) + 3 : 0;
        // Leaves 4 dark columns before the minutes. With lineColumn 20 and minutes 5 wide, the
        // limit is 111: the destination runs from 27 to at most 137, and the minutes start at 142.
        // A marked row also gives up the star's width and its gap.
        const int destinationLimit = 136 - LEDBoardFont::width(row.minutes) - lineColumn - markReserve;
        const int pen = grid.text(row.destination, lineColumn + 7, boxTop, false, destinationLimit);
        if (row.marked)
            grid.text(star, pen + 2, boxTop);
        grid.text(row.minutes, 147, boxTop, true);
    }

    const int footer = headerH + rowH * n;
    grid.rule(footer);
    // The left text stops at least 4 columns before the right one begins.
    grid.text(footerLeft, 4, footer + 2, false, 139 - LEDBoardFont::width(footerRight));
    grid.text(footerRight, 147, footer + 2, true);
    return grid.take();
}

} // namespace LEDBoardLayout

/*
 * Lays a text out on a grid of dots and paints that grid into a bitmap. The size in points and the
 * picture both come from the same layout, so they agree for a given text, pitch and style. The
 * picture is built in stages: the plate, a boolean grid filled glyph by glyph, then the unlit and
 * lit dots.
 */
#include "LEDSign.h"

#include "DotMatrixPainter.h"
#include "LEDBoardFont.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"

#include <cmath>
#include <vector>

namespace LEDSign {
namespace {

struct Layout
{
    int columns = 0;
    int rows = 0;
    int penStart = 0;
    int rowShift = 0; // grid row of glyph cell row r is r + rowShift
};

// Glyph cell rows 1 to 13 land on grid rows 0 to 12 when bare and 2 to 14 when framed, which
// leaves two free rows above and below and six free columns at each side.
Layout layoutFor(int textWidth, bool bare)
{
    if (bare)
        return {textWidth, 13, 0, -1};
    return {textWidth + 12, 17, 6, 1};
}

} // namespace

const QColor &amber()
{
    static const QColor color = Canvas::srgb(1.0, 0.62, 0.14);
    return color;
}

QSizeF size(const QString &text, double pitch, bool bare)
{
    const Layout layout = layoutFor(LEDBoardFont::width(text), bare);
    return {layout.columns * pitch, layout.rows * pitch};
}

QImage image(const QString &text, const QColor &color, double pitch, double scale, bool bare)
{
    const int textWidth = LEDBoardFont::width(text);
    if (textWidth == 0)
        return {};
    const Layout layout = layoutFor(textWidth, bare);
    const double width = layout.columns * pitch;
    const double height = layout.rows * pitch;
    // The comparisons are negated so that NaN fails them too.
    if (!(scale > 0) || !(pitch > 0) || !std::isfinite(scale * width * height))
        return {};
    std::optional<QImage> bitmap =
        Canvas::Bitmap::create(static_cast<int>(std::ceil(scale * width)), static_cast<int>(std::ceil(scale * height)));
    if (!bitmap)
        return {};
    if (!bare) {
        Canvas::Context context(*bitmap, scale);
        context.setFillColor(Canvas::white(0.03));
        context.fillRect({0, 0, width, height});
    }

    // Cell rows 0 and 14 never show on a sign.
    std::vector<bool> lit(static_cast<size_t>(layout.columns) * layout.rows, false);
    int pen = layout.penStart;
    LEDBoardFont::forEachScalar(text, [&](char32_t scalar) {
        const LEDBoardFont::Glyph *glyph = LEDBoardFont::glyph(scalar);
        if (!glyph)
            return;
        for (size_t j = 0; j < glyph->columns.size(); ++j) {
            const int column = pen + glyph->xOffset + static_cast<int>(j);
            for (int r = 1; r <= 13; ++r) {
                const int row = r + layout.rowShift;
                // Dots outside the grid are dropped; a column past the edge would otherwise index
                // into a neighbouring row.
                if ((glyph->columns[j] & (1u << r)) && column >= 0 && column < layout.columns && row >= 0
                    && row < layout.rows)
                    lit[static_cast<size_t>(row) * layout.columns + column] = true;
            }
        }
        // A character without a glyph returns before this step and so takes no width.
        pen += glyph->advance;
    });

    // The pixel size is rounded up: the grid sits at the lower left and any
    // fraction of a pixel left over stays at the top and right.
    const double inset = 0.05 * pitch;
    DotMatrixPainter painter(*bitmap, {layout.columns, layout.rows, inset, inset, pitch, 0.9 * pitch, scale});
    auto isLit = [&](int c, int r) { return lit[static_cast<size_t>(r) * layout.columns + c]; };
    // The two predicates are complements, so each dot of a framed sign is painted once; a bare
    // sign leaves its unlit dots transparent.
    if (!bare)
        painter.paint([&](int c, int r) { return !isLit(c, r); }, Canvas::white(0.115).rgba());
    const QColor opaque = color.toRgb();
    painter.paint(isLit, qPremultiply(opaque.rgba()));
    return *std::move(bitmap);
}

} // namespace LEDSign

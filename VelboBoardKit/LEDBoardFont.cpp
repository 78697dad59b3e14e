/*
 * Parses the stored glyph table into a map and measures texts with it. glyphs() fills the map on
 * first use, and glyph() and width() look scalars up there.
 */
#include "LEDBoardFont.h"

namespace LEDBoardFont {

GlyphMap parse(QStringView tableText)
{
    GlyphMap map;
    for (const QStringView line : tableText.split(u'\n', Qt::SkipEmptyParts)) {
        const auto pieces = line.split(u' ', Qt::KeepEmptyParts);
        // The second and third fields must be present but are not read. Lines with a bad code
        // point are skipped, and a repeated one replaces the earlier glyph.
        if (pieces.size() < 3 || pieces[0].isEmpty())
            continue;
        bool ok = false;
        const uint codePoint = pieces[0].toUInt(&ok, 16);
        if (!ok)
            continue;

        Glyph glyph;
        if (pieces.size() > 3) {
            for (const QStringView word : pieces[3].split(u'.', Qt::SkipEmptyParts)) {
                bool wordOk = false;
                const uint column = word.toUInt(&wordOk, 16);
                if (wordOk)
                    glyph.columns.push_back(column);
            }
        }
        const int count = static_cast<int>(glyph.columns.size());
        // One blank column follows each glyph; a glyph without columns, such as the space,
        // advances 3.
        glyph.advance = count > 0 ? count + 1 : 3;
        map.insert(static_cast<char32_t>(codePoint), std::move(glyph));
    }
    return map;
}

const GlyphMap &glyphs()
{
    static const GlyphMap map = parse(table());
    return map;
}

const Glyph *glyph(char32_t scalar)
{
    const GlyphMap &map = glyphs();
    const auto it = map.constFind(scalar);
    return it == map.constEnd() ? nullptr : &it.value();
}

int width(QStringView text)
{
    int sum = 0;
    forEachScalar(text, [&sum](char32_t scalar) {
        if (const Glyph *g = glyph(scalar))
            sum += g->advance;
    });
    // Drops the last glyph's trailing blank: "11" is 3 + 3 - 1 = 5 wide.
    return std::max(sum - 1, 0);
}

} // namespace LEDBoardFont

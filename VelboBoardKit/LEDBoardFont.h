#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// The proportional dot-matrix font of the departure board and the LED signs.
// Each glyph is a list of dot columns in a cell 15 dots high; bit i of a
// column word is cell row i, row 0 the top.
namespace LEDBoardFont {

inline constexpr int cellRows = 15;
// The cell row that a caller places on the top row of its text box.
inline constexpr int boxTopRow = 2;

struct Glyph
{
    int advance = 0;
    int xOffset = 0;
    std::vector<std::uint32_t> columns;

    friend bool operator==(const Glyph &, const Glyph &) = default;
};

using GlyphMap = QHash<char32_t, Glyph>;

// Every glyph of the table, parsed once on first use and read-only after.
const GlyphMap &glyphs();

// The glyph of one scalar, or null when the table lacks it.
const Glyph *glyph(char32_t scalar);

// Width in dot columns: the sum of the advances of the text's scalars minus
// one, never below 0. Scalars without a glyph add nothing.
int width(QStringView text);

// The glyph table as stored: one line per glyph, "hex advanceHint kern columns".
QStringView table();

// Parses a table text in the stored format (exposed for tests).
GlyphMap parse(QStringView tableText);

// Calls f(char32_t) for each Unicode scalar of the text (lone surrogates skipped).
template<typename F>
void forEachScalar(QStringView text, F &&f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            f(static_cast<char32_t>(QChar::surrogateToUcs4(c, text[i + 1])));
            ++i;
        } else if (!c.isSurrogate()) {
            f(static_cast<char32_t>(c.unicode()));
        }
    }
}

} // namespace LEDBoardFont

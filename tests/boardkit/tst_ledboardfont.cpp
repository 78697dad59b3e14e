/*
 * Checks the glyphs of LEDBoardFont at three levels: the raw text of its table, the glyphs looked
 * up from it, and what its parser and width function make of small inputs written here. A glyph is
 * a list of columns, and each column is a bit mask in which bit r stands for cell row r, counted
 * from the top. The expected characters and column counts both come from countRuns, so a change to
 * the font's coverage or widths has to be made there too. The helpers below join the columns of a
 * glyph into one mask, so that a range of rows can be tested at once.
 */
#include "LEDBoardFont.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cstdint>

using LEDBoardFont::Glyph;

// Qt Test calls a slot ending in _data first to fill the rows for the test of the same name.
// QFETCH then reads each column back by its name and type, so both must match the addColumn call.
class TestLEDBoardFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableLinesAreWellFormed();
    void coverage();
    void columnCounts_data();
    void columnCounts();
    void tellingLines_data();
    void tellingLines();
    void dotsStayInsideTheCell();
    void letterHeights_data();
    void letterHeights();
    void accentedLetters_data();
    void accentedLetters();
    void blankGlyphs_data();
    void blankGlyphs();
    void width_data();
    void width();
    void parse_data();
    void parse();
};

namespace {

// Column count of every glyph in runs of consecutive code points.
struct CountRun
{
    char32_t first;
    // Decimal numbers separated by single spaces, one for each code point from first on. How many
    // there are sets the length of the run: "4 6" at 0x2013 covers U+2013 and U+2014.
    const char *counts;
};

// Runs must not overlap, since coverage() wants 328 distinct code points from them. The run at
// 0x0070 has 15 numbers, not 16, and so ends at U+007E and leaves U+007F out.
constexpr CountRun countRuns[] = {
    {0x0020, "0 1 3 5 5 8 7 1 3 3 5 5 2 4 1 4"},
    {0x0030, "5 2 5 5 5 5 5 5 5 5 1 2 3 5 3 4"},
    {0x0040, "7 5 5 5 5 4 4 5 5 1 5 5 4 7 5 5"},
    {0x0050, "5 5 5 5 5 5 5 7 5 5 4 2 4 2 3 6"},
    {0x0060, "2 4 4 4 4 4 4 4 4 1 3 4 1 7 4 4"},
    {0x0070, "4 4 4 4 3 4 5 7 5 5 4 3 1 3 5"},
    {0x00A0, "0 1 5 5 4 5 1 5 3 8 3 6 4 0 8 3"},
    {0x00B0, "4 5 3 3 2 6 6 1 2 1 4 6 7 7 8 4"},
    {0x00C0, "5 5 5 5 5 5 8 5 4 4 4 4 2 2 3 3"},
    {0x00D0, "6 5 5 5 5 5 5 5 7 5 5 5 5 5 4 5"},
    {0x00E0, "4 4 4 4 4 4 7 4 4 4 4 4 2 2 3 3"},
    {0x00F0, "5 4 4 4 4 4 4 5 6 4 4 4 4 5 4 5"},
    {0x0100, "5 4 5 4 5 4 5 4 5 4 5 4 5 4 5 6"},
    {0x0110, "6 5 4 4 4 4 4 4 4 4 4 4 5 4 5 4"},
    {0x0120, "5 4 5 4 5 4 5 4 4 4 3 2 3 3 3 2"},
    {0x0130, "2 1 5 4 4 3 5 4 4 4 2 4 2 4 3 4"},
    {0x0140, "3 5 3 5 4 5 4 5 4 6 4 3 5 4 5 4"},
    {0x0150, "5 4 8 7 5 4 5 4 5 4 5 4 5 4 5 4"},
    {0x0160, "5 4 5 3 5 5 5 3 5 5 5 4 5 4 5 4"},
    {0x0170, "5 4 5 4 9 7 5 5 5 4 4 4 4 4 4 4"},
    {0x2013, "4 6"},
    {0x2018, "2 2"},
    {0x201C, "4 4 4"},
    {0x2026, "7"},
    {0x2192, "7"},
};

// A doubled space would give an empty word, which toInt() reads as 0: that adds a code point to
// the run and shifts the counts after it.
QList<int> countsOf(const CountRun &run)
{
    QList<int> counts;
    for (const QByteArray &word : QByteArray(run.counts).split(' '))
        counts.append(word.toInt());
    return counts;
}

QSet<char32_t> expectedCodePoints()
{
    QSet<char32_t> codePoints;
    for (const CountRun &run : countRuns) {
        const qsizetype n = countsOf(run).size();
        for (qsizetype i = 0; i < n; ++i)
            codePoints.insert(run.first + static_cast<char32_t>(i));
    }
    return codePoints;
}

QString label(char32_t codePoint)
{
    // Pads to four digits and raises the hexadecimal letters, so 0xa0 becomes U+00A0. The labels
    // name both data rows and failures.
    return QStringLiteral("U+%1").arg(static_cast<uint>(codePoint), 4, 16, QLatin1Char('0')).toUpper();
}

std::uint32_t litRows(const Glyph &glyph)
{
    std::uint32_t rows = 0;
    for (const std::uint32_t column : glyph.columns)
        rows |= column;
    return rows;
}

// The topmost and lowest lit cell row, or -1 for a glyph without dots.
int topRow(const Glyph &glyph)
{
    const std::uint32_t rows = litRows(glyph);
    // The shift binds tighter than the &, so this tests the single bit of the row.
    for (int row = 0; row < 32; ++row)
        if (rows >> row & 1u)
            return row;
    return -1;
}

// The same scan as topRow(), run from bit 31 down, with the same -1 for a glyph without dots.
int bottomRow(const Glyph &glyph)
{
    const std::uint32_t rows = litRows(glyph);
    for (int row = 31; row >= 0; --row)
        if (rows >> row & 1u)
            return row;
    return -1;
}

// Rows first..last as a bit mask.
constexpr std::uint32_t rowMask(int first, int last)
{
    // Shifting 2u by last, not 1u by last + 1, keeps last = 31 defined: the shift gives 0 and
    // subtracting 1 wraps to all ones. For rows 4 to 5 it is 0x3f without 0xf, which leaves 0x30.
    return ((2u << last) - 1u) & ~((1u << first) - 1u);
}

} // namespace

// Reads the raw text because parse() drops bad lines and lets a later line replace an earlier one,
// so such mistakes would not show as such in the finished map.
void TestLEDBoardFont::tableLinesAreWellFormed()
{
    // Code point, advance hint, kerning class, then columns joined by dots (empty without columns).
    static const QRegularExpression format(
        QStringLiteral("^([0-9a-f]+) [0-9]+\\.[0-9]{3} (-1|0|1|2) ((?:[0-9a-f]+(?:\\.[0-9a-f]+)*)?)$"));
    // Splitting keeps empty pieces, so a newline at the end of the table would make a 329th line
    // and fail the count.
    const QStringList lines = LEDBoardFont::table().toString().split(u'\n');
    QCOMPARE(lines.size(), 328);

    QSet<QString> seen;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = format.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(QStringLiteral("malformed line \"%1\"").arg(line)));
        QVERIFY2(!seen.contains(match.captured(1)), qPrintable(QStringLiteral("repeated: %1").arg(line)));
        seen.insert(match.captured(1));
    }
}

// Compares the sets in both directions, so a missing character and an extra one are reported
// differently. QFAIL leaves the function, so one run names one code point.
void TestLEDBoardFont::coverage()
{
    const QSet<char32_t> expected = expectedCodePoints();
    // Checks the test's own data first: an overlap or a lost number in countRuns shows here and is
    // not blamed on the table.
    QCOMPARE(expected.size(), 328);
    QSet<char32_t> actual;
    for (auto it = LEDBoardFont::glyphs().cbegin(); it != LEDBoardFont::glyphs().cend(); ++it)
        actual.insert(it.key());
    for (const char32_t cp : expected - actual)
        QFAIL(qPrintable(label(cp) + QStringLiteral(" is missing")));
    for (const char32_t cp : actual - expected)
        QFAIL(qPrintable(label(cp) + QStringLiteral(" should not be in the table")));
    // A code point without a glyph gives a null pointer, unlike a blank glyph, which exists but
    // has no columns.
    QVERIFY(!LEDBoardFont::glyph(0x7F));
}

void TestLEDBoardFont::columnCounts_data()
{
    QTest::addColumn<char32_t>("first");
    QTest::addColumn<QList<int>>("counts");
    for (const CountRun &run : countRuns)
        QTest::newRow(qPrintable(label(run.first))) << run.first << countsOf(run);
}

void TestLEDBoardFont::columnCounts()
{
    QFETCH(char32_t, first);
    QFETCH(QList<int>, counts);
    for (qsizetype i = 0; i < counts.size(); ++i) {
        const char32_t cp = first + static_cast<char32_t>(i);
        const Glyph *glyph = LEDBoardFont::glyph(cp);
        // Ends the test on a null pointer before the lines below read through it.
        QVERIFY2(glyph, qPrintable(label(cp)));
        const int count = static_cast<int>(glyph->columns.size());
        QVERIFY2(count == counts[i],
                 qPrintable(QStringLiteral("%1: %2 columns, want %3").arg(label(cp)).arg(count).arg(counts[i])));
        // The advance is the column count plus one dark column, or 3 for a blank glyph. The
        // decimal hint in the table does not set it: digit one has the hint 5.999, but two columns
        // and so an advance of 3.
        QCOMPARE(glyph->advance, count > 0 ? count + 1 : 3);
        QCOMPARE(glyph->xOffset, 0);
    }
}

void TestLEDBoardFont::tellingLines_data()
{
    QTest::addColumn<QString>("line");
    // The space at the end belongs to the line: it separates the empty column field, and the
    // format test requires it.
    QTest::newRow("space") << QStringLiteral("20 3.001 0 ");
    QTest::newRow("digit one") << QStringLiteral("31 5.999 1 20.7f0");
    QTest::newRow("capital A") << QStringLiteral("41 6.543 1 700.1c0.130.1c0.700");
    QTest::newRow("comma") << QStringLiteral("2c 2.729 1 1000.c00");
    // The zeros are dark columns and count towards the width, which makes seven columns, as
    // countRuns says for U+2026.
    QTest::newRow("ellipsis") << QStringLiteral("2026 9.272 0 400.0.0.400.0.0.400");
    QTest::newRow("right arrow") << QStringLiteral("2192 9.000 1 80.80.80.80.80.3c0.180");
}

void TestLEDBoardFont::tellingLines()
{
    QFETCH(QString, line);
    // Matches a whole line, so a change to the hint or the kerning class fails here even if the
    // dots stay the same.
    QVERIFY(LEDBoardFont::table().toString().split(u'\n').contains(line));
}

void TestLEDBoardFont::dotsStayInsideTheCell()
{
    // Rows 0 to 13 only: row 14 stays dark and nothing lies outside the 15-row cell.
    for (auto it = LEDBoardFont::glyphs().cbegin(); it != LEDBoardFont::glyphs().cend(); ++it)
        QVERIFY2((litRows(it.value()) & ~rowMask(0, 13)) == 0, qPrintable(label(it.key())));
}

void TestLEDBoardFont::letterHeights_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("capitals") << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") << 4 << 10;
    QTest::newRow("digits") << QStringLiteral("0123456789") << 4 << 10;
    // Holds the dotless ı, since the dot of i reaches up to row 4. The letters f and t are in none
    // of these groups.
    QTest::newRow("x-height") << QStringLiteral("acemnorsuvwxzı") << 6 << 10;
    QTest::newRow("ascenders") << QStringLiteral("bdhkl") << 4 << 10;
    QTest::newRow("descenders") << QStringLiteral("gpqy") << 6 << 12;
    QTest::newRow("dotted") << QStringLiteral("i") << 4 << 10;
    QTest::newRow("dotted descender") << QStringLiteral("j") << 4 << 12;
}

void TestLEDBoardFont::letterHeights()
{
    QFETCH(QString, letters);
    QFETCH(int, top);
    QFETCH(int, bottom);
    for (const QChar c : letters) {
        // Looks up one UTF-16 unit at a time, so the groups can only hold characters that need no
        // surrogate pair.
        const Glyph *glyph = LEDBoardFont::glyph(c.unicode());
        QVERIFY2(glyph, qPrintable(QString(c)));
        const QString spans =
            QStringLiteral("%1 spans rows %2 to %3").arg(c).arg(topRow(*glyph)).arg(bottomRow(*glyph));
        QVERIFY2(topRow(*glyph) == top && bottomRow(*glyph) == bottom, qPrintable(spans));
    }
}

void TestLEDBoardFont::accentedLetters_data()
{
    // The accented letter holds its base letter's dots (shifted by offset columns)
    // and adds a mark whose dots all lie on rows markTop to markBottom.
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QChar>("base");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("markTop");
    QTest::addColumn<int>("markBottom");
    // Names each data row after its letter. The letter is passed through "%s" because addRow()
    // takes a printf format.
    const auto row = [](QChar letter, QChar base, int offset, int markTop, int markBottom) {
        QTest::addRow("%s", qPrintable(QString(letter))) << letter << base << offset << markTop << markBottom;
    };
    // Above capitals: rows 1 to 3, the ring of Ů from row 0.
    for (const QChar c : QStringLiteral("ÁÄČĎÉĚŇÓÔŘŔŠŤÚÝŽ"))
        row(c, QChar(QString(c).normalized(QString::NormalizationForm_D).at(0)), 0, 1, 3);
    row(u'Í', u'I', 0, 1, 3);
    row(u'Ĺ', u'L', 0, 1, 3);
    row(u'Ů', u'U', 0, 0, 3);
    // Above lower case: rows 3 to 5, clear of the x-height.
    for (const QChar c : QStringLiteral("áäčéěňóôřŕšúůýž"))
        row(c, QChar(QString(c).normalized(QString::NormalizationForm_D).at(0)), 0, 3, 5);
    // The base is given by hand because decomposing í yields the dotted i, and the test would then
    // demand that dot under the accent.
    row(u'í', u'ı', 0, 3, 5);
    // Above an ascender, as over capitals.
    row(u'ĺ', u'l', 0, 1, 3);
    // The caron written as an apostrophe beside the stem.
    row(u'ď', u'd', 0, 4, 5);
    // The mark adds columns to the right of the base: ď, for instance, has six columns where d has
    // four. Those columns have no base dots, so all their dots count as mark.
    row(u'ľ', u'l', 0, 4, 5);
    row(u'ť', u't', 0, 4, 5);
    row(u'Ľ', u'L', 0, 4, 5);
    // Below the baseline: cedillas, commas and ogoneks reach row 13 at most.
    row(u'Ç', u'C', 0, 11, 13);
    row(u'ç', u'c', 0, 11, 13);
    row(u'ş', u's', 0, 11, 13);
    row(u'ţ', u't', 0, 11, 13);
    row(u'ķ', u'k', 0, 11, 13);
    // l is one column wide and ļ two, with the stem in the second, so the base is compared from
    // column 1.
    row(u'ļ', u'l', 1, 11, 13);
    row(u'Ą', u'A', 0, 11, 13);
    row(u'ę', u'e', 0, 11, 13);
}

void TestLEDBoardFont::accentedLetters()
{
    QFETCH(QChar, letter);
    QFETCH(QChar, base);
    QFETCH(int, offset);
    QFETCH(int, markTop);
    QFETCH(int, markBottom);
    const Glyph *glyph = LEDBoardFont::glyph(letter.unicode());
    const Glyph *baseGlyph = LEDBoardFont::glyph(base.unicode());
    QVERIFY(glyph && baseGlyph);
    const auto width = static_cast<int>(glyph->columns.size());
    const auto baseWidth = static_cast<int>(baseGlyph->columns.size());
    // The shifted base has to fit within the letter; otherwise its last columns would never be
    // compared by the loop below.
    QVERIFY(offset + baseWidth <= width);

    std::uint32_t mark = 0;
    for (int x = 0; x < width; ++x) {
        const int b = x - offset;
        // Columns to the left or right of the base count as dark in it, which also keeps the index
        // in range.
        const std::uint32_t baseColumn = b >= 0 && b < baseWidth ? baseGlyph->columns[std::size_t(b)] : 0;
        const std::uint32_t column = glyph->columns[std::size_t(x)];
        QVERIFY2((column & baseColumn) == baseColumn,
                 qPrintable(QStringLiteral("column %1 lacks dots of %2").arg(x).arg(base)));
        // Collects only dots the base lacks. A mark dot that falls on a base dot is not seen here.
        mark |= column & ~baseColumn;
    }
    // A letter drawn exactly like its base would pass the other checks, with an empty mark inside
    // every range.
    QVERIFY2(mark != 0, "no mark");
    QVERIFY2((mark & ~rowMask(markTop, markBottom)) == 0,
             qPrintable(QStringLiteral("mark rows %1 outside %2 to %3").arg(mark, 0, 2).arg(markTop).arg(markBottom)));
}

void TestLEDBoardFont::blankGlyphs_data()
{
    QTest::addColumn<char32_t>("codePoint");
    QTest::newRow("space") << char32_t(0x20);
    QTest::newRow("no-break space") << char32_t(0xA0);
    QTest::newRow("soft hyphen") << char32_t(0xAD);
}

void TestLEDBoardFont::blankGlyphs()
{
    QFETCH(char32_t, codePoint);
    const Glyph *glyph = LEDBoardFont::glyph(codePoint);
    QVERIFY(glyph);
    QVERIFY(glyph->columns.empty());
    QCOMPARE(glyph->advance, 3);
}

// The width is the sum of the advances less the dark column after the last glyph. "12" gives 3 + 6
// - 1 = 8, and "12:45" gives 3 + 6 + 2 + 6 + 6 - 1 = 22.
void TestLEDBoardFont::width_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("space") << QStringLiteral(" ") << 2;
    QTest::newRow("digit one") << QStringLiteral("1") << 2;
    QTest::newRow("12") << QStringLiteral("12") << 8;
    QTest::newRow("clock") << QStringLiteral("12:45") << 22;
    QTest::newRow("trailing space") << QStringLiteral("1 ") << 5;
    // Characters without a glyph add nothing, and a text made only of them is 0 wide, not -1.
    QTest::newRow("emoji only") << QStringLiteral("\U0001F68B\U0001F68C") << 0;
    QTest::newRow("CJK only") << QStringLiteral("東京") << 0;
    QTest::newRow("emoji inside") << QStringLiteral("1\U0001F68B2") << 8;
    QTest::newRow("CJK inside") << QStringLiteral("1東2") << 8;
    // A high surrogate with no low one after it is skipped alone; the 2 behind it still counts, so
    // the result equals that of "12".
    QTest::newRow("lone surrogate inside") << (QStringLiteral("1") + QChar(0xD83D) + QStringLiteral("2")) << 8;
    QTest::newRow("soft hyphen alone") << QStringLiteral("\u00AD") << 2;
    QTest::newRow("soft hyphen leaves a gap") << QStringLiteral("1\u00AD1") << 8;
    QTest::newRow("ellipsis") << QStringLiteral("…") << 7;
    QTest::newRow("star") << QStringLiteral("*") << 5;
}

void TestLEDBoardFont::width()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(LEDBoardFont::width(text), expected);
}

void TestLEDBoardFont::parse_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("present"); // whether U+0041 is in the map
    QTest::addColumn<QList<quint32>>("columns");
    QTest::addColumn<int>("advance");
    using C = QList<quint32>;
    QTest::newRow("columns") << QStringLiteral("41 6.543 1 700.1c0.130") << 1 << true << C{0x700, 0x1c0, 0x130} << 4;
    // A zero is a real, dark column: the advance is 1 + 1 = 2, not the 3 of a glyph without
    // columns.
    QTest::newRow("dark column") << QStringLiteral("41 1.000 1 0") << 1 << true << C{0} << 2;
    QTest::newRow("empty fourth field") << QStringLiteral("41 3.001 0 ") << 1 << true << C{} << 3;
    QTest::newRow("three fields") << QStringLiteral("41 3.001 0") << 1 << true << C{} << 3;
    QTest::newRow("later line replaces") << QStringLiteral("41 1.000 1 7f0\n41 1.000 1 1.2") << 1 << true << C{1, 2}
                                         << 3;
    QTest::newRow("blank lines dropped") << QStringLiteral("\n\n41 1.000 1 7f0\n\n") << 1 << true << C{0x7f0} << 2;
    // zz is not hexadecimal and 100000000 needs 33 bits. Only those two pieces are lost; the line
    // keeps its other two columns and an advance of 3.
    QTest::newRow("unreadable column skipped")
        << QStringLiteral("41 1.000 1 7f.zz.100000000.3") << 1 << true << C{0x7f, 3} << 3;
    QTest::newRow("empty column pieces dropped")
        << QStringLiteral("41 1.000 1 .7f..3.") << 1 << true << C{0x7f, 3} << 3;
    // A line needs at least three fields. The first is dropped, while the one for U+0042 stays,
    // hence a size of 1 without U+0041.
    QTest::newRow("two fields") << QStringLiteral("41 1.000\n42 1.000 1 1") << 1 << false << C{} << 0;
    // The leading space makes the first field empty, and the line is dropped rather than read from
    // the next field.
    QTest::newRow("empty first field") << QStringLiteral(" 41 1.000 1 1") << 0 << false << C{} << 0;
    QTest::newRow("not hexadecimal") << QStringLiteral("4g 1.000 1 1\nzz 1.000 1 1") << 0 << false << C{} << 0;
    // Cut to 32 bits this would be 0x41, so the row shows that the line is dropped and not
    // truncated to a capital A.
    QTest::newRow("wider than 32 bits") << QStringLiteral("100000041 1.000 1 1") << 0 << false << C{} << 0;
    QTest::newRow("good after bad") << QStringLiteral("xx\n41 1.000 1 1") << 1 << true << C{1} << 2;
}

void TestLEDBoardFont::parse()
{
    QFETCH(QString, table);
    QFETCH(int, size);
    QFETCH(bool, present);
    QFETCH(QList<quint32>, columns);
    QFETCH(int, advance);
    const LEDBoardFont::GlyphMap map = LEDBoardFont::parse(table);
    QCOMPARE(map.size(), size);
    QCOMPARE(map.contains(U'A'), present);
    // Rows without U+0041 carry only filler for columns and advance, so there is nothing more to
    // compare.
    if (!present)
        return;
    const Glyph &glyph = map.value(U'A');
    QCOMPARE(QList<quint32>(glyph.columns.begin(), glyph.columns.end()), columns);
    QCOMPARE(glyph.advance, advance);
    QCOMPARE(glyph.xOffset, 0);
}

// Runs with a QCoreApplication and no GUI, as the tests here handle only text and numbers.
QTEST_GUILESS_MAIN(TestLEDBoardFont)
#include "tst_ledboardfont.moc"

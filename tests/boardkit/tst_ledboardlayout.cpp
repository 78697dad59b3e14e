#include "LEDBoardLayout.h"

#include <QDir>
#include <QFile>
#include <QTest>

using LEDBoardLayout::Row;

namespace {

struct Grid
{
    std::vector<bool> dots;
    int rowCount = 4;

    int rows() const { return static_cast<int>(dots.size()) / LEDBoardLayout::cols; }
    bool lit(int column, int row) const { return dots[static_cast<size_t>(row) * LEDBoardLayout::cols + column]; }

    // Lit columns of the dot rows [top, bottom], in [left, right].
    QList<int> litColumns(int top, int bottom, int left = 0, int right = LEDBoardLayout::cols - 1) const
    {
        QList<int> columns;
        for (int c = left; c <= right; ++c) {
            for (int r = top; r <= bottom; ++r) {
                if (lit(c, r)) {
                    columns.append(c);
                    break;
                }
            }
        }
        return columns;
    }

    QString ascii(int top, int bottom, int left, int right) const
    {
        QString text;
        for (int r = top; r <= bottom; ++r) {
            for (int c = left; c <= right; ++c)
                text += lit(c, r) ? QLatin1Char('#') : QLatin1Char('.');
            text += QLatin1Char('\n');
        }
        return text;
    }
};

Grid layout(const QString &stopName, std::optional<QString> code, const QList<Row> &rows, int rowCount = 4,
            const QString &footerLeft = QString(), const QString &footerRight = QString())
{
    return {LEDBoardLayout::bitmap(stopName, code, rows, footerLeft, footerRight, rowCount), rowCount};
}

Row row(const QString &line, const QString &destination, const QString &minutes, bool marked = false)
{
    return {line, destination, minutes, marked};
}

// Compares a region with a committed ASCII picture ('#' lit, '.' unlit). On a
// mismatch the actual picture is written beside it as NAME.txt.fail.
void compareWithFixture(const Grid &grid, const QString &name, int top, int bottom, int left, int right)
{
    const QString path = QStringLiteral(VELBO_TEST_DATA_DIR "/boardkit/layout/%1.txt").arg(name);
    const QString actual = grid.ascii(top, bottom, left, right);
    QFile file(path);
    const QString expected = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    if (actual != expected) {
        QFile fail(path + QStringLiteral(".fail"));
        if (fail.open(QIODevice::WriteOnly))
            fail.write(actual.toUtf8());
        QFAIL(qPrintable(QStringLiteral("%1 differs; actual written to %1.fail\n%2").arg(path, actual)));
    }
}

} // namespace

class TestLEDBoardLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridSize_data();
    void gridSize();
    void negativeRowCountGivesEmptyBand();
    void noBadge_data();
    void noBadge();
    void badge_data();
    void badge();
    void shortLineNames();
    void wideLineName();
    void tooWideLineNameIsCut();
    void titleIsCutAtWholeGlyphs();
    void cutDestinationWithStar();
    void onlyRowCountRowsAreDrawn();
    void footerTexts();
};

void TestLEDBoardLayout::gridSize_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("ledRows");
    QTest::newRow("2") << 2 << 49;
    QTest::newRow("4") << 4 << 71;
    QTest::newRow("8") << 8 << 115;
    QTest::newRow("10, unclamped") << 10 << 137;
}

void TestLEDBoardLayout::gridSize()
{
    QFETCH(int, rowCount);
    QFETCH(int, ledRows);
    QCOMPARE(LEDBoardLayout::ledRows(rowCount), ledRows);
    const Grid grid = layout(QStringLiteral("A"), std::nullopt, {}, rowCount);
    QCOMPARE(grid.dots.size(), static_cast<size_t>(ledRows * 150));
    // The two rules always span columns 3 to 146.
    const int footer = 14 + 11 * rowCount;
    QCOMPARE(grid.litColumns(13, 13).size(), 144);
    QCOMPARE(grid.litColumns(footer, footer).first(), 3);
    QCOMPARE(grid.litColumns(footer, footer).last(), 146);
}

void TestLEDBoardLayout::negativeRowCountGivesEmptyBand()
{
    // Treated as no departure rows at all, never a huge allocation.
    const Grid grid = layout(QStringLiteral("A"), std::nullopt,
                             {row(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("1"))}, -3);
    QCOMPARE(grid.rows(), 27);
    QCOMPARE(grid.litColumns(14, 14).size(), 144); // the footer rule follows the header at once
}

void TestLEDBoardLayout::noBadge_data()
{
    QTest::addColumn<std::optional<QString>>("code");
    QTest::newRow("absent") << std::optional<QString>();
    QTest::newRow("empty") << std::optional<QString>(QString());
    QTest::newRow("spaces") << std::optional<QString>(QStringLiteral("   "));
    QTest::newRow("no glyphs") << std::optional<QString>(QStringLiteral("\U0001F68B\u6F22"));
}

void TestLEDBoardLayout::noBadge()
{
    QFETCH(std::optional<QString>, code);
    const Grid grid = layout(QStringLiteral("A"), code, {});
    // Only the title (from column 27) and the rule.
    QCOMPARE(grid.litColumns(0, 12, 0, 26), QList<int>());
    QCOMPARE(grid.litColumns(0, 12), (QList<int>{27, 28, 29, 30, 31}));
}

void TestLEDBoardLayout::badge_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("one letter, ring 5") << QStringLiteral("A") << QStringLiteral("badge-A");
    QTest::newRow("eight columns, ring 6") << QStringLiteral("12") << QStringLiteral("badge-12");
    QTest::newRow("eleven columns, no ring") << QStringLiteral("23") << QStringLiteral("badge-23");
}

void TestLEDBoardLayout::badge()
{
    QFETCH(QString, code);
    QFETCH(QString, fixture);
    const Grid grid = layout(QString(), code, {});
    compareWithFixture(grid, fixture, 0, 13, 0, 26);
}

void TestLEDBoardLayout::shortLineNames()
{
    // Names up to 17 columns keep the line column at 20: "1" ends on column
    // 19 and destinations start on column 27.
    const Grid grid = layout(QString(), std::nullopt, {row(QStringLiteral("1"), QStringLiteral("A"), QString())});
    QCOMPARE(grid.litColumns(14, 24, 0, 26), (QList<int>{18, 19}));
    QCOMPARE(grid.litColumns(14, 24, 27, 149), (QList<int>{27, 28, 29, 30, 31}));
    // The stem of the one stands on the capitals' rows 4 to 10 of its cell.
    for (int r = 16; r <= 22; ++r)
        QVERIFY(grid.lit(19, r));
    QVERIFY(!grid.lit(19, 15));
    QVERIFY(!grid.lit(19, 23));
}

void TestLEDBoardLayout::wideLineName()
{
    // "EAAAAAA" is 40 columns wide: the line column grows to 43 and the name
    // stays right-aligned, its last A ending on column 42.
    const Grid grid = layout(QString(), std::nullopt, {row(QStringLiteral("EAAAAAA"), QStringLiteral("A"), QString())});
    const QList<int> line = grid.litColumns(14, 24, 0, 49);
    QCOMPARE(line.first(), 3);
    QCOMPARE(line.last(), 42);
    QCOMPARE(grid.litColumns(14, 24, 43, 149).first(), 50);
}

void TestLEDBoardLayout::tooWideLineNameIsCut()
{
    // Eight A's (47 columns) pin the line column at 46: the name is set from
    // column 3 and cut to the seven whole glyphs before column 46, while the
    // other rows stay right-aligned on column 45.
    const Grid grid = layout(QString(), std::nullopt,
                             {row(QStringLiteral("AAAAAAAA"), QStringLiteral("A"), QString()),
                              row(QStringLiteral("1"), QStringLiteral("A"), QString())});
    const QList<int> first = grid.litColumns(14, 24, 0, 52);
    QCOMPARE(first.first(), 3);
    QCOMPARE(first.last(), 43);
    QCOMPARE(grid.litColumns(25, 35, 0, 52), (QList<int>{44, 45}));
    QCOMPARE(grid.litColumns(25, 35, 46, 149).first(), 53);
}

void TestLEDBoardLayout::titleIsCutAtWholeGlyphs()
{
    // From column 27, twenty A's fit (the last ends on column 145).
    const Grid grid = layout(QString(30, QLatin1Char('A')), std::nullopt, {});
    const QList<int> title = grid.litColumns(0, 12);
    QCOMPARE(title.first(), 27);
    QCOMPARE(title.last(), 145);
    QCOMPARE(title.size(), 100);
}

void TestLEDBoardLayout::cutDestinationWithStar()
{
    // Minutes "1" (2 wide) and the mark (5 + 3) leave the destination up to
    // column 133: seventeen A's, ending on 127; the star follows on 131.
    const QString longName(30, QLatin1Char('A'));
    const Grid grid = layout(QString(), std::nullopt,
                             {row(QStringLiteral("1"), longName, QStringLiteral("1"), true),
                              row(QStringLiteral("1"), longName, QStringLiteral("1"), false)});
    const QList<int> marked = grid.litColumns(14, 24, 27, 149);
    QCOMPARE(marked.size(), 17 * 5 + 5 + 2);
    QCOMPARE(marked[17 * 5 - 1], 127);
    QCOMPARE(marked[17 * 5], 131);
    QCOMPARE(marked.mid(marked.size() - 2), (QList<int>{145, 146}));
    compareWithFixture(grid, QStringLiteral("marked-row"), 14, 24, 120, 149);

    // Unmarked, the same name runs on to the whole glyph before column 141.
    const QList<int> plain = grid.litColumns(25, 35, 27, 140);
    QCOMPARE(plain.last(), 139);
}

void TestLEDBoardLayout::onlyRowCountRowsAreDrawn()
{
    const QList<Row> rows{row(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("1")),
                          row(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("1")),
                          row(QStringLiteral("AAAAAAAA"), QStringLiteral("A"), QStringLiteral("1"))};
    const Grid two = layout(QString(), std::nullopt, rows, 2);
    // The third row's wide name would have moved the line column.
    QCOMPARE(two.litColumns(14, 24, 0, 26), (QList<int>{18, 19}));
    QCOMPARE(two.litColumns(36, 36).size(), 144); // footer rule at 11 x 2 + 14

    const Grid eight = layout(QString(), std::nullopt, rows.mid(0, 2), 8);
    QCOMPARE(eight.rows(), 115);
    QCOMPARE(eight.litColumns(36, 101), QList<int>());
    QCOMPARE(eight.litColumns(102, 102).size(), 144);
}

void TestLEDBoardLayout::footerTexts()
{
    const Grid grid = layout(QString(), std::nullopt, {}, 2, QString(30, QLatin1Char('A')), QStringLiteral("11"));
    // The footer's text box starts on row 38; the clock ends on column 146
    // and the date is cut before column 143 - width("11") = 138.
    const QList<int> footer = grid.litColumns(38, 48);
    QCOMPARE(footer.first(), 4);
    QCOMPARE(footer.mid(footer.size() - 4), (QList<int>{142, 143, 145, 146}));
    const QList<int> date = grid.litColumns(38, 48, 0, 140);
    QCOMPARE(date.last(), 4 + 6 * 22 - 2);
}

QTEST_APPLESS_MAIN(TestLEDBoardLayout)
#include "tst_ledboardlayout.moc"

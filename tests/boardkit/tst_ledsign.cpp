#include "LEDBoardFont.h"
#include "LEDSign.h"
#include "PixelProbe.h"

#include <QTest>

namespace {

// The centre of the sign's dot at grid column c and row r (from the top).
QPointF dotCentre(int column, int row, int rows, double pitch)
{
    return {(column + 0.5) * pitch, (rows - row - 0.5) * pitch};
}

// First column of the glyph with the given cell row lit, or -1.
int columnWithRow(char32_t scalar, int cellRow)
{
    const LEDBoardFont::Glyph *glyph = LEDBoardFont::glyph(scalar);
    if (!glyph)
        return -1;
    for (size_t j = 0; j < glyph->columns.size(); ++j) {
        if (glyph->columns[j] & (1u << cellRow))
            return static_cast<int>(j);
    }
    return -1;
}

const QColor background(8, 8, 8);
const QColor unlit(29, 29, 29);

} // namespace

class TestLEDSign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizes_data();
    void sizes();
    void textWithoutDotsHasNoPicture_data();
    void textWithoutDotsHasNoPicture();
    void pixelSizeIsRoundedUp();
    void framedSign();
    void bareSignIsOnlyLitDots();
    void cellRowsOutsideTheSign();
};

void TestLEDSign::sizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bare");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("empty framed") << QString() << false << QSizeF(12 * 2.0, 17 * 2.0);
    QTest::newRow("empty bare") << QString() << true << QSizeF(0, 13 * 2.0);
    QTest::newRow("12 framed") << QStringLiteral("12") << false << QSizeF(20 * 2.0, 17 * 2.0);
    QTest::newRow("12 bare") << QStringLiteral("12") << true << QSizeF(8 * 2.0, 13 * 2.0);
}

void TestLEDSign::sizes()
{
    QFETCH(QString, text);
    QFETCH(bool, bare);
    QFETCH(QSizeF, size);
    QCOMPARE(LEDSign::size(text, 2.0, bare), size);
}

void TestLEDSign::textWithoutDotsHasNoPicture_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("no glyphs") << QStringLiteral("\U0001F68B");
}

void TestLEDSign::textWithoutDotsHasNoPicture()
{
    QFETCH(QString, text);
    QVERIFY(LEDSign::image(text, LEDSign::amber(), 1.75, 2, false).isNull());
    QVERIFY(LEDSign::image(text, LEDSign::amber(), 1.75, 2, true).isNull());
}

void TestLEDSign::pixelSizeIsRoundedUp()
{
    // "1" is 2 dots wide: 14 x 17 dots of 1.75 points at 1.5 pixels per point.
    const QImage sign = LEDSign::image(QStringLiteral("1"), LEDSign::amber(), 1.75, 1.5, false);
    QCOMPARE(sign.size(), QSize(37, 45));
}

void TestLEDSign::framedSign()
{
    const double pitch = 2;
    const double scale = 10;
    const PixelProbe probe(LEDSign::image(QStringLiteral("1"), LEDSign::amber(), pitch, scale, false), scale);
    // The stem of the one: cell rows 4 to 10 of its second column, on grid
    // rows 5 to 11 of column 7.
    for (int row = 5; row <= 11; ++row)
        VELBO_COMPARE_COLOR(probe.at(dotCentre(7, row, 17, pitch)), QColor(255, 158, 36), 2);
    VELBO_COMPARE_COLOR(probe.at(dotCentre(7, 12, 17, pitch)), unlit, 2);
    VELBO_COMPARE_COLOR(probe.at(dotCentre(0, 0, 17, pitch)), unlit, 2);
    // The plate shows in the gap between the first two columns and rows.
    VELBO_COMPARE_COLOR(probe.at(2.0, 2.0), background, 2);
}

void TestLEDSign::bareSignIsOnlyLitDots()
{
    const double pitch = 2;
    const double scale = 10;
    const QColor green(40, 200, 60);
    const QImage sign = LEDSign::image(QStringLiteral("1"), green, pitch, scale, true);
    const PixelProbe probe(sign, scale);
    // Stem on grid rows 3 to 9 of column 1; everything else is transparent.
    VELBO_COMPARE_COLOR(probe.at(dotCentre(1, 3, 13, pitch)), green, 2);
    VELBO_COMPARE_COLOR(probe.at(dotCentre(1, 9, 13, pitch)), green, 2);
    VELBO_COMPARE_COLOR(probe.at(dotCentre(1, 10, 13, pitch)), QColor(0, 0, 0, 0), 0);
    VELBO_COMPARE_COLOR(probe.at(dotCentre(0, 0, 13, pitch)), QColor(0, 0, 0, 0), 0);
    VELBO_COMPARE_COLOR(probe.at(2.0, 2.0), QColor(0, 0, 0, 0), 0);
}

void TestLEDSign::cellRowsOutsideTheSign()
{
    // The top of the ring over U+016E sits on cell row 0, which no sign
    // shows; a cedilla's cell row 13 is shown.
    const double pitch = 2;
    const double scale = 4;
    const int ring = columnWithRow(U'\u016E', 0);
    QVERIFY(ring >= 0);
    const PixelProbe framed(LEDSign::image(QStringLiteral("\u016E"), LEDSign::amber(), pitch, scale, false), scale);
    VELBO_COMPARE_COLOR(framed.at(dotCentre(6 + ring, 1, 17, pitch)), unlit, 2);

    const int cedilla = columnWithRow(U'\u00E7', 13);
    QVERIFY(cedilla >= 0);
    const PixelProbe bare(LEDSign::image(QStringLiteral("\u00E7"), LEDSign::amber(), pitch, scale, true), scale);
    VELBO_COMPARE_COLOR(bare.at(dotCentre(cedilla, 12, 13, pitch)), QColor(255, 158, 36), 2);
}

QTEST_MAIN(TestLEDSign)
#include "tst_ledsign.moc"

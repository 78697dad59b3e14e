/*
 * Checks the painted departure board against its dot grid. Points are measured from the lower left
 * corner with y upwards, and dotCentre turns a grid position into such a point, which PixelProbe
 * reads from the picture BoardRenderer made at the same scale. The lit dots are held against
 * LEDBoardLayout's bitmap, and the dot painter itself against QPainter's antialiased squares.
 */
#include "BoardRenderer.h"
#include "DotMatrixPainter.h"
#include "LEDBoardLayout.h"
#include "PixelProbe.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

namespace {

// The centre of the dot of grid row r (from the top) and column c, in points.
QPointF dotCentre(int column, int row, int rowCount)
{
    // The grid begins 8 points inside the board with a pitch of 1.56, and 0.78 leads to the middle
    // of a cell. Rows count from the top but y from the bottom: with 4 rows, dot (0, 0) is at x
    // 8.78 and y 126.76 - 8 - 0.78 = 117.98.
    const double height = BoardRenderer::size(rowCount).height();
    return {8 + 1.56 * column + 0.78, height - 8 - 1.56 * row - 0.78};
}

BoardContent emptyContent(int rowCount)
{
    return BoardContent(QString(), std::nullopt, {}, QString(), QString(), rowCount);
}

const QColor housing(18, 18, 18);
const QColor edge(82, 82, 82);
const QColor panel(5, 5, 5);
const QColor unlit(29, 29, 29);
const QColor lit(255, 252, 237);

} // namespace

class TestBoardRenderer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizes_data();
    void sizes();
    void pixelSizeIsTruncated_data();
    void pixelSizeIsTruncated();
    void tooSmallScaleGivesNoPicture();
    void emptyBoardShowsDimDotsAndRules();
    void assignedRowCountIsDrawnAsGiven();
    void litDotsFollowTheLayout();
    void dotsMatchRasterizedSquares_data();
    void dotsMatchRasterizedSquares();
};

void TestBoardRenderer::sizes_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<double>("height");
    // A board of n rows has 11 n + 27 dot rows: for n = 2 that is 49, and 49 x 1.56 + 16 = 92.44.
    QTest::newRow("2") << 2 << 92.44;
    QTest::newRow("4") << 4 << 126.76;
    QTest::newRow("8") << 8 << 195.4;
}

void TestBoardRenderer::sizes()
{
    QFETCH(int, rowCount);
    QFETCH(double, height);
    QCOMPARE(BoardRenderer::size(rowCount).width(), 250.0);
    QVERIFY(qFuzzyCompare(BoardRenderer::size(rowCount).height(), height));
}

void TestBoardRenderer::pixelSizeIsTruncated_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("pixels");
    // 126.76 x 2 = 253.52 must become 253; rounding would give 254.
    QTest::newRow("4 rows at 2") << 4 << 2.0 << QSize(500, 253);
    QTest::newRow("4 rows at 1") << 4 << 1.0 << QSize(250, 126);
    QTest::newRow("2 rows at 3") << 2 << 3.0 << QSize(750, 277);
    QTest::newRow("8 rows at 1.5") << 8 << 1.5 << QSize(375, 293);
}

void TestBoardRenderer::pixelSizeIsTruncated()
{
    QFETCH(int, rowCount);
    QFETCH(double, scale);
    QFETCH(QSize, pixels);
    QCOMPARE(BoardRenderer::image(emptyContent(rowCount), scale).size(), pixels);
}

void TestBoardRenderer::tooSmallScaleGivesNoPicture()
{
    // At 0.003 the width of 0.75 pixels truncates to 0 and the image is null; at 0.01 a picture of
    // 2 x 1 pixels remains.
    QVERIFY(BoardRenderer::image(emptyContent(4), 0.003).isNull());
    QVERIFY(!BoardRenderer::image(emptyContent(4), 0.01).isNull());
}

void TestBoardRenderer::emptyBoardShowsDimDotsAndRules()
{
    const double scale = 4;
    const PixelProbe probe(BoardRenderer::image(emptyContent(4), scale), scale);
    VELBO_COMPARE_COLOR(probe.at(3, 3), housing, 2);
    VELBO_COMPARE_COLOR(probe.at(0.5, 60), edge, 2);
    VELBO_COMPARE_COLOR(probe.at(7, 60), panel, 2);
    for (int row : {0, 12, 14, 70}) {
        for (int column : {0, 75, 149})
            VELBO_COMPARE_COLOR(probe.at(dotCentre(column, row, 4)), unlit, 2);
    }
    // The header rule is dot row 13 and the footer rule 11 x 4 + 14 = 58. Both run from column 3
    // to column 146, so their outer neighbours stay dim.
    for (int row : {13, 58}) {
        VELBO_COMPARE_COLOR(probe.at(dotCentre(2, row, 4)), unlit, 2);
        VELBO_COMPARE_COLOR(probe.at(dotCentre(3, row, 4)), lit, 2);
        VELBO_COMPARE_COLOR(probe.at(dotCentre(146, row, 4)), lit, 2);
        VELBO_COMPARE_COLOR(probe.at(dotCentre(147, row, 4)), unlit, 2);
    }
}

void TestBoardRenderer::assignedRowCountIsDrawnAsGiven()
{
    BoardContent content = emptyContent(8);
    // Assigned afterwards, as the constructor would have cut 10 down to 8.
    content.rowCount = 10;
    const double scale = 2;
    const QImage picture = BoardRenderer::image(content, scale);
    QCOMPARE(picture.height(), static_cast<int>((137 * 1.56 + 16) * scale));
    const PixelProbe probe(picture, scale);
    VELBO_COMPARE_COLOR(probe.at(dotCentre(3, 124, 10)), lit, 2); // footer rule at 11 x 10 + 14
}

void TestBoardRenderer::litDotsFollowTheLayout()
{
    const BoardContent content(QStringLiteral("Šumavská"), QStringLiteral("A"),
                               {{QStringLiteral("10"), QStringLiteral("Sídliště Řepy"), QStringLiteral("<1"), true}},
                               QStringLiteral("čtvrtek"), QStringLiteral("15:35"), 3);
    const double scale = 3;
    const PixelProbe probe(BoardRenderer::image(content, scale), scale);
    // The same content laid out without painting: one flag per dot, row after row from the top,
    // 150 to a row.
    const std::vector<bool> dots =
        LEDBoardLayout::bitmap(content.stopName, content.platformCode,
                               {{content.rows[0].line, content.rows[0].destination, content.rows[0].minutes, true}},
                               content.footerLeft, content.footerRight, 3);
    const int rows = LEDBoardLayout::ledRows(3);
    int mismatches = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 150; ++c) {
            const QColor want = dots[static_cast<size_t>(r) * 150 + c] ? lit : unlit;
            if (!PixelProbe::near(probe.at(dotCentre(c, r, 3)), want, 2))
                ++mismatches;
        }
    }
    QCOMPARE(mismatches, 0);
}

void TestBoardRenderer::dotsMatchRasterizedSquares_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("2") << 2.0;
    QTest::newRow("2.5") << 2.5;
    QTest::newRow("4") << 4.0;
}

void TestBoardRenderer::dotsMatchRasterizedSquares()
{
    // The direct dot painter must give the picture an antialiasing rasterizer
    // gives for the same squares, within a level or two of rounding.
    QFETCH(double, scale);
    const int columns = 20;
    const int rows = 9;
    const double height = rows * 1.56 + 16;
    QImage direct(static_cast<int>(60 * scale), static_cast<int>(height * scale), QImage::Format_ARGB32_Premultiplied);
    direct.fill(QColor(5, 5, 5));
    // Copied after the fill, so both pictures start from the same background.
    QImage reference = direct;

    // Each square of 1.2792 is centred in its 1.56 cell, hence the start at 8 + (1.56 - 1.2792) /
    // 2 = 8.1404. The predicate leaves gaps, so unpainted dots are compared as well.
    DotMatrixPainter(direct, {columns, rows, 8.1404, 8.1404, 1.56, 1.2792, scale})
        .paint([](int c, int r) { return (c + r) % 3 != 0; }, qRgb(29, 29, 29));
    {
        QPainter painter(&reference);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the bottom edge and turns y upwards; the rows - 1 - r below then
        // puts row 0 at the top.
        painter.translate(0, reference.height());
        painter.scale(scale, -scale);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if ((c + r) % 3 != 0)
                    painter.fillRect(QRectF(8.1404 + 1.56 * c, 8.1404 + 1.56 * (rows - 1 - r), 1.2792, 1.2792),
                                     QColor(29, 29, 29));
            }
        }
    }
    int worst = 0;
    for (int y = 0; y < direct.height(); ++y) {
        // Background and dots are both grey, so the red channel can speak for all three.
        for (int x = 0; x < direct.width(); ++x)
            worst = std::max(worst, std::abs(qRed(direct.pixel(x, y)) - qRed(reference.pixel(x, y))));
    }
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("largest difference %1 levels").arg(worst)));
}

QTEST_MAIN(TestBoardRenderer)
#include "tst_boardrenderer.moc"

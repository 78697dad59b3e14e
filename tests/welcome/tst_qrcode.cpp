/*
 * Checks the QR code from its module matrix to the finished picture. QRCodeView::modules() turns
 * text into a square of dark and light modules, whose size and corner patterns are tested
 * directly. The tile() helper paints such a matrix through QRCodeView::paint(), and the drawing
 * tests compare its pixels with the matrix or hand the saved picture to the zbarimg program, which
 * must read the same text back.
 */
#include "MissingTool.h"
#include "QRCodeView.h"
#include "WorkProgress.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tile as the phone step draws it: the code in a square, a white margin
// around it, at two pixels per point.
QImage tile(const QRCodeView::Modules &modules, double side = 112, double margin = 12)
{
    // With the default sizes this is (112 + 24) * 2 = 272 pixels a side.
    const int pixels = int((side + 2 * margin) * 2);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Scaling comes first so that the margin and the side are both in points: a margin of 12
    // becomes 24 pixels.
    painter.scale(2, 2);
    painter.translate(margin, margin);
    QRCodeView::paint(painter, modules, side);
    return image;
}

// The whole 7 x 7 square must lie inside the matrix, since the modules are read without a range
// check here; matrixShape() compares the sizes before it calls this.
bool finderAt(const QRCodeView::Modules &m, int top, int left)
{
    // Dark ring of 7, light ring of 5, dark core of 3.
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The larger of the two distances from the centre numbers the square rings: 0 and 1
            // are the core, 2 the light ring, 3 the dark outer one.
            const int ring = std::max(std::abs(y - 3), std::abs(x - 3));
            const bool dark = ring != 2;
            if (m.at(top + y).at(left + x) != dark)
                return false;
        }
    }
    return true;
}

} // namespace

class TestQRCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matrixShape_data();
    void matrixShape();
    void emptyTextGivesNoMatrix();
    void emptyMatrixLeavesTheTileWhite();
    void modulesAreSquaresOfTheSideOverN();
    void tileDecodesBack_data();
    void tileDecodesBack();
};

void TestQRCode::matrixShape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");

    // Level M: 20 bytes fit version 2, 60 bytes version 4.
    QTest::newRow("page address") << QStringLiteral("https://velbo.app/app") << 25;
    // A code of version v is 17 + 4v modules wide, so version 4 gives 33. The Czech row below has
    // 27 characters but 29 bytes, as Ž and é take two each; that is beyond version 2 and gives
    // version 3, 29 wide.
    QTest::newRow("sixty bytes") << QString(60, u'a') << 33;
    QTest::newRow("Czech letters, as UTF-8") << QStringLiteral("Živé odjezdy v kapse: Velbo") << 29;
}

void TestQRCode::matrixShape()
{
    QFETCH(QString, text);
    QFETCH(int, width);

    const QRCodeView::Modules m = QRCodeView::modules(text);
    QCOMPARE(m.size(), width);
    for (const auto &row : m)
        QCOMPARE(row.size(), width);
    QVERIFY(finderAt(m, 0, 0));
    QVERIFY(finderAt(m, 0, width - 7));
    QVERIFY(finderAt(m, width - 7, 0));
    // The corner without a finder pattern is not one.
    QVERIFY(!finderAt(m, width - 7, width - 7));
}

void TestQRCode::emptyTextGivesNoMatrix()
{
    QVERIFY(QRCodeView::modules(QString()).isEmpty());
}

void TestQRCode::emptyMatrixLeavesTheTileWhite()
{
    const QImage image = tile({});
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
}

void TestQRCode::modulesAreSquaresOfTheSideOverN()
{
    const QRCodeView::Modules m = QRCodeView::modules(QStringLiteral("https://velbo.app/app"));
    const qsizetype n = m.size();
    // Without a margin the picture is the code alone, 224 pixels wide, so pixel positions follow
    // from module positions directly.
    const QImage image = tile(m, 112, 0);
    // For 25 modules a cell is 8.96 pixels, not a whole number. Sampling centres keeps clear of
    // the blended edges: the last module is read at 24.5 * 8.96, pixel 219.
    const double cell = 2 * 112.0 / double(n);
    // The centre of every module is black exactly where the module is dark.
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = 0; j < n; ++j) {
            const QRgb pixel = image.pixel(int((double(j) + 0.5) * cell), int((double(i) + 0.5) * cell));
            QCOMPARE(qGray(pixel) < 128, m.at(i).at(j));
        }
    }
    // The code reaches the square's far corner and no further.
    QCOMPARE(qGray(image.pixel(image.width() - 1, image.height() - 1)) < 128, m.last().last());
}

void TestQRCode::tileDecodesBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("page address") << QStringLiteral("https://velbo.app/app");
    QTest::newRow("version 4") << QStringLiteral("https://velbo.app/app?from=onboarding&lang=cs&v=1.0.0");
}

void TestQRCode::tileDecodesBack()
{
    QFETCH(QString, text);

    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        VELBO_MISSING_TOOL("zbarimg is not installed (package zbar-tools)");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tile.png"));
    QVERIFY(tile(QRCodeView::modules(text)).save(file));
    QProcess zbar;
    zbar.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    QVERIFY(zbar.waitForFinished(WorkProgress::hungMs));
    // zbarimg exits with a non-zero code when it finds no symbol in the picture.
    QCOMPARE(zbar.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), text);
}

QTEST_MAIN(TestQRCode)
#include "tst_qrcode.moc"

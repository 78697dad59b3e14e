/*
 * Checks VehicleGreying::greyed() by running small pictures built in memory through it and reading
 * pixels back. The table-driven tests take one-colour pictures from filled() and compare the
 * result with worked-out colours, across strengths and image formats. A separate sweep builds a
 * picture of varied hues and alphas to check that the premultiplied data stays valid. No state is
 * shared between the tests, so each can run alone or in any order.
 */
#include "PixelProbe.h"
#include "VehicleGreying.h"

#include <QTest>

#include <algorithm>

namespace {

QImage filled(const QColor &colour, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    // Seven wide: pixels in groups and a remainder.
    QImage image(7, 3, format);
    // fill() converts to the image's format: in premultiplied ARGB, red at alpha 128 is stored as
    // (128, 0, 0, 128).
    image.fill(colour);
    return image;
}

} // namespace

class TestVehicleGreying : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colours_data();
    void colours();
    void alphaIsKeptExactly();
    void pictureKeepsItsShape_data();
    void pictureKeepsItsShape();
    void nullStaysNull();
};

void TestVehicleGreying::colours_data()
{
    // Expected values worked out in linear light: sRGB decoded, the colour
    // moved to a tenth of its distance from its Rec. 709 luma, less 0.04,
    // encoded again.
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("brightness");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("15T red turns a warm grey") << QColor(216, 18, 31) << 0.1 << -0.04 << QColor(113, 88, 88) << 1;
    QTest::newRow("cream stays light") << QColor(243, 231, 195) << 0.1 << -0.04 << QColor(227, 226, 223) << 1;
    // Traced: luma 0.2126, so red becomes 0.2126 + 0.1 * 0.7874 - 0.04 = 0.251, encoded as 137;
    // green and blue become 0.9 * 0.2126 - 0.04 = 0.151, encoded as 108.
    QTest::newRow("red") << QColor(255, 0, 0) << 0.1 << -0.04 << QColor(137, 108, 108) << 1;
    QTest::newRow("half-transparent red keeps its alpha")
        << QColor(255, 0, 0, 128) << 0.1 << -0.04 << QColor(137, 108, 108, 128) << 2;
    // Tolerance 2 in the row above: at alpha 128 a premultiplied component has 129 levels, so one
    // step is about 2 after dividing the alpha out.
    QTest::newRow("green") << QColor(0, 255, 0) << 0.1 << -0.04 << QColor(204, 218, 204) << 1;
    QTest::newRow("white a touch darker") << QColor(255, 255, 255) << 0.1 << -0.04 << QColor(250, 250, 250) << 1;
    QTest::newRow("black clamps at 0") << QColor(0, 0, 0) << 0.1 << -0.04 << QColor(0, 0, 0) << 0;
    QTest::newRow("transparent stays transparent") << QColor(0, 0, 0, 0) << 0.1 << -0.04 << QColor(0, 0, 0, 0) << 0;
    QTest::newRow("brighter clamps at 1") << QColor(250, 250, 250) << 1.0 << 0.5 << QColor(255, 255, 255) << 0;
    QTest::newRow("saturation 1, brightness 0 changes nothing")
        << QColor(200, 100, 30, 200) << 1.0 << 0.0 << QColor(200, 100, 30, 200) << 1;
    QTest::newRow("saturation 0 is the luma") << QColor(0, 0, 255) << 0.0 << 0.0 << QColor(76, 76, 76) << 1;
}

void TestVehicleGreying::colours()
{
    QFETCH(QColor, colour);
    QFETCH(double, saturation);
    QFETCH(double, brightness);
    QFETCH(QColor, expected);
    QFETCH(int, tolerance);
    const QImage grey = VehicleGreying::greyed(filled(colour), saturation, brightness);
    // Pixel 1 lies in a group and pixel 6 in the remainder, whether groups hold two or four.
    for (int x : {1, 6}) {
        const QColor got = grey.pixelColor(x, 1);
        VELBO_COMPARE_COLOR(got, expected, tolerance);
        // Alpha is compared exactly, even where the colour may be off by 2.
        QCOMPARE(got.alpha(), expected.alpha());
    }
}

void TestVehicleGreying::alphaIsKeptExactly()
{
    // Every alpha with a spread of colours: alpha stays bit for bit and the
    // result is valid premultiplied data (no component above alpha).
    QImage picture(257, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = QColor::fromHsv((x * 37 + y * 45) % 360, 255 - y * 20, 255 - (x % 7) * 30, x % 256);
            // setPixel() stores the word as given in this format, so it has to be premultiplied
            // first.
            picture.setPixel(x, y, qPremultiply(colour.rgba()));
        }
    }
    for (double brightness : {-0.04, 0.3, -0.3}) {
        const QImage grey = VehicleGreying::greyed(picture, 0.1, brightness);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = grey.pixel(x, y);
                QCOMPARE(qAlpha(p), qAlpha(picture.pixel(x, y)));
                QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
            }
        }
    }
    // Drained of colour: what was vivid is now close to grey.
    const QImage grey = VehicleGreying::greyed(picture);
    // Column 255 of row 0 is opaque, hue 75, full saturation, value 165: its components were 165
    // apart before greying.
    const QColor c = grey.pixelColor(255, 0);
    QVERIFY(std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) <= 26);
}

void TestVehicleGreying::pictureKeepsItsShape_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("premultiplied ARGB") << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("straight ARGB") << int(QImage::Format_ARGB32);
    QTest::newRow("RGBA bytes") << int(QImage::Format_RGBA8888);
}

void TestVehicleGreying::pictureKeepsItsShape()
{
    QFETCH(int, format);
    QImage picture = filled(QColor(255, 0, 0, 128), QImage::Format(format));
    picture.setDevicePixelRatio(2.5);
    // Called without strengths, yet expected to match the half-transparent red row of
    // colours_data(): this pins the defaults to 0.1 and -0.04.
    const QImage grey = VehicleGreying::greyed(picture);
    QCOMPARE(grey.size(), picture.size());
    QCOMPARE(grey.devicePixelRatio(), 2.5);
    QVERIFY(grey.hasAlphaChannel());
    VELBO_COMPARE_COLOR(grey.pixelColor(3, 2), QColor(137, 108, 108, 128), 2);
    // The input is left as it was.
    VELBO_COMPARE_COLOR(picture.pixelColor(3, 2), QColor(255, 0, 0, 128), 1);
}

void TestVehicleGreying::nullStaysNull()
{
    QVERIFY(VehicleGreying::greyed(QImage()).isNull());
}

QTEST_GUILESS_MAIN(TestVehicleGreying)
#include "tst_vehiclegreying.moc"

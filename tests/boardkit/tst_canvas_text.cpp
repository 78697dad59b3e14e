#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"
#include "canvas/TextPainter.h"
#include "PixelProbe.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

#include <cmath>
#include <future>
#include <vector>

using Canvas::Context;
using Canvas::FontWeight;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Ink bounds in y-up pixels (left, bottom, right, top), or a null rect.
QRect inkOf(const QImage &image)
{
    int x0 = image.width(), x1 = -1, y0 = image.height(), y1 = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 40) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0)
        return {};
    return QRect(QPoint(x0, image.height() - 1 - y1), QPoint(x1, image.height() - 1 - y0));
}

// Paints a centred text in a picture of w x h metres at `ppm` pixels per metre.
QImage paint(const QString &text, FontWeight weight, QPointF centre, double k, std::optional<double> maxWidth,
             bool mirroredPicture, bool flipBack, double w = 4, double h = 1, double ppm = 100, bool fixedScale = false)
{
    QImage image = *Canvas::Bitmap::create(int(w * ppm), int(h * ppm));
    Context ctx(image, ppm);
    if (mirroredPicture) {
        ctx.translate(w, 0);
        ctx.scale(-1, 1);
    }
    Canvas::paintCentredText(ctx, text, weight, Qt::black, centre, k, maxWidth, flipBack, fixedScale);
    return image;
}

} // namespace

class TestCanvasText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void weightsAreDifferentFaces();
    void lineMeasures();
    void scaleRule_data();
    void scaleRule();
    void textIsCentredAndUpright();
    void mirroredPictureStillReadsLeftToRight();
    void longTextShrinksToMaxWidth();
    void fixedScaleIgnoresWidth();
    void invalidScaleIsSkipped();
    void workerThreadsPaintTheSame();
};

void TestCanvasText::initTestCase()
{
    QVERIFY(Canvas::Fonts::ensureRegistered());
}

void TestCanvasText::weightsAreDifferentFaces()
{
    const QString text = QStringLiteral("22  Sídliště Řepy 9054");
    double previous = 0;
    for (FontWeight w : {FontWeight::Regular, FontWeight::Medium, FontWeight::Semibold, FontWeight::Bold,
                         FontWeight::Heavy, FontWeight::Black}) {
        const Canvas::TextLine line(text, w, Qt::black);
        QVERIFY(line.isValid());
        // Inter widens with every weight; a synthesised bold would not.
        QVERIFY2(line.width() > previous + 0.5,
                 qPrintable(QStringLiteral("%1 after %2").arg(line.width()).arg(previous)));
        previous = line.width();
        QCOMPARE(QFontInfo(Canvas::Fonts::font(w)).weight(), Canvas::Fonts::numericWeight(w));
        QCOMPARE(QFontInfo(Canvas::Fonts::font(w)).family(), QStringLiteral("Inter"));
    }
}

void TestCanvasText::lineMeasures()
{
    const Canvas::TextLine line(QStringLiteral("15"), FontWeight::Bold, Qt::white);
    // Inter's ascender and descender at 20 points.
    QVERIFY(std::abs(line.ascent() - 19.375) < 0.05);
    QVERIFY(std::abs(line.descent() - 4.83) < 0.05);
    QCOMPARE(line.leading(), 0.0);
    QVERIFY(line.width() > 10 && line.width() < 30);

    // Trailing spaces count: the empty destination is still two spaces wide.
    const Canvas::TextLine spaces(QStringLiteral("  "), FontWeight::Heavy, Qt::white);
    QVERIFY(spaces.isValid());
    QVERIFY(spaces.width() > 5);
    QVERIFY(Canvas::TextLine(QStringLiteral("10  "), FontWeight::Heavy, Qt::white).width()
            > Canvas::TextLine(QStringLiteral("10"), FontWeight::Heavy, Qt::white).width() + 5);
}

void TestCanvasText::scaleRule_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<std::optional<double>>("maxWidth");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<double>("scale");
    QTest::newRow("fits") << 100.0 << std::optional<double>(1.2) << false << 0.0085;
    QTest::newRow("exactly fits") << 100.0 << std::optional<double>(0.85) << false << 0.0085;
    QTest::newRow("too wide") << 200.0 << std::optional<double>(1.2) << false << 0.006;
    QTest::newRow("no limit") << 1000.0 << std::optional<double>() << false << 0.0085;
    QTest::newRow("fixed scale") << 1000.0 << std::optional<double>(1.2) << true << 0.0085;
}

void TestCanvasText::scaleRule()
{
    QFETCH(double, width);
    QFETCH(std::optional<double>, maxWidth);
    QFETCH(bool, fixed);
    QFETCH(double, scale);
    QVERIFY(qFuzzyCompare(Canvas::centredTextScale(width, 0.0085, maxWidth, fixed), scale));
}

void TestCanvasText::textIsCentredAndUpright()
{
    // "T": its bar is the top of the ink. Centred on (2, 0.5) at 0.01 m per point.
    const QImage image = paint(QStringLiteral("T"), FontWeight::Heavy, {2, 0.5}, 0.01, std::nullopt, false, false);
    const QRect ink = inkOf(image);
    QVERIFY(!ink.isNull());
    QVERIFY2(std::abs((ink.left() + ink.right()) / 2.0 - 200) <= 2, qPrintable(QString::number(ink.left())));
    // The box (ascent + descent = 24.2 px) is centred on y 50 px: the baseline
    // at 50 - 12.1 + 4.83 = 42.7 px and the cap height 14.5 px above it.
    const int low = ink.top(), high = ink.bottom(); // y-up rows
    QVERIFY2(std::abs(low - 43) <= 1 && std::abs(high - 57) <= 1,
             qPrintable(QStringLiteral("%1 %2").arg(low).arg(high)));

    // Upright: the T's bar is at the top of its ink, the stem alone below.
    const auto rowWidth = [&](int yUp) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, image.height() - 1 - yUp)) > 128;
        return n;
    };
    QVERIFY2(rowWidth(high - 1) > 2 * rowWidth(low + 1),
             qPrintable(QStringLiteral("%1 vs %2").arg(rowWidth(high - 1)).arg(rowWidth(low + 1))));
}

void TestCanvasText::mirroredPictureStillReadsLeftToRight()
{
    // A mirrored picture centres the text on the mirrored anchor and flips the
    // glyphs back: the picture's text equals the unmirrored one moved over.
    const QString text = QStringLiteral("9 Řepy");
    const QImage plain = paint(text, FontWeight::Bold, {1.0, 0.5}, 0.01, std::nullopt, false, false);
    const QImage mirrored = paint(text, FontWeight::Bold, {3.0, 0.5}, 0.01, std::nullopt, true, true);
    const QImage unflipped = paint(text, FontWeight::Bold, {3.0, 0.5}, 0.01, std::nullopt, true, false);
    QCOMPARE(inkOf(mirrored).size(), inkOf(plain).size());
    // Anchor (3.0 in the mirrored frame) lands at x 1.0 of the picture.
    const QRect a = inkOf(plain), b = inkOf(mirrored);
    QVERIFY(std::abs(a.left() - b.left()) <= 1);
    int same = 0, flipped = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = a.left(); x <= a.right(); ++x) {
            const bool p = qAlpha(plain.pixel(x, y)) > 128;
            same += p != (qAlpha(mirrored.pixel(x + b.left() - a.left(), y)) > 128);
            flipped += p != (qAlpha(unflipped.pixel(x, y)) > 128);
        }
    }
    QVERIFY2(same <= 4, qPrintable(QString::number(same)));
    QVERIFY2(flipped > 50, qPrintable(QString::number(flipped))); // without the flip back it reads backwards
}

void TestCanvasText::longTextShrinksToMaxWidth()
{
    const QString text = QStringLiteral("22  Nádraží Braník, Libuš a Modřany");
    const QImage image = paint(text, FontWeight::Heavy, {2, 0.5}, 0.0085, 1.2, false, false);
    const QRect ink = inkOf(image);
    QVERIFY2(ink.width() <= 121 && ink.width() >= 110, qPrintable(QString::number(ink.width())));
    QVERIFY(std::abs((ink.left() + ink.right()) / 2.0 - 200) <= 3);
}

void TestCanvasText::fixedScaleIgnoresWidth()
{
    const QString text = QStringLiteral("9054 9055 9056");
    const Canvas::TextLine line(text, FontWeight::Semibold, Qt::white);
    const QImage image = paint(text, FontWeight::Semibold, {2, 0.5}, 0.01, 0.5, false, false, 4, 1, 100, true);
    const double expected = line.width() * 0.01 * 100;
    QVERIFY2(std::abs(inkOf(image).width() - expected) < 6, qPrintable(QString::number(inkOf(image).width())));
}

void TestCanvasText::invalidScaleIsSkipped()
{
    QVERIFY(inkOf(paint(QStringLiteral("15"), FontWeight::Bold, {2, 0.5}, 0.01, -0.3, false, false)).isNull());
    QVERIFY(inkOf(paint(QStringLiteral("15"), FontWeight::Bold, {2, 0.5}, std::nan(""), 1.0, false, false)).isNull());
}

void TestCanvasText::workerThreadsPaintTheSame()
{
    // Vehicle pictures may be drawn on workers, several at once.
    const auto draw = [] {
        QImage image = paint(QStringLiteral("22  Sídliště Řepy"), FontWeight::Heavy, {2, 0.5}, 0.01, 3.5, false, false);
        Context ctx(image, 100);
        ctx.setShadow({0, 0}, 5, Qt::red);
        ctx.clip(Canvas::Path::ellipse(QRectF(0.1, 0.1, 0.6, 0.6)));
        ctx.fillRect(QRectF(0, 0, 1, 1));
        return image;
    };
    const QImage reference = draw();
    std::vector<std::future<QImage>> workers;
    for (int i = 0; i < 6; ++i)
        workers.push_back(std::async(std::launch::async, draw));
    for (std::future<QImage> &w : workers)
        QCOMPARE(w.get(), reference);
}

QTEST_MAIN(TestCanvasText)
#include "tst_canvas_text.moc"

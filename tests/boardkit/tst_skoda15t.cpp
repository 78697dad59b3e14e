#include "ArtTestSupport.h"
#include "Kit.h"
#include "PixelProbe.h"
#include "TramArt.h"
#include "art/trams/Skoda15T.h"
#include "canvas/Bitmap.h"
#include "canvas/Context.h"
#include "canvas/Fonts.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

using Skoda15T::Livery;

Q_DECLARE_METATYPE(Skoda15T::Livery)

namespace {

// Rail vehicles: points per metre at scale 1.
constexpr double k = TramArt::ppm;

using Args = ArtTest::PictureArgs;

// The picture as the family table frames it: the model's size times the
// scale, metres at scale × k pixels each, mirrored for a left-facing picture,
// padded at both ends. Checks that the drawing leaves the context's state as
// it found it.
QImage picture(const QString &family, Livery livery, const Args &args = {})
{
    const QSizeF points = TramArt::size(family);
    std::optional<QImage> bitmap = Canvas::Bitmap::forPoints(points, args.scale);
    if (!bitmap)
        return {};
    {
        Canvas::Context context(*bitmap);
        context.scale(args.scale * k, args.scale * k);
        if (args.facingLeft) {
            context.translate(points.width() / k, 0);
            context.scale(-1, 1);
        }
        context.translate(TramArt::pad, 0);
        const int depth = context.saveDepth();
        const Kit kit{context, args.facingLeft, std::nullopt, 1 / (args.scale * k)};
        Skoda15T::draw(kit, livery, args.line, args.headsign, args.fleet, args.doors);
        if (context.saveDepth() != depth)
            return {};
    }
    return *bitmap;
}

// Pixels per metre at a scale.
double ppmAt(double scale)
{
    return scale * k;
}

// A probe in the vehicle frame (x from the rear end, y up) of a right-facing picture.
QColor probe(const QImage &image, double scale, double x, double y)
{
    return PixelProbe(image, ppmAt(scale)).at(x + TramArt::pad, y);
}

// The pixel columns [first, last] that the vehicle-frame stretch x0...x1
// covers in a right-facing picture, grown by margin pixels.
std::pair<int, int> columns(double x0, double x1, double scale, int margin)
{
    const double p = ppmAt(scale);
    return {int(std::floor((x0 + TramArt::pad) * p)) - margin, int(std::floor((x1 + TramArt::pad) * p)) + margin};
}

// The same for heights y0...y1, as image rows (y down).
std::pair<int, int> rows(const QImage &image, double y0, double y1, double scale, int margin)
{
    const double p = ppmAt(scale);
    const int bottomRow = image.height() - 1;
    return {bottomRow - int(std::floor(y1 * p)) - margin, bottomRow - int(std::floor(y0 * p)) + margin};
}

// Where the painted texts may be: the three displays and the two fleet sites.
QList<QRectF> textAreas()
{
    QList<QRectF> areas;
    for (const Skoda15T::Span &w : Skoda15T::windows) {
        if (w.end - w.start > 1.2)
            areas.append(QRectF(w.start + 0.1, 2.23, w.end - w.start - 0.2, 0.22));
    }
    areas.append(QRectF(28.88 - 0.31, 1.45 - 0.16, 0.62, 0.32));
    areas.append(QRectF(2.22 - 0.25, 1.45 - 0.16, 0.5, 0.32));
    return areas;
}

bool inArea(const QImage &image, const QRectF &area, double scale, int margin, QPoint pixel)
{
    const auto [c0, c1] = columns(area.left(), area.right(), scale, margin);
    const auto [r0, r1] = rows(image, area.top(), area.bottom(), scale, margin);
    return pixel.x() >= c0 && pixel.x() <= c1 && pixel.y() >= r0 && pixel.y() <= r1;
}

// The amber ink in the columns c0...c1 over the rows of rowSpan, split at the
// middle of the ink's own extent: the share in its left half.
double inkLeftShare(const QImage &image, int c0, int c1, std::pair<int, int> rowSpan)
{
    QList<double> column;
    for (int x = c0; x <= c1; ++x) {
        double ink = 0;
        for (int y = rowSpan.first; y <= rowSpan.second; ++y)
            ink += std::max(0, qRed(image.pixel(x, y)) - 40); // the display's near-black is no ink
        column.append(ink);
    }
    const auto isInk = [](double ink) { return ink > 0; };
    const auto first = std::find_if(column.begin(), column.end(), isInk);
    const auto last = std::find_if(column.rbegin(), column.rend(), isInk).base();
    if (first >= last)
        return 0;
    const double middle = double(first - column.begin()) + double(last - first) / 2;
    double left = 0;
    double all = 0;
    for (qsizetype i = first - column.begin(); i < last - column.begin(); ++i) {
        all += column[i];
        if (i + 0.5 < middle)
            left += column[i];
    }
    return left / all;
}

} // namespace

class TestSkoda15T : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void initTestCase_data();

    void familyAndSize_data();
    void familyAndSize();
    void repeatable();
    void fleetAbsentEqualsEmpty();
    void doorOpeningIsClamped_data();
    void doorOpeningIsClamped();
    void doorProbes_data();
    void doorProbes();
    void mirroredIsFlippedOutsideTexts();
    void longDestinationStaysInsideItsDisplay();
    void liveryProbes();
    void headlampGlowsAndTailLampDoesNot();
    void matchesTheFamilyTablePicture();
};

void TestSkoda15T::initTestCase()
{
    QVERIFY(Canvas::Fonts::ensureRegistered());
}

// Every test runs for both liveries.
void TestSkoda15T::initTestCase_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<Livery>("livery");
    QTest::addColumn<QColor>("band");
    QTest::addColumn<QColor>("roof");
    QTest::addColumn<QColor>("belowRoof");
    QTest::addColumn<QColor>("accent");

    const QColor windowBand(16, 18, 22);
    QTest::newRow("yellow") << QStringLiteral("tram_skoda_15t_yellow") << Livery::yellow << QColor(240, 240, 238)
                            << QColor(242, 242, 240) << windowBand << QColor(245, 183, 25);
    QTest::newRow("silver") << QStringLiteral("tram_skoda_15t_silver") << Livery::silver << QColor(185, 189, 193)
                            << QColor(42, 44, 49) << QColor(212, 216, 220) << QColor(216, 18, 31);
}

void TestSkoda15T::familyAndSize_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("pixels");

    QTest::newRow("scale 1") << 1.0 << QSize(424, 70);
    QTest::newRow("scale 2") << 2.0 << QSize(848, 140);
    QTest::newRow("scale 3.4 truncated") << 3.4 << QSize(1441, 238);
}

void TestSkoda15T::familyAndSize()
{
    QFETCH_GLOBAL(QString, family);
    QFETCH_GLOBAL(Livery, livery);
    QFETCH(double, scale);
    QFETCH(QSize, pixels);

    const TramArt::Model model = TramArt::model(family);
    QVERIFY(model.as<Livery>());
    QCOMPARE(*model.as<Livery>(), livery);
    QCOMPARE(model.length(), Skoda15T::length);

    Args args;
    args.scale = scale;
    const QImage image = picture(family, livery, args);
    QVERIFY2(!image.isNull(), "no picture, or the drawing left a graphics state saved");
    QCOMPARE(image.size(), pixels);
}

void TestSkoda15T::repeatable()
{
    QFETCH_GLOBAL(QString, family);
    QFETCH_GLOBAL(Livery, livery);

    for (double doors : {0.0, 0.5}) {
        Args args;
        args.doors = doors;
        QCOMPARE(picture(family, livery, args), picture(family, livery, args));
    }
}

void TestSkoda15T::fleetAbsentEqualsEmpty()
{
    QFETCH_GLOBAL(QString, family);
    QFETCH_GLOBAL(Livery, livery);

    Args absent;
    absent.fleet.reset();
    Args empty;
    empty.fleet = QString();
    const QImage none = picture(family, livery, absent);
    QCOMPARE(picture(family, livery, empty), none);
    // ...and a fleet number does paint something.
    QVERIFY(picture(family, livery, Args{}) != none);
}

void TestSkoda15T::doorOpeningIsClamped_data()
{
    QTest::addColumn<double>("doors");
    QTest::addColumn<double>("sameAs");

    QTest::newRow("below 0 is closed") << -0.5 << 0.0;
    QTest::newRow("above 1 is open") << 2.5 << 1.0;
    QTest::newRow("NaN is closed") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("infinity is open") << std::numeric_limits<double>::infinity() << 1.0;
}

void TestSkoda15T::doorOpeningIsClamped()
{
    QFETCH_GLOBAL(QString, family);
    QFETCH_GLOBAL(Livery, livery);
    QFETCH(double, doors);
    QFETCH(double, sameAs);

    Args args;
    args.doors = doors;
    Args reference;
    reference.doors = sameAs;
    QCOMPARE(picture(family, livery, args), picture(family, livery, reference));
}

void TestSkoda15T::doorProbes_data()
{
    QTest::addColumn<double>("doors");
    QTest::addColumn<QPointF>("offset"); // from the door's centre at y = 0
    QTest::addColumn<QColor>("expected");

    const QColor red(216, 18, 31);
    const QColor backWall(239, 226, 190);
    const QColor farWindow(196, 219, 234);
    const QColor yellow(242, 194, 0);

    QTest::newRow("closed: right meeting strip") << 0.0 << QPointF(0.05, 2.35) << red;
    QTest::newRow("closed: left meeting strip") << 0.0 << QPointF(-0.05, 2.35) << red;
    QTest::newRow("closed: lower band") << 0.0 << QPointF(0.4, 0.6) << red;
    QTest::newRow("open: back wall") << 1.0 << QPointF(0.05, 2.35) << backWall;
    QTest::newRow("open: back wall at the gap's edge") << 1.0 << QPointF(0.6, 2.35) << backWall;
    QTest::newRow("open: lower wall") << 1.0 << QPointF(0.2, 0.8) << QColor(201, 206, 211);
    QTest::newRow("open: grab pole") << 1.0 << QPointF(0, 1.9) << QColor(213, 217, 221);
    QTest::newRow("open: leaf slid out") << 1.0 << QPointF(0.65 + 0.05, 2.35) << red;
    QTest::newRow("a quarter: no pole yet") << 0.25 << QPointF(0, 1.24) << farWindow;
    QTest::newRow("a quarter: leaf edge at 0.1625") << 0.25 << QPointF(0.1625 + 0.05, 2.35) << red;
    QTest::newRow("half: push button") << 0.5 << QPointF(0, 1.24) << yellow;
}

// Probed at scale 4 so that a probed pixel sits wholly inside each part.
void TestSkoda15T::doorProbes()
{
    QFETCH_GLOBAL(QString, family);
    QFETCH_GLOBAL(Livery, livery);
    QFETCH(double, doors);
    QFETCH(QPointF, offset);
    QFETCH(QColor, expected);

    Args args;
    args.doors = doors;
    args.scale = 4;
    const QImage image = picture(family, livery, args);
    for (double c : Skoda15T::doors) {
        const QColor actual = probe(image, args.scale, c + offset.x(), offset.y());
        QVERIFY2(PixelProbe::near(actual, expected, 3),
                 qPrintable(QStringLiteral("door at %1: got %2, want %3")
                                .arg(c)
                                .arg(PixelProbe::describe(actual), PixelProbe::describe(expected))));
    }
}

void TestSkoda15T::mirroredIsFlippedOutsideTexts()
{
    QFETCH_GLOBAL(QString, family);
    QFETCH_GLOBAL(Livery, livery);

    const double scale = 2;
    Args rightArgs;
    rightArgs.doors = 0.5;
    rightArgs.line = QStringLiteral("8");
    rightArgs.headsign = QStringLiteral(".");
    Args leftArgs = rightArgs;
    leftArgs.facingLeft = true;
    const QImage right = picture(family, livery, rightArgs);
    const QImage left = picture(family, livery, leftArgs);
    const QImage flippedBack = ArtTest::flipped(left);
    QCOMPARE(flippedBack.size(), right.size());

    const QList<QRectF> texts = textAreas();
    int worst = 0;
    for (int y = 0; y < right.height(); ++y) {
        for (int x = 0; x < right.width(); ++x) {
            const QPoint pixel(x, y);
            if (std::any_of(texts.begin(), texts.end(),
                            [&](const QRectF &area) { return inArea(right, area, scale, 2, pixel); }))
                continue;
            worst = std::max(worst, ArtTest::levels(right.pixel(pixel), flippedBack.pixel(pixel)));
        }
    }
    // Antialiased edges (the raked ends' clip) rasterise a few levels apart
    // when mirrored; a part drawn at the wrong place differs by far more.
    QVERIFY2(worst <= 8, qPrintable(QStringLiteral("mirror differs by %1 levels").arg(worst)));

    // The displays read left to right in both: "8  ." has most of its ink in
    // its left half in the left-facing picture too.
    for (const QRectF &area : texts.first(3)) {
        const auto [c0, c1] = columns(area.left(), area.right(), scale, 0);
        const auto rowSpan = rows(right, area.top(), area.bottom(), scale, 0);
        const double rightShare = inkLeftShare(right, c0, c1, rowSpan);
        const double leftShare = inkLeftShare(left, right.width() - 1 - c1, right.width() - 1 - c0, rowSpan);
        QVERIFY2(rightShare > 0.65 && leftShare > 0.65,
                 qPrintable(QStringLiteral("display at %1: ink left of the middle %2 facing right, %3 facing left")
                                .arg(area.left())
                                .arg(rightShare)
                                .arg(leftShare)));
    }
}

void TestSkoda15T::longDestinationStaysInsideItsDisplay()
{
    QFETCH_GLOBAL(QString, family);
    QFETCH_GLOBAL(Livery, livery);

    const double scale = 2;
    Args blank;
    blank.line.clear();
    blank.headsign.clear();
    Args longText;
    longText.headsign = QStringLiteral("Nádraží Holešovice přes Palmovku, Českomoravskou a Vysočanskou");
    const QImage without = picture(family, livery, blank);
    const QImage with = picture(family, livery, longText);

    // The text is shrunk to the window's width less 0.3 m, centred on it.
    QList<QRectF> fits;
    for (const Skoda15T::Span &w : Skoda15T::windows) {
        if (w.end - w.start > 1.2)
            fits.append(QRectF(w.start + 0.15, 2.23, w.end - w.start - 0.3, 0.22));
    }
    const QList<QRectF> fleets = textAreas().mid(3);
    QList<int> firstColumn(fits.size(), std::numeric_limits<int>::max());
    QList<int> lastColumn(fits.size(), -1);
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            const QPoint pixel(x, y);
            if (std::any_of(fleets.begin(), fleets.end(),
                            [&](const QRectF &area) { return inArea(with, area, scale, 2, pixel); }))
                continue;
            bool inside = false;
            for (qsizetype i = 0; i < fits.size(); ++i) {
                if (inArea(with, fits[i], scale, 1, pixel)) {
                    inside = true;
                    firstColumn[i] = std::min(firstColumn[i], x);
                    lastColumn[i] = std::max(lastColumn[i], x);
                }
            }
            QVERIFY2(inside, qPrintable(QStringLiteral("text ink at (%1, %2) outside its display").arg(x).arg(y)));
        }
    }
    // Shrunk, not cut: the ink fills most of each display's text width.
    for (qsizetype i = 0; i < fits.size(); ++i)
        QVERIFY(lastColumn[i] - firstColumn[i] > 0.85 * fits[i].width() * ppmAt(scale));
}

// Probed where the panel shading is transparent: y 0.59 to 0.96 and 3.19 to 3.31.
void TestSkoda15T::liveryProbes()
{
    QFETCH_GLOBAL(QString, family);
    QFETCH_GLOBAL(Livery, livery);
    QFETCH_GLOBAL(QColor, band);
    QFETCH_GLOBAL(QColor, roof);
    QFETCH_GLOBAL(QColor, belowRoof);
    QFETCH_GLOBAL(QColor, accent);

    const double scale = 2;
    const QImage image = picture(family, livery);
    for (double x : {10.0, 19.7, 30.4})
        VELBO_COMPARE_COLOR(probe(image, scale, x, 0.87), band, 3);
    for (double x : {5.0, 16.0, 24.0})
        VELBO_COMPARE_COLOR(probe(image, scale, x, 3.25), roof, 3);
    // The silver roof band has a light edge 0.09 m deep; the yellow one a thin shadow line.
    VELBO_COMPARE_COLOR(probe(image, scale, 5.0, 3.055), belowRoof, 3);
    // The accent stripe along the raked nose, halfway up its straight part.
    VELBO_COMPARE_COLOR(probe(image, scale, 30.53, 2.12), accent, 3);
    // Body red below the band, and the window band, are the same in both liveries.
    VELBO_COMPARE_COLOR(probe(image, scale, 6.2, 0.62), QColor(216, 18, 31), 3);
    VELBO_COMPARE_COLOR(probe(image, scale, 11.8, 1.26), QColor(16, 18, 22), 3);
}

void TestSkoda15T::headlampGlowsAndTailLampDoesNot()
{
    QFETCH_GLOBAL(QString, family);
    QFETCH_GLOBAL(Livery, livery);

    const double scale = 2;
    const QImage image = picture(family, livery);
    VELBO_COMPARE_COLOR(probe(image, scale, 31.36, 0.98), QColor(255, 246, 207), 3);
    // One pixel clear of the lamp's front edge (31.41 m) only the glow remains.
    const QColor glow = probe(image, scale, 31.45, 0.98);
    QVERIFY2(glow.alpha() > 40, qPrintable(PixelProbe::describe(glow)));
    QVERIFY2(glow.red() > glow.blue() + 60 && glow.green() > glow.blue(), qPrintable(PixelProbe::describe(glow)));
    // The glow is measured in device pixels: it still reaches past the lamp at scale 4.
    Args large;
    large.scale = 4;
    QVERIFY(probe(picture(family, livery, large), large.scale, 31.43, 0.98).alpha() > 40);

    VELBO_COMPARE_COLOR(probe(image, scale, 0.03, 0.98), QColor(224, 21, 21), 3);
    QCOMPARE(probe(image, scale, -0.07, 0.98).alpha(), 0);
}

// Once the family table dispatches to this drawing, its picture is the one
// framed here.
void TestSkoda15T::matchesTheFamilyTablePicture()
{
    QFETCH_GLOBAL(QString, family);
    QFETCH_GLOBAL(Livery, livery);

    const Args args;
    for (bool facingLeft : {false, true}) {
        const QImage table = TramArt::image(family, args.line, args.headsign, args.fleet, args.doors, facingLeft,
                                            args.scale, std::nullopt);
        QVERIFY2(!table.isNull(), "the family table draws no 15T");
        Args framed = args;
        framed.facingLeft = facingLeft;
        QCOMPARE(table, picture(family, livery, framed));
    }
}

QTEST_MAIN(TestSkoda15T)
#include "tst_skoda15t.moc"

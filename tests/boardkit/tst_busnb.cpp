/*
 * Renders two bus families through a shared helper and checks the pictures by sampling colours at
 * points given in metres or by comparing whole images. Most tests fill an options struct, turn it
 * into an image and wrap that in a probe, which maps metres to pixels for the same family and
 * scale. Text is tested by difference: a picture with text is set against one without it. Data
 * tables supply the families and sample points, and each test draws its own images, so the tests
 * can run in any order. The wheel test instead paints one part straight onto an empty bitmap.
 */
#include "ArtTestSupport.h"
#include "Kit.h"
#include "PixelProbe.h"
#include "TramArt.h"
#include "art/road/BusSorNB12.h"
#include "art/road/BusSorNB18.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"

#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

const QString nb12 = QStringLiteral("bus_sor_nb12");
const QString nb18 = QStringLiteral("bus_sor_nb18");

// Options for one picture. Tests name just the fields they change and the rest keep these
// defaults, so changing a default changes the input of many tests at once.
struct Args
{
    QString line = QStringLiteral("136");
    QString headsign = QStringLiteral("Sídliště Čakovice");
    // Optional because a missing number and an empty one are separate inputs, and
    // fleetAbsentEqualsEmpty() passes both.
    std::optional<QString> fleet = QStringLiteral("8544");
    // Runs from 0 for closed to 1 for fully open. The door probes also use the quarter steps
    // between.
    double doors = 0;
    bool facingLeft = false;
    double scale = 2;
};

// The family table's picture of a bus.
QImage picture(const QString &family, const Args &a = {})
{
    // The braces fill the parameter by position, so the order here must stay in step with the type
    // that ArtTest::picture takes.
    return ArtTest::picture(family, {a.line, a.headsign, a.fleet, a.doors, a.facingLeft, a.scale});
}

using ArtTest::metres;
using Probe = ArtTest::VehicleProbe;

// The text sites of each bus: destination display box and the crest pane.
struct Sites
{
    // Both rectangles are in metres for the bus facing right, with x growing from the rear to the
    // nose and y growing upwards. A picture facing left needs them mirrored first.
    QRectF display;
    QRectF crestPane;
};

Sites sitesOf(const QString &family)
{
    // The front of the longer bus repeats the NB 12 layout 6.57 m further forward: 8.76 + 6.57 =
    // 15.33 and 9.8494 + 6.57 = 16.4194. The heights are the same, so a moved display or pane has
    // to be changed in both lines.
    if (family == nb18)
        return {metres(15.33, 16.3094, 2.24, 2.53), metres(16.4194, 17.00, 1.10, 2.175)};
    return {metres(8.76, 9.7394, 2.24, 2.53), metres(9.8494, 10.43, 1.10, 2.175)};
}

// Gives the x of each door's rear edge as a view of the drawing's own array, without copying. A
// family other than NB 18 gets the NB 12 doors.
std::span<const double> doorsOf(const QString &family)
{
    if (family == nb18)
        return BusSorNB18::doors;
    return BusSorNB12::doors;
}

// The body starts at x = 0, so its length is also the x of its front end.
double noseOf(const QString &family)
{
    return family == nb18 ? BusSorNB18::length : BusSorNB12::length;
}

// How far each pixel of a rectangle of `with` differs from `without`: the
// ink a text adds, as a grey-level map.
QImage inkMap(const QImage &with, const QImage &without, const QRect &r)
{
    // The map has its own origin at the rectangle's top left corner, so maps taken from different
    // places can be compared pixel by pixel. The rectangle has to lie within both pictures.
    QImage ink(r.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            const QPoint at(r.left() + x, r.top() + y);
            const int d = ArtTest::levels(with.pixel(at), without.pixel(at));
            ink.setPixel(x, y, qRgb(d, d, d));
        }
    }
    return ink;
}

// The summed difference of two ink maps, the second read forwards or flipped,
// at the best horizontal shift of up to two pixels (the text centres land on
// different sub-pixel positions in the two facings).
qint64 inkDistance(const QImage &a, const QImage &b, bool flipped)
{
    // Starts at the largest value so that the first shift tried always replaces it.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int shift = -2; shift <= 2; ++shift) {
        qint64 sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                // In a map 10 pixels wide, x = 0 reads column 9 when flipped, and a shift of 1
                // moves that to column 10, which is outside.
                const int bx = (flipped ? b.width() - 1 - x : x) + shift;
                // Columns outside the second map count as having no ink, so a shift can't improve
                // its score by pushing text over the edge.
                const int inkB = bx >= 0 && bx < b.width() ? qGray(b.pixel(bx, y)) : 0;
                sum += std::abs(qGray(a.pixel(x, y)) - inkB);
            }
        }
        best = std::min(best, sum);
    }
    return best;
}

} // namespace

// Qt Test runs each slot once per row of the matching _data slot. The one-line _data slots hand
// over to families_data(), so those tests run for both buses. A slot whose name ends in _data is
// not run as a test itself.
class TestBusNB : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void families_data();
    void busWithoutFamilyIsTheNB12();
    void mirroredIsFlippedButTextsRead_data() { families_data(); }
    void mirroredIsFlippedButTextsRead();
    void fleetAbsentEqualsEmpty_data() { families_data(); }
    void fleetAbsentEqualsEmpty();
    void textsStayInTheirSites_data() { families_data(); }
    void textsStayInTheirSites();
    void headlampGlows_data() { families_data(); }
    void headlampGlows();

    void doorProbes_data();
    void doorProbes();
    void liveryProbes_data();
    void liveryProbes();
    void wheelIsTuckedUnderItsArch();
};

void TestBusNB::families_data()
{
    // The name and type must match the QFETCH(QString, family) in the tests that use this table.
    QTest::addColumn<QString>("family");
    QTest::newRow("NB 12") << nb12;
    QTest::newRow("NB 18") << nb18;
}

void TestBusNB::busWithoutFamilyIsTheNB12()
{
    // With the doors a quarter open, the comparison also covers the partly folded leaves and what
    // shows behind them.
    const Args args{.doors = 0.25};
    QCOMPARE(picture(QStringLiteral("bus_karosa_b732"), args), picture(nb12, args));
}

void TestBusNB::mirroredIsFlippedButTextsRead()
{
    QFETCH(QString, family);
    const double scale = 4;
    // Short enough to be painted at full size, so that its glyphs are legible.
    const Args right{.line = QStringLiteral("7"),
                     .headsign = QStringLiteral("Kbely"),
                     .fleet = QStringLiteral("3412"),
                     .scale = scale};
    Args leftArgs = right;
    leftArgs.facingLeft = true;
    const QImage facingRight = picture(family, right);
    const QImage facingLeft = picture(family, leftArgs);
    const QImage flipped = ArtTest::flipped(facingRight);
    const Probe p(family, facingRight, scale);
    const Sites sites = sitesOf(family);

    // Outside the texts the leftward picture is the rightward one flipped (up
    // to antialiasing of slanted edges, at an integer scale).
    const auto mirroredRect = [&facingRight](const QRect &r) { return ArtTest::flipped(facingRight, r); };
    // These rectangles belong to the rightward picture. The leftward one needs them mirrored, both
    // here as the permitted areas and below when its ink is read.
    const QRect display = p.pixelsBetween(sites.display, 1);
    const QRect crest = p.pixelsBetween(sites.crestPane, 1);
    const std::vector<QRect> texts{mirroredRect(display), mirroredRect(crest)};
    const QString unmirrored = ArtTest::changesOnlyWithin(facingLeft, flipped, texts, 0, 4);
    QVERIFY2(unmirrored.isEmpty(), qPrintable(unmirrored));

    // Inside them the leftward picture's texts read like the rightward ones, not flipped.
    Args bareRight = right;
    // Drawing both facings again without text gives the backgrounds to subtract, so that the ink
    // maps hold glyphs and not the box or pane behind them.
    bareRight.line = bareRight.headsign = QString();
    bareRight.fleet = std::nullopt;
    Args bareLeft = bareRight;
    bareLeft.facingLeft = true;
    const QImage plainRight = picture(family, bareRight);
    const QImage plainLeft = picture(family, bareLeft);
    for (const QRect &site : {display, crest}) {
        const QImage inkRight = inkMap(facingRight, plainRight, site);
        const QImage inkLeft = inkMap(facingLeft, plainLeft, mirroredRect(site));
        const qint64 forwards = inkDistance(inkRight, inkLeft, false);
        const qint64 backwards = inkDistance(inkRight, inkLeft, true);
        // Read forwards, the texts must match over three times better than read flipped: a
        // distance of 1000 needs more than 3000 the other way. Missing text fails too, since both
        // distances are then 0 and 0 is not less than 0.
        QVERIFY2(forwards * 3 < backwards, qPrintable(QStringLiteral("%1 vs %2").arg(forwards).arg(backwards)));
    }
}

void TestBusNB::fleetAbsentEqualsEmpty()
{
    QFETCH(QString, family);
    const QImage absent = picture(family, {.fleet = std::nullopt});
    QCOMPARE(picture(family, {.fleet = QString()}), absent);
    // Without this check the comparison above would also pass if no fleet number were ever
    // painted.
    QVERIFY(picture(family, {.fleet = QStringLiteral("8544")}) != absent);
}

void TestBusNB::textsStayInTheirSites()
{
    QFETCH(QString, family);
    const double scale = 3;
    // The baseline for both comparisons below. Each later picture adds one kind of text to it, so
    // a changed pixel can be put down to that text.
    const QImage bare =
        picture(family, {.line = QString(), .headsign = QString(), .fleet = std::nullopt, .scale = scale});
    const Probe p(family, bare, scale);
    // The height 2.385 sampled below is the middle of the display box, halfway between 2.24 and
    // 2.53.
    const Sites sites = sitesOf(family);

    // An empty line and headsign leave the box dark; a long destination is
    // scaled down into it.
    VELBO_COMPARE_COLOR(p.at((sites.display.left() + sites.display.right()) / 2, 2.385), Canvas::rgb255(5, 5, 5), 3);
    const QImage longText = picture(family,
                                    {.line = QStringLiteral("913"),
                                     .headsign = QStringLiteral("Nádraží Holešovice přes Palmovku a Libeň"),
                                     .fleet = std::nullopt,
                                     .scale = scale});
    const QString spilled = ArtTest::changesOnlyWithin(bare, longText, {p.pixelsBetween(sites.display, 0)});
    QVERIFY2(spilled.isEmpty(), qPrintable(spilled));

    // The fleet number stands on the crest pane.
    const QImage numbered = picture(
        family, {.line = QString(), .headsign = QString(), .fleet = QStringLiteral("8544 8544 8544"), .scale = scale});
    // Three numbers in a row are wider than the usual single one, which puts the fitting to the
    // pane's width under strain.
    const QString astray = ArtTest::changesOnlyWithin(bare, numbered, {p.pixelsBetween(sites.crestPane, 0)});
    QVERIFY2(astray.isEmpty(), qPrintable(astray));
}

void TestBusNB::headlampGlows()
{
    QFETCH(QString, family);
    for (const double scale : {2.0, 4.0}) {
        const QImage image = picture(family, {.scale = scale});
        const Probe p(family, image, scale);
        const double n = noseOf(family);
        // One device pixel in metres. It halves when the scale doubles, so the distances below
        // stay fixed in pixels while the lamp itself grows.
        const double px = 1 / ArtTest::pixelsPerMetre(family, scale);
        // This point is 3 cm behind the nose, on the lens itself.
        VELBO_COMPARE_COLOR(p.at(n - 0.03, 0.925), Canvas::white(1), 3);
        // Past the body, two device pixels beyond the lens: only the white glow.
        const QColor glow = p.at(n + 0.01 + 2 * px, 0.925);
        QVERIFY2(glow.alpha() > 20 && glow.red() > 240 && glow.blue() > 240, qPrintable(PixelProbe::describe(glow)));
        // Ten pixels out it has faded away, whatever the scale.
        QCOMPARE(p.at(n + 0.01 + 10 * px, 0.925).alpha(), 0);
    }
}

void TestBusNB::doorProbes_data()
{
    QTest::addColumn<double>("doors");
    QTest::addColumn<double>("dx"); // from the door's rear edge
    QTest::addColumn<double>("y");
    QTest::addColumn<QColor>("expected");
    // The expected colours are written out here, so a new shade in the drawing has to be entered
    // in this table as well.
    const QColor leafPane = Canvas::rgb255(30, 39, 48);
    const QColor leaf = Canvas::rgb255(18, 20, 23);
    const QColor lowerWall = Canvas::rgb255(201, 206, 211);
    const QColor farWindow = Canvas::rgb255(196, 219, 234);
    const QColor stanchion = Canvas::rgb255(242, 194, 0);
    QTest::newRow("closed: rear leaf glazing") << 0.0 << 0.45 << 0.9 << leafPane;
    QTest::newRow("closed: front leaf glazing") << 0.0 << 1.20 << 0.9 << leafPane;
    QTest::newRow("quarter: far window at the centre") << 0.25 << 0.70 << 1.7 << farWindow;
    // Samples 0.623 m from the rear edge and expects the window, where a stanchion would show
    // yellow. The half-open row samples at 0.476 m and does expect one.
    QTest::newRow("quarter: no stanchion yet") << 0.25 << 0.553 + 0.07 << 1.7 << farWindow;
    QTest::newRow("half: stanchion") << 0.5 << 0.406 + 0.07 << 1.7 << stanchion;
    QTest::newRow("three quarters: leaf still glazed") << 0.75 << 0.1295 << 0.9 << leafPane;
    // This row and the next share one dx and differ in height: at 0.9 the open doorway shows the
    // wall below the far window, at 1.7 the window.
    QTest::newRow("open: lower wall at the centre") << 1.0 << 0.70 << 0.9 << lowerWall;
    QTest::newRow("open: far window at the centre") << 1.0 << 0.70 << 1.7 << farWindow;
    QTest::newRow("open: folded leaf has no glazing") << 1.0 << 0.056 << 0.9 << leaf;
    QTest::newRow("open: front stanchion") << 1.0 << 1.40 - 0.112 - 0.07 << 1.7 << stanchion;
}

void TestBusNB::doorProbes()
{
    QFETCH(double, doors);
    QFETCH(double, dx);
    QFETCH(double, y);
    QFETCH(QColor, expected);
    const double scale = 4;
    for (const QString &family : {nb12, nb18}) {
        const Probe p(family, picture(family, {.doors = doors, .scale = scale}), scale);
        // Every door must look the same at the same offset, so one row covers all the doors of
        // both buses.
        for (const double x : doorsOf(family))
            VELBO_COMPARE_COLOR(p.at(x + dx, y), expected, 3);
    }
}

void TestBusNB::liveryProbes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QColor>("expected");
    // Probes sit where the panel shading is transparent (its middle stops).
    QTest::newRow("NB 12 red skirt") << nb12 << 2.75 << 0.70 << BusSorNB12::red;
    QTest::newRow("NB 12 white roof strip") << nb12 << 5.0 << 2.77 << BusSorNB12::white;
    QTest::newRow("NB 12 window band") << nb12 << 2.61 << 1.8 << BusSorNB12::black;
    QTest::newRow("NB 12 rear corner panel") << nb12 << 0.12 << 1.8 << BusSorNB12::white;
    QTest::newRow("NB 12 side marker") << nb12 << 6.6 << 0.62 << Canvas::rgb255(245, 162, 26);
    QTest::newRow("NB 12 cab air-con pod") << nb12 << 11.0 << 3.05 << Canvas::rgb255(236, 237, 238);
    QTest::newRow("NB 12 roof hatch") << nb12 << 5.5 << 2.96 << Canvas::rgb255(233, 234, 235);
    QTest::newRow("NB 12 mirror head") << nb12 << 12.38 << 2.2 << BusSorNB12::black;
    // The NB 18 rows expect the NB 12 constants, so both buses must keep the same red and white.
    QTest::newRow("NB 18 red skirt, front car") << nb18 << 9.2 << 0.70 << BusSorNB12::red;
    // The pleats are 0.045 m apart and 0.0225 is half of that, so the sample at x = 7.6825 falls
    // midway between two pleat lines.
    QTest::newRow("NB 18 bellows between pleats")
        << nb18 << 6.85 + 0.045 * 18 + 0.0225 << 1.5 << Canvas::rgb255(111, 116, 122);
    QTest::newRow("NB 18 rear car's end frame") << nb18 << 6.83 << 1.5 << Canvas::rgb255(42, 45, 49);
    QTest::newRow("NB 18 front car's end frame") << nb18 << 8.57 << 1.5 << Canvas::rgb255(42, 45, 49);
    QTest::newRow("NB 18 white roof strip, rear car") << nb18 << 5.0 << 2.77 << BusSorNB12::white;
}

void TestBusNB::liveryProbes()
{
    QFETCH(QString, family);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QColor, expected);
    const double scale = 4;
    VELBO_COMPARE_COLOR(Probe(family, picture(family, {.scale = scale}), scale).at(x, y), expected, 3);
}

void TestBusNB::wheelIsTuckedUnderItsArch()
{
    const double scale = 4;
    const double ppm = ArtTest::pixelsPerMetre(nb12, scale);
    // The canvas is 3 m by 2 m, which leaves room around a wheel centred at x = 1.0.
    QImage image = *Canvas::Bitmap::create(int(3 * ppm), int(2 * ppm));
    {
        // The inner block ends the context before the image is read. Its own scale is 1, so the
        // scale call below alone turns metres into pixels.
        Canvas::Context context(image, 1);
        context.scale(ppm, ppm);
        BusSorNB12::wheel(Kit{context, false, std::nullopt, 1 / ppm}, 1.0);
    }
    const PixelProbe p(image, ppm);
    const QColor tyre = Canvas::rgb255(24, 25, 27);
    // The tyre's cap above the arch circle (top at 0.92) is cut off...
    QCOMPARE(p.at(1.0, 0.945).alpha(), 0);
    VELBO_COMPARE_COLOR(p.at(1.0, 0.89), tyre, 3);
    // ...while the tyre stays whole where the arch circle and the strip below overlap.
    VELBO_COMPARE_COLOR(p.at(1.0, 0.02), tyre, 3);
    // This point is 0.40 m across and 0.18 m below the centre, about 0.44 m from it, so it is
    // still in the tyre but well to the side.
    VELBO_COMPARE_COLOR(p.at(1.4, 0.30), tyre, 3);
    VELBO_COMPARE_COLOR(p.at(1.0, 0.48), Canvas::rgb255(46, 49, 53), 3);
    // A wheel nut on the +x side at the centre's height.
    VELBO_COMPARE_COLOR(p.at(1.17, 0.48), Canvas::rgb255(46, 49, 53), 3);
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestBusNB)
#include "tst_busnb.moc"

#include "ArtTestSupport.h"
#include "PixelProbe.h"
#include "TramArt.h"
#include "art/trams/Evo2Brno.h"
#include "art/trams/StadlerNova.h"
#include "art/trams/VarioLF2Brno.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

// The low-floor trams of Brno and Ostrava, drawn through the family table:
// sizes, determinism, door clamping, mirroring with readable texts, the
// fleet plate and the fitting of long texts, and pixel probes at the points
// the drawings fix.
class TestLowFloorTrams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mirroredIsFlippedOutsideTexts_data();
    void mirroredIsFlippedOutsideTexts();
    void textsReadLeftToRightWhenMirrored_data();
    void textsReadLeftToRightWhenMirrored();
    void absentAndEmptyFleet_data();
    void absentAndEmptyFleet();
    void longTextsStayInsideTheirPlace_data();
    void longTextsStayInsideTheirPlace();
    void probes_data();
    void probes();
};

namespace {

const QString vario = QStringLiteral("tram_variolf2r_brno");
const QString evo2 = QStringLiteral("tram_evo2_brno");
const QString nova = QStringLiteral("tram_stadler_nova_ostrava");

constexpr double scale = 2;
constexpr double pixelsPerMetre = scale * TramArt::ppm;

using ArtTest::metres;

// These trams' texts by default.
struct Args : ArtTest::PictureArgs
{
    Args()
    {
        line = QStringLiteral("12");
        headsign = QStringLiteral("Královo Pole");
        fleet = QStringLiteral("1923");
        scale = ::scale;
    }
};

// With these trams' texts unless told otherwise.
QImage picture(const QString &family, const Args &args = {})
{
    return ArtTest::picture(family, args);
}

// A stretch of the vehicle in metres, x from the rear end, y up.
using Area = QRectF;

// The destination display and the fleet text's place (its anchor plus the
// widest text and the height of the line) of each model.
Area displayOf(const QString &family)
{
    if (family == vario)
        return metres(15.98, 17.08, 2.33, 2.77);
    if (family == evo2)
        return metres(16.45, 17.74, 2.14, 2.49);
    return metres(19.95, 21.35, 2.27, 2.54);
}

Area fleetPlaceOf(const QString &family)
{
    if (family == vario)
        return metres(19.3 - 0.35, 19.3 + 0.35, 1.295 - 0.1, 1.295 + 0.1);
    if (family == evo2)
        return metres(2.6 - 0.35, 2.6 + 0.35, 0.92 - 0.1, 0.92 + 0.1);
    // The Nova's plate.
    return metres(18.05, 18.65, 0.76, 0.96);
}

// Mean difference in levels between two pictures of the same size, at the
// best of the shifts of up to two pixels either way (a text centred on a
// mirrored anchor lands at another sub-pixel phase).
double meanDifference(const QImage &a, const QImage &b)
{
    constexpr int shift = 2;
    double best = std::numeric_limits<double>::infinity();
    for (int dy = -shift; dy <= shift; ++dy) {
        for (int dx = -shift; dx <= shift; ++dx) {
            double sum = 0;
            int count = 0;
            for (int y = shift; y < a.height() - shift; ++y) {
                for (int x = shift; x < a.width() - shift; ++x) {
                    sum += ArtTest::levels(a.pixel(x, y), b.pixel(x + dx, y + dy));
                    ++count;
                }
            }
            if (count > 0)
                best = std::min(best, sum / count);
        }
    }
    return best;
}

} // namespace

using ArtTest::differences;
using ArtTest::where;

void TestLowFloorTrams::initTestCase()
{
    for (const QString &family : {vario, evo2, nova})
        QVERIFY2(!picture(family).isNull(), qPrintable(family));
}

void TestLowFloorTrams::mirroredIsFlippedOutsideTexts_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("doors");
    for (const QString &family : {vario, evo2, nova}) {
        QTest::newRow(qPrintable(family + QStringLiteral(" closed"))) << family << 0.0;
        QTest::newRow(qPrintable(family + QStringLiteral(" open"))) << family << 1.0;
    }
}

void TestLowFloorTrams::mirroredIsFlippedOutsideTexts()
{
    QFETCH(QString, family);
    QFETCH(double, doors);
    Args args;
    args.doors = doors;
    const QImage right = picture(family, args);
    args.facingLeft = true;
    const QImage flipped = ArtTest::flipped(picture(family, args));
    QCOMPARE(flipped.size(), right.size());

    const std::vector<QRect> texts =
        ArtTest::pixelsOf(family, {displayOf(family), fleetPlaceOf(family)}, right, scale, 2);
    const QString wrong = ArtTest::mirrorsOutside(right, flipped, texts, 3);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // The texts are drawn: without them the display and the fleet place change.
    Args blank;
    blank.doors = doors;
    blank.line.clear();
    blank.headsign.clear();
    blank.fleet.reset();
    QVERIFY(!differences(right.copy(texts[0]), picture(family, blank).copy(texts[0])).empty());
    QVERIFY(!differences(right.copy(texts[1]), picture(family, blank).copy(texts[1])).empty());
}

void TestLowFloorTrams::textsReadLeftToRightWhenMirrored_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("fleet");
    for (const QString &family : {vario, evo2, nova}) {
        QTest::newRow(qPrintable(family + QStringLiteral(" display"))) << family << false;
        QTest::newRow(qPrintable(family + QStringLiteral(" fleet"))) << family << true;
    }
}

void TestLowFloorTrams::textsReadLeftToRightWhenMirrored()
{
    // A text that reads left to right in the left-facing picture looks like
    // the right-facing picture's text, not like its mirror image. Both
    // places are centred on their anchors, so they sit at mirrored places.
    QFETCH(QString, family);
    QFETCH(bool, fleet);
    // Large enough for the letters to be told apart, short enough not to shrink.
    Args args;
    args.line = QStringLiteral("1");
    args.headsign = QStringLiteral("Lesná");
    args.fleet = QStringLiteral("147");
    args.scale = 8;
    const Area place = fleet ? fleetPlaceOf(family) : displayOf(family);
    const QImage right = picture(family, args);
    args.facingLeft = true;
    const QImage left = picture(family, args);

    const QImage ours = right.copy(ArtTest::pixelsOf(family, place, right, args.scale, -2));
    const QImage theirs = left.copy(ArtTest::pixelsOf(family, place, left, args.scale, -2, true));
    QCOMPARE(theirs.size(), ours.size());
    const double asRead = meanDifference(theirs, ours);
    const double asMirrored = meanDifference(theirs, ArtTest::flipped(ours));
    QVERIFY2(asRead * 2 < asMirrored, qPrintable(QStringLiteral("%1 vs %2").arg(asRead).arg(asMirrored)));
}

void TestLowFloorTrams::absentAndEmptyFleet_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("plateForEmpty");
    QTest::newRow("VarioLF2R") << vario << false;
    QTest::newRow("EVO2") << evo2 << false;
    QTest::newRow("Nova draws its plate") << nova << true;
}

void TestLowFloorTrams::absentAndEmptyFleet()
{
    QFETCH(QString, family);
    QFETCH(bool, plateForEmpty);
    Args absent;
    absent.fleet.reset();
    Args empty;
    empty.fleet = QString();
    const QImage withoutFleet = picture(family, absent);
    const QImage withEmptyFleet = picture(family, empty);
    if (!plateForEmpty) {
        QCOMPARE(withEmptyFleet, withoutFleet);
        return;
    }
    const QRect plate = ArtTest::pixelsOf(family, fleetPlaceOf(family), withoutFleet, scale, 1);
    const std::vector<QPoint> outside = differences(withoutFleet, withEmptyFleet, {plate});
    QVERIFY2(outside.empty(), qPrintable(where(outside)));
    const ArtTest::VehicleProbe probe(family, withEmptyFleet, scale);
    VELBO_COMPARE_COLOR(probe.at(18.35, 0.86), QColor(27, 47, 85), 3);
}

void TestLowFloorTrams::longTextsStayInsideTheirPlace_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("fleet");
    // The widest the text may be, centred on its anchor.
    QTest::addColumn<double>("anchorX");
    QTest::addColumn<double>("maxWidth");
    QTest::newRow("VarioLF2R display") << vario << false << 16.53 << 1.02;
    QTest::newRow("VarioLF2R fleet") << vario << true << 19.3 << 0.7;
    QTest::newRow("EVO2 display") << evo2 << false << 17.1 << 1.2;
    QTest::newRow("EVO2 fleet") << evo2 << true << 2.6 << 0.7;
    QTest::newRow("Nova display") << nova << false << 20.65 << 1.3;
    QTest::newRow("Nova fleet") << nova << true << 18.35 << 0.52;
}

void TestLowFloorTrams::longTextsStayInsideTheirPlace()
{
    // A long text is shrunk to its widest, not cut off or spilled: what it
    // paints lies inside its place and spans nearly all of the widest.
    QFETCH(QString, family);
    QFETCH(bool, fleet);
    QFETCH(double, anchorX);
    QFETCH(double, maxWidth);
    Args blank;
    Args full;
    if (fleet) {
        blank.fleet = QString();
        full.fleet = QStringLiteral("1234567890123456");
    } else {
        blank.line.clear();
        blank.headsign.clear();
        full.headsign = QStringLiteral("Ústřední hřbitov, Vídeňská – smyčka přes Modřice a Moravany");
    }
    const QImage without = picture(family, blank);
    const QImage with = picture(family, full);
    const Area place = fleet ? fleetPlaceOf(family) : displayOf(family);
    const QString wrong =
        ArtTest::changesOnlyWithin(without, with, {ArtTest::pixelsOf(family, place, with, scale, 1)}, 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    const std::vector<QPoint> inside = differences(without, with);
    QVERIFY(!inside.empty());
    const auto [first, last] =
        std::minmax_element(inside.begin(), inside.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    const double left = first->x() / pixelsPerMetre - TramArt::pad;
    const double right = (last->x() + 1) / pixelsPerMetre - TramArt::pad;
    const double slack = 0.08;
    QVERIFY2(left >= anchorX - maxWidth / 2 - 0.04 && left <= anchorX - maxWidth / 2 + slack,
             qPrintable(QStringLiteral("text starts at %1").arg(left)));
    QVERIFY2(right <= anchorX + maxWidth / 2 + 0.04 && right >= anchorX + maxWidth / 2 - slack,
             qPrintable(QStringLiteral("text ends at %1").arg(right)));
}

void TestLowFloorTrams::probes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("doors");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QColor>("expected");

    const QColor interiorWindow(196, 219, 234);

    // VarioLF2R. A closed door is four grey panels; open, they fold to the
    // jambs and the interior shows, with the floor high at the end doors and
    // low at the middle ones.
    QTest::newRow("Vario middle door closed: panel") << vario << 0.0 << QPointF(7.096, 1.5) << VarioLF2Brno::leafGrey;
    QTest::newRow("Vario middle door open: far window") << vario << 1.0 << QPointF(7.096, 1.5) << interiorWindow;
    QTest::newRow("Vario middle door open: low floor, lower panel")
        << vario << 1.0 << QPointF(7.096, 0.6) << QColor(201, 206, 211);
    QTest::newRow("Vario end door open: high floor") << vario << 1.0 << QPointF(0.5, 0.6) << QColor(68, 71, 76);
    QTest::newRow("Vario end door open: lower panel above the high floor")
        << vario << 1.0 << QPointF(0.5, 1.0) << QColor(201, 206, 211);
    // The red band: low over the middle, stepped up at the high-floor ends.
    QTest::newRow("Vario low band") << vario << 0.0 << QPointF(9.0, 0.6) << VarioLF2Brno::red;
    QTest::newRow("Vario white above the low band") << vario << 0.0 << QPointF(9.0, 0.9) << VarioLF2Brno::white;
    QTest::newRow("Vario white below the high band") << vario << 0.0 << QPointF(2.0, 0.55) << VarioLF2Brno::white;
    QTest::newRow("Vario high band") << vario << 0.0 << QPointF(2.0, 0.75) << VarioLF2Brno::red;
    QTest::newRow("Vario nose high band") << vario << 0.0 << QPointF(18.5, 0.75) << VarioLF2Brno::red;
    QTest::newRow("Vario headlamp") << vario << 0.0 << QPointF(22.45, 1.3) << QColor(255, 246, 207);

    // EVO2: sliding leaves part, the interior shows between them.
    QTest::newRow("EVO2 double door closed: leaf") << evo2 << 0.0 << QPointF(13.1, 1.5) << Evo2Brno::leafWhite;
    QTest::newRow("EVO2 double door open: far window") << evo2 << 1.0 << QPointF(13.1, 1.5) << interiorWindow;
    QTest::newRow("EVO2 single door closed: leaf") << evo2 << 0.0 << QPointF(0.55, 1.5) << Evo2Brno::leafWhite;
    QTest::newRow("EVO2 single door open: far window") << evo2 << 1.0 << QPointF(0.55, 1.5) << interiorWindow;
    QTest::newRow("EVO2 single door open: no grab pole") << evo2 << 1.0 << QPointF(0.82, 1.5) << interiorWindow;
    QTest::newRow("EVO2 white body") << evo2 << 0.0 << QPointF(8.0, 0.75) << Evo2Brno::white;
    QTest::newRow("EVO2 red roof band") << evo2 << 0.0 << QPointF(5.0, 2.95) << Evo2Brno::red;
    QTest::newRow("EVO2 rear articulation frame") << evo2 << 0.0 << QPointF(9.47, 2.0) << Evo2Brno::red;
    QTest::newRow("EVO2 front articulation frame") << evo2 << 0.0 << QPointF(10.53, 2.0) << Evo2Brno::red;

    // Stadler Nova.
    QTest::newRow("Nova door closed: leaf") << nova << 0.0 << QPointF(8.31, 1.5) << QColor(228, 232, 235);
    QTest::newRow("Nova door open: far window") << nova << 1.0 << QPointF(8.31, 1.5) << interiorWindow;
    QTest::newRow("Nova door open: lower panel") << nova << 1.0 << QPointF(8.0, 0.7) << QColor(201, 206, 211);
    QTest::newRow("Nova blue body") << nova << 0.0 << QPointF(10.0, 0.6) << StadlerNova::blue;
    QTest::newRow("Nova bogie fairing") << nova << 0.0 << QPointF(13.25, 0.45) << StadlerNova::blue;
    QTest::newRow("Nova headlight") << nova << 0.0 << QPointF(24.6, 0.87) << QColor(255, 255, 255);
}

void TestLowFloorTrams::probes()
{
    QFETCH(QString, family);
    QFETCH(double, doors);
    QFETCH(QPointF, at);
    QFETCH(QColor, expected);
    Args args;
    args.doors = doors;
    args.scale = 4;
    const ArtTest::VehicleProbe probe(family, picture(family, args), args.scale);
    VELBO_COMPARE_COLOR(probe.at(at), expected, 3);
}

QTEST_MAIN(TestLowFloorTrams)
#include "tst_lowfloortrams.moc"

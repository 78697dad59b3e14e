/*
 * Runs the same picture checks over a table of buses that holds, for each family, where its texts
 * may paint and where a double door's gap has its middle. addFamilyRows turns the table into data
 * rows, and the tests find their entry again with bus(). Each test paints pictures through ArtTest
 * and either compares two of them outside or inside the table's areas, or probes single points in
 * vehicle metres. The last test calls one bus's drawing code directly, with an axle list that the
 * family table's picture does not use.
 */
#include "ArtTestSupport.h"
#include "Kit.h"
#include "PixelProbe.h"
#include "TramArt.h"
#include "art/road/BusIvecoCrosswayLE128.h"
#include "canvas/Context.h"

#include <QTest>

#include <cmath>
#include <vector>

using ArtTest::metres;
using ArtTest::pixelsOf;

// The Iveco, SOR, Škoda and Solaris buses through the family table: sizes,
// determinism, door clamping, mirroring with readable texts, the
// fleet number, long destinations, and probes at the points the drawings fix.
class TestBuses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mirroredIsFlippedOutsideTexts_data();
    void mirroredIsFlippedOutsideTexts();
    void textsReadLeftToRight_data();
    void textsReadLeftToRight();
    void fleetPaintsOnlyInItsPlace_data();
    void fleetPaintsOnlyInItsPlace();
    void longDestinationStaysInsideItsDisplay_data();
    void longDestinationStaysInsideItsDisplay();
    void doorShowsInteriorOnlyWhenOpen_data();
    void doorShowsInteriorOnlyWhenOpen();
    void liveryColours_data();
    void liveryColours();
    void crosswayWithoutAxlesDrawsNoRearHatch();
};

namespace {

struct Bus
{
    QString family;
    double length = 0;
    // Both areas are in vehicle metres for a bus facing right; the left-facing case is handled
    // when they are converted to pixels.
    QRectF display;        // where the destination text may paint
    QRectF fleet;          // where the fleet number may paint
    double doorCentre = 0; // the middle of a double door's gap
};

const std::vector<Bus> &buses()
{
    // The middle of the door is written either as the gap's start plus one leaf, 0.98 + 0.69 =
    // 1.67, or as the mean of its two edges, (1.55 + 2.80) / 2 = 2.175. The table is built on the
    // first call and lives until the program ends, so references into it stay valid.
    static const std::vector<Bus> all{
        {QStringLiteral("bus_iveco_streetway_12m"), 12.0, metres(7.48, 8.58, 2.40, 2.68), metres(8.9, 9.75, 1.48, 1.78),
         0.98 + 0.69},
        {QStringLiteral("bus_iveco_streetway_18m"), 18.75, metres(12.58, 14.52, 2.40, 2.68),
         metres(15.6, 16.48, 1.48, 1.78), 0.95 + 0.69},
        {QStringLiteral("bus_iveco_urbanway_18_hybrid"), 18.0, metres(12.98, 14.52, 2.34, 2.62),
         metres(13.5, 14.42, 1.36, 1.66), 1.0 + 0.70},
        {QStringLiteral("bus_iveco_crossway_le_128"), 12.76, metres(9.33, 10.82, 2.34, 2.62),
         metres(9.9, 10.72, 1.62, 1.92), 4.64 + 0.68},
        {QStringLiteral("bus_iveco_crossway_le_145"), 14.495, metres(11.07, 12.56, 2.34, 2.62),
         metres(11.6, 12.46, 1.62, 1.92), 6.27 + 0.68},
        {QStringLiteral("bus_skoda_ecity_36bb"), 12.02, metres(7.41, 8.58, 2.38, 2.68), metres(9.58, 10.02, 1.20, 1.44),
         (1.55 + 2.80) / 2},
        {QStringLiteral("bus_sor_ens12"), 12.0, metres(7.31, 8.66, 2.26, 2.56), metres(9.68, 10.08, 1.21, 1.45),
         (1.19 + 2.52) / 2},
        {QStringLiteral("bus_sor_icn95"), 9.55, metres(5.92, 7.2, 2.31, 2.59), metres(7.73, 8.17, 1.41, 1.63),
         (4.46 + 5.76) / 2},
        {QStringLiteral("bus_sor_icn95_brno"), 9.55, metres(5.92, 7.2, 2.31, 2.59), metres(7.43, 8.07, 1.06, 1.32),
         (4.46 + 5.76) / 2},
        {QStringLiteral("bus_sor_bn12"), 11.79, metres(7.48, 8.72, 2.22, 2.5), metres(9.38, 10.02, 1.32, 1.56),
         (4.44 + 5.82) / 2},
        {QStringLiteral("bus_solaris_urbino_89_le"), 8.95, metres(5.45, 6.75, 2.12, 2.38), metres(6.9, 7.6, 1.5, 1.74),
         (4.10 + 5.32) / 2},
        {QStringLiteral("bus_solaris_urbino_105"), 10.55, metres(5.60, 7.00, 2.50, 2.80), metres(7.7, 8.34, 1.36, 1.64),
         (1.50 + 2.76) / 2},
    };
    return all;
}

const Bus &bus(const QString &family)
{
    for (const Bus &b : buses()) {
        if (b.family == family)
            return b;
    }
    // Ends the program, since a reference must be returned and a wrong id can only be a mistake in
    // the tests.
    qFatal("unknown family");
}

void addFamilyRows()
{
    QTest::addColumn<QString>("family");
    // Doubles as the row's name, so a failure names the bus.
    for (const Bus &b : buses())
        QTest::newRow(qPrintable(b.family)) << b.family;
}

} // namespace

void TestBuses::mirroredIsFlippedOutsideTexts_data()
{
    addFamilyRows();
}

void TestBuses::mirroredIsFlippedOutsideTexts()
{
    QFETCH(QString, family);
    const Bus &b = bus(family);
    // Closed and fully open doors are painted by turns, as the interior appears only with the
    // latter and must mirror too.
    for (const double doors : {0.0, 1.0}) {
        ArtTest::PictureArgs args;
        args.doors = doors;
        args.scale = 4;
        const QImage right = ArtTest::picture(family, args);
        // Reuses the arguments of the picture just painted, so the two differ in nothing but the
        // facing.
        args.facingLeft = true;
        const QImage flipped = ArtTest::flipped(ArtTest::picture(family, args));
        // The comparison below goes pixel by pixel and needs equal sizes.
        QCOMPARE(flipped.size(), right.size());
        // The texts stay readable in both facings, so after flipping they are reversed and have to
        // be left out.
        const std::vector<QRect> texts = pixelsOf(family, {b.display, b.fleet}, right, 4, 2);
        const QString wrong = ArtTest::mirrorsOutside(right, flipped, texts, 3);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("doors %1: %2").arg(doors).arg(wrong)));
    }
}

void TestBuses::textsReadLeftToRight_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("fleet");
    for (const Bus &b : buses()) {
        // Display and fleet number get rows of their own, so that a failure tells which of the two
        // is reversed.
        QTest::newRow(qPrintable(b.family + QStringLiteral(" display"))) << b.family << false;
        QTest::newRow(qPrintable(b.family + QStringLiteral(" fleet"))) << b.family << true;
    }
}

void TestBuses::textsReadLeftToRight()
{
    // "1" then a wide word: the ink of the last letters lies to the right of
    // the first ones on screen, in both facings.
    QFETCH(QString, family);
    QFETCH(bool, fleet);
    const Bus &b = bus(family);
    for (const bool facingLeft : {false, true}) {
        // head and tail carry the same letters, with the thin "1" first in one and last in the
        // other. In head the heavy W's therefore lie further right than in tail. If a text were
        // mirrored with the body, the order of the two ink centres would turn round.
        ArtTest::PictureArgs head;
        head.scale = 6;
        head.facingLeft = facingLeft;
        head.line = QStringLiteral("1");
        head.headsign = QStringLiteral("WWW");
        head.fleet = QStringLiteral("1WW");
        ArtTest::PictureArgs tail = head;
        tail.line = QStringLiteral("W");
        tail.headsign = QStringLiteral("WW1");
        tail.fleet = QStringLiteral("WW1");
        // The background against which ink is measured: the same picture without any text.
        ArtTest::PictureArgs none = head;
        none.line.clear();
        none.headsign.clear();
        none.fleet.reset();
        const QImage blank = ArtTest::picture(family, none);
        // Takes the facing into account, because the area moves to the other side of the picture
        // when the bus faces left.
        const QRect area = ArtTest::pixelsOf(family, fleet ? b.fleet : b.display, blank, 6, 2, facingLeft);
        // Where the "1" is, the text is thinner: more ink towards the W's.
        const double oneFirst = ArtTest::inkCentre(ArtTest::picture(family, head), blank, area);
        const double oneLast = ArtTest::inkCentre(ArtTest::picture(family, tail), blank, area);
        // Checked first, so that a missing text is reported as such and not as a wrong reading
        // order.
        QVERIFY2(std::isfinite(oneFirst) && std::isfinite(oneLast), "no text painted");
        QVERIFY2(oneFirst > oneLast, qPrintable(QStringLiteral("%1 <= %2").arg(oneFirst).arg(oneLast)));
    }
}

void TestBuses::fleetPaintsOnlyInItsPlace_data()
{
    addFamilyRows();
}

void TestBuses::fleetPaintsOnlyInItsPlace()
{
    // A fleet number paints only in its place (an absent fleet against an
    // empty one is compared for every family, in tst_tramartpictures).
    QFETCH(QString, family);
    ArtTest::PictureArgs absent;
    absent.fleet.reset();
    const QImage without = ArtTest::picture(family, absent);
    // Differs from the picture before in the fleet number only, so a changed pixel elsewhere means
    // that the number has left its place.
    const QImage with = ArtTest::picture(family);
    const QRect place = ArtTest::pixelsOf(family, bus(family).fleet, with, 2, 2);
    const QString wrong = ArtTest::changesOnlyWithin(without, with, {place});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestBuses::longDestinationStaysInsideItsDisplay_data()
{
    addFamilyRows();
}

void TestBuses::longDestinationStaysInsideItsDisplay()
{
    QFETCH(QString, family);
    ArtTest::PictureArgs blank;
    blank.line.clear();
    blank.headsign.clear();
    ArtTest::PictureArgs longText;
    // Far too long for any of the displays at full size, the widest being 1.94 m, so the drawing
    // has to shrink or clip it. The default line number stays in front of it.
    longText.headsign = QStringLiteral("Sídliště Ďáblice přes Nádraží Holešovice a Kobylisy");
    const QImage empty = ArtTest::picture(family, blank);
    const QImage full = ArtTest::picture(family, longText);
    const QRect display = ArtTest::pixelsOf(family, bus(family).display, empty, 2, 0);
    const QString wrong = ArtTest::changesOnlyWithin(empty, full, {display});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestBuses::doorShowsInteriorOnlyWhenOpen_data()
{
    addFamilyRows();
}

void TestBuses::doorShowsInteriorOnlyWhenOpen()
{
    // The far-side windows of the lit interior, seen through the gap.
    QFETCH(QString, family);
    const double x = bus(family).doorCentre;
    const QColor farWindow(196, 219, 234);
    ArtTest::PictureArgs open;
    open.doors = 1;
    VELBO_COMPARE_COLOR(ArtTest::VehicleProbe(family, ArtTest::picture(family, open), 2).at(x, 1.7), farWindow, 3);
    // 0.2 m beside the middle, on a leaf's glass, because closed leaves meet in the middle itself.
    const QColor closed = ArtTest::VehicleProbe(family, ArtTest::picture(family), 2).at(x + 0.2, 1.7);
    // Upper limits instead of one colour: it is enough that the closed glass is dark, far from the
    // 196, 219, 234 of the window behind.
    QVERIFY2(closed.red() < 90 && closed.green() < 90 && closed.blue() < 110, qPrintable(PixelProbe::describe(closed)));
}

void TestBuses::liveryColours_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QColor>("colour");
    // Points where the panel shading is transparent.
    QTest::newRow("Streetway 12 red skirt")
        << QStringLiteral("bus_iveco_streetway_12m") << QPointF(3.0, 0.9) << QColor(213, 42, 29);
    // Same height as the row above but further forward, which places the change from red to grey
    // between x 3.0 and 5.5.
    QTest::newRow("Streetway 12 grey body")
        << QStringLiteral("bus_iveco_streetway_12m") << QPointF(5.5, 0.9) << QColor(203, 205, 199);
    QTest::newRow("Streetway 18 red skirt")
        << QStringLiteral("bus_iveco_streetway_18m") << QPointF(3.0, 0.9) << QColor(213, 42, 29);
    QTest::newRow("Streetway 18 bellows foot")
        << QStringLiteral("bus_iveco_streetway_18m") << QPointF(8.28, 0.31) << QColor(27, 29, 32);
    QTest::newRow("Urbanway red skirt") << QStringLiteral("bus_iveco_urbanway_18_hybrid") << QPointF(4.0, 0.8)
                                        << QColor(213, 42, 29);
    QTest::newRow("Crossway 12.8 red skirt")
        << QStringLiteral("bus_iveco_crossway_le_128") << QPointF(4.2, 1.0) << QColor(213, 42, 29);
    QTest::newRow("Crossway 14.5 red skirt")
        << QStringLiteral("bus_iveco_crossway_le_145") << QPointF(6.0, 1.0) << QColor(213, 42, 29);
    QTest::newRow("36BB red block") << QStringLiteral("bus_skoda_ecity_36bb") << QPointF(4.2, 0.7)
                                    << QColor(225, 37, 27);
    QTest::newRow("ENS 12 red block") << QStringLiteral("bus_sor_ens12") << QPointF(4.0, 0.75) << QColor(225, 37, 27);
    QTest::newRow("ICN 9.5 red panel") << QStringLiteral("bus_sor_icn95") << QPointF(4.3, 0.8) << QColor(225, 37, 27);
    QTest::newRow("ICN 9.5 silver") << QStringLiteral("bus_sor_icn95") << QPointF(5.9, 0.8) << QColor(217, 219, 221);
    // The same point as on the other ICN 9.5, with another red. The red channels differ by 9, more
    // than the tolerance of 3, so swapped liveries are noticed.
    QTest::newRow("ICN 9.5 Brno red band")
        << QStringLiteral("bus_sor_icn95_brno") << QPointF(4.3, 0.8) << QColor(216, 38, 30);
    QTest::newRow("BN 12 red band") << QStringLiteral("bus_sor_bn12") << QPointF(2.0, 0.8) << QColor(216, 18, 31);
    QTest::newRow("Urbino 8.9 red skirt")
        << QStringLiteral("bus_solaris_urbino_89_le") << QPointF(2.0, 0.65) << QColor(216, 18, 31);
    QTest::newRow("Urbino 10.5 red hood")
        << QStringLiteral("bus_solaris_urbino_105") << QPointF(7.15, 0.7) << QColor(217, 38, 45);
}

void TestBuses::liveryColours()
{
    QFETCH(QString, family);
    QFETCH(QPointF, at);
    QFETCH(QColor, colour);
    // The 2 has to match the default scale the picture is painted at, or the points would land
    // elsewhere.
    const ArtTest::VehicleProbe probe(family, ArtTest::picture(family), 2);
    VELBO_COMPARE_COLOR(probe.at(at), colour, 3);
}

void TestBuses::crosswayWithoutAxlesDrawsNoRearHatch()
{
    // An empty axle list skips the hatch over the first axle instead of
    // reading past the end; the front hatch is drawn as usual.
    const QString family = QStringLiteral("bus_iveco_crossway_le_128");
    const double ppm = ArtTest::pixelsPerMetre(family, 2);
    // Borrowed from the regular picture, so that VehicleProbe's conversion from metres to pixels
    // also fits the image drawn by hand here.
    const QSize size = ArtTest::picture(family).size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the check for a missing hatch relies on zero alpha.
    image.fill(Qt::transparent);
    {
        // The block ends the context's life before the image is read.
        Canvas::Context context(image);
        // Scaling comes first, so the pad and everything drawn after it are given in metres.
        context.scale(ppm, ppm);
        context.translate(TramArt::pad, 0);
        // 1 / ppm is the size of one pixel in metres.
        const Kit kit{context, false, std::nullopt, 1 / ppm};
        // The empty braces after the length are the axle list under test; the length of 12.76 is
        // the one in the table.
        BusIvecoCrosswayLE128::drawBody(kit, 12.76, {}, 4.64, 11.355, BusIvecoCrosswayLE128::panes,
                                        BusIvecoCrosswayLE128::reds, QStringLiteral("1"), QStringLiteral("A"),
                                        std::nullopt, 0);
    }
    const ArtTest::VehicleProbe probe(family, image, 2);
    QCOMPARE(probe.at(3.14, 3.09).alpha(), 0); // no rear hatch
    // Measured back from the front end: 12.76 - 2.725 = 10.035.
    const QColor front = probe.at(12.76 - 2.725, 3.085);
    // Proves that the body was really drawn, as an empty picture would also have no rear hatch.
    QVERIFY2(front.red() > 140 && front.green() < 50, qPrintable(PixelProbe::describe(front)));
}

// The moc output follows because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestBuses)
#include "tst_buses.moc"

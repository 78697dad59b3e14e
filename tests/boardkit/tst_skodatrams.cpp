/*
 * Draws five trams through ArtTest::picture and judges the pictures in two ways: by comparing two
 * that differ only in chosen inputs, and by reading single points against fixed colours. Qt Test
 * runs a _data slot before the test it is named after, and its rows reach the test through QFETCH,
 * so column names and types must agree on both sides. The places of texts are kept in metres by
 * displaysOf and fleetPlacesOf, and ArtTest::pixelsOf turns them into pixel rectangles for the
 * picture at hand. Those two functions must therefore follow the drawings.
 */
#include "ArtTestSupport.h"
#include "PixelProbe.h"
#include "TramArt.h"
#include "art/trams/Skoda03TBrno.h"
#include "art/trams/Skoda13T.h"
#include "art/trams/Skoda14T.h"
#include "art/trams/Skoda40T.h"
#include "art/trams/Skoda52T.h"

#include <QTest>

#include <limits>
#include <vector>

using ArtTest::metres;

// The Škoda trams 13T, 14T, 40T, 52T and 03T through the family table:
// sizes, determinism, door clamping, mirroring with texts that still read
// left to right, the fleet number, long destinations, the 40T's window
// layout and probes at fixed points.
class TestSkodaTrams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mirroredIsFlippedOutsideTexts_data();
    void mirroredIsFlippedOutsideTexts();
    void textsReadLeftToRightWhenMirrored_data();
    void textsReadLeftToRightWhenMirrored();
    void fleetPaintsOnlyAtItsPlaces_data();
    void fleetPaintsOnlyAtItsPlaces();
    void longDestinationStaysInsideItsDisplays_data();
    void longDestinationStaysInsideItsDisplays();
    void windowRunsOf40T();
    void probes_data();
    void probes();
};

namespace {

const QString t13 = QStringLiteral("tram_skoda_13t_brno");
const QString t14 = QStringLiteral("tram_skoda_14t");
const QString t40 = QStringLiteral("tram_skoda_40t_plzen");
const QString t52 = QStringLiteral("tram_skoda_52t");
const QString t03 = QStringLiteral("tram_skoda_03t_brno");

// Must stay below the five ids: objects in one source file are set up in the order of their
// definitions, so further up the list would copy strings that are not yet constructed.
const QStringList families{t13, t14, t40, t52, t03};

// Adds one row per family, named after it so that a failure tells which tram it was. The tests
// fetch the column by the name "family".
void addFamilyColumn()
{
    QTest::addColumn<QString>("family");
    for (const QString &family : families)
        QTest::newRow(qPrintable(family)) << family;
}

// Areas in metres: QRectF from (x0, y0) to (x1, y1).
using Areas = std::vector<QRectF>;

// The destination displays.
Areas displaysOf(const QString &family)
{
    // metres takes both x values first and then both heights: this display runs from x 24.56 to
    // 25.86, between the heights 2.14 and 2.45.
    if (family == t13)
        return {metres(24.56, 25.86, 2.14, 2.45)};
    // One display near each end; the tests loop over the places and so check both.
    if (family == t14)
        return {metres(24.56, 25.86, 2.15, 2.45), metres(4.42, 5.74, 2.15, 2.45)};
    if (family == t40)
        return {metres(22.2, 23.6, 2.52, 2.79)};
    if (family == t52) {
        Areas displays;
        // The x range is read from the drawing's own window table, so a moved or added display
        // window is followed here. Only the heights 2.26 to 2.46 are repeated by hand.
        for (const Skoda52T::Window &w : Skoda52T::windows) {
            if (w.display)
                displays.push_back(metres(w.a, w.b, 2.26, 2.46));
        }
        return displays;
    }
    // What remains is the 03T. An id without a branch above also ends up here, so a new family
    // needs its own branch.
    return {metres(4.55, 5.86, 2.26, 2.62)};
}

// Where the fleet numbers are painted: centre, the widest fitted text and
// the height of a line.
Areas fleetPlacesOf(const QString &family)
{
    // Turns a centre and half sizes into an area: around(3.45, 1.29, 0.45, 0.12) covers x 3.00 to
    // 3.90 and heights 1.17 to 1.41.
    const auto around = [](double x, double y, double halfWidth, double halfHeight) {
        return metres(x - halfWidth, x + halfWidth, y - halfHeight, y + halfHeight);
    };
    if (family == t13)
        return {around(3.45, 1.29, 0.45, 0.12), around(26.8, 1.29, 0.45, 0.12)};
    if (family == t14)
        return {around(3.5, 1.13, 0.475, 0.15), around(26.72, 1.13, 0.475, 0.15)};
    if (family == t40)
        return {around(28.25, 0.52, 0.25, 0.11)};
    if (family == t52)
        return {around(29.05, 2.74, 0.4, 0.15), around(1.75, 2.74, 0.4, 0.15)};
    // The 03T again, as the last case in displaysOf; a new family needs a branch above here too.
    return {around(4.0, 1.35, 0.35, 0.1), around(16.1, 1.35, 0.35, 0.1)};
}

} // namespace

void TestSkodaTrams::mirroredIsFlippedOutsideTexts_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("doors");
    // Two rows per family, because the door leaves have to mirror at both ends of their travel.
    for (const QString &family : families) {
        QTest::newRow(qPrintable(family + QStringLiteral(" closed"))) << family << 0.0;
        QTest::newRow(qPrintable(family + QStringLiteral(" open"))) << family << 1.0;
    }
}

void TestSkodaTrams::mirroredIsFlippedOutsideTexts()
{
    QFETCH(QString, family);
    QFETCH(double, doors);
    ArtTest::PictureArgs args;
    args.doors = doors;
    args.scale = 4;
    const QImage right = ArtTest::picture(family, args);
    args.facingLeft = true;
    // Flipping the left-facing picture back lays its body over the right-facing one, so the two
    // can be compared pixel by pixel.
    const QImage flipped = ArtTest::flipped(ArtTest::picture(family, args));
    QCOMPARE(flipped.size(), right.size());

    // Texts are not mirrored with the body, so their areas are left out. The places of the
    // right-facing picture serve for both images, since the other one has been flipped back to
    // that side.
    std::vector<QRect> texts = ArtTest::pixelsOf(family, displaysOf(family), right, args.scale, 3);
    for (const QRect &place : ArtTest::pixelsOf(family, fleetPlacesOf(family), right, args.scale, 3))
        texts.push_back(place);
    const QString wrong = ArtTest::mirrorsOutside(right, flipped, texts, 4);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestSkodaTrams::textsReadLeftToRightWhenMirrored_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("fleet");
    for (const QString &family : families) {
        QTest::newRow(qPrintable(family + QStringLiteral(" display"))) << family << false;
        QTest::newRow(qPrintable(family + QStringLiteral(" fleet"))) << family << true;
    }
}

void TestSkodaTrams::textsReadLeftToRightWhenMirrored()
{
    // Heavy letters first and thin ones last: a text that reads left to
    // right has its ink left of its centre, facing either way.
    QFETCH(QString, family);
    QFETCH(bool, fleet);
    ArtTest::PictureArgs args;
    args.scale = 4;
    args.line = QStringLiteral("WW");
    args.headsign = QStringLiteral("i.");
    args.fleet = QStringLiteral("WW.");
    // Copied once the scale is set, so that both pictures are drawn alike and differ in nothing
    // but their texts.
    ArtTest::PictureArgs blank = args;
    blank.line.clear();
    blank.headsign.clear();
    blank.fleet.reset();

    // Both kinds of text are painted in each picture; the row only decides which places are looked
    // at.
    const Areas places = fleet ? fleetPlacesOf(family) : displaysOf(family);
    for (const bool left : {false, true}) {
        args.facingLeft = left;
        // Both pictures must face the same way, or the whole body would count as ink.
        blank.facingLeft = left;
        const QImage with = ArtTest::picture(family, args);
        const QImage without = ArtTest::picture(family, blank);
        // The facing is passed on because the same metres fall on other pixels in a left-facing
        // picture.
        for (const QRect &place : ArtTest::pixelsOf(family, places, with, args.scale, 0, left)) {
            const double ink = ArtTest::inkCentre(with, without, place);
            // A place that starts at pixel 100 and is 50 wide has its middle at 125. A text
            // painted as its mirror image would have its heavy letters, and so its ink centre, to
            // the right of that.
            const double middle = place.left() + place.width() / 2.0;
            QVERIFY2(ink < middle,
                     qPrintable(QStringLiteral("facing %1: ink at %2, centre %3")
                                    .arg(left ? "left" : "right")
                                    .arg(ink)
                                    .arg(middle)));
        }
    }
}

void TestSkodaTrams::fleetPaintsOnlyAtItsPlaces_data()
{
    addFamilyColumn();
}

void TestSkodaTrams::fleetPaintsOnlyAtItsPlaces()
{
    // A fleet number paints only at its places (an absent fleet against an
    // empty one is compared for every family, in tst_tramartpictures).
    QFETCH(QString, family);
    ArtTest::PictureArgs absent;
    absent.fleet.reset();
    const QImage none = ArtTest::picture(family, absent);
    // Drawn with the default arguments, which differ from those of the first picture only in
    // having a fleet number.
    const QImage numbered = ArtTest::picture(family);
    // The scale is written out as 2 here and has to match the one both pictures were drawn at.
    const std::vector<QRect> places = ArtTest::pixelsOf(family, fleetPlacesOf(family), none, 2, 2);
    const QString wrong = ArtTest::changesOnlyWithin(none, numbered, places);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestSkodaTrams::longDestinationStaysInsideItsDisplays_data()
{
    addFamilyColumn();
}

void TestSkodaTrams::longDestinationStaysInsideItsDisplays()
{
    QFETCH(QString, family);
    ArtTest::PictureArgs blank;
    // Line and destination are both emptied, so everything the display shows counts as a change.
    // The fleet number keeps its default in both pictures and cancels out.
    blank.line.clear();
    blank.headsign.clear();
    for (const bool left : {false, true}) {
        ArtTest::PictureArgs args;
        args.headsign = QStringLiteral("Ústřední hřbitov, smyčka Jihlavská – Nemocnice Bohunice");
        args.facingLeft = left;
        // The blank picture has to turn along with the other one before they are compared.
        blank.facingLeft = left;
        const QImage image = ArtTest::picture(family, args);
        const std::vector<QRect> displays = ArtTest::pixelsOf(family, displaysOf(family), image, 2, 1, left);
        const QString wrong = ArtTest::changesOnlyWithin(ArtTest::picture(family, blank), image, displays, 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
}

void TestSkodaTrams::windowRunsOf40T()
{
    // Runs between doors and cabs split into equal panes about 1.6 m wide,
    // inset 0.04 m; runs of 0.5 m or less (here negative) get none.
    const std::vector<std::vector<std::pair<double, double>>> expected{
        {{1.79, 2.75}, {4.35, 6.06}, {6.14, 7.85}},
        {{10.69, 12.1550}, {12.2350, 13.70}, {15.30, 16.7650}, {16.8450, 18.31}},
        {{21.15, 22.86}, {22.94, 24.65}, {26.25, 27.21}},
    };
    for (std::size_t s = 0; s < expected.size(); ++s) {
        const std::vector<Skoda40T::Span> panes = Skoda40T::panes(s);
        // Has to come before the inner loop, which uses the index of a pane to read the expected
        // list.
        QCOMPARE(panes.size(), expected[s].size());
        for (std::size_t i = 0; i < panes.size(); ++i) {
            // The pane edges come from divisions, so they are compared with a small tolerance and
            // not for equality.
            QVERIFY(std::abs(panes[i].start - expected[s][i].first) < 1e-9);
            QVERIFY(std::abs(panes[i].end - expected[s][i].second) < 1e-9);
        }
    }
    // An index past the last of the three sections must give an empty list.
    QVERIFY(Skoda40T::panes(3).empty());
}

void TestSkodaTrams::probes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("doors");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QColor>("expected");

    // Colours seen through an open door, shared by several trams: which one a row expects depends
    // on the height of its point.
    const QColor lowerWall(201, 206, 211);
    const QColor farWindow(196, 219, 234);
    const QColor riser(68, 71, 76);

    QTest::newRow("13T red stripe") << t13 << 0.0 << QPointF(5.0, 0.95) << Skoda13T::red;
    QTest::newRow("13T white skirt") << t13 << 0.0 << QPointF(5.0, 0.65) << Skoda13T::white;
    QTest::newRow("13T silver roof") << t13 << 0.0 << QPointF(5.0, 2.75) << Skoda13T::silver;
    // Closed and open rows probe the same point, so only the door can account for the change of
    // colour.
    QTest::newRow("13T double door closed") << t13 << 0.0 << QPointF(8.44, 0.45) << Skoda13T::portal;
    QTest::newRow("13T double door open") << t13 << 1.0 << QPointF(8.44, 0.45) << lowerWall;
    QTest::newRow("13T rear single door closed") << t13 << 0.0 << QPointF(2.0, 0.45) << Skoda13T::portal;
    QTest::newRow("13T rear single door open") << t13 << 1.0 << QPointF(2.0, 0.45) << lowerWall;
    QTest::newRow("13T front single door open") << t13 << 1.0 << QPointF(28.2, 0.45) << lowerWall;

    QTest::newRow("14T red body") << t14 << 0.0 << QPointF(14.0, 0.8) << Skoda14T::red;
    QTest::newRow("14T silver roof band") << t14 << 0.0 << QPointF(14.0, 2.75) << Skoda14T::silver;
    QTest::newRow("14T silver nose") << t14 << 0.0 << QPointF(28.9, 0.8) << Skoda14T::silver;
    QTest::newRow("14T double door open") << t14 << 1.0 << QPointF(8.44, 0.45) << lowerWall;
    QTest::newRow("14T rear single door open") << t14 << 1.0 << QPointF(2.0, 0.45) << lowerWall;
    // Stays shut with the doors fully open, unlike the 13T's front door at the same point above.
    QTest::newRow("14T front single door shut") << t14 << 1.0 << QPointF(28.2, 0.45) << Skoda14T::portal;

    QTest::newRow("40T yellow body") << t40 << 0.0 << QPointF(1.2, 0.5) << Skoda40T::yellow;
    // x 15.1 lies in the door gap between the panes that end at 13.70 and start at 15.30 in
    // windowRunsOf40T.
    QTest::newRow("40T door closed") << t40 << 0.0 << QPointF(15.1, 1.5) << Skoda40T::yellow;
    QTest::newRow("40T door open") << t40 << 1.0 << QPointF(15.1, 1.5) << farWindow;

    QTest::newRow("52T grey body") << t52 << 0.0 << QPointF(3.0, 0.75) << Skoda52T::grey;
    QTest::newRow("52T red skirt block") << t52 << 0.0 << QPointF(14.6, 0.8) << Skoda52T::red;
    QTest::newRow("52T door closed") << t52 << 0.0 << QPointF(17.2, 0.4) << QColor(18, 20, 23);
    QTest::newRow("52T door open") << t52 << 1.0 << QPointF(17.2, 0.4) << lowerWall;

    QTest::newRow("03T red band") << t03 << 0.0 << QPointF(4.8, 0.9) << Skoda03TBrno::red;
    QTest::newRow("03T rear single door closed") << t03 << 0.0 << QPointF(2.3, 0.6) << Skoda03TBrno::leafGrey;
    // At height 0.6 the open door shows the riser, while the double door probed at 1.6 shows the
    // far window.
    QTest::newRow("03T rear single door open") << t03 << 1.0 << QPointF(2.3, 0.6) << riser;
    QTest::newRow("03T nose single door open") << t03 << 1.0 << QPointF(17.8, 0.6) << riser;
    QTest::newRow("03T double door open") << t03 << 1.0 << QPointF(8.3, 1.6) << farWindow;
}

void TestSkodaTrams::probes()
{
    QFETCH(QString, family);
    QFETCH(double, doors);
    QFETCH(QPointF, at);
    QFETCH(QColor, expected);
    ArtTest::PictureArgs args;
    args.doors = doors;
    // The probe is given the scale of the picture, so that it can turn the metres of a row into
    // the right pixel.
    const ArtTest::VehicleProbe probe(family, ArtTest::picture(family, args), args.scale);
    VELBO_COMPARE_COLOR(probe.at(at), expected, 3);
}

// Supplies main, which runs the private slots. The moc output is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSkodaTrams)
#include "tst_skodatrams.moc"

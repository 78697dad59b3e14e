// The metro trains and electric units through the family table's pictures.

#include "ArtTestSupport.h"
#include "PixelProbe.h"
#include "TramArt.h"
#include "art/rail/Metro8171M.h"
#include "art/rail/MetroM1.h"
#include "art/rail/TrainPendolino.h"
#include "art/rail/TrainUnitParts.h"

#include <QtTest>

#include <array>
#include <vector>

namespace {

using ArtTest::metres;
using ArtTest::picture;
using ArtTest::PictureArgs;

// Each identifier ends in a car count after the "#", so one model is tested at several lengths.
// Every entry has to parse to Model::Cars, because doorsOf and displaysOf dereference that case
// without testing it. A family added here gets a row in all five tests that call familyTable.
const QStringList &families()
{
    static const QStringList list{
        QStringLiteral("metro_8171m#2"),       QStringLiteral("metro_8171m#3"),
        QStringLiteral("metro_8171m#4"),       QStringLiteral("metro_8171m#5"),
        QStringLiteral("metro_m1#2"),          QStringLiteral("metro_m1#3"),
        QStringLiteral("metro_m1#4"),          QStringLiteral("metro_m1#5"),
        QStringLiteral("train_pendolino#2"),   QStringLiteral("train_pendolino#3"),
        QStringLiteral("train_pendolino#4"),   QStringLiteral("train_cityelefant#2"),
        QStringLiteral("train_cityelefant#3"), QStringLiteral("train_leoexpress#2"),
        QStringLiteral("train_leoexpress#3"),  QStringLiteral("train_leoexpress#4"),
        QStringLiteral("train_regiopanter#2"), QStringLiteral("train_regiopanter#3"),
    };
    return list;
}

// A door: its centre and how far from it the leaves and what they uncover reach.
struct Door
{
    // Metres along the train as it is drawn facing right, without the pad that probes() adds to
    // its points.
    double centre = 0;
    // Half the width of the doorway, which spans centre - reach to centre + reach.
    double reach = 0;
};

// The centres for the two metros come from their art headers. Those for the electric units are
// written out here, so moving a door in one of those drawings means changing its case too. A train
// without a case yields an empty list, which doorsChangeOnlyTheirDoorways rejects instead of
// passing with nothing checked.
std::vector<Door> doorsOf(const QString &family)
{
    const TramArt::Model model = TramArt::model(family);
    const TramArt::Model::Cars cars = *model.as<TramArt::Model::Cars>();
    const int n = cars.count;
    const double L = model.length();
    std::vector<Door> doors;
    switch (cars.train) {
    case TramArt::Model::Train::metro8171M:
        // The first car counts its door offsets backwards from 19.0, while the cars after it count
        // forwards from their own start: 19.21 + 0.19 = 19.4 for the second and 38.61 for the
        // third.
        for (const double d : Metro8171M::doors)
            doors.push_back({19.0 - d, 0.604 + 0.58588});
        for (int i = 1; i < n; ++i)
            for (const double d : Metro8171M::doors)
                doors.push_back({19.21 * i + 0.19 + d, 0.604 + 0.58588});
        break;
    case TramArt::Model::Train::metroM1:
        // doorCentres takes the car's index and gives four positions along the whole train, so no
        // car offset is added here.
        for (int k = 0; k < n; ++k)
            for (const double c : MetroM1::doorCentres(n, k))
                doors.push_back({c, 0.68 + 0.6664});
        break;
    case TramArt::Model::Train::pendolino: {
        // The two end cars are 27.35 m long and have their door 0.88 m from the inner end. The
        // middle cars between them are handled separately, because their door may be at either
        // end.
        doors.push_back({27.35 - 0.88, 1.9});
        const std::vector<TrainPendolino::MidCar> mids = TrainPendolino::middleCars(n);
        for (std::size_t k = 0; k < mids.size(); ++k) {
            // A middle car is 25.3 m long and followed by a 0.6 m gap, hence the step of 25.9. The
            // first starts at 27.35 + 0.6 = 27.95 and the second at 53.85.
            const double x0 = 27.95 + 25.9 * static_cast<double>(k);
            const bool tail = mids[k].doorEnd == TrainPendolino::DoorEnd::tail;
            // The tail end is the one with the smaller x. For the first middle car that puts the
            // door at 28.83, and the other end would give 52.37.
            doors.push_back({tail ? x0 + 0.88 : x0 + 25.3 - 0.88, 1.9});
        }
        doors.push_back({L - 27.35 + 0.88, 1.9});
        break;
    }
    case TramArt::Model::Train::cityElefant:
        // The step is a 26.0 m car plus a 0.4 m gap. The last car has no gap behind it, so three
        // cars measure 78.8 m and the loop ends at 79.2 after exactly three turns.
        for (double x0 = 0; x0 < L; x0 += 26.4) {
            doors.push_back({x0 + 6, 0.7 + 0.672});
            doors.push_back({x0 + 20, 0.7 + 0.672});
        }
        break;
    case TramArt::Model::Train::leoExpress: {
        doors.push_back({6.7, 0.9 + 0.94});
        doors.push_back({L - 6.7, 0.9 + 0.94});
        // Longer sets keep the two outer doors and add inner ones at fixed positions, 32.6 m from
        // four cars and 57.6 m from five.
        if (n >= 4)
            doors.push_back({36.4 - 0.2 - 3.6, 0.9 + 0.94});
        if (n >= 5)
            doors.push_back({53.8 + 0.2 + 3.6, 0.9 + 0.94});
        break;
    }
    case TramArt::Model::Train::regioPanter:
        // Both end cars have two doors each, mirrored about the middle of the train. A third car
        // adds doors at 34.7 and 44.7, 8 m from each of its ends.
        for (const double d : {7.8, 17.25, L - 7.8, L - 17.25})
            doors.push_back({d, 0.83 + 0.7275});
        if (n >= 3)
            for (const double d : {26.7 + 8, 52.7 - 8})
                doors.push_back({d, 0.83 + 0.7275});
        break;
    default:
        break;
    }
    return doors;
}

// The destination displays, in metres; none where a model paints no text.
std::vector<QRectF> displaysOf(const QString &family)
{
    const TramArt::Model model = TramArt::model(family);
    const TramArt::Model::Cars cars = *model.as<TramArt::Model::Cars>();
    const int n = cars.count;
    const double L = model.length();
    // Trains without a case keep this list empty. The text tests read that as a promise that no
    // text is painted anywhere.
    std::vector<QRectF> displays;
    switch (cars.train) {
    case TramArt::Model::Train::metroM1:
        for (int k = 0; k < n; ++k) {
            const std::array<double, 4> c = MetroM1::doorCentres(n, k);
            // The display hangs between the second and third doors of each car. Its span is not
            // symmetrical about their midpoint: 0.66 m to one side and 0.58 m to the other.
            const double m = (c[1] + c[2]) / 2;
            displays.push_back(metres(m - 0.66, m + 0.58, 2.58, 2.84));
        }
        break;
    case TramArt::Model::Train::cityElefant:
        // The display is 1.5 m wide and centred at 13 m, the middle of the 26 m car.
        for (double x0 = 0; x0 < L; x0 += 26.4)
            displays.push_back(metres(x0 + 12.25, x0 + 13.75, 3.7, 3.93));
        break;
    case TramArt::Model::Train::regioPanter: {
        // 26.2 - 8.95 is the door at 17.25 m, and the display occupies 14.5 to 16.0 m, on the side
        // with smaller x. The other displays of this train lie on the larger side of their door,
        // so the last one mirrors this one.
        displays.push_back(metres(26.2 - 8.95 - 2.75, 26.2 - 8.95 - 1.25, 2.73, 2.99));
        if (n >= 3)
            displays.push_back(metres(34.7 + 1.25, 34.7 + 2.75, 2.73, 2.99));
        const double d1 = L - 17.25;
        displays.push_back(metres(d1 + 1.25, d1 + 2.75, 2.73, 2.99));
        break;
    }
    default:
        break;
    }
    return displays;
}

// One row per family of these drawings.
void familyTable()
{
    // The column name has to match the QFETCH in each test that uses this table.
    QTest::addColumn<QString>("family");
    for (const QString &family : families())
        QTest::newRow(qPrintable(family)) << family;
}

// The line and headsign stay fixed, so two pictures made with this differ only through the
// parameters passed. For doors, 0 is closed and 1 fully open. Tests that turn metres into pixels
// must use the same scale as the picture, and some write out the default of 2.
PictureArgs args(double doors, bool facingLeft = false, double scale = 2)
{
    PictureArgs a;
    a.line = QStringLiteral("S7");
    a.headsign = QStringLiteral("Beroun");
    a.doors = doors;
    a.facingLeft = facingLeft;
    a.scale = scale;
    return a;
}

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name with "_data" supplies.
// The tests share no state: each one draws its own pictures, and expected positions come from
// doorsOf and displaysOf.
class TestTrainUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void middle_data();
    void middle();
    void pleats_data();
    void pleats();
    void pendolinoComposition();

    void fleetIsNotDrawn_data() { familyTable(); }
    void fleetIsNotDrawn();
    void doorsChangeOnlyTheirDoorways_data() { familyTable(); }
    void doorsChangeOnlyTheirDoorways();
    void mirroredEqualsFlipped_data() { familyTable(); }
    void mirroredEqualsFlipped();
    void textsReadLeftToRight_data() { familyTable(); }
    void textsReadLeftToRight();
    void longDestinationStaysInItsDisplay_data() { familyTable(); }
    void longDestinationStaysInItsDisplay();

    void probes_data();
    void probes();
};

void TestTrainUnits::middle_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("-1") << -1 << std::vector<int>{};
    QTest::newRow("0") << 0 << std::vector<int>{};
    QTest::newRow("1") << 1 << std::vector<int>{2};
    // When the elements left over cannot be split evenly, the selection leans towards the start:
    // two of five gives indices 1 and 2, four of five gives 0 to 3. Counts of zero or less select
    // nothing, and counts above five select everything.
    QTest::newRow("2") << 2 << std::vector<int>{1, 2};
    QTest::newRow("3") << 3 << std::vector<int>{1, 2, 3};
    QTest::newRow("4") << 4 << std::vector<int>{0, 1, 2, 3};
    QTest::newRow("5") << 5 << std::vector<int>{0, 1, 2, 3, 4};
    QTest::newRow("9") << 9 << std::vector<int>{0, 1, 2, 3, 4};
}

void TestTrainUnits::middle()
{
    QFETCH(int, count);
    QFETCH(std::vector<int>, expected);
    const std::array<int, 5> five{0, 1, 2, 3, 4};
    QCOMPARE(TrainUnitParts::middle(five, count), expected);
    // An empty span must give an empty result for every count in the table, including those larger
    // than the span.
    QVERIFY(TrainUnitParts::middle(std::span<const int>(), count).empty());
}

void TestTrainUnits::pleats_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("limit");
    QTest::addColumn<int>("count");
    // Pendolino: the rule gives 14 pleats in its 0.6 m gap.
    QTest::newRow("pendolino") << 27.35 - 0.02 << 27.95 - 0.01 << 14;
    // The pleats start 0.02 m inside one car and run 0.04 m into the next, a span of 0.46 m. The
    // following row has the same span at another position and must also give 11, so the offset
    // along the train may not affect the count.
    QTest::newRow("cityelefant") << 26.0 - 0.02 << 26.4 + 0.04 << 11;
    QTest::newRow("leoexpress") << 19.0 - 0.22 << 19.0 + 0.24 << 11;
    QTest::newRow("regiopanter") << 26.2 - 0.02 << 26.7 + 0.04 << 13;
    QTest::newRow("empty") << 1.0 << 1.0 << 0;
    // A limit before the start has to count as no pleats, not as a negative number.
    QTest::newRow("reversed") << 2.0 << 1.0 << 0;
}

void TestTrainUnits::pleats()
{
    QFETCH(double, start);
    QFETCH(double, limit);
    QFETCH(int, count);
    QCOMPARE(TrainUnitParts::pleatCount(start, limit), count);
}

void TestTrainUnits::pendolinoComposition()
{
    using TrainPendolino::DoorEnd;
    using TrainPendolino::Mid;
    using TrainPendolino::MidCar;
    // Two cars are the two end cars alone. A negative count must also give an empty list, not wrap
    // into a huge size.
    QVERIFY(TrainPendolino::middleCars(2).empty());
    QVERIFY(TrainPendolino::middleCars(-3).empty());
    QCOMPARE(TrainPendolino::middleCars(3), (std::vector<MidCar>{{Mid::transformer, DoorEnd::tail}}));
    QCOMPARE(TrainPendolino::middleCars(4),
             (std::vector<MidCar>{{Mid::transformer, DoorEnd::tail}, {Mid::bistro, DoorEnd::tail}}));
    QCOMPARE(TrainPendolino::middleCars(7).size(), std::size_t(5));
    // Two end cars of 27.35, five middle cars of 25.3 and six gaps of 0.6 make 54.7 + 126.5 + 3.6
    // = 184.8.
    QCOMPARE(TrainPendolino::length(7), 184.8);
}

// No drawing here paints a fleet number.
void TestTrainUnits::fleetIsNotDrawn()
{
    QFETCH(QString, family);
    const QImage image = picture(family, args(0.5));
    // Null images compare equal, so without this check a family that fails to draw would pass both
    // comparisons below.
    QVERIFY(!image.isNull());
    PictureArgs noFleet = args(0.5);
    noFleet.fleet = std::nullopt;
    PictureArgs emptyFleet = args(0.5);
    emptyFleet.fleet = QString();
    QCOMPARE(picture(family, noFleet), image);
    QCOMPARE(picture(family, emptyFleet), image);
}

void TestTrainUnits::doorsChangeOnlyTheirDoorways()
{
    QFETCH(QString, family);
    const QImage closed = picture(family, args(0));
    const QImage open = picture(family, args(1));
    const std::vector<Door> doors = doorsOf(family);
    QVERIFY(!doors.empty());

    std::vector<QRect> reaches;
    for (const Door &d : doors)
        reaches.push_back(
            ArtTest::pixelsOf(family, metres(d.centre - d.reach, d.centre + d.reach, -1, 6), closed, 2, 2));
    // An empty string means that no pixel outside the doorways changed, with no tolerance. This
    // alone would also pass if nothing moved, which is why the loop below looks at each door
    // separately.
    const QString wrong = ArtTest::changesOnlyWithin(closed, open, reaches, 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    for (const QRect &reach : reaches) {
        // Everything left and right of this doorway is excluded, so any remaining difference must
        // belong to it. QRect::right() is the last column inside the rectangle, hence the + 1.
        std::vector<QRect> others{QRect(0, 0, reach.left(), closed.height()),
                                  QRect(reach.right() + 1, 0, closed.width(), closed.height())};
        QVERIFY2(!ArtTest::differences(closed, open, others).empty(),
                 qPrintable(QStringLiteral("door at pixels %1 does not open").arg(reach.center().x())));
    }
}

void TestTrainUnits::mirroredEqualsFlipped()
{
    QFETCH(QString, family);
    constexpr double scale = 4;
    for (const double doors : {0.0, 1.0}) {
        const QImage right = picture(family, args(doors, false, scale));
        // The picture facing left is flipped back, so both images can be compared pixel by pixel.
        const QImage flipped = ArtTest::flipped(picture(family, args(doors, true, scale)));
        std::vector<QRect> texts;
        for (const QRectF &display : displaysOf(family))
            texts.push_back(ArtTest::pixelsOf(family, display, right, scale, 2));
        const std::vector<QPoint> off = ArtTest::differences(right, flipped, texts, 12);
        // Edges may be smoothed differently in the two directions, so one pixel in 2000 may be
        // off. An image of 4000 by 280 pixels has 1,120,000 of them and may differ in 560.
        QVERIFY2(off.size() * 2000 <= std::size_t(right.width() * right.height()), qPrintable(ArtTest::where(off)));
    }
}

void TestTrainUnits::textsReadLeftToRight()
{
    QFETCH(QString, family);
    constexpr double scale = 4;
    const std::vector<QRectF> displays = displaysOf(family);
    for (const bool facingLeft : {false, true}) {
        // "1  " puts the digit left of the two spaces, "  1" right of them.
        PictureArgs blank = args(0, facingLeft, scale);
        // The blank picture is the reference: whatever differs from it inside a display is the ink
        // of the digit.
        blank.line.clear();
        blank.headsign.clear();
        PictureArgs first = blank;
        first.line = QStringLiteral("1");
        PictureArgs last = blank;
        last.headsign = QStringLiteral("1");
        const QImage without = picture(family, blank);
        const QImage leading = picture(family, first);
        const QImage trailing = picture(family, last);
        if (displays.empty()) {
            // Models without a display paint no text at all.
            QCOMPARE(leading, without);
            continue;
        }
        for (const QRectF &display : displays) {
            // The picture itself is not flipped here, so the display's area has to be computed for
            // the direction the train faces.
            const QRect area = ArtTest::pixelsOf(family, display, without, scale, 0, facingLeft);
            const double left = ArtTest::inkCentre(leading, without, area);
            const double right = ArtTest::inkCentre(trailing, without, area);
            // Mirrored text would swap the two centres. The margin of 2 pixels keeps a digit that
            // does not move from passing.
            QVERIFY2(left + 2 < right, qPrintable(QStringLiteral("ink at %1 and %2").arg(left).arg(right)));
        }
    }
}

void TestTrainUnits::longDestinationStaysInItsDisplay()
{
    QFETCH(QString, family);
    PictureArgs blank = args(0);
    blank.line.clear();
    blank.headsign.clear();
    PictureArgs longText = blank;
    longText.line = QStringLiteral("S49");
    longText.headsign = QStringLiteral("Praha-Vršovice přes Hostivař a Strašnice, Černokostelecká");
    const QImage without = picture(family, blank);
    std::vector<QRect> displays;
    for (const QRectF &display : displaysOf(family))
        displays.push_back(ArtTest::pixelsOf(family, display, without, 2));
    // For a family without displays the list is empty, so a single changed pixel anywhere fails
    // the test.
    const QString wrong = ArtTest::changesOnlyWithin(without, picture(family, longText), displays, 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestTrainUnits::probes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QColor>("closed");
    QTest::addColumn<QColor>("open");

    // Door points where neither shading nor glass lies over the colour.
    const double m1Door = MetroM1::doorCentres(2, 1)[1];
    QTest::newRow("8171m door") << "metro_8171m#2" << QPointF(26.505 + 0.06, 1.76) << QColor(216, 40, 30)
                                << QColor(196, 58, 48);
    QTest::newRow("m1 door") << "metro_m1#2" << QPointF(m1Door + 0.3, 1.3) << QColor(111, 115, 121)
                             << QColor(218, 221, 224);
    // The points below repeat the lengths of the two-car trains. Here 55.3 - 27.35 + 0.88 = 28.83
    // is the door of the second end car, so a change to a train's length shifts these points as
    // well.
    QTest::newRow("pendolino door") << "train_pendolino#2" << QPointF(55.3 - 27.35 + 0.88, 2.0) << QColor(43, 49, 56)
                                    << QColor(154, 163, 171);
    QTest::newRow("cityelefant door") << "train_cityelefant#2" << QPointF(32.4 + 0.06, 1.2) << QColor(30, 58, 142)
                                      << QColor(154, 163, 171);
    QTest::newRow("leoexpress door") << "train_leoexpress#2" << QPointF(38.0 - 6.7, 2.555) << QColor(30, 32, 36)
                                     << QColor(142, 138, 128);
    QTest::newRow("regiopanter door") << "train_regiopanter#2" << QPointF(52.9 - 7.8 + 0.3, 0.7) << QColor(27, 63, 143)
                                      << QColor(154, 163, 171);

    // Livery colours, the same whatever the doors.
    QTest::newRow("8171m silver") << "metro_8171m#2" << QPointF(19.4 + 3.5, 2.1) << QColor(179, 183, 187)
                                  << QColor(179, 183, 187);
    const std::array<double, 4> c = MetroM1::doorCentres(2, 1);
    // Halfway between the first two doors of the second car, clear of both doorways.
    QTest::newRow("m1 stripe") << "metro_m1#2" << QPointF((c[0] + c[1]) / 2, 1.63) << QColor(232, 69, 44)
                               << QColor(232, 69, 44);
    QTest::newRow("pendolino silver") << "train_pendolino#2" << QPointF(55.3 - 15, 1.8) << QColor(195, 199, 203)
                                      << QColor(195, 199, 203);
    QTest::newRow("cityelefant light grey")
        << "train_cityelefant#2" << QPointF(35.4, 2.1) << QColor(213, 217, 221) << QColor(213, 217, 221);
    QTest::newRow("leoexpress black") << "train_leoexpress#2" << QPointF(22.0, 1.6) << QColor(22, 23, 26)
                                      << QColor(22, 23, 26);
    QTest::newRow("regiopanter blue") << "train_regiopanter#2" << QPointF(29.075, 2.0) << QColor(44, 111, 209)
                                      << QColor(44, 111, 209);
}

void TestTrainUnits::probes()
{
    QFETCH(QString, family);
    QFETCH(QPointF, point);
    QFETCH(QColor, closed);
    QFETCH(QColor, open);
    constexpr double scale = 4;
    const double ppm = ArtTest::pixelsPerMetre(family, scale);
    const QPointF at = point + QPointF(TramArt::pad, 0);
    for (const bool facingLeft : {false, true}) {
        // The full width is the train plus a pad at each end, and the mirrored point lies as far
        // from the right edge as the original from the left. With a length of 38.0, a point at
        // 31.3 + pad moves to 6.7 + pad.
        const double mirroredX = TramArt::model(family).length() + 2 * TramArt::pad - at.x();
        const QPointF p = facingLeft ? QPointF(mirroredX, at.y()) : at;
        const PixelProbe shut(picture(family, args(0, facingLeft, scale)), ppm);
        const PixelProbe wide(picture(family, args(1, facingLeft, scale)), ppm);
        VELBO_COMPARE_COLOR(shut.at(p), closed, 4);
        VELBO_COMPARE_COLOR(wide.at(p), open, 4);
    }
}

// Drawing text needs a GUI application object for its fonts, which QTEST_MAIN creates.
QTEST_MAIN(TestTrainUnits)
#include "tst_trainunits.moc"

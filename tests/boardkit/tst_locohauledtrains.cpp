/*
 * Renders the locomotive-hauled trains and checks the pixels against a second description of their
 * geometry. `trainOf` turns a family name into door centres, text boxes and total length in
 * metres, `picture` draws the same family, and the tests compare the two through pixel rectangles
 * and colour probes. Left-facing pictures are flipped back first, so one set of right-facing
 * coordinates serves both directions. Fonts are registered in `initTestCase`, ahead of any
 * drawing. A change to a coach's or locomotive's dimensions has to be matched by the numbers here.
 */
#include "ArtTestSupport.h"
#include "PixelProbe.h"
#include "TramArt.h"
#include "art/rail/ControlCar.h"
#include "art/rail/LocoTraxx388.h"
#include "art/rail/LocoVectron384.h"
#include "art/rail/Loco362.h"
#include "art/rail/TrainCoach.h"
#include "canvas/Fonts.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

// The locomotive-hauled trains (express, RegioJet, comfortJet), drawn through
// the family table's pictures.

namespace {

using ArtTest::metres;
using Style = TrainCoach::Style;

// One coach door in picture metres.
struct Door
{
    // Measured from the rear end of the train, without the picture's padding.
    double centre = 0;
    double top = 0;
    // Which way the leaf slides when opening: true adds up to 0.94 to its x, false subtracts it.
    bool towardsRight = true;
    Style style = Style::cdExpress;
};

// A painted text's box in picture metres.
struct Text
{
    // The box is symmetric about this x, so it describes the same place after the picture is
    // flipped back.
    double centreX = 0;
    double halfWidth = 0;
    double y0 = 0;
    double y1 = 0;
};

// What the tests know of one family's picture, from the fixed geometry.
struct Train
{
    double length = 0;
    std::vector<Door> doors;
    std::vector<Text> texts;
    // Where the locomotive begins, which is also the summed length of the cars behind it.
    double locoX0 = 0;
};

// Adds the rear door first and the front door second. Both leaves slide towards the coach's
// middle, hence the opposite directions.
void addCoachDoors(Train &t, double x0, Style style)
{
    // The body stops 0.15 short of the coach's length at each end, and insets count from the body.
    // For a coach at x0 = 26.4, the body starts at 26.55.
    const double a = x0 + 0.15;
    const double e = x0 + TrainCoach::length(style) - 0.15;
    const double inset = TrainCoach::doorInset(style);
    t.doors.push_back({a + inset, TrainCoach::doorTop(style), true, style});
    t.doors.push_back({e - inset, TrainCoach::doorTop(style), false, style});
    // These two styles carry a text 2.52 from the rear of the body; for comfortJet only the
    // trailer gets such a box, added in `trainOf`.
    if (style != Style::comfortJet)
        t.texts.push_back({a + 2.52, 0.35, 2.45, 3.2});
}

// The family must resolve to a model holding `Cars`, because the result of `as` is dereferenced
// unchecked. The car count comes from that model, not from the digits in the name.
Train trainOf(const QString &family)
{
    const TramArt::Model model = TramArt::model(family);
    const TramArt::Model::Cars cars = *model.as<TramArt::Model::Cars>();
    const int n = cars.count;
    Train t;
    switch (cars.train) {
    case TramArt::Model::Train::cdExpress:
    case TramArt::Model::Train::regioJet: {
        const bool express = cars.train == TramArt::Model::Train::cdExpress;
        const Style style = express ? Style::cdExpress : Style::regioJet;
        for (int j = 0; j < n; ++j)
            addCoachDoors(t, 26.4 * j, style);
        // Coaches stand 26.4 apart with the locomotive in front: two of them put its rear end at
        // 52.8.
        t.locoX0 = 26.4 * n;
        t.length = t.locoX0 + (express ? Loco362::length : LocoTraxx388::length);
        // The vehicle number on the underframe band.
        t.texts.push_back({t.locoX0 + (express ? 8.37 : 9.45), 1.2, 0.85, 1.45});
        break;
    }
    // Handles comfortJet, whose car count includes the trailer. With n = 3 the trailer starts at
    // 0, coaches at 26.85 and 53.35, and the locomotive at 79.85.
    default: {
        // Trailer turned round at the rear: its doors and mark mirrored about 26.85 / 2.
        t.doors.push_back({26.85 - 1.1, TrainCoach::doorTop(Style::comfortJet), false, Style::comfortJet});
        // Mirroring also swaps the slide directions. This door lands at 6.25 and opens to the
        // right, while the one added before it lands at 25.75, so the list is not ordered by x for
        // this family.
        t.doors.push_back({26.85 - 20.6, TrainCoach::doorTop(Style::comfortJet), true, Style::comfortJet});
        // The mark spans 7.05 to 7.75. The leaf from 6.25 ends up reaching 6.25 + 0.94 + 0.43 =
        // 7.62 and so covers most of it when open.
        t.texts.push_back({26.85 - 19.45, 0.35, 2.45, 3.2});
        for (int j = 0; j < n - 1; ++j)
            addCoachDoors(t, 26.85 + 26.5 * j, Style::comfortJet);
        // With a single car the loop above adds nothing and the locomotive follows the trailer
        // directly at 26.85.
        t.locoX0 = 26.85 + 26.5 * (n - 1);
        t.length = t.locoX0 + LocoVectron384::length;
        t.texts.push_back({t.locoX0 + 9.49, 1.2, 1.05, 1.6});
        break;
    }
    }
    return t;
}

// Where a door's opening and leaf can show: the leaf's half width plus its
// full travel either side of the centre, the sill up to the door top.
QRectF doorReach(const Door &d)
{
    // Covers 1.37 on both sides although a leaf travels only one way, so the rectangle needs no
    // direction and is the same in a mirrored picture. The extra 0.05 leaves room above the door
    // top.
    return metres(d.centre - 0.43 - 0.94, d.centre + 0.43 + 0.94, 0.5, d.top + 0.05);
}

// Line, headsign and fleet keep the defaults of `PictureArgs`; `pictures` proves they have no
// effect on these trains.
QImage picture(const QString &family, double doors, bool facingLeft = false, double scale = 2)
{
    ArtTest::PictureArgs args;
    args.doors = doors;
    args.facingLeft = facingLeft;
    args.scale = scale;
    return ArtTest::picture(family, args);
}

// Comfortjet starts at two cars, so its pictures here contain an ordinary coach as well as the
// turned trailer.
const QStringList &families()
{
    static const QStringList list{QStringLiteral("train_cd_express#1"), QStringLiteral("train_cd_express#2"),
                                  QStringLiteral("train_cd_express#3"), QStringLiteral("train_regiojet#1"),
                                  QStringLiteral("train_regiojet#2"),   QStringLiteral("train_regiojet#3"),
                                  QStringLiteral("train_comfortjet#2"), QStringLiteral("train_comfortjet#3")};
    return list;
}

} // namespace

class TestLocoHauledTrains : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void coachWindows();
    void pictures_data();
    void pictures();
    void carCountsClamp_data();
    void carCountsClamp();
    void facingLeftIsTheMirrorImage_data();
    void facingLeftIsTheMirrorImage();
    void doorsMoveOnlyWithinTheirReach_data();
    void doorsMoveOnlyWithinTheirReach();
    void doorProbes_data();
    void doorProbes();
    void doorCountsClosedUpTo2Percent_data();
    void doorCountsClosedUpTo2Percent();
    void liveryProbes_data();
    void liveryProbes();
};

void TestLocoHauledTrains::initTestCase()
{
    // A failure in `initTestCase` makes Qt Test skip the remaining tests, so none of them runs
    // without the fonts.
    QVERIFY(Canvas::Fonts::ensureRegistered());
}

// Body lengths are the coach lengths less 0.15 at each end: 26.4 gives 26.1 and 26.5 gives 26.2.
void TestLocoHauledTrains::coachWindows()
{
    const std::vector<TrainCoach::Window> express = TrainCoach::windows(Style::cdExpress, 26.1);
    QCOMPARE(express.size(), size_t(12));
    QCOMPARE(express[0], (TrainCoach::Window{1.45, 2.30, true}));
    // The two frosted windows come first in the list, whatever their position. The second mirrors
    // the first: 26.1 - 2.30 = 23.8.
    QVERIFY(express[1].frosted);
    QVERIFY(std::abs(express[1].start - 23.8) < 1e-9);
    QCOMPARE(express[2].start, 2.85);
    // The ten clear windows are symmetric too: 26.1 - 2.85 = 23.25.
    QVERIFY(std::abs(express[11].end - 23.25) < 1e-9);
    for (size_t i = 2; i < express.size(); ++i)
        QVERIFY(!express[i].frosted && std::abs(express[i].end - express[i].start - 1.27) < 1e-9);

    const std::vector<TrainCoach::Window> comfort = TrainCoach::windows(Style::comfortJet, 26.2);
    QCOMPARE(comfort.size(), size_t(12));
    QVERIFY(std::abs(comfort.front().start - 2.55) < 1e-9);
    QVERIFY(std::abs(comfort.back().end - 23.65) < 1e-9);
    for (const TrainCoach::Window &w : comfort)
        QVERIFY(!w.frosted && std::abs(w.end - w.start - 1.575) < 1e-9);
}

void TestLocoHauledTrains::pictures_data()
{
    QTest::addColumn<QString>("family");
    for (const QString &family : families())
        QTest::newRow(qPrintable(family)) << family;
}

void TestLocoHauledTrains::pictures()
{
    QFETCH(QString, family);
    const Train train = trainOf(family);
    // Ties the hand-written geometry to the model's own length, so a drift between them shows here
    // rather than as puzzling probe failures.
    QVERIFY(std::abs(TramArt::model(family).length() - train.length) < 1e-9);

    const QImage image = picture(family, 0.5);
    QVERIFY(!image.isNull());
    // The rounding comes before the doubling, so the width is always even: 100.3 becomes 202,
    // where rounding up 200.6 would give 201.
    const int width = int(std::ceil((train.length + 0.7) * TramArt::ppm)) * 2;
    QCOMPARE(image.size(), QSize(width, 140));

    // The same arguments give the same bytes; line, headsign and fleet are not drawn.
    QCOMPARE(picture(family, 0.5), image);
    // Scale and direction stay at the defaults of `PictureArgs`, so the equality below also needs
    // those to be 2 and right-facing.
    ArtTest::PictureArgs other;
    other.doors = 0.5;
    other.line = QStringLiteral("R 9 Vysočina");
    other.headsign = QStringLiteral("Bratislava hl. st. přes Brno a Břeclav");
    other.fleet = std::nullopt;
    QCOMPARE(ArtTest::picture(family, other), image);
    // An absent fleet and an empty one are different values of the optional, hence a check for
    // each.
    other.fleet = QString();
    QCOMPARE(ArtTest::picture(family, other), image);

    // The whole train is there: paint just inside both ends, nothing beyond them.
    const PixelProbe probe(image, 2 * TramArt::ppm);
    // This probe works in picture metres, so the padding is added by hand; the vehicle probes in
    // later tests take x from the rear end instead.
    QVERIFY(probe.at(TramArt::pad + 0.01, 1.06).alpha() > 0);                // rear buffer head
    QVERIFY(probe.at(TramArt::pad + train.length - 0.01, 1.06).alpha() > 0); // front buffer head
    QCOMPARE(probe.at(TramArt::pad - 0.1, 1.06).alpha(), 0);
    QCOMPARE(probe.at(TramArt::pad + train.length + 0.1, 1.06).alpha(), 0);
}

// Pins the limits: at most 7 cars for express, 8 for regiojet and 9 for comfortjet, zero raised to
// 1, and 3 for an express without a count.
void TestLocoHauledTrains::carCountsClamp_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("sameAs");
    QTest::newRow("express 0") << QStringLiteral("train_cd_express#0") << QStringLiteral("train_cd_express#1");
    QTest::newRow("express 9") << QStringLiteral("train_cd_express#9") << QStringLiteral("train_cd_express#7");
    QTest::newRow("express bare") << QStringLiteral("train_cd_express") << QStringLiteral("train_cd_express#3");
    QTest::newRow("regiojet 12") << QStringLiteral("train_regiojet#12") << QStringLiteral("train_regiojet#8");
    QTest::newRow("comfortjet 0") << QStringLiteral("train_comfortjet#0") << QStringLiteral("train_comfortjet#1");
    QTest::newRow("comfortjet 10") << QStringLiteral("train_comfortjet#10") << QStringLiteral("train_comfortjet#9");
}

void TestLocoHauledTrains::carCountsClamp()
{
    QFETCH(QString, family);
    QFETCH(QString, sameAs);
    const QImage image = picture(family, 1, false, 1);
    // Two null images compare equal, so without this check a family that fails to draw in both
    // forms would pass.
    QVERIFY(!image.isNull());
    QCOMPARE(image, picture(sameAs, 1, false, 1));
}

void TestLocoHauledTrains::facingLeftIsTheMirrorImage_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("doors");
    for (const QString &family : {QStringLiteral("train_cd_express#2"), QStringLiteral("train_regiojet#2"),
                                  QStringLiteral("train_comfortjet#2")})
        for (const double doors : {0.0, 1.0})
            QTest::addRow("%s doors %g", qPrintable(family), doors) << family << doors;
}

// Checks two opposite things: outside the text boxes the flipped picture must match, and inside
// them it must not.
void TestLocoHauledTrains::facingLeftIsTheMirrorImage()
{
    QFETCH(QString, family);
    QFETCH(double, doors);
    constexpr double scale = 4;
    const Train train = trainOf(family);
    const QImage right = picture(family, doors, false, scale);
    const QImage left = picture(family, doors, true, scale);
    const QImage flipped = ArtTest::flipped(left);
    QCOMPARE(flipped.size(), right.size());

    std::vector<QRect> texts;
    for (const Text &t : train.texts)
        texts.push_back(ArtTest::pixelsOf(family, metres(t.centreX - t.halfWidth, t.centreX + t.halfWidth, t.y0, t.y1),
                                          right, scale, 2));
    // Antialiasing is not exactly mirror-symmetric: a few levels, on very few pixels.
    const std::vector<QPoint> off = ArtTest::differences(flipped, right, texts, 8);
    // Allows one differing pixel in 2000, so a picture of 1,000,000 pixels may have 500.
    // Multiplying avoids losing the remainder in an integer division.
    QVERIFY2(off.size() * 2000 <= size_t(right.width() * right.height()), qPrintable(ArtTest::where(off)));

    // Each text reads left to right in both pictures, so there the flipped
    // picture differs: a mirrored text would match. (Open, a leaf slides
    // over the trailer's class mark.)
    if (doors > 0)
        return;
    for (const QRect &area : texts) {
        // Both copies use the same rectangle, which is valid because the sizes were found equal
        // above. A text that is its own mirror image would fail here.
        const std::vector<QPoint> inked = ArtTest::differences(flipped.copy(area), right.copy(area), {}, 8);
        QVERIFY2(inked.size() >= 10,
                 qPrintable(QStringLiteral("text at pixel x %1 is painted mirrored").arg(area.left())));
    }
}

void TestLocoHauledTrains::doorsMoveOnlyWithinTheirReach_data()
{
    pictures_data();
}

// Compares fully closed with fully open, so a door centre wrong in `trainOf` fails as well as
// stray paint elsewhere.
void TestLocoHauledTrains::doorsMoveOnlyWithinTheirReach()
{
    QFETCH(QString, family);
    const Train train = trainOf(family);
    constexpr double scale = 2;
    const QImage closed = picture(family, 0, false, scale);
    const QImage open = picture(family, 1, false, scale);

    // The open leaf's soft shadow (blur 3 device pixels) reaches a few pixels further.
    std::vector<QRect> reaches;
    for (const Door &d : train.doors)
        reaches.push_back(ArtTest::pixelsOf(family, doorReach(d), closed, scale, 5));
    // Every door does move.
    const QString wrong = ArtTest::changesOnlyWithin(closed, open, reaches);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestLocoHauledTrains::doorProbes_data()
{
    pictures_data();
}

void TestLocoHauledTrains::doorProbes()
{
    QFETCH(QString, family);
    const Train train = trainOf(family);
    constexpr double scale = 4;
    for (const bool facingLeft : {false, true}) {
        QImage closed = picture(family, 0, facingLeft, scale);
        QImage open = picture(family, 1, facingLeft, scale);
        // Flipping back lets the door centres and slide directions below apply unchanged.
        if (facingLeft) {
            closed = ArtTest::flipped(closed);
            open = ArtTest::flipped(open);
        }
        for (const Door &d : train.doors) {
            const TrainCoach::Paint paint = TrainCoach::paint(d.style);
            // Closed: the leaf over the opening, where its shading (RegioJet only) is clear.
            VELBO_COMPARE_COLOR(ArtTest::VehicleProbe(family, closed, scale).at(d.centre, 1.9), paint.door, 3);
            // Open: the cream interior shows, the leaf has slid 0.94 towards the coach's middle.
            VELBO_COMPARE_COLOR(ArtTest::VehicleProbe(family, open, scale).at(d.centre, 1.6), QColor(233, 228, 214), 3);
            // The leaf moves 0.94 but is only 0.43 wide either side of its centre, so its trailing
            // edge ends 0.51 past the old centre and leaves that probe point uncovered.
            const double leaf = d.centre + (d.towardsRight ? 0.94 : -0.94);
            VELBO_COMPARE_COLOR(ArtTest::VehicleProbe(family, open, scale).at(leaf, 1.9), paint.door, 3);
        }
    }
}

// The threshold lies between 0.02 and 0.03. Values outside 0 to 1 act like the nearer end, and NaN
// counts as closed.
void TestLocoHauledTrains::doorCountsClosedUpTo2Percent_data()
{
    QTest::addColumn<double>("doors");
    QTest::addColumn<QColor>("button");
    const QColor dark(30, 139, 62);
    const QColor bright(47, 191, 85);
    QTest::newRow("closed") << 0.0 << dark;
    QTest::newRow("0.02") << 0.02 << dark;
    QTest::newRow("0.03") << 0.03 << bright;
    QTest::newRow("open") << 1.0 << bright;
    QTest::newRow("beyond open") << 7.0 << bright;
    QTest::newRow("negative") << -1.0 << dark;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << dark;
}

void TestLocoHauledTrains::doorCountsClosedUpTo2Percent()
{
    QFETCH(double, doors);
    QFETCH(QColor, button);
    constexpr double scale = 4;
    const QString family = QStringLiteral("train_cd_express#1");
    // The first door is the rear one only because express trains add it first. It slides right, so
    // the shift below is added without a sign.
    const Door rear = trainOf(family).doors.front();
    const QImage image = picture(family, doors, false, scale);
    // The button sits 0.14 inside the leaf edge that slides away.
    const double shift = 0.94 * std::clamp(std::isnan(doors) ? 0.0 : doors, 0.0, 1.0);
    const ArtTest::VehicleProbe probe(family, image, scale);
    VELBO_COMPARE_COLOR(probe.at(rear.centre + shift + 0.43 - 0.14, 1.62), button, 4);
    // Beyond 1 the leaf stops at exactly 0.94.
    if (doors > 1)
        QCOMPARE(image, picture(family, 1, false, scale));
}

// Each x is written as the vehicle's start plus an offset within it: 26.4 is the locomotive behind
// one coach, 26.85 the coach after the trailer, 53.35 the locomotive of a two-car comfortjet.
void TestLocoHauledTrains::liveryProbes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QColor>("color");
    // Points where the body shading is clear (between 30 % and 72 % of its height).
    const QString express = QStringLiteral("train_cd_express#1");
    const QString regio = QStringLiteral("train_regiojet#1");
    const QString comfort = QStringLiteral("train_comfortjet#2");
    QTest::newRow("express coach pier") << express << 0.15 + 4.55 << 2.5 << QColor(47, 107, 196);
    QTest::newRow("express coach stripe") << express << 13.2 << 1.82 << QColor(29, 45, 102);
    // Same x as the centre of the vehicle number, but well above its box, which ends at 1.45.
    QTest::newRow("362 side between ribs") << express << 26.4 + 8.37 << 2.295 << QColor(59, 128, 210);
    QTest::newRow("362 front cab white") << express << 26.4 + 16.12 - 0.5 << 2.81 << QColor(237, 239, 241);
    QTest::newRow("regiojet coach pier") << regio << 0.15 + 4.55 << 2.5 << QColor(58, 63, 69);
    QTest::newRow("regiojet coach lower") << regio << 13.2 << 1.85 << QColor(242, 183, 20);
    QTest::newRow("traxx side") << regio << 26.4 + 9.45 + 1 << 2.4 << QColor(246, 184, 26);
    QTest::newRow("comfortjet coach pier") << comfort << 26.85 + 0.15 + 4.225 << 2.5 << QColor(44, 104, 194);
    QTest::newRow("comfortjet coach stripe") << comfort << 26.85 + 13.25 << 1.9 << QColor(27, 43, 99);
    // The trailer is turned round, so its offset is subtracted from 26.85, giving x = 1.6.
    QTest::newRow("trailer sweep") << comfort << 26.85 - (26.45 - 1.2) << 2.9 << QColor(93, 169, 233);
    QTest::newRow("vectron side") << comfort << 53.35 + 0.35 + 6.14 << 2.4 << QColor(238, 240, 242);
    QTest::newRow("vectron front stripe") << comfort << 53.35 + 18.63 - 3 << 1.66 + 0.0375 << QColor(31, 45, 107);
}

void TestLocoHauledTrains::liveryProbes()
{
    QFETCH(QString, family);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QColor, color);
    constexpr double scale = 4;
    const ArtTest::VehicleProbe right(family, picture(family, 0, false, scale), scale);
    // The flipped left-facing picture is probed at the same point, so livery painted on the wrong
    // end in one direction shows up.
    const ArtTest::VehicleProbe flippedLeft(family, ArtTest::flipped(picture(family, 0, true, scale)), scale);
    VELBO_COMPARE_COLOR(right.at(x, y), color, 3);
    VELBO_COMPARE_COLOR(flippedLeft.at(x, y), color, 3);
}

// Creates the application object that fonts need before running the slots. The moc output is
// included after it because the `Q_OBJECT` class is defined in a source file.
QTEST_MAIN(TestLocoHauledTrains)
#include "tst_locohauledtrains.moc"

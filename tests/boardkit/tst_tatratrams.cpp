/*
 * Checks the Tatra trams and the works tram against a table of text places that is built once and
 * looked up by id. The _data slots fill their rows from that table, and the tests draw pairs of
 * pictures and compare them inside or outside those places. Further tests read single points
 * against fixed colours, or call the drawing classes directly for fleet numbers, paths, windows
 * and doors. For cars in a consist the places are computed from the drawing's own car lengths and
 * offsets, while the distances within a car are written here by hand.
 */
#include "ArtTestSupport.h"
#include "PixelProbe.h"
#include "TramArt.h"
#include "art/trams/LubricatorTram.h"
#include "art/trams/TatraKT8.h"
#include "art/trams/TatraParts.h"
#include "art/trams/TatraT2R.h"
#include "art/trams/TatraT3.h"
#include "art/trams/TatraT6A5.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// The Tatra trams and the works tram through the family table: sizes,
// determinism, where the doors change, mirroring with readable texts, the
// fleet numbers of paired cars, long destinations, and probes at the points
// the drawings fix.
class TestTatraTrams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mirroredIsFlippedOutsideTexts_data();
    void mirroredIsFlippedOutsideTexts();
    void textsReadLeftToRightWhenMirrored_data();
    void textsReadLeftToRightWhenMirrored();
    void fleetNumberIsDrawn_data();
    void fleetNumberIsDrawn();
    void longDestinationStaysInsideItsDisplay_data();
    void longDestinationStaysInsideItsDisplay();
    void followingFleet_data();
    void followingFleet();
    void pairedCarsShowFollowingNumbers();
    void worksTramShowsItsOwnNumber();
    void probes_data();
    void probes();
    void publicGeometry();
};

namespace {

using ArtTest::metres;

// Used where a picture is drawn with the default scale, so it has to equal that default. Tests
// that set args.scale pass that on instead.
constexpr double scale = 2;

// Where a text lies: centre and its largest half width, in metres.
struct Place
{
    double cx = 0;
    double cy = 0;
    double halfWidth = 0;
    double halfHeight = 0.2;

    // The area around the centre, widened by grow on all four sides. With centre (11, 1.55), half
    // sizes 0.6 and 0.2 and a grow of 0.05 it covers x 10.35 to 11.65 and heights 1.30 to 1.80.
    QRectF rect(double grow = 0) const
    {
        return metres(cx - halfWidth - grow, cx + halfWidth + grow, cy - halfHeight - grow, cy + halfHeight + grow);
    }
};

// What the tests know of one family: the destination display (absent for
// the works tram) and every other text.
struct Family
{
    QString id;
    // Also empty for a T3 consist led by a Brno car, whose text at the front goes into otherTexts.
    // Check it before use.
    std::optional<Place> display;
    // For coupled cars the rear car comes first, which pairedCarsShowFollowingNumbers relies on.
    // The KT8 lists its front number first.
    std::vector<Place> fleets;
    // Read only by the mirroring test, which has to leave these areas out as well.
    std::vector<Place> otherTexts;
};

// The consist's door spans and text places as the drawings lay them out.
Family t3(const QString &id, TatraT3::Variant variant)
{
    Family f{id, {}, {}, {}};
    const QList<TatraT3::Variant> cars = TatraT3::cars(variant);
    for (qsizetype i = 0; i < cars.size(); ++i) {
        // The front end of car i. Places within a car are measured back from it, so they hold for
        // any car of the consist.
        const double x1 = TatraT3::carPitch * double(i) + TatraT3::carLength;
        // Cars are listed from rear to front, so the last one leads.
        const bool lead = i + 1 == cars.size();
        // Asked of each car and not of the consist's variant, because cars() returns a variant for
        // every car.
        const bool brno = cars[i] == TatraT3::Variant::brno;
        f.fleets.push_back(brno ? Place{x1 - 3.0, 1.555, 0.5, 0.15} : Place{x1 - 3.3, 1.4, 0.6, 0.2});
        // Only the leading car carries this text, at height 3.23, well above the 2.4 of the other
        // variants' display.
        if (lead && brno)
            f.otherTexts.push_back({x1 - 1.3, 3.23, 0.4, 0.2});
        if (lead && !brno) {
            const bool plf = cars[i] == TatraT3::Variant::plf;
            // The plf display sits nearer the front than that of the others and is narrower: 0.92
            // m wide against 1.25 m.
            f.display = Place{x1 - (plf ? 4.4 : 4.845), 2.4, plf ? 0.46 : 0.625, 0.12};
        }
    }
    return f;
}

Family t6a5(const QString &id, bool brno)
{
    Family f{id, {}, {}, {}};
    // The rear car starts at 0 and the front car at frontCarX0. This order puts the rear number
    // first in fleets.
    for (const double x0 : {0.0, TatraT6A5::frontCarX0}) {
        const double x1 = x0 + TatraT6A5::carLength;
        f.fleets.push_back(brno ? Place{x1 - 3.6, 1.575, 0.5, 0.15} : Place{x1 - 3.75, 1.27, 0.6, 0.2});
    }
    // Only the front car has a display, so its place is measured back from the front end of the
    // whole consist.
    f.display = Place{TatraT6A5::frontCarX0 + TatraT6A5::carLength - 4.11, 2.79, 0.79, 0.11};
    return f;
}

Family kt8(const QString &id, bool brno)
{
    Family f{id, {}, {}, {}};
    if (brno) {
        // On the Brno car the display sits at x 20.8, not near the front at 26.4, and the fleet
        // numbers are higher up, at 2.42 instead of 1.2.
        f.display = Place{20.8, 2.56, 0.835, 0.14};
        f.fleets = {{27.62, 2.42, 0.3, 0.15}, {2.65, 2.42, 0.3, 0.15}};
    } else {
        f.display = Place{26.4, 2.53, 0.8, 0.11};
        f.fleets = {{27.55, 1.2, 0.37, 0.2}, {2.72, 1.2, 0.37, 0.2}};
    }
    return f;
}

Family t2r()
{
    Family f{QStringLiteral("tram_historic_tatra_t2r"), {}, {}, {}};
    f.display = Place{10.58, 2.335, 0.66, 0.115};
    f.fleets = {{9.0, 1.2, 0.6, 0.2}};
    return f;
}

Family lubricator()
{
    // Its door never opens and it has no destination display.
    return Family{QStringLiteral("tram_lubricating_5572"), {}, {{11, 1.55, 0.6, 0.2}}, {}};
}

const std::vector<Family> &families()
{
    using V = TatraT3::Variant;
    // A static local is built on the first call and then lives until the program ends, so the
    // references that family() hands out stay valid.
    static const std::vector<Family> all{
        kt8(QStringLiteral("tram_tatra_kt8"), false),
        kt8(QStringLiteral("tram_tatra_kt8_brno"), true),
        t3(QStringLiteral("tram_tatra_t3rp"), V::rp),
        t3(QStringLiteral("tram_tatra_t3plf"), V::plf),
        t3(QStringLiteral("tram_tatra_t3_classic"), V::classic),
        t3(QStringLiteral("tram_t3m2_dvc"), V::dvc),
        t3(QStringLiteral("tram_tatra_t3g_brno"), V::brno),
        t6a5(QStringLiteral("tram_tatra_t6a5"), false),
        t6a5(QStringLiteral("tram_tatra_t6a5_brno"), true),
        t2r(),
        lubricator(),
    };
    return all;
}

// Finds a family by its id with a linear search; the ids are expected to be unique, as the first
// match wins.
const Family &family(const QString &id)
{
    for (const Family &f : families()) {
        if (f.id == id)
            return f;
    }
    // qFatal ends the program, so the function never runs off its end without a value.
    qFatal("unknown family");
}

// One row per family, with the id as both row name and value. Tests that need a display add their
// own rows instead.
void familyRows()
{
    QTest::addColumn<QString>("id");
    for (const Family &f : families())
        QTest::newRow(qPrintable(f.id)) << f.id;
}

using ArtTest::picture;

} // namespace

void TestTatraTrams::mirroredIsFlippedOutsideTexts_data()
{
    familyRows();
}

void TestTatraTrams::mirroredIsFlippedOutsideTexts()
{
    QFETCH(QString, id);
    const Family &f = family(id);
    ArtTest::PictureArgs args;
    args.scale = 4;
    // Partly open doors, so that leaves in the middle of their travel have to mirror too.
    args.doors = 0.75;
    const QImage right = picture(id, args);
    args.facingLeft = true;
    const QImage left = picture(id, args);
    std::vector<QRect> texts;
    // A copy, because the other texts and the display are added to it.
    std::vector<Place> places = f.fleets;
    places.insert(places.end(), f.otherTexts.begin(), f.otherTexts.end());
    if (f.display)
        places.push_back(*f.display);
    // Each place is widened by 0.05 m. The areas are those of the left-facing picture, since the
    // comparison below is made on that side.
    for (const Place &p : places)
        texts.push_back(ArtTest::pixelsOf(id, p.rect(0.05), left, args.scale, 2, true));
    // Here the right-facing picture is flipped to lie over the left-facing one. What differs
    // outside the texts is returned as points, which the failure message then lists.
    const std::vector<QPoint> mismatch = ArtTest::differences(left, ArtTest::flipped(right), texts, 4);
    QVERIFY2(mismatch.empty(), qPrintable(ArtTest::where(mismatch)));
}

void TestTatraTrams::textsReadLeftToRightWhenMirrored_data()
{
    familyRows();
}

void TestTatraTrams::textsReadLeftToRightWhenMirrored()
{
    // The ink a text adds in the left-facing picture has the shape of the
    // right-facing picture's ink, not of its mirror image.
    QFETCH(QString, id);
    const Family &f = family(id);
    ArtTest::PictureArgs args;
    args.scale = 6;
    args.line = QString();
    args.headsign = QString();
    // An empty number, not an absent one: with an absent fleet the works tram paints its own
    // number, and the bare picture would already hold ink at that place.
    args.fleet = QString();
    // Draws the same tram without and with its texts, returned in that order. All else is equal,
    // so what differs between the two is the ink of the texts.
    const auto pictures = [&](bool facingLeft) {
        ArtTest::PictureArgs bare = args;
        bare.facingLeft = facingLeft;
        ArtTest::PictureArgs texts = bare;
        texts.line = QStringLiteral("1");
        texts.headsign = QStringLiteral("Lesná");
        texts.fleet = QStringLiteral("177");
        return std::pair{picture(id, bare), picture(id, texts)};
    };
    const auto [rightBare, right] = pictures(false);
    const auto [leftBare, left] = pictures(true);
    // Where a text adds ink, as an image of 0 and 1 alpha.
    const auto ink = [](const QImage &bare, const QImage &with, const QRect &r) {
        QImage mask(r.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so the mask has to be cleared before single points
        // are set.
        mask.fill(Qt::transparent);
        // Both pictures are cropped to the same rectangle first, so the points count from its
        // corner and fit the mask directly.
        for (const QPoint &p : ArtTest::differences(bare.copy(r), with.copy(r), {}, 40))
            mask.setPixel(p, qRgba(255, 255, 255, 255));
        return mask;
    };
    std::vector<Place> places = f.fleets;
    if (f.display)
        places.push_back(*f.display);
    for (const Place &p : places) {
        const QImage ours = ink(rightBare, right, ArtTest::pixelsOf(id, p.rect(), right, args.scale, 0, false));
        const QImage theirs = ink(leftBare, left, ArtTest::pixelsOf(id, p.rect(), left, args.scale, 0, true));
        // Both masks must have the same size to be compared pixel by pixel.
        QCOMPARE(theirs.size(), ours.size());
        const auto asRead = ArtTest::differences(theirs, ours).size();
        const auto asMirrored = ArtTest::differences(theirs, ArtTest::flipped(ours)).size();
        // The ink has to fit the readable shape at least twice as well as the mirrored one: 30
        // differing pixels against 80 pass, since 60 < 80, but 50 against 80 fail. A text that is
        // not drawn at all gives 0 against 0 and fails too.
        QVERIFY2(asRead * 2 < asMirrored,
                 qPrintable(QStringLiteral("%1 vs %2 at x %3").arg(asRead).arg(asMirrored).arg(p.cx)));
    }
}

void TestTatraTrams::fleetNumberIsDrawn_data()
{
    familyRows();
}

void TestTatraTrams::fleetNumberIsDrawn()
{
    // An absent fleet against an empty one (the works tram then shows its own
    // number) is compared for every family, in tst_tramartpictures.
    QFETCH(QString, id);
    ArtTest::PictureArgs args;
    // The works tram shows its own number when the fleet is absent, so the picture without a
    // number needs an empty string.
    args.fleet = QString();
    const QImage empty = picture(id, args);
    args.fleet = QStringLiteral("8");
    QVERIFY(picture(id, args) != empty);
}

void TestTatraTrams::longDestinationStaysInsideItsDisplay_data()
{
    QTest::addColumn<QString>("id");
    for (const Family &f : families()) {
        // Families without a display get no row, which is what lets the test below read the
        // optional directly.
        if (f.display)
            QTest::newRow(qPrintable(f.id)) << f.id;
    }
}

void TestTatraTrams::longDestinationStaysInsideItsDisplay()
{
    // A long destination is shrunk to its display's width: what it adds lies
    // within the display's place.
    QFETCH(QString, id);
    // Holds a value for each row, because the _data slot leaves out families without a display.
    const Place display = *family(id).display;
    ArtTest::PictureArgs args;
    args.scale = 4;
    args.line = QString();
    args.headsign = QString();
    // Drawn before the texts are set, with the same arguments otherwise, so only line and
    // destination can differ.
    const QImage blank = picture(id, args);
    args.line = QStringLiteral("22");
    args.headsign = QStringLiteral("Sídliště Barrandov přes Anděl a Smíchovské nádraží");
    const QImage text = picture(id, args);
    const QRect inside = ArtTest::pixelsOf(id, display.rect(0.02), text, args.scale, 1);
    // The display's area is left out of the comparison, so any point returned here is ink outside
    // it.
    const std::vector<QPoint> spilled = ArtTest::differences(blank, text, {inside});
    QVERIFY2(spilled.empty(), qPrintable(ArtTest::where(spilled)));
    // And it is drawn: it spans most of the display.
    const QImage a = blank.copy(inside);
    const QImage b = text.copy(inside);
    // Start values for an empty range: if no pixel differs, rightmost - leftmost is negative and
    // the last check fails.
    int leftmost = b.width();
    int rightmost = -1;
    for (const QPoint &p : ArtTest::differences(a, b, {}, 20)) {
        leftmost = std::min(leftmost, p.x());
        rightmost = std::max(rightmost, p.x());
    }
    // The ink has to span more than 80 % of the display. With a half width of 0.8 m that is 1.28 m
    // of 1.6 m, turned into pixels at the scale of this picture.
    QVERIFY(rightmost - leftmost > 0.8 * 2 * display.halfWidth * ArtTest::pixelsPerMetre(id, args.scale));
}

void TestTatraTrams::followingFleet_data()
{
    QTest::addColumn<std::optional<QString>>("fleet");
    QTest::addColumn<std::optional<QString>>("next");
    // No value stands both for an absent fleet and for a number that has no successor.
    const std::optional<QString> none;
    QTest::newRow("absent") << none << none;
    QTest::newRow("empty") << std::optional<QString>(QString()) << none;
    QTest::newRow("417") << std::optional<QString>(QStringLiteral("417"))
                         << std::optional<QString>(QStringLiteral("418"));
    // The carry adds a digit to the value here: 99 becomes 100.
    QTest::newRow("099") << std::optional<QString>(QStringLiteral("099"))
                         << std::optional<QString>(QStringLiteral("100"));
    // A leading plus sign is accepted but does not appear in the result.
    QTest::newRow("+7") << std::optional<QString>(QStringLiteral("+7")) << std::optional<QString>(QStringLiteral("8"));
    QTest::newRow("-1") << std::optional<QString>(QStringLiteral("-1")) << std::optional<QString>(QStringLiteral("0"));
    QTest::newRow("-3") << std::optional<QString>(QStringLiteral("-3")) << std::optional<QString>(QStringLiteral("-2"));
    QTest::newRow("-0") << std::optional<QString>(QStringLiteral("-0")) << std::optional<QString>(QStringLiteral("1"));
    // The whole text has to be a number; digits followed by a letter do not count as 417.
    QTest::newRow("417a") << std::optional<QString>(QStringLiteral("417a")) << none;
    QTest::newRow("80A1") << std::optional<QString>(QStringLiteral("80A1")) << none;
    // Spaces are not trimmed, neither in front nor behind.
    QTest::newRow("leading space") << std::optional<QString>(QStringLiteral(" 417")) << none;
    QTest::newRow("trailing space") << std::optional<QString>(QStringLiteral("417 ")) << none;
    QTest::newRow("sign only") << std::optional<QString>(QStringLiteral("+")) << none;
    QTest::newRow("two signs") << std::optional<QString>(QStringLiteral("+-1")) << none;
    // These are digits in Unicode but not in ASCII, and only ASCII digits count.
    QTest::newRow("arabic-indic digits") << std::optional<QString>(QStringLiteral("\u0664\u0661")) << none;
    // This is 2^63 - 1, the largest signed 64-bit value; adding one would overflow, so there must
    // be no result.
    QTest::newRow("largest: no successor") << std::optional<QString>(QStringLiteral("9223372036854775807")) << none;
    QTest::newRow("one below largest") << std::optional<QString>(QStringLiteral("9223372036854775806"))
                                       << std::optional<QString>(QStringLiteral("9223372036854775807"));
    // One more than that limit, so the text cannot be read as a signed 64-bit number.
    QTest::newRow("past 64 bits") << std::optional<QString>(QStringLiteral("9223372036854775808")) << none;
    QTest::newRow("20 digits") << std::optional<QString>(QStringLiteral("12345678901234567890")) << none;
    // -2^63 can still be read and has a successor; one lower, in the last row, is out of range.
    QTest::newRow("smallest") << std::optional<QString>(QStringLiteral("-9223372036854775808"))
                              << std::optional<QString>(QStringLiteral("-9223372036854775807"));
    QTest::newRow("below smallest") << std::optional<QString>(QStringLiteral("-9223372036854775809")) << none;
}

void TestTatraTrams::followingFleet()
{
    QFETCH(std::optional<QString>, fleet);
    QFETCH(std::optional<QString>, next);
    // Compares the optionals themselves, so an empty string in place of no value would fail.
    QCOMPARE(TatraParts::followingFleet(fleet), next);
}

void TestTatraTrams::pairedCarsShowFollowingNumbers()
{
    // The rear car's number is the one the drawing paints for fleet + 1: a
    // picture with fleet 417 equals, on the rear car, one whose lead shows 418.
    for (const QString &id : {QStringLiteral("tram_tatra_t3rp"), QStringLiteral("tram_tatra_t6a5")}) {
        const Family &f = family(id);
        // The first place in fleets is the rear car's number, because t3 and t6a5 add the rear car
        // first. Only this area is compared, as the lead cars show different texts.
        const QRect rear = ArtTest::pixelsOf(id, f.fleets.front().rect(), picture(id), scale);
        ArtTest::PictureArgs args;
        // "417a" has no following number, so this picture shows the rear car without one.
        args.fleet = QStringLiteral("417a");
        const QImage bare = picture(id, args);
        args.fleet = QStringLiteral("417");
        const QImage numbered = picture(id, args);
        // The largest 64-bit number has no successor either, so the rear car must look just as it
        // does for "417a". A sum that wrapped round would show up here as a painted number.
        args.fleet = QStringLiteral("9223372036854775807");
        const QImage largest = picture(id, args);
        // Proves that a number is painted on the rear car at all; without it the next check could
        // hold for an empty place.
        QVERIFY2(bare.copy(rear) != numbered.copy(rear), qPrintable(id));
        QVERIFY2(bare.copy(rear) == largest.copy(rear), qPrintable(id));
    }
}

void TestTatraTrams::worksTramShowsItsOwnNumber()
{
    const QString id = QStringLiteral("tram_lubricating_5572");
    ArtTest::PictureArgs args;
    // With no fleet given, the picture must equal the one that asks for 5572.
    args.fleet = std::nullopt;
    const QImage absent = picture(id, args);
    args.fleet = QStringLiteral("5572");
    QCOMPARE(absent, picture(id, args));
}

void TestTatraTrams::probes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("doors");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QColor>("expected");
    // Colours expected in the open doors of several families, kept here so that the rows agree.
    const QColor interiorLight(239, 226, 190);
    const QColor stepEdge(242, 194, 0);

    // Leaves closed and the lit interior open, at the door centre in the
    // lower wall's gap (between 1.1 and 1.22), clear of pole and button.
    QTest::newRow("kt8 door 1 closed") << "tram_tatra_kt8" << 0.0 << QPointF(7.2, 0.5) << QColor(185, 188, 192);
    QTest::newRow("kt8 door 1 open") << "tram_tatra_kt8" << 1.0 << QPointF(7.3, 0.5) << QColor(68, 71, 76);
    QTest::newRow("kt8 door 1 open light") << "tram_tatra_kt8" << 1.0 << QPointF(7.3, 1.16) << interiorLight;
    QTest::newRow("kt8 brno door 2 closed")
        << "tram_tatra_kt8_brno" << 0.0 << QPointF(14.66, 0.45) << QColor(196, 199, 202);
    // On a low floor the yellow step edge lies at height 0.355, so these probes sit far lower than
    // those for the interior light.
    QTest::newRow("kt8 brno low floor step edge") << "tram_tatra_kt8_brno" << 1.0 << QPointF(14.9, 0.355) << stepEdge;
    QTest::newRow("t3 door closed") << "tram_tatra_t3rp" << 0.0 << QPointF(27.49, 1.595) << TatraT3::cream;
    // Points on the coupled T3 are written as distances from the front end at 29.1: 29.1 - 1.5 is
    // x 27.6, in the leading car.
    QTest::newRow("t3 door open") << "tram_tatra_t3rp" << 1.0 << QPointF(29.1 - 1.5, 2.3) << interiorLight;
    QTest::newRow("t3 brno leaf") << "tram_tatra_t3g_brno" << 0.0 << QPointF(27.49, 1.595) << QColor(185, 188, 192);
    QTest::newRow("t3plf low-floor leaf") << "tram_tatra_t3plf" << 0.0 << QPointF(29.1 - 6.6, 0.5) << TatraT3::cream;
    QTest::newRow("t3plf low-floor step edge") << "tram_tatra_t3plf" << 1.0 << QPointF(29.1 - 6.7, 0.355) << stepEdge;
    // The same for the coupled T6A5, with its front end at 30.34: the point is x 28.74.
    QTest::newRow("t6a5 leaf") << "tram_tatra_t6a5" << 0.0 << QPointF(30.34 - 1.6, 0.6) << TatraT6A5::doorGrey;
    QTest::newRow("t6a5 door open") << "tram_tatra_t6a5" << 1.0 << QPointF(30.34 - 2.0, 2.3) << interiorLight;
    QTest::newRow("t2r leaf") << "tram_historic_tatra_t2r" << 0.0 << QPointF(14 - 1.3, 0.6) << TatraT2R::cream;
    QTest::newRow("t2r door open") << "tram_historic_tatra_t2r" << 1.0 << QPointF(11.8, 1.16) << interiorLight;
    // The works tram's door stays shut whatever the opening.
    QTest::newRow("lubricator door") << "tram_lubricating_5572" << 1.0 << QPointF(12.2, 0.6) << LubricatorTram::orange;
    // Liveries, where the shading is transparent (between 0.3 and 0.72 of
    // the lower band) or outside it.
    QTest::newRow("kt8 red skirt") << "tram_tatra_kt8" << 0.0 << QPointF(5.5, 1.0) << TatraKT8::red;
    // The KT8, T3 and T6A5 in Brno colours all expect this one constant, so changing it moves
    // three rows.
    QTest::newRow("kt8 brno red") << "tram_tatra_kt8_brno" << 0.0 << QPointF(5.5, 1.0) << TatraKT8::brnoRed;
    QTest::newRow("kt8 window band") << "tram_tatra_kt8" << 0.0 << QPointF(4.8, 2.0) << TatraKT8::band;
    QTest::newRow("t3 red band") << "tram_tatra_t3rp" << 0.0 << QPointF(10.0, 1.05) << TatraT3::red;
    QTest::newRow("t3 brno red band") << "tram_tatra_t3g_brno" << 0.0 << QPointF(10.0, 1.05) << TatraKT8::brnoRed;
    QTest::newRow("t6a5 red") << "tram_tatra_t6a5" << 0.0 << QPointF(9.0, 1.0) << TatraT6A5::red;
    QTest::newRow("t6a5 brno red") << "tram_tatra_t6a5_brno" << 0.0 << QPointF(9.0, 1.0) << TatraKT8::brnoRed;
    QTest::newRow("t2r red") << "tram_historic_tatra_t2r" << 0.0 << QPointF(4.5, 1.05) << TatraT2R::red;
    QTest::newRow("lubricator cream band")
        << "tram_lubricating_5572" << 0.0 << QPointF(9.0, 1.33) << LubricatorTram::cream;
    // Height 2.01 at x 3.5 is above the deck top of 1.76 that publicGeometry checks, so this point
    // lies on the tank and not on the body below.
    QTest::newRow("lubricator tank band")
        << "tram_lubricating_5572" << 0.0 << QPointF(3.5, 2.01) << LubricatorTram::cream;
}

void TestTatraTrams::probes()
{
    QFETCH(QString, id);
    QFETCH(double, doors);
    QFETCH(QPointF, point);
    QFETCH(QColor, expected);
    ArtTest::PictureArgs args;
    args.doors = doors;
    // Leaves out the fleet number so that it cannot cover a point. The works tram still paints its
    // own, between x 10.4 and 11.6, which its probes at 3.5, 9.0 and 12.2 keep clear of.
    args.fleet = std::nullopt;
    const ArtTest::VehicleProbe probe(id, picture(id, args), scale);
    VELBO_COMPARE_COLOR(probe.at(point), expected, 4);
}

void TestTatraTrams::publicGeometry()
{
    // The light strings walk these paths: curves stay curves.
    const Canvas::Path t3 = TatraT3::bodyPath(0, 14, false);
    // The start point and the element kinds are checked by index, so adding or reordering a
    // segment in the body path means changing these lines too.
    QCOMPARE(t3.elements().front().points[0], QPointF(0.3, 0.42));
    QCOMPARE(t3.elements()[1].kind, Canvas::Path::ElementKind::QuadTo);
    QCOMPARE(t3.elements()[3].kind, Canvas::Path::ElementKind::CubicTo);
    QCOMPARE(t3.elements().back().kind, Canvas::Path::ElementKind::Close);
    // The last argument has to alter the outline, not just be accepted.
    QVERIFY(TatraT3::bodyPath(0, 14, true) != t3);

    const Canvas::Path works = LubricatorTram::bodyPath(0, 14);
    QCOMPARE(works.elements().front().points[0], QPointF(0.3, 0.46));
    // The deck top at 1.76 from 0.16 to 7.1, the cab roof at 3.05 from 7.22 to 13.
    const auto &e = works.elements();
    // Each end point closes one segment: elements 3 and 4 bound the deck top, 6 and 7 the cab
    // roof, and the curve down the front follows as element 8.
    QCOMPARE(e[3].end(), QPointF(0.16, 1.76));
    QCOMPARE(e[4].end(), QPointF(7.1, 1.76));
    QCOMPARE(e[6].end(), QPointF(7.22, 3.05));
    QCOMPARE(e[7].end(), QPointF(13, 3.05));
    QCOMPARE(e[8].kind, Canvas::Path::ElementKind::CubicTo);

    // The size is compared with a std::size_t because QCOMPARE wants the same type on both sides.
    QCOMPARE(TatraT3::windows(TatraT3::Variant::plf).size(), std::size_t(6));
    QCOMPARE(TatraT3::windows(TatraT3::Variant::rp).size(), std::size_t(5));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // This is the plf's low-floor door, in metres within its car.
    QCOMPARE(TatraT3::doors(TatraT3::Variant::plf)[1], (TatraT3::Span{6.45, 7.95}));
}

// Supplies a main of its own, so this file is built as a separate program. The moc include has to
// follow the class, which is declared in this source file.
QTEST_MAIN(TestTatraTrams)
#include "tst_tatratrams.moc"

#include "ArtTestSupport.h"
#include "Kit.h"
#include "TramArt.h"
#include "art/road/PID.h"
#include "art/road/Skoda32Tr.h"
#include "canvas/Bitmap.h"
#include "canvas/Context.h"
#include "canvas/Fonts.h"
#include "PixelProbe.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double pad = TramArt::pad;
// Points per metre of a road vehicle's picture at scale 1.
constexpr double roadK = TramArt::ppm * TramArt::roadVehicleScale;

struct Texts
{
    QString line = QStringLiteral("7");
    QString headsign = QStringLiteral("Lehovec");
    std::optional<QString> fleet = QStringLiteral("9412");
};

// No texts at all: an empty display and no fleet number.
Texts noTexts()
{
    return Texts{QString(), QString(), std::nullopt};
}

// The family table's picture set-up for a road vehicle: bitmap of the
// family's size, metres scaled by scale * k, mirrored when facing left, the
// pad at the rear.
QImage picture(const QString &family, const Texts &texts, double doors, bool facingLeft, double scale)
{
    const QSizeF points = TramArt::size(family);
    QImage image = *Canvas::Bitmap::forPoints(points, scale);
    {
        Canvas::Context context(image);
        context.scale(scale * roadK, scale * roadK);
        if (facingLeft) {
            context.translate(points.width() / roadK, 0);
            context.scale(-1, 1);
        }
        context.translate(pad, 0);
        const Kit kit{context, facingLeft, std::nullopt, 1 / (scale * roadK)};
        Skoda32Tr::draw(kit, texts.line, texts.headsign, texts.fleet, doors);
    }
    return image;
}

QImage picture(double doors, double scale = 4, const Texts &texts = {})
{
    return picture(QStringLiteral("trolleybus_skoda_32tr"), texts, doors, false, scale);
}

// Probes a right-facing picture in vehicle metres.
PixelProbe probe(const QImage &image, double scale)
{
    return PixelProbe(image, scale * roadK);
}

using ArtTest::differences;
using ArtTest::inkCentre;
using ArtTest::metres;

// A vehicle-metre box of a right-facing picture in image pixels (y down),
// widened by margin pixels and reaching one pixel further right and down than
// the pixels the box touches.
QRect pixelBox(const QImage &image, double scale, const QRectF &box, int margin = 2)
{
    return ArtTest::pixelsOf(QStringLiteral("trolleybus_skoda_32tr"), box, image, scale, margin)
        .adjusted(0, 0, 1, 1)
        .intersected(image.rect());
}

// Destination display and fleet-number areas, in vehicle metres.
const QRectF destinationBox = metres(8.095 - 0.525, 8.095 + 0.525, 2.09, 2.34);
const QRectF fleetBox = metres(9.905 - 0.15, 9.905 + 0.15, 1.45, 2.0);

// A small metre canvas for the livery parts: w x h metres at 100 px/m, the
// origin `origin` metres in from the lower left, optionally mirrored about
// its centre line.
constexpr double partPpm = 200;

QImage part(double w, double h, const std::function<void(const Kit &)> &draw, QPointF origin = {},
            bool mirrored = false)
{
    QImage image = *Canvas::Bitmap::create(int(w * partPpm), int(h * partPpm));
    {
        Canvas::Context context(image);
        context.scale(partPpm, partPpm);
        if (mirrored) {
            context.translate(w, 0);
            context.scale(-1, 1);
        }
        context.translate(origin);
        draw(Kit{context, mirrored, std::nullopt, 1 / partPpm});
    }
    return image;
}

bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

// Colours the probes expect.
const QColor leafGlass(30, 39, 48);
const QColor interiorWall(239, 226, 190);
const QColor interiorWindow(196, 219, 234);
const QColor lowerWall(201, 206, 211);
const QColor doorYellow(242, 194, 0);
const QColor poleHead(27, 29, 32);

} // namespace

class TestSkoda32Tr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // The picture as the family table makes it, for every family it covers.
    void pictureSize_data() { families(); }
    void pictureSize();
    void sameArgumentsSameBytes_data() { families(); }
    void sameArgumentsSameBytes();
    void doorsChangeOnlyTheirOwnReach_data() { families(); }
    void doorsChangeOnlyTheirOwnReach();
    void leftFacingIsTheMirrorAndTextsStillRead_data();
    void leftFacingIsTheMirrorAndTextsStillRead();
    void absentFleetEqualsEmpty_data() { families(); }
    void absentFleetEqualsEmpty();
    void longTextsStayInsideTheirAreas_data() { families(); }
    void longTextsStayInsideTheirAreas();
    void familyTableDrawsThisPicture();

    void doorProbes_data();
    void doorProbes();
    void doorOpeningIsClamped_data();
    void doorOpeningIsClamped();
    void liveryProbes_data();
    void liveryProbes();
    void polesReachTheWire();
    void headlampGlows();

    void pidDoor_data();
    void pidDoor();
    void pidWheel_data();
    void pidWheel();
    void pidMarkers();
    void pidCrest();
    void pidPoles();

private:
    static void families();
};

void TestSkoda32Tr::initTestCase()
{
    QVERIFY(Canvas::Fonts::ensureRegistered());
}

void TestSkoda32Tr::families()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("pixels");
    // (12.0 + 0.7) * 13.2 * 1.18 = 197.8 -> 198 points; 69.96 * 1.18 -> 83.
    QTest::newRow("32Tr, scale 1") << QStringLiteral("trolleybus_skoda_32tr") << 1.0 << QSize(198, 83);
    QTest::newRow("32Tr, scale 2") << QStringLiteral("trolleybus_skoda_32tr") << 2.0 << QSize(396, 166);
    QTest::newRow("other trolleybus, scale 3") << QStringLiteral("trolleybus_tatra_t3") << 3.0 << QSize(594, 249);
}

void TestSkoda32Tr::pictureSize()
{
    QFETCH(QString, family);
    QFETCH(double, scale);
    QFETCH(QSize, pixels);
    QCOMPARE(TramArt::model(family), TramArt::Model{TramArt::SingleBody::skoda32Tr});
    QCOMPARE(picture(family, {}, 0, false, scale).size(), pixels);
    QCOMPARE(picture(family, {}, 0, true, scale).size(), pixels);
}

void TestSkoda32Tr::sameArgumentsSameBytes()
{
    QFETCH(QString, family);
    QFETCH(double, scale);
    for (const double doors : {0.0, 0.5, 1.0}) {
        const QImage first = picture(family, {}, doors, true, scale);
        QCOMPARE(picture(family, {}, doors, true, scale), first);
    }
}

void TestSkoda32Tr::doorsChangeOnlyTheirOwnReach()
{
    QFETCH(QString, family);
    QFETCH(double, scale);
    const QImage closed = picture(family, {}, 0, false, scale);
    const QImage open = picture(family, {}, 1, false, scale);
    QVERIFY(!differences(closed, open).empty());

    // The leaves shrink towards their own jambs, so a door changes nothing
    // outside its opening.
    std::vector<QRect> reaches;
    for (const Skoda32Tr::Span &door : Skoda32Tr::doors)
        reaches.push_back(pixelBox(closed, scale, metres(door.start, door.end, 0.30, 2.42)));
    const QString wrong = ArtTest::changesOnlyWithin(closed, open, reaches);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestSkoda32Tr::leftFacingIsTheMirrorAndTextsStillRead_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("scale");
    // Integer scales from 3 up: below that the roof's thinnest strokes (poles,
    // ropes, strut) are under a device pixel wide, and Qt rasterises such
    // strokes a little differently when mirrored.
    QTest::newRow("32Tr, scale 3") << QStringLiteral("trolleybus_skoda_32tr") << 3.0;
    QTest::newRow("other trolleybus, scale 4") << QStringLiteral("trolleybus_tatra_t3") << 4.0;
}

void TestSkoda32Tr::leftFacingIsTheMirrorAndTextsStillRead()
{
    QFETCH(QString, family);
    QFETCH(double, scale);
    // Texts whose ink lies left of their centre.
    Texts texts;
    texts.line = QStringLiteral("888");
    texts.headsign = QStringLiteral("1");
    texts.fleet = QStringLiteral("W      .");
    const Texts blank = noTexts();
    const QImage right = picture(family, texts, 0.5, false, scale);
    const QImage left = picture(family, texts, 0.5, true, scale);
    const QImage flipped = ArtTest::flipped(left);

    const QRect destination = pixelBox(right, scale, destinationBox);
    const QRect fleet = pixelBox(right, scale, fleetBox);
    const QString unmirrored = ArtTest::changesOnlyWithin(right, flipped, {destination, fleet}, 0, 8);
    QVERIFY2(unmirrored.isEmpty(), qPrintable(unmirrored));

    // Both texts read left to right facing either way: their ink stays left
    // of their centre.
    const QImage rightBlank = picture(family, blank, 0.5, false, scale);
    const QImage leftBlank = picture(family, blank, 0.5, true, scale);
    const double ppm = scale * roadK;
    for (const auto &[box, centreX] : {std::pair{destination, 8.095}, std::pair{fleet, 9.905}}) {
        const double rightCentre = (centreX + pad) * ppm;
        const double leftCentre = right.width() - rightCentre;
        const double rightInk = inkCentre(right, rightBlank, box);
        const double leftInk = inkCentre(left, leftBlank, ArtTest::flipped(left, box));
        QVERIFY2(rightInk < rightCentre - 1 && leftInk < leftCentre - 1,
                 qPrintable(QStringLiteral("ink at %1 of %2 facing right, %3 of %4 facing left")
                                .arg(rightInk)
                                .arg(rightCentre)
                                .arg(leftInk)
                                .arg(leftCentre)));
    }
}

void TestSkoda32Tr::absentFleetEqualsEmpty()
{
    QFETCH(QString, family);
    QFETCH(double, scale);
    Texts absent;
    absent.fleet.reset();
    Texts empty;
    empty.fleet = QString();
    const QImage withoutFleet = picture(family, absent, 0, false, scale);
    QCOMPARE(picture(family, empty, 0, false, scale), withoutFleet);

    // A fleet text is painted unchanged, digits or not, in its own place only.
    for (const QString &fleet : {QStringLiteral("9412"), QStringLiteral("T 12")}) {
        Texts numbered;
        numbered.fleet = fleet;
        const QImage withFleet = picture(family, numbered, 0, false, scale);
        const QString wrong =
            ArtTest::changesOnlyWithin(withoutFleet, withFleet, {pixelBox(withFleet, scale, fleetBox)});
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
}

void TestSkoda32Tr::longTextsStayInsideTheirAreas()
{
    QFETCH(QString, family);
    QFETCH(double, scale);
    const QImage plain = picture(family, noTexts(), 0, false, scale);

    Texts longTexts;
    longTexts.line = QStringLiteral("123");
    longTexts.headsign = QStringLiteral("Sídliště Ďáblice, Kobylisy přes Náměstí Bratří Synků");
    longTexts.fleet = QStringLiteral("1234567890");
    const QImage painted = picture(family, longTexts, 0, false, scale);

    QVERIFY(!differences(plain, painted).empty());
    // Shrunk to 1.05 m and 0.3 m around their centres, with a pixel of antialiasing.
    const std::vector<QRect> areas{pixelBox(plain, scale, destinationBox, 1), pixelBox(plain, scale, fleetBox, 1)};
    const QString wrong = ArtTest::changesOnlyWithin(plain, painted, areas, 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestSkoda32Tr::familyTableDrawsThisPicture()
{
    const QString family = QStringLiteral("trolleybus_skoda_32tr");
    const Texts texts;
    for (const bool facingLeft : {false, true}) {
        const QImage fromTable =
            TramArt::image(family, texts.line, texts.headsign, texts.fleet, 0.25, facingLeft, 2, std::nullopt);
        QVERIFY2(!fromTable.isNull(), "the family table draws no 32Tr");
        QCOMPARE(fromTable.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 picture(family, texts, 0.25, facingLeft, 2));
    }
}

void TestSkoda32Tr::doorProbes_data()
{
    QTest::addColumn<double>("open");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QColor>("expected");

    // The middle door, 5.83...7.15: leaves (1 - 0.84 t) * 0.66 m wide.
    const QColor leaf(18, 20, 23);
    QTest::newRow("closed: leaf glass") << 0.0 << QPointF(6.30, 0.9) << leafGlass;
    QTest::newRow("closed: kick strip") << 0.0 << QPointF(6.30, 0.545) << QColor(233, 234, 235);
    QTest::newRow("NaN counts as closed") << notANumber << QPointF(6.30, 0.545) << QColor(233, 234, 235);
    QTest::newRow("open: lower wall at the centre") << 1.0 << QPointF(6.49, 0.9) << lowerWall;
    QTest::newRow("open: far window at the centre") << 1.0 << QPointF(6.49, 1.7) << interiorWindow;
    QTest::newRow("open: ceiling strip") << 1.0 << QPointF(6.49, 2.35) << QColor(107, 90, 58);
    QTest::newRow("open: floor edge") << 1.0 << QPointF(6.49, 0.38) << doorYellow;
    QTest::newRow("open: threshold") << 1.0 << QPointF(6.49, 0.335) << doorYellow;
    QTest::newRow("open: narrow leaf without glass") << 1.0 << QPointF(5.883, 0.9) << leaf;
    // Grab poles show only above 0.45: at 0.25 their place shows the window.
    QTest::newRow("quarter open: no grab pole") << 0.25 << QPointF(6.4214, 1.5) << interiorWindow;
    QTest::newRow("half open: red grab pole") << 0.5 << QPointF(6.2828, 1.5) << Skoda32Tr::red;
    // At 0.75 the leaf is 0.244 m wide, just over 0.24: it keeps its glass.
    QTest::newRow("three quarters: leaf keeps glass") << 0.75 << QPointF(5.952, 0.9) << leafGlass;
}

void TestSkoda32Tr::doorProbes()
{
    QFETCH(double, open);
    QFETCH(QPointF, point);
    QFETCH(QColor, expected);
    const QImage image = picture(open);
    VELBO_COMPARE_COLOR(probe(image, 4).at(point + QPointF(pad, 0)), expected, 3);
}

void TestSkoda32Tr::doorOpeningIsClamped_data()
{
    QTest::addColumn<double>("open");
    QTest::addColumn<double>("drawnAs");
    QTest::newRow("below 0") << -0.5 << 0.0;
    QTest::newRow("above 1") << 1.5 << 1.0;
    QTest::newRow("NaN") << notANumber << 0.0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1.0;
}

void TestSkoda32Tr::doorOpeningIsClamped()
{
    QFETCH(double, open);
    QFETCH(double, drawnAs);
    QCOMPARE(picture(open, 2), picture(drawnAs, 2));
}

void TestSkoda32Tr::liveryProbes_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QColor>("expected");
    // Points where the panel shading is clear (its middle band).
    QTest::newRow("white body") << QPointF(2.7, 0.75) << Skoda32Tr::white;
    QTest::newRow("red lower panel") << QPointF(5.0, 0.75) << Skoda32Tr::red;
    QTest::newRow("black window band") << QPointF(3.0, 2.5) << Skoda32Tr::black;
    QTest::newRow("red roof stripe") << QPointF(6.0, 2.81) << Skoda32Tr::red;
    QTest::newRow("silver bumper") << QPointF(11.9, 0.45) << Skoda32Tr::silver;
    QTest::newRow("tail light") << QPointF(0.055, 0.95) << QColor(200, 22, 22);
    QTest::newRow("destination display") << QPointF(7.53, 2.12) << QColor(5, 5, 5);
    QTest::newRow("roof fairing") << QPointF(8.0, 3.16) << Skoda32Tr::white;
    QTest::newRow("marker lamp") << QPointF(4.6, 0.54) << QColor(245, 162, 26);
    QTest::newRow("wheel hub") << QPointF(3.4, 0.46) << QColor(201, 205, 210);
}

void TestSkoda32Tr::liveryProbes()
{
    QFETCH(QPointF, point);
    QFETCH(QColor, expected);
    const QImage image = picture(0);
    VELBO_COMPARE_COLOR(probe(image, 4).at(point + QPointF(pad, 0)), expected, 3);
}

void TestSkoda32Tr::polesReachTheWire()
{
    const double scale = 4;
    const QImage image = picture(0, scale);
    const PixelProbe p = probe(image, scale);
    VELBO_COMPARE_COLOR(p.at(0.5 + pad, 4.99), poleHead, 3);
    VELBO_COMPARE_COLOR(p.at(3.5 + pad, 4.154), QColor(43, 46, 51), 3);

    // The heads end at 5.04, just under the 5.05 m wire; nothing is higher.
    const int wireRow = p.pixelOf(0, TramArt::wireHeightM + 1 / (scale * roadK)).y();
    for (int y = 0; y <= wireRow; ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixelColor(x, y).alpha(), 0);
}

void TestSkoda32Tr::headlampGlows()
{
    const double scale = 2;
    const PixelProbe p = probe(picture(0, scale), scale);
    VELBO_COMPARE_COLOR(p.at(11.96 + pad, 0.75), QColor(255, 255, 255), 3);
    // Ahead of the lamp and the nose only the glow is painted: white, fading
    // over a few pixels whatever the scale.
    const auto ahead = [&](double pixels) { return p.at(12.01 + pixels / (scale * roadK) + pad, 0.75); };
    const QColor glow = ahead(1.5);
    QVERIFY2(glow.alpha() > 40, qPrintable(PixelProbe::describe(glow)));
    QVERIFY(ahead(4.5).alpha() < glow.alpha());
    QVERIFY(ahead(4.5).alpha() > 0);
    VELBO_COMPARE_COLOR(QColor(glow.red(), glow.green(), glow.blue()), QColor(255, 255, 255), 3);
}

void TestSkoda32Tr::pidDoor_data()
{
    QTest::addColumn<double>("open");
    QTest::addColumn<double>("leaf");
    QTest::addColumn<bool>("interior");
    QTest::addColumn<bool>("grabPoles");
    QTest::addColumn<bool>("glass");

    // A 1.3 m opening: each leaf is (1 - 0.84 o) * 0.65 m wide.
    QTest::newRow("closed") << 0.0 << 0.65 << false << false << true;
    QTest::newRow("0.25") << 0.25 << 0.5135 << true << false << true;
    QTest::newRow("0.5") << 0.5 << 0.377 << true << true << true;
    QTest::newRow("0.75") << 0.75 << 0.2405 << true << true << true;
    QTest::newRow("open") << 1.0 << 0.104 << true << true << false;
    QTest::newRow("below 0 as closed") << -1.0 << 0.65 << false << false << true;
    QTest::newRow("above 1 as open") << 2.0 << 0.104 << true << true << false;
    QTest::newRow("NaN as open") << notANumber << 0.104 << true << true << false;
}

void TestSkoda32Tr::pidDoor()
{
    QFETCH(double, open);
    QFETCH(double, leaf);
    QFETCH(bool, interior);
    QFETCH(bool, grabPoles);
    QFETCH(bool, glass);

    const double a = 0.5;
    const double b = 1.8;
    const QImage image = part(2.5, 3, [&](const Kit &kit) { PID::door(kit, a, b, 0.32, 2.44, 0.32, open); });
    const PixelProbe p(image, partPpm);
    const QColor leafPanel(17, 19, 22);

    VELBO_COMPARE_COLOR(p.at(a + leaf / 2, 0.8), glass ? leafGlass : leafPanel, 3);
    VELBO_COMPARE_COLOR(p.at(a + leaf - 0.025, 1.16), leafPanel, 3);
    VELBO_COMPARE_COLOR(p.at(b - leaf / 2, 0.8), glass ? leafGlass : leafPanel, 3);
    // Just past the rear leaf: the interior's back wall, or the front leaf when closed.
    VELBO_COMPARE_COLOR(p.at(a + leaf + 0.025, 1.16), interior ? interiorWall : leafPanel, 3);
    if (interior)
        VELBO_COMPARE_COLOR(p.at(a + leaf + 0.07, 1.5), grabPoles ? doorYellow : interiorWindow, 3);
    VELBO_COMPARE_COLOR(p.at((a + b) / 2, 0.31), doorYellow, 3);
    VELBO_COMPARE_COLOR(p.at(a - 0.015, 1.5), PID::black, 3);
}

void TestSkoda32Tr::pidWheel_data()
{
    QTest::addColumn<double>("radius");
    QTest::newRow("Urbino and TNS") << 0.48;
    QTest::newRow("24 m trolleybus") << 0.5;
    QTest::newRow("small") << 0.3;
}

void TestSkoda32Tr::pidWheel()
{
    QFETCH(double, radius);
    const double x = 0.6;
    const PixelProbe p(part(1.2, 1.2, [&](const Kit &kit) { PID::wheel(kit, x, radius); }), partPpm);

    VELBO_COMPARE_COLOR(p.at(x, 0.015), QColor(24, 25, 27), 3); // tyre on the road
    QCOMPARE(p.at(x, 2 * radius + 0.015).alpha(), 0);
    VELBO_COMPARE_COLOR(p.at(x, radius), QColor(195, 199, 204), 3);                 // hub centred at (x, r)
    VELBO_COMPARE_COLOR(p.at(x - 0.57 * radius, radius), QColor(169, 174, 180), 3); // rim
    // The nut at 0 degrees keeps its 0.04 m diameter on every wheel.
    const QPointF nut(x + 0.37 * radius, radius);
    VELBO_COMPARE_COLOR(p.at(nut), QColor(52, 55, 60), 3);
    VELBO_COMPARE_COLOR(p.at(nut + QPointF(0, 0.01)), QColor(52, 55, 60), 3);
    VELBO_COMPARE_COLOR(p.at(nut + QPointF(0, 0.035)), QColor(125, 130, 138), 3);
}

void TestSkoda32Tr::pidMarkers()
{
    QVERIFY(isBlank(part(1, 1, [](const Kit &kit) { PID::markers(kit, std::span<const double>(), 0.5); })));

    const PixelProbe p(part(2, 1, [](const Kit &kit) { PID::markers(kit, {0.5, 1.5}, 0.5); }), partPpm);
    for (const double x : {0.5, 1.5}) {
        VELBO_COMPARE_COLOR(p.at(x, 0.52), QColor(245, 162, 26), 3);
        VELBO_COMPARE_COLOR(p.at(x + 0.04, 0.52), QColor(245, 162, 26), 3);
        QCOMPARE(p.at(x + 0.06, 0.52).alpha(), 0);
        QCOMPARE(p.at(x, 0.555).alpha(), 0);
        QCOMPARE(p.at(x, 0.49).alpha(), 0);
    }
}

void TestSkoda32Tr::pidCrest()
{
    const auto crest = [](std::optional<QString> fleet, bool mirrored) {
        return part(
            2, 1, [fleet](const Kit &kit) { PID::crest(kit, 0.5, 0.3, fleet); }, {}, mirrored);
    };
    QVERIFY(isBlank(crest(std::nullopt, false)));
    QVERIFY(isBlank(crest(QString(), false)));

    // Painted unchanged beside (x, y), centred on (x + 0.62, y + 0.2).
    const QImage plain = crest(QStringLiteral("L 47"), false);
    QVERIFY(!isBlank(plain));
    const QRect box(QPoint(int((1.12 - 0.3) * partPpm), int((1 - 0.65) * partPpm)),
                    QPoint(int((1.12 + 0.3) * partPpm), int((1 - 0.35) * partPpm)));
    for (const QPoint &p : differences(plain, crest(std::nullopt, false)))
        QVERIFY(box.contains(p));

    // Reads left to right in a mirrored kit too: the ink of "W      ." stays
    // left of the centre.
    const QString lopsided = QStringLiteral("W      .");
    const QImage none = crest(std::nullopt, false);
    const double centre = 1.12 * partPpm;
    QVERIFY(inkCentre(crest(lopsided, false), none, box) < centre - 2);
    const QImage mirrored = crest(lopsided, true);
    QVERIFY(inkCentre(mirrored, none, ArtTest::flipped(mirrored, box)) < mirrored.width() - centre - 2);
}

void TestSkoda32Tr::pidPoles()
{
    // The 24 m trolleybus's call: poles trailing from (5.0, 3.42) to heads
    // behind the rear end, at x -0.12.
    const QPointF origin(1, 0);
    const QImage image = part(
        7, 5.3,
        [](const Kit &kit) {
            PID::poles(kit, {5.0, 3.42}, -0.12, 5.05);
        },
        origin);
    const PixelProbe p(image, partPpm);
    const auto at = [&](double x, double y) { return p.at(QPointF(x, y) + origin); };

    VELBO_COMPARE_COLOR(at(-0.3, 4.99), poleHead, 3); // front pole's head
    VELBO_COMPARE_COLOR(at(0.1, 4.99), poleHead, 3);  // rear pole's head, 0.14 ahead
    QCOMPARE(at(0.2, 4.99).alpha(), 0);
    VELBO_COMPARE_COLOR(at(2.44, 4.205), QColor(43, 46, 51), 3);   // front pole over the rear one
    VELBO_COMPARE_COLOR(at(4.8, 3.505), QColor(106, 110, 116), 3); // base bar on top
    for (int x = 0; x < image.width(); ++x)
        QCOMPARE(image.pixelColor(x, p.pixelOf(0, 5.05).y() - 1).alpha(), 0);
}

QTEST_MAIN(TestSkoda32Tr)
#include "tst_skoda32tr.moc"

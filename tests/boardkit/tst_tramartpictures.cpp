#include "ArtTestSupport.h"
#include "FamilyExpectations.h"
#include "TramArt.h"
#include "TramArtLights.h"

#include <QTest>

#include <cmath>
#include <limits>

// The family table's pictures: sizes, facing, determinism, door clamping, the
// night wash and the light frames, walked over every family of the list. The
// group suites keep what only their vehicles show.
class TestTramArtPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizes_data();
    void sizes();
    void drawnModelsHaveAPicture_data();
    void drawnModelsHaveAPicture();
    void unrecognisedFamiliesGetTheGenericTram();
    void unusableScaleGivesNoPicture_data();
    void unusableScaleGivesNoPicture();
    void identicalArgumentsGiveIdenticalBytes_data();
    void identicalArgumentsGiveIdenticalBytes();
    void doorOpeningIsClamped_data();
    void doorOpeningIsClamped();
    void absentFleetIsAnEmptyFleet_data();
    void absentFleetIsAnEmptyFleet();
    void facingLeftIsTheMirrorImage();
    void themeWithoutLightsChangesNothing();
    void nightWashDarkensOnlyTheVehicle_data();
    void nightWashDarkensOnlyTheVehicle();
    void lightFrames();
};

namespace {

const std::optional<VehicleTheme> noTheme;
const std::optional<QString> noFleet;

QImage picture(const QString &family, double scale, double doors = 0, bool facingLeft = false,
               std::optional<VehicleTheme> theme = noTheme, const QString &line = QString(),
               const QString &headsign = QString(), const std::optional<QString> &fleet = noFleet)
{
    return TramArt::image(family, line, headsign, fleet, doors, facingLeft, scale, theme);
}

// The families whose models have a drawing now.
QStringList drawnFamilies()
{
    QStringList drawn;
    for (const QString &family : TramArt::allFamilies()) {
        if (!picture(family, 1).isNull())
            drawn.append(family);
    }
    return drawn;
}

// Largest difference of any premultiplied component.
int difference(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                     std::abs(qAlpha(p) - qAlpha(q))});
}

struct MirrorMismatch
{
    int worstNearby = 0; // the worst pixel's difference to its best match among its 3 x 3 neighbours
    QPoint worstAt;
    int offByMore = 0; // pixels more than 3 levels off their own pixel
};

MirrorMismatch compareNearby(const QImage &a, const QImage &b)
{
    MirrorMismatch result;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            if (difference(p, b.pixel(x, y)) > 3)
                ++result.offByMore;
            int best = 255;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (b.valid(x + dx, y + dy))
                        best = std::min(best, difference(p, b.pixel(x + dx, y + dy)));
                }
            }
            if (best > result.worstNearby) {
                result.worstNearby = best;
                result.worstAt = {x, y};
            }
        }
    }
    return result;
}

// The pixels that the light strings of a decorated family and their glow can
// reach: every strand's bounds grown by 0.6 m (glow, band, star rays).
std::vector<QRect> nearLights(const QString &family, const QImage &image, double scale, bool facingLeft)
{
    const TramArt::Model model = TramArt::model(family);
    const double onePixel = 1 / (scale * TramArt::ppm * model.scale());
    std::vector<QRectF> areas;
    for (const ChristmasLights::Strand &strand : TramArt::lightStrings(model, {onePixel, std::nullopt})) {
        std::vector<QPointF> points = strand.wire;
        for (const ChristmasLights::Bulb &bulb : strand.bulbs)
            points.push_back(bulb.centre);
        if (points.empty())
            continue;
        QPointF low = points.front();
        QPointF high = points.front();
        for (const QPointF &p : points) {
            low = {std::min(low.x(), p.x()), std::min(low.y(), p.y())};
            high = {std::max(high.x(), p.x()), std::max(high.y(), p.y())};
        }
        areas.push_back(QRectF(low, high).adjusted(-0.6, -0.6, 0.6, 0.6));
    }
    return ArtTest::pixelsOf(family, areas, image, scale, 0, facingLeft);
}

// The night colour sRGB (0.02, 0.04, 0.10) at alpha 0.3, premultiplied, in levels.
constexpr double washAlpha = 0.3;
constexpr double washLevels[3] = {0.02 * 255 * washAlpha, 0.04 * 255 * washAlpha, 0.10 * 255 * washAlpha};

} // namespace

void TestTramArtPictures::sizes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("facingLeft");
    QTest::addColumn<QSize>("points");
    for (const ArtTest::FamilyExpectation &f : ArtTest::familyExpectations) {
        for (const double scale : {1.0, 1.5, 2.0, 3.0, 3.4}) {
            for (const bool left : {false, true}) {
                QTest::addRow("%s@%g%s", f.family, scale, left ? " left" : "")
                    << QString::fromLatin1(f.family) << scale << left << QSize(f.width, f.height);
            }
        }
    }
}

void TestTramArtPictures::sizes()
{
    QFETCH(QString, family);
    QFETCH(double, scale);
    QFETCH(bool, facingLeft);
    QFETCH(QSize, points);
    QCOMPARE(TramArt::size(family), QSizeF(points));
    const QImage image = picture(family, scale, 0, facingLeft);
    QVERIFY2(!image.isNull(), qPrintable(family + QStringLiteral(" has no drawing")));
    // Each side of the point size times the scale, the fraction dropped.
    QCOMPARE(image.size(), QSize(int(points.width() * scale), int(points.height() * scale)));
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    // Transparent where nothing is painted: the top corners are sky.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(image.width() - 1, 0)), 0);
}

void TestTramArtPictures::drawnModelsHaveAPicture_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QSize>("pixelsAtScale2");
    QTest::newRow("generic tram") << QStringLiteral("tram_generic") << QSize(812, 140);
    QTest::newRow("NB 12") << QStringLiteral("bus_sor_nb12") << QSize(402, 166);
    QTest::newRow("NB 18") << QStringLiteral("bus_sor_nb18") << QSize(606, 166);
    QTest::newRow("15T yellow") << QStringLiteral("tram_skoda_15t_yellow") << QSize(848, 140);
    QTest::newRow("15T silver") << QStringLiteral("tram_skoda_15t_silver") << QSize(848, 140);
    QTest::newRow("32Tr") << QStringLiteral("trolleybus_skoda_32tr") << QSize(396, 166);
    QTest::newRow("any other trolleybus") << QStringLiteral("trolley_x") << QSize(396, 166);
}

void TestTramArtPictures::drawnModelsHaveAPicture()
{
    QFETCH(QString, family);
    QFETCH(QSize, pixelsAtScale2);
    const QImage image = picture(family, 2);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), pixelsAtScale2);
}

void TestTramArtPictures::unrecognisedFamiliesGetTheGenericTram()
{
    const QImage generic = picture(QStringLiteral("tram_generic"), 1);
    QVERIFY(!generic.isNull());
    QCOMPARE(picture(QString(), 1), generic);
    QCOMPARE(picture(QStringLiteral("ferry_x"), 1), generic);
}

void TestTramArtPictures::unusableScaleGivesNoPicture_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -2.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    QTest::newRow("below one pixel high") << 0.01;
    QTest::newRow("too large to allocate") << 1e6;
}

void TestTramArtPictures::unusableScaleGivesNoPicture()
{
    QFETCH(double, scale);
    QVERIFY(picture(QStringLiteral("tram_generic"), scale).isNull());
    QVERIFY(TramArt::lights(u"bus_sor_nb12", VehicleTheme::christmas, 0, false, scale).isNull());
}

void TestTramArtPictures::identicalArgumentsGiveIdenticalBytes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("doors");
    QTest::addColumn<bool>("facingLeft");
    for (const QString &family : TramArt::allFamilies()) {
        for (const double doors : {0.0, 0.5, 0.7, 0.75, 1.0}) {
            for (const bool left : {false, true})
                QTest::addRow("%s doors %g%s", qPrintable(family), doors, left ? " left" : "")
                    << family << doors << left;
        }
    }
}

void TestTramArtPictures::identicalArgumentsGiveIdenticalBytes()
{
    QFETCH(QString, family);
    QFETCH(double, doors);
    QFETCH(bool, facingLeft);
    const QString line = QStringLiteral("10");
    const QString headsign = QStringLiteral("Sídliště Řepy");
    const QString fleet = QStringLiteral("9372");
    const QImage a = picture(family, 2, doors, facingLeft, noTheme, line, headsign, fleet);
    QVERIFY(!a.isNull());
    QCOMPARE(picture(family, 2, doors, facingLeft, noTheme, line, headsign, fleet), a);
}

void TestTramArtPictures::doorOpeningIsClamped_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("doors");
    QTest::addColumn<double>("drawnAs");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const QString &family : TramArt::allFamilies()) {
        const QByteArray name = family.toUtf8();
        QTest::addRow("%s negative", name.constData()) << family << -0.5 << 0.0;
        QTest::addRow("%s minus infinity", name.constData()) << family << -inf << 0.0;
        QTest::addRow("%s above 1", name.constData()) << family << 1.7 << 1.0;
        QTest::addRow("%s far above 1", name.constData()) << family << 5.0 << 1.0;
        QTest::addRow("%s infinite", name.constData()) << family << inf << 1.0;
        // The 13T and 14T draw an unknown opening as open; the others turn it
        // into a leaf at no place at all and draw it closed. The Solaris,
        // Iveco and TNS drawings leave it undefined.
        if (family.startsWith(u"bus_solaris") || family.startsWith(u"bus_iveco") || family.startsWith(u"trolley_"))
            continue;
        const bool nanOpens = family == u"tram_skoda_13t_brno" || family == u"tram_skoda_14t";
        QTest::addRow("%s NaN", name.constData()) << family << nan << (nanOpens ? 1.0 : 0.0);
    }
}

void TestTramArtPictures::doorOpeningIsClamped()
{
    QFETCH(QString, family);
    QFETCH(double, doors);
    QFETCH(double, drawnAs);
    ArtTest::PictureArgs given;
    given.doors = doors;
    ArtTest::PictureArgs expected;
    expected.doors = drawnAs;
    const QImage reference = ArtTest::picture(family, expected);
    QVERIFY(!reference.isNull());
    QCOMPARE(ArtTest::picture(family, given), reference);
}

void TestTramArtPictures::absentFleetIsAnEmptyFleet_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("same");
    for (const ArtTest::FamilyExpectation &f : ArtTest::familyExpectations) {
        const QString family = QString::fromLatin1(f.family);
        // Without a fleet the works tram shows its own number, and the Nova
        // draws its plate for an empty one.
        const bool same = family != u"tram_lubricating_5572" && family != u"tram_stadler_nova_ostrava";
        QTest::newRow(f.family) << family << same;
    }
}

void TestTramArtPictures::absentFleetIsAnEmptyFleet()
{
    QFETCH(QString, family);
    QFETCH(bool, same);
    ArtTest::PictureArgs absent;
    absent.fleet.reset();
    ArtTest::PictureArgs empty;
    empty.fleet = QString();
    const QImage none = ArtTest::picture(family, absent);
    QVERIFY(!none.isNull());
    if (same)
        QCOMPARE(ArtTest::picture(family, empty), none);
    else
        QVERIFY(ArtTest::picture(family, empty) != none);
}

void TestTramArtPictures::facingLeftIsTheMirrorImage()
{
    // Without texts nothing is painted the other way round, so the whole
    // left-facing picture is the mirror image. The rasteriser's antialiasing
    // is not itself symmetric, so every pixel must match the flipped
    // picture's pixel or one of its neighbours within a few levels, and
    // nearly all must match their own pixel.
    constexpr double scale = 4;
    for (const QString &family : drawnFamilies()) {
        // Trains paint fixed marks (running numbers, class marks) that read
        // left to right in both facings; their own suites compare outside them.
        if (TramArt::model(family).as<TramArt::Model::Cars>())
            continue;
        for (const double doors : {0.0, 1.0}) {
            // An empty fleet paints no number (an absent one gives the works
            // tram its default number).
            const QImage right = picture(family, scale, doors, false, noTheme, QString(), QString(), QString());
            const QImage flipped =
                ArtTest::flipped(picture(family, scale, doors, true, noTheme, QString(), QString(), QString()));
            QCOMPARE(flipped.size(), right.size());
            const MirrorMismatch mismatch = compareNearby(flipped, right);
            QVERIFY2(mismatch.worstNearby <= 8 && mismatch.offByMore * 1000 <= right.width() * right.height(),
                     qPrintable(QStringLiteral("%1 doors %2: %3 levels off at (%4, %5), %6 pixels off")
                                    .arg(family)
                                    .arg(doors)
                                    .arg(mismatch.worstNearby)
                                    .arg(mismatch.worstAt.x())
                                    .arg(mismatch.worstAt.y())
                                    .arg(mismatch.offByMore)));
        }
    }
}

void TestTramArtPictures::themeWithoutLightsChangesNothing()
{
    // Models without lights: no wash, no strings, and no light frames.
    for (const QString &family : {QStringLiteral("tram_generic"), QStringLiteral("trolleybus_skoda_32tr"),
                                  QStringLiteral("tram_tatra_t3g_brno"), QStringLiteral("tram_tatra_kt8")}) {
        QCOMPARE(picture(family, 2, 0, false, VehicleTheme::christmas), picture(family, 2));
        QVERIFY(TramArt::lights(family, VehicleTheme::christmas, 0, false, 2).isNull());
    }
}

void TestTramArtPictures::nightWashDarkensOnlyTheVehicle_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("facingLeft");
    for (const char *family : {"bus_sor_nb12", "bus_sor_nb18", "tram_skoda_15t_silver"}) {
        QTest::addRow("%s right", family) << QString::fromLatin1(family) << false;
        QTest::addRow("%s left", family) << QString::fromLatin1(family) << true;
    }
}

void TestTramArtPictures::nightWashDarkensOnlyTheVehicle()
{
    QFETCH(QString, family);
    QFETCH(bool, facingLeft);
    const QImage plain = picture(family, 2, 0, facingLeft);
    const QImage washed = picture(family, 2, 0, facingLeft, VehicleTheme::christmas);
    QVERIFY(!plain.isNull());
    QCOMPARE(washed.size(), plain.size());
    // Source-atop: the night colour over every painted pixel, in proportion
    // to its coverage; the alpha and the sky stay as they were. Away from
    // the light strings, which hang over the wash.
    const std::vector<QRect> lit = nearLights(family, plain, 2, facingLeft);
    int worst = 0;
    int compared = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (ArtTest::insideAny({x, y}, lit))
                continue;
            ++compared;
            const QRgb p = plain.pixel(x, y);
            const QRgb w = washed.pixel(x, y);
            const double coverage = qAlpha(p) / 255.0;
            const int components[3][2] = {{qRed(p), qRed(w)}, {qGreen(p), qGreen(w)}, {qBlue(p), qBlue(w)}};
            for (int i = 0; i < 3; ++i) {
                const double expected = washLevels[i] * coverage + components[i][0] * (1 - washAlpha);
                worst = std::max(worst, int(std::lround(std::abs(components[i][1] - expected))));
            }
            worst = std::max(worst, std::abs(qAlpha(w) - qAlpha(p)));
        }
    }
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("off by %1 levels").arg(worst)));
    QVERIFY(compared > plain.width() * plain.height() / 2);
}

void TestTramArtPictures::lightFrames()
{
    const QString family = QStringLiteral("bus_sor_nb12");
    const QImage plain = picture(family, 2, 0, true);
    const QImage frame = TramArt::lights(family, VehicleTheme::christmas, 0, true, 2);
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.size(), plain.size());

    // The vehicle's silhouette in the translucent night colour, away from
    // the light strings that hang over it.
    const std::vector<QRect> lit = nearLights(family, plain, 2, true);
    int worst = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (ArtTest::insideAny({x, y}, lit))
                continue;
            const double coverage = qAlpha(plain.pixel(x, y)) / 255.0;
            const QRgb f = frame.pixel(x, y);
            worst = std::max(worst, int(std::lround(std::abs(qAlpha(f) - 255 * washAlpha * coverage))));
            worst = std::max(worst, int(std::lround(std::abs(qBlue(f) - washLevels[2] * coverage))));
        }
    }
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("off by %1 levels").arg(worst)));

    // Only the frame number modulo 16 counts.
    QCOMPARE(TramArt::lights(family, VehicleTheme::christmas, 16, true, 2), frame);
    QCOMPARE(TramArt::lights(family, VehicleTheme::christmas, -1, true, 2),
             TramArt::lights(family, VehicleTheme::christmas, 15, true, 2));
}

QTEST_MAIN(TestTramArtPictures)
#include "tst_tramartpictures.moc"

#include "PixelProbe.h"
#include "TramArt.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

// The generic tram through the family table's real frame, probed at the
// points its drawing fixes. Probes are in metres from the rear end, y up.
class TestGenericTram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void probes_data();
    void probes();
    void openingIsClamped_data();
    void openingIsClamped();
    void headlampGlowsAndTailLampDoesNot();
    void fleetNumberOnlyWhenGiven();
    void longDestinationStaysInItsDisplay();
    void textsReadLeftToRightWhenFacingLeft();
};

namespace {

constexpr double scale = 6;
constexpr double pixelsPerMetre = TramArt::ppm * scale;
const QString generic = QStringLiteral("tram_generic");

QImage tram(double doors, bool facingLeft = false, const std::optional<QString> &fleet = QStringLiteral("101"),
            const QString &headsign = QStringLiteral("Sídliště Řepy"))
{
    return TramArt::image(generic, QStringLiteral("10"), headsign, fleet, doors, facingLeft, scale, std::nullopt);
}

// Facing right: the vehicle's x = 0 lies pad metres from the left edge.
QColor at(const QImage &picture, double x, double y)
{
    return PixelProbe(picture, pixelsPerMetre).at(x + TramArt::pad, y);
}

// The pixel columns and rows (image coordinates) that hold the rectangle of
// the right-facing picture.
QRect pixelRect(const QImage &picture, QRectF metres)
{
    const PixelProbe probe(picture, pixelsPerMetre);
    const QPoint topLeft = probe.pixelOf(metres.left() + TramArt::pad, metres.bottom());
    const QPoint bottomRight = probe.pixelOf(metres.right() + TramArt::pad, metres.top());
    return QRect(topLeft, bottomRight);
}

// The bounding rectangle of the pixels in which two pictures differ.
QRect differing(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

void TestGenericTram::probes_data()
{
    QTest::addColumn<double>("doors");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QColor>("expected");

    const QColor slate(86, 107, 125);
    const QColor windscreen(31, 40, 48);
    const QColor glassTint(39, 50, 60);
    // Away from doors and windows, where the panel shading is transparent.
    QTest::newRow("body") << 0.0 << 9.65 << 0.8 << QColor(241, 242, 240);
    QTest::newRow("body under the roof") << 0.0 << 9.65 << 2.95 << QColor(241, 242, 240);
    QTest::newRow("slate stripe") << 0.0 << 9.65 << 1.05 << slate;
    QTest::newRow("window band") << 0.0 << 9.65 << 2.0 << QColor(24, 27, 31);
    QTest::newRow("roof box") << 0.0 << 9.65 << 3.4 << QColor(201, 204, 207);
    QTest::newRow("pane below its sheen") << 0.0 << 2.33 << 1.6 << glassTint;
    QTest::newRow("wheel rim") << 0.0 << 2.2 << 0.1 << QColor(23, 24, 27);
    QTest::newRow("hub") << 0.0 << 2.2 << 0.22 << QColor(74, 77, 82);
    QTest::newRow("bellows between pleats") << 0.0 << 6.7675 << 2.0 << QColor(42, 44, 48);
    QTest::newRow("rear bumper") << 0.0 << 0.3 << 0.63 << slate;
    QTest::newRow("rear windscreen") << 0.0 << 0.5 << 2.0 << windscreen;
    QTest::newRow("nose windscreen") << 0.0 << 29.4 << 2.0 << windscreen;
    QTest::newRow("cab side window") << 0.0 << 28.5 << 2.0 << glassTint;
    QTest::newRow("nose bumper") << 0.0 << 29.6 << 0.63 << slate;
    QTest::newRow("tail lamp") << 0.0 << 0.1 << 0.92 << QColor(224, 21, 21);
    QTest::newRow("headlamp") << 0.0 << 29.89 << 0.92 << QColor(255, 251, 230);
    QTest::newRow("display beside its text") << 0.0 << 26.45 << 2.415 << QColor(5, 5, 5);
    QTest::newRow("pantograph bow at the wire") << 0.0 << 15.75 << 5.05 << QColor(42, 44, 48);
    QTest::newRow("sky over the roof") << 0.0 << 5.0 << 4.5 << QColor(0, 0, 0, 0);

    // The door at 8.35: leaves meet at its centre when closed.
    const double c = 8.35;
    QTest::newRow("closed: left leaf") << 0.0 << c - 0.3 << 0.5 << slate;
    QTest::newRow("closed: right leaf") << 0.0 << c + 0.3 << 0.5 << slate;
    QTest::newRow("closed: leaf window") << 0.0 << c + 0.3 << 1.0 << QColor(22, 28, 36);
    QTest::newRow("closed: leaf at the centre") << 0.0 << c + 0.02 << 1.8 << slate;
    // A quarter open (travel 0.155): the interior shows, without pole or button.
    QTest::newRow("quarter: interior at the centre") << 0.25 << c << 1.8 << QColor(196, 219, 234);
    QTest::newRow("quarter: no button") << 0.25 << c << 1.3 << QColor(196, 219, 234);
    QTest::newRow("quarter: right leaf moved") << 0.25 << c + 0.3 << 0.5 << slate;
    // Fully open (travel 0.62): every interior layer, the pole and the button.
    QTest::newRow("open: floor edge") << 1.0 << c + 0.3 << 0.3 << QColor(68, 71, 76);
    QTest::newRow("open: yellow step line") << 1.0 << c + 0.3 << 0.375 << QColor(242, 194, 0);
    QTest::newRow("open: seats") << 1.0 << c + 0.3 << 0.7 << QColor(201, 206, 211);
    QTest::newRow("open: wall") << 1.0 << c + 0.3 << 1.16 << QColor(239, 226, 190);
    QTest::newRow("open: far windows") << 1.0 << c + 0.3 << 1.7 << QColor(196, 219, 234);
    QTest::newRow("open: rail") << 1.0 << c + 0.3 << 2.23 << QColor(58, 61, 66);
    QTest::newRow("open: ceiling") << 1.0 << c + 0.3 << 2.4 << QColor(239, 226, 190);
    QTest::newRow("open: lintel") << 1.0 << c + 0.3 << 2.65 << QColor(107, 90, 58);
    QTest::newRow("open: grab pole") << 1.0 << c << 1.8 << QColor(213, 217, 221);
    QTest::newRow("open: stop button") << 1.0 << c << 1.3 << QColor(242, 194, 0);
    QTest::newRow("open: left leaf slid out") << 1.0 << c - 0.95 << 0.5 << slate;
}

void TestGenericTram::probes()
{
    QFETCH(double, doors);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QColor, expected);
    VELBO_COMPARE_COLOR(at(tram(doors), x, y), expected, 3);
}

void TestGenericTram::openingIsClamped_data()
{
    QTest::addColumn<double>("doors");
    QTest::addColumn<double>("sameAs");

    QTest::newRow("NaN is closed") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("negative is closed") << -0.5 << 0.0;
    QTest::newRow("minus infinity is closed") << -std::numeric_limits<double>::infinity() << 0.0;
    QTest::newRow("beyond one is open") << 1.7 << 1.0;
    QTest::newRow("infinity is open") << std::numeric_limits<double>::infinity() << 1.0;
}

void TestGenericTram::openingIsClamped()
{
    QFETCH(double, doors);
    QFETCH(double, sameAs);
    QCOMPARE(tram(doors), tram(sameAs));
}

void TestGenericTram::headlampGlowsAndTailLampDoesNot()
{
    // The glow's blur is 5 device pixels: about 0.19 m at scale 2.
    const QImage picture = TramArt::image(generic, QString(), QString(), std::nullopt, 0, false, 2, std::nullopt);
    const auto at = [&picture](double x, double y) {
        return PixelProbe(picture, TramArt::ppm * 2).at(x + TramArt::pad, y);
    };
    // Just beyond the nose, level with the headlamp: lit by its glow only.
    const QColor glow = at(30.06, 0.92);
    QVERIFY2(glow.alpha() > 10, qPrintable(PixelProbe::describe(glow)));
    QVERIFY2(glow.red() >= glow.green() && glow.green() > glow.blue(), qPrintable(PixelProbe::describe(glow)));
    // Just behind the tail, level with the tail lamp: nothing.
    QVERIFY(at(-0.06, 0.92).alpha() == 0);
}

void TestGenericTram::fleetNumberOnlyWhenGiven()
{
    const QImage none = tram(0, false, std::nullopt);
    QCOMPARE(tram(0, false, QString()), none);

    const QRect changed = differing(none, tram(0, false, QStringLiteral("101")));
    QVERIFY(!changed.isEmpty());
    // No wider than 0.9 m around (27, 0.8), and about a line high.
    QVERIFY2(pixelRect(none, QRectF(26.55 - 0.02, 0.55, 0.9 + 0.04, 0.5)).contains(changed),
             qPrintable(QStringLiteral("fleet number drawn over %1,%2 %3x%4")
                            .arg(changed.x())
                            .arg(changed.y())
                            .arg(changed.width())
                            .arg(changed.height())));
}

void TestGenericTram::longDestinationStaysInItsDisplay()
{
    const QString longName = QStringLiteral("Nádraží Praha-Holešovice přes Výstaviště a Letenské náměstí");
    const QImage shortText = tram(0, false, std::nullopt, QStringLiteral("Řepy"));
    const QImage longText = tram(0, false, std::nullopt, longName);
    const QRect changed = differing(shortText, longText);
    QVERIFY(!changed.isEmpty());
    // The display is 26.42...27.58 by 2.4...2.64; the text is squeezed to 1.06 m.
    QVERIFY(pixelRect(shortText, QRectF(26.47 - 0.02, 2.4, 1.06 + 0.04, 0.24)).contains(changed));
    // The squeezed text spans the full 1.06 m: lit near both ends.
    const auto lit = [&](double x) {
        for (double y = 2.45; y < 2.6; y += 0.005) {
            if (at(longText, x, y).red() > 120)
                return true;
        }
        return false;
    };
    QVERIFY(lit(26.49));
    QVERIFY(lit(27.51));
}

void TestGenericTram::textsReadLeftToRightWhenFacingLeft()
{
    const QImage right = tram(0, false);
    const QImage left = tram(0, true);
    QCOMPARE(left.size(), right.size());

    // The display in the right-facing picture, and where mirroring puts it
    // in the left-facing one.
    const QRect display = pixelRect(right, QRectF(26.42, 2.4, 1.16, 0.24));
    const QRect mirrored(right.width() - 1 - display.right(), display.top(), display.width(), display.height());
    const QImage rightText = right.copy(display);
    const QImage leftText = left.copy(mirrored);
    // The texts sit at different sub-pixel offsets in the two pictures: take
    // the best match over a few pixels of shift.
    const auto distance = [](const QImage &a, const QImage &b) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int shift = -3; shift <= 3; ++shift) {
            qint64 sum = 0;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 3; x < a.width() - 3; ++x)
                    sum += std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x + shift, y)));
            }
            best = std::min(best, sum);
        }
        return best;
    };
    const qint64 same = distance(leftText, rightText);
    const qint64 flipped = distance(leftText, rightText.mirrored(true, false));
    QVERIFY2(same * 4 < flipped, qPrintable(QStringLiteral("same %1, flipped %2").arg(same).arg(flipped)));
}

QTEST_MAIN(TestGenericTram)
#include "tst_generictram.moc"

/*
 * Paints two articulated trolleybuses and checks the resulting pictures at pixel level. Each data
 * row names a family, and the tests that deal with texts look up its text places with familyOf. A
 * test then either compares two pictures, allowing changes only inside given areas, or reads
 * single points, given in vehicle metres, through VehicleProbe. A picture, its probe and the
 * conversions to pixels must share one scale, so the scale is handed on from the arguments the
 * picture was painted with.
 */
#include "ArtTestSupport.h"
#include "PixelProbe.h"
#include "TramArt.h"
#include "art/road/PID.h"
#include "canvas/Fonts.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

// The 24 m Škoda-Solaris and the SOR TNS 18 articulated trolleybuses, drawn
// through the family table's picture code.

namespace {

const QString solaris24 = QStringLiteral("trolley_skoda_solaris_24m");
const QString tns18 = QStringLiteral("trolley_sor_tns18");

// A text's site in vehicle metres: centre x, greatest width, box y0...y1.
struct TextSite
{
    double centreX = 0;
    double greatest = 0;
    double y0 = 0;
    double y1 = 0;
};

// What the tests need to know of one family's drawing.
struct Family
{
    TramArt::SingleBody body;
    std::vector<TextSite> displays;
    TextSite fleet; // where the fleet number is painted, with room for a few digits
};

// Any id other than solaris24 gets the TNS data, so a third family needs a branch of its own here.
// The statics live until the program ends, which lets callers keep the reference.
const Family &familyOf(const QString &id)
{
    static const Family solaris{
        TramArt::SingleBody::trolleySkodaSolaris24,
        {{2.55, 1.12, 2.5, 2.8}, {8.9, 1.12, 2.5, 2.8}, {20.2, 1.42, 2.5, 2.8}},
        {22.17, 0.7, 1.35, 1.65},
    };
    static const Family tns{
        TramArt::SingleBody::trolleySorTNS18,
        {{14.325, 1.27, 2.5, 2.8}},
        {15.97, 0.7, 1.45, 1.75},
    };
    return id == solaris24 ? solaris : tns;
}

// These trolleybuses' texts by default.
struct Args : ArtTest::PictureArgs
{
    Args()
    {
        line = QStringLiteral("58");
        headsign = QStringLiteral("Letňany");
        fleet = QStringLiteral("9102");
    }
};

using ArtTest::inkCentre;
using ArtTest::metres;
using ArtTest::picture;
using Metres = ArtTest::VehicleProbe;

// The area a text site may paint, in vehicle metres.
QRectF areaOf(const TextSite &site)
{
    // Spreads the greatest width evenly about the centre: the first Solaris display, centre 2.55
    // and width 1.12, covers x 1.99 to 3.11.
    return metres(site.centreX - site.greatest / 2, site.centreX + site.greatest / 2, site.y0, site.y1);
}

const QColor transparent(0, 0, 0, 0);
const QColor leafGlass(30, 39, 48);
const QColor lowerWall(201, 206, 211);
const QColor farWindow(196, 219, 234);
const QColor marker(245, 162, 26);
const QColor tailLamp(200, 22, 22);
const QColor hub(195, 199, 204);
const QColor poleHead(27, 29, 32);

} // namespace

class TestArticulatedTrolleys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Qt Test finds a test's rows by the slot name plus _data, so each test that runs per family
    // needs such a forwarder.
    void mirroredIsFlippedButTextsRead_data() { families(); }
    void mirroredIsFlippedButTextsRead();
    void fleetAbsentEqualsEmpty_data() { families(); }
    void fleetAbsentEqualsEmpty();
    void longDestinationStaysInItsDisplays_data() { families(); }
    void longDestinationStaysInItsDisplays();
    void nothingAboveTheWire_data() { families(); }
    void nothingAboveTheWire();
    void headLampGlows_data();
    void headLampGlows();

    void probes_data();
    void probes();

private:
    // Kept out of the private slots, where Qt Test would run it as a test of its own.
    static void families();
};

void TestArticulatedTrolleys::initTestCase()
{
    // Text widths and ink centres depend on the font, so missing fonts stop the run here rather
    // than showing up as odd measurements later.
    QVERIFY(Canvas::Fonts::ensureRegistered());
}

void TestArticulatedTrolleys::families()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("Škoda-Solaris 24 m") << solaris24;
    QTest::newRow("SOR TNS 18") << tns18;
}

void TestArticulatedTrolleys::mirroredIsFlippedButTextsRead()
{
    QFETCH(QString, family);
    const Family &f = familyOf(family);
    // Texts whose ink lies left of their centre; scale 3 keeps the thinnest
    // roof strokes over a pixel wide, so they rasterise alike both ways.
    Args texts;
    // Three heavy digits before a thin one pull the display's ink to the left, and so does a W
    // followed by blanks and a dot in the fleet number. Symmetric text could not show whether it
    // had been mirrored.
    texts.line = QStringLiteral("888");
    texts.headsign = QStringLiteral("1");
    texts.fleet = QStringLiteral("W      .");
    texts.scale = 3;
    texts.doors = 0.5;
    Args blank = texts;
    blank.line.clear();
    blank.headsign.clear();
    blank.fleet.reset();

    const QImage right = picture(family, texts);
    Args leftArgs = texts;
    leftArgs.facingLeft = true;
    const QImage left = picture(family, leftArgs);
    const QImage flipped = ArtTest::flipped(left);
    const Metres m(family, right, texts.scale);

    std::vector<QRect> textAreas;
    for (const TextSite &display : f.displays)
        textAreas.push_back(m.pixelsBetween(areaOf(display), 2));
    textAreas.push_back(m.pixelsBetween(areaOf(f.fleet), 2));
    // Text is not mirrored with the body, so its areas hold reversed letters in the flipped
    // picture and are left out. The result is empty on success and otherwise describes what
    // differs.
    const QString unmirrored = ArtTest::changesOnlyWithin(right, flipped, textAreas, 0, 8);
    QVERIFY2(unmirrored.isEmpty(), qPrintable(unmirrored));

    // Facing either way each text reads left to right: its ink stays left of
    // its centre.
    Args blankLeft = blank;
    blankLeft.facingLeft = true;
    const QImage rightBlank = picture(family, blank);
    const QImage leftBlank = picture(family, blankLeft);
    std::vector<TextSite> sites = f.displays;
    sites.push_back(f.fleet);
    for (const TextSite &site : sites) {
        const QRect area = m.pixelsBetween(areaOf(site), 2);
        const double rightCentre = (site.centreX + TramArt::pad) * ArtTest::pixelsPerMetre(family, texts.scale);
        // Mirroring maps x to width - x: in a picture 1000 pixels wide, a centre at 300 moves to
        // 700.
        const double leftCentre = right.width() - rightCentre;
        const double rightInk = inkCentre(right, rightBlank, area);
        // The left-facing pictures are measured unflipped, as a viewer sees them, so the area is
        // flipped instead.
        const double leftInk = inkCentre(left, leftBlank, ArtTest::flipped(left, area));
        // More than a pixel of offset is asked for, so that rounding can't pass for a direction. A
        // text mirrored with the body would have its ink right of the centre when facing left.
        QVERIFY2(rightInk < rightCentre - 1 && leftInk < leftCentre - 1,
                 qPrintable(QStringLiteral("text at %1: ink at %2 of %3 facing right, %4 of %5 facing left")
                                .arg(site.centreX)
                                .arg(rightInk)
                                .arg(rightCentre)
                                .arg(leftInk)
                                .arg(leftCentre)));
    }
}

void TestArticulatedTrolleys::fleetAbsentEqualsEmpty()
{
    QFETCH(QString, family);
    Args absent;
    absent.fleet.reset();
    Args empty;
    // An optional that holds an empty string, unlike the one without a value above; both must give
    // the same picture.
    empty.fleet = QString();
    const QImage withoutFleet = picture(family, absent);
    QCOMPARE(picture(family, empty), withoutFleet);

    // A number is painted in its own place only.
    const Metres m(family, withoutFleet, absent.scale);
    const QRect site = m.pixelsBetween(areaOf(familyOf(family).fleet), 1);
    // Args{} keeps the fleet number 9102 and otherwise equals absent, so a differing pixel can
    // only come from the number.
    const QString wrong = ArtTest::changesOnlyWithin(withoutFleet, picture(family, Args{}), {site});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestArticulatedTrolleys::longDestinationStaysInItsDisplays()
{
    QFETCH(QString, family);
    const Family &f = familyOf(family);
    Args blank;
    blank.line.clear();
    blank.headsign.clear();
    blank.scale = 4;
    Args long_ = blank;
    long_.line = QStringLiteral("123");
    long_.headsign = QStringLiteral("Sídliště Ďáblice, Kobylisy přes Náměstí Bratří Synků");
    const QImage plain = picture(family, blank);
    const QImage painted = picture(family, long_);
    const Metres m(family, plain, blank.scale);

    std::vector<QRect> sites;
    for (const TextSite &display : f.displays)
        sites.push_back(m.pixelsBetween(areaOf(display), 1));
    const std::vector<QPoint> changed = ArtTest::differences(plain, painted);
    // Without this the next check would pass even if no destination had been painted.
    QVERIFY(!changed.empty());
    const QString wrong = ArtTest::changesOnlyWithin(plain, painted, sites, 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // Shrunk to fit, not cut off: the ink spans nearly the greatest width.
    for (std::size_t i = 0; i < sites.size(); ++i) {
        int lo = std::numeric_limits<int>::max();
        int hi = std::numeric_limits<int>::min();
        for (const QPoint &p : changed)
            if (sites[i].contains(p)) {
                lo = std::min(lo, p.x());
                hi = std::max(hi, p.x());
            }
        // Both end columns count: ink from column 10 to column 19 is 10 pixels wide.
        const double inkWidth = (hi - lo + 1) / ArtTest::pixelsPerMetre(family, blank.scale);
        // The check above catches text that overflows, this one text that is shrunk too far or cut
        // short. The first Solaris display, 1.12 m wide, needs more than 1.008 m of ink.
        QVERIFY2(inkWidth > 0.9 * f.displays[i].greatest,
                 qPrintable(QStringLiteral("display %1: ink %2 m wide").arg(i).arg(inkWidth)));
    }
}

void TestArticulatedTrolleys::nothingAboveTheWire()
{
    QFETCH(QString, family);
    Args a;
    a.scale = 4;
    const QImage image = picture(family, a);
    const Metres m(family, image, a.scale);
    // The pole heads end 0.01 m under the wire, the rest is clear sky.
    const int wireRow = m.pixelOf(0, TramArt::wireHeightM + 1 / ArtTest::pixelsPerMetre(family, a.scale)).y();
    int topmost = image.height();
    // Stops after the first row from the top that has paint. An entirely empty picture leaves
    // topmost at the image height, which the last check rejects.
    for (int y = 0; y < image.height() && topmost == image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0) {
                topmost = y;
                break;
            }
    QVERIFY2(topmost > wireRow, qPrintable(QStringLiteral("paint at row %1").arg(topmost)));
    // Paint has to start above 4.95 m, or a picture without raised poles would pass the check
    // before.
    QVERIFY(topmost < m.pixelOf(0, 4.95).y());
}

void TestArticulatedTrolleys::headLampGlows_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QPointF>("lamp");
    // front is the x from which distances ahead of the lamp are measured; on the 24 m vehicle it
    // lies 0.035 m beyond the lamp point.
    QTest::addColumn<double>("front");
    QTest::newRow("24 m") << solaris24 << QPointF(24.675, 0.66) << 24.71;
    QTest::newRow("TNS 18") << tns18 << QPointF(18.71, 0.77) << 18.76;
}

void TestArticulatedTrolleys::headLampGlows()
{
    QFETCH(QString, family);
    QFETCH(QPointF, lamp);
    QFETCH(double, front);
    // Two scales tell a glow with a fixed reach in pixels from one that would grow with the
    // vehicle.
    for (const double scale : {2.0, 4.0}) {
        Args a;
        a.scale = scale;
        const Metres m(family, picture(family, a), scale);
        VELBO_COMPARE_COLOR(m.at(lamp.x(), lamp.y()), QColor(255, 255, 255), 3);
        // Ahead of the lamp only the glow, fading over the same few pixels at every scale.
        const auto ahead = [&](double pixels) {
            return m.at(front + pixels / ArtTest::pixelsPerMetre(family, scale), lamp.y());
        };
        const QColor near = ahead(1.5);
        QVERIFY2(near.alpha() > 15, qPrintable(PixelProbe::describe(near)));
        QVERIFY(ahead(5).alpha() > 0);
        QVERIFY(ahead(5).alpha() < near.alpha());
        QCOMPARE(ahead(12).alpha(), 0);
        // Dropping the alpha leaves the glow's own colour, which must be white however faint the
        // glow is.
        VELBO_COMPARE_COLOR(QColor(near.red(), near.green(), near.blue()), QColor(255, 255, 255), 3);
    }
}

void TestArticulatedTrolleys::probes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("doors");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QColor>("expected");

    // Points where the panel shading is clear (its middle band) or absent.
    const auto add = [](const char *name, const QString &family, double doors, QPointF point, const QColor &colour) {
        QTest::newRow(name) << family << doors << point << colour;
    };

    // 24 m: the middle door 10.8...12.12, leaves 0.66 wide when closed.
    add("24 m: closed leaf glass", solaris24, 0, {11.2, 0.9}, leafGlass);
    // 11.46 is the middle of the gap, (10.8 + 12.12) / 2, where the closed leaves meet; the
    // interior shows there once they have opened.
    add("24 m: open, lower wall", solaris24, 1, {11.46, 0.9}, lowerWall);
    add("24 m: open, far window", solaris24, 1, {11.46, 1.7}, farWindow);
    add("24 m: white side", solaris24, 0, {5.5, 0.7}, PID::white);
    add("24 m: red hood", solaris24, 0, {2.0, 0.7}, PID::red);
    add("24 m: hood from the front section's start", solaris24, 0, {14.85, 0.6}, PID::red);
    add("24 m: charcoal top band", solaris24, 0, {5.5, 2.65}, PID::charcoal);
    add("24 m: band in a split window's middle", solaris24, 0, {2.57, 1.8}, PID::black);
    add("24 m: the single pane has no mullion", solaris24, 0, {12.805, 1.3}, PID::paneTint);
    // A corner clear of the letters: 0.01 m from the left end and 0.02 m from the bottom of the
    // first display's area.
    add("24 m: display box", solaris24, 0, {2.0, 2.52}, QColor(6, 6, 6));
    add("24 m: bellows", solaris24, 0, {7.3475, 1.7}, QColor(138, 143, 149));
    add("24 m: red roof panel", solaris24, 0, {10.0, 3.05}, PID::red);
    add("24 m: tail lamp", solaris24, 0, {0.045, 0.7}, tailLamp);
    add("24 m: rear wheel hub", solaris24, 0, {2.75, 0.5}, hub);
    add("24 m: mirror beyond the nose", solaris24, 0, {24.95, 2.3}, PID::black);
    // The mirror above reaches x 24.95, but at this height the body has already ended, so nothing
    // may be painted here.
    add("24 m: windscreen trimmed at the nose", solaris24, 0, {24.76, 1.5}, transparent);
    // Negative x lies behind the rear end, in the pad that the picture leaves before x = 0.
    add("24 m: front pole head behind the rear", solaris24, 0, {-0.25, 4.99}, poleHead);
    add("24 m: marker 6.3 (rear)", solaris24, 0, {6.3, 0.522}, marker);
    add("24 m: marker 8.6 (middle)", solaris24, 0, {8.6, 0.522}, marker);
    add("24 m: marker 13.0 (middle)", solaris24, 0, {13.0, 0.522}, marker);
    add("24 m: marker 15.2 (front)", solaris24, 0, {15.2, 0.522}, marker);
    add("24 m: marker 20.6 (front)", solaris24, 0, {20.6, 0.522}, marker);

    // TNS 18: the third door 12.2...13.45, leaves 0.625 wide when closed.
    add("TNS: closed leaf glass", tns18, 0, {12.65, 0.9}, leafGlass);
    // Again the middle of the gap: (12.2 + 13.45) / 2 = 12.825.
    add("TNS: open, lower wall", tns18, 1, {12.825, 0.9}, lowerWall);
    add("TNS: open, far window", tns18, 1, {12.825, 1.7}, farWindow);
    add("TNS: open front door under the nose", tns18, 1, {17.485, 1.7}, farWindow);
    add("TNS: white side", tns18, 0, {6.2, 0.72}, PID::white);
    add("TNS: red hood", tns18, 0, {4.2, 0.72}, PID::red);
    add("TNS: charcoal top band", tns18, 0, {6.0, 2.67}, PID::charcoal);
    add("TNS: band between two panes", tns18, 0, {10.32, 1.8}, PID::black);
    add("TNS: side window", tns18, 0, {9.6, 1.3}, PID::paneTint);
    add("TNS: bellows", tns18, 0, {7.7325, 1.7}, QColor(138, 143, 149));
    add("TNS: red fairing panel", tns18, 0, {11.8, 3.15}, PID::red);
    add("TNS: white fairing", tns18, 0, {13.5, 3.15}, PID::roofWhite);
    add("TNS: windscreen", tns18, 0, {18.32, 1.4}, QColor(38, 49, 59));
    add("TNS: windscreen trimmed at the nose", tns18, 0, {18.8, 1.5}, transparent);
    add("TNS: tail lamp", tns18, 0, {0.06, 0.8}, tailLamp);
    add("TNS: rear wheel hub", tns18, 0, {3.4, 0.48}, hub);
    add("TNS: mirror", tns18, 0, {18.96, 2.2}, PID::black);
    add("TNS: front pole head", tns18, 0, {3.95, 4.99}, poleHead);
    add("TNS: marker 0.8 (rear)", tns18, 0, {0.8, 0.522}, marker);
    add("TNS: marker 6.4 (rear)", tns18, 0, {6.4, 0.522}, marker);
    add("TNS: marker 9.3 (front)", tns18, 0, {9.3, 0.522}, marker);
    add("TNS: marker 14.3 (front)", tns18, 0, {14.3, 0.522}, marker);
}

void TestArticulatedTrolleys::probes()
{
    QFETCH(QString, family);
    QFETCH(double, doors);
    QFETCH(QPointF, point);
    QFETCH(QColor, expected);
    Args a;
    a.doors = doors;
    // A fine scale, so that small parts such as markers and pole heads fill the probed pixel.
    a.scale = 5;
    const Metres m(family, picture(family, a), a.scale);
    VELBO_COMPARE_COLOR(m.at(point.x(), point.y()), expected, 3);
}

QTEST_MAIN(TestArticulatedTrolleys)
#include "tst_articulatedtrolleys.moc"

/*
 * Checks Christmas light strings from the number generator up to finished pictures. The lower
 * tests feed small hand-computed inputs to the flattening, offsetting, splitting and bulb-spacing
 * functions, and the later ones ask for whole decorations and inspect their strands by wire shape,
 * width, alpha and tone. The last tests paint, then read pixels back at places taken from the same
 * strands or from fixed vehicle coordinates. Bulb sizes depend on the metres covered by one pixel,
 * so expected strands must be built with the same family and scale as the strands under test.
 * Random draws come from seeds, which makes exact comparison possible.
 */
#include "ArtTestSupport.h"
#include "Kit.h"
#include "TramArt.h"
#include "TramArtLights.h"
#include "art/trams/ChristmasLights.h"
#include "art/trams/TatraT3.h"
#include "canvas/Bitmap.h"
#include "canvas/Context.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

// The Christmas light strings: the generator, the outline geometry, where
// bulbs hang, the strands of every decorated model, how they twinkle, and
// how they show in the pictures.
class TestChristmasLights : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: `generator_data()` fills a table, then `generator()` runs once
    // per row and reads it with QFETCH. Renaming one of a pair without the other breaks that link.
    void generator_data();
    void generator();
    void flattening_data();
    void flattening();
    void inset_data();
    void inset();
    void split_data();
    void split();
    void bulbsAlong_data();
    void bulbsAlong();
    void sizes_data();
    void sizes();
    void twinkleLoopsAndSparesHalf();
    void stringAndGarland();
    void tooFewPointsDrawNothing();
    void classicT3Swags();
    void t3Consists_data();
    void t3Consists();
    void pairedCarsMatchButForTheirGarlands_data();
    void pairedCarsMatchButForTheirGarlands();
    void tankNet_data();
    void tankNet();
    void worksTramSplitsAtTheCabWall();
    void familyStrings_data();
    void familyStrings();
    void framesPlaceTheSameBulbs_data();
    void framesPlaceTheSameBulbs();
    void netStaysInsideTheTank();
    void glowInTheModelsTone_data();
    void glowInTheModelsTone();
    void bulbsShowInThePicture_data();
    void bulbsShowInThePicture();
    void frameNumbersWrap_data();
    void frameNumbersWrap();
};

using namespace ChristmasLights;
using PointList = QList<QPointF>;

// QTest::addColumn and QFETCH carry values through QVariant, so these types must be known to the
// meta-type system. The macro has to stand outside any namespace and ahead of the first use as a
// column type.
Q_DECLARE_METATYPE(Canvas::Path)
Q_DECLARE_METATYPE(ChristmasLights::Decoration)
Q_DECLARE_METATYPE(TatraT3::Variant)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// One device pixel in metres in a family's pictures at a scale.
double onePixel(const QString &family, double scale)
{
    // Pixels per metre is the product of the three factors, and its inverse is the size of a
    // pixel. At 26.4 pixels per metre a pixel is about 0.038 m.
    return 1 / (scale * TramArt::ppm * TramArt::model(family).scale());
}

// Bundles the pixel size with the twinkle phase. Leaving the phase out gives the steady picture; a
// phase runs from 0 to 1 over one period.
Lighting lightingOf(const QString &family, double scale, std::optional<double> twinkle = std::nullopt)
{
    return {onePixel(family, scale), twinkle};
}

// The strands a family gets through the model lookup, as opposed to calling a generator such as
// `tatraT3` directly. Comparing the two routes is how `familyStrings` checks which model gets
// which lights.
Decoration stringsOf(const QString &family, double scale, std::optional<double> twinkle = std::nullopt)
{
    return TramArt::lightStrings(TramArt::model(family), lightingOf(family, scale, twinkle));
}

// Compares the axes separately, so the accepted area is a square and its edge counts as near. A
// NaN coordinate fails, since comparisons with NaN are false.
bool near(QPointF a, QPointF b, double tolerance = 1e-9)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

// Used in failure messages. Four decimals are coarser than the tolerances of most callers, so a
// failing point may print exactly like the expected one.
QString text(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 4).arg(p.y(), 0, 'f', 4);
}

// A garland's band is its width plus 0.04.
bool hasBand(const Strand &s, double width)
{
    // The band width doubles as the mark by which tests recognise a garland: 0.14 gives a wire
    // 0.18 wide. The small tolerance absorbs rounding in the sum.
    return std::abs(s.wireWidth - (width + 0.04)) < 1e-12;
}

// Tells window and cab rings from open wires. More than two points are required so that a
// degenerate wire going nowhere is not taken for a ring.
bool closed(const std::vector<QPointF> &wire)
{
    return wire.size() > 2 && near(wire.front(), wire.back(), 1e-6);
}

// The strands whose wire lies within x0...x1.
std::vector<Strand> within(const Decoration &decoration, double x0, double x1)
{
    // Strands keep their drawing order here, and `t3Consists` relies on it when it takes the last
    // one as the car's garland.
    std::vector<Strand> out;
    for (const Strand &s : decoration) {
        // The 0.2 m of slack admits wires that reach slightly past the car's nominal ends. A
        // strand counts when all its points are inside, so one spanning two cars belongs to
        // neither.
        const auto inside = [&](QPointF p) { return p.x() >= x0 - 0.2 && p.x() <= x1 + 0.2; };
        // The empty check is needed because `all_of` is true for an empty range; a net without a
        // wire would otherwise be counted in any interval.
        if (!s.wire.empty() && std::all_of(s.wire.begin(), s.wire.end(), inside))
            out.push_back(s);
    }
    return out;
}

// The six decorated models and the T3's variants.
const QStringList decoratedFamilies = {
    QStringLiteral("tram_skoda_15t_yellow"),     QStringLiteral("tram_tatra_t3rp"), QStringLiteral("tram_tatra_t3plf"),
    QStringLiteral("tram_tatra_t3_classic"),     QStringLiteral("tram_t3m2_dvc"),   QStringLiteral("tram_skoda_14t"),
    QStringLiteral("tram_lubricating_5572"),     QStringLiteral("bus_sor_nb12"),    QStringLiteral("bus_sor_nb18"),
    QStringLiteral("trolley_skoda_solaris_24m"),
};

// Unpremultiplied colour of a pixel.
QColor colourOf(QRgb pixel)
{
    // A premultiplied image stores colour already scaled by alpha, so a faint pixel reads as dark.
    // For example, a stored (50, 25, 0) with alpha 51 is really (250, 125, 0).
    return QColor::fromRgba(qUnpremultiply(pixel));
}

} // namespace

// The draws are listed in the order the generator must produce them, rounded to six decimals.
// Changing the generator would move bulbs and brightnesses in the seeded strands, so these numbers
// pin it down.
void TestChristmasLights::generator_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<QList<double>>("draws");
    QTest::newRow("seed 0") << quint64(0) << QList<double>{0.010708, 0.017441, 0.481385};
    QTest::newRow("seed 5") << quint64(5) << QList<double>{0.811038, 0.950998, 0.024471};
}

void TestChristmasLights::generator()
{
    QFETCH(quint64, seed);
    QFETCH(QList<double>, draws);
    // One generator serves the whole row, so the second and third values also check that its state
    // advances correctly. The tolerance of 5e-7 is half a unit in the sixth decimal of the table.
    Generator random(seed);
    for (const double expected : draws)
        QVERIFY(std::abs(random.next() - expected) < 5e-7);
}

// `count` is the number of points expected, `probe` the index of the one to compare and `at` its
// position. A probe of -1 means there is no point to look at.
void TestChristmasLights::flattening_data()
{
    QTest::addColumn<Canvas::Path>("path");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("probe");
    QTest::addColumn<QPointF>("at");

    Canvas::Path lines;
    lines.moveTo(0, 0);
    lines.lineTo(1, 0);
    lines.lineTo(1, 1);
    QTest::newRow("lines") << lines << 3 << 2 << QPointF(1, 1);

    // Sampled at t = i/12 and i/16: the midpoint is one of them.
    Canvas::Path quad;
    quad.moveTo(0, 0);
    // At t = 6/12 the curve is at 0.5 * (1, 2) + 0.25 * (2, 0) = (1, 1), which is index 6. The
    // start plus 12 samples makes 13 points.
    quad.quadTo({1, 2}, {2, 0});
    QTest::newRow("quadratic in 12 steps") << quad << 13 << 6 << QPointF(1, 1);
    Canvas::Path cubic;
    cubic.moveTo(0, 0);
    // At t = 8/16 the weights are 1/8, 3/8, 3/8, 1/8, giving x = 1.5 + 0.5 = 2 and y = 1.5 + 1.5 =
    // 3 at index 8.
    cubic.cubicTo({0, 4}, {4, 4}, {4, 0});
    QTest::newRow("cubic in 16 steps") << cubic << 17 << 8 << QPointF(2, 3);

    Canvas::Path triangle;
    triangle.moveTo(0, 0);
    triangle.lineTo(2, 0);
    triangle.lineTo(1, 1);
    // Closing repeats the first point as a fourth one. A flattened ring therefore has equal ends,
    // the property `closed` looks for.
    triangle.close();
    QTest::newRow("close returns to the start") << triangle << 4 << 3 << QPointF(0, 0);

    Canvas::Path jitter;
    jitter.moveTo(0, 0);
    // Half a millimetre from the last kept point, so it is dropped and two of the three points
    // remain.
    jitter.lineTo(0.0005, 0);
    jitter.lineTo(1, 0);
    QTest::newRow("points within a millimetre dropped") << jitter << 2 << 1 << QPointF(1, 0);

    // A curve starts from the last point kept.
    Canvas::Path afterDropped;
    afterDropped.moveTo(0, 0);
    afterDropped.lineTo(0.0005, 0);
    // Were the dropped point used as the start, the midpoint would be at x = 1 + 0.25 * 0.0005 =
    // 1.000125, far outside the 1e-9 tolerance. The count of 13 also shows that the start is not
    // repeated.
    afterDropped.quadTo({1, 2}, {2, 0});
    QTest::newRow("curve from the last point kept") << afterDropped << 13 << 6 << QPointF(1, 1);

    Canvas::Path two;
    two.moveTo(0, 0);
    two.lineTo(1, 0);
    // A second subpath leaves no gap in the result: its first point simply follows at index 2, as
    // if the wire ran on from (1, 0) to (5, 5).
    two.moveTo(5, 5);
    two.lineTo(6, 5);
    QTest::newRow("subpaths joined") << two << 4 << 2 << QPointF(5, 5);

    QTest::newRow("empty") << Canvas::Path() << 0 << -1 << QPointF();
}

void TestChristmasLights::flattening()
{
    QFETCH(Canvas::Path, path);
    QFETCH(int, count);
    QFETCH(int, probe);
    QFETCH(QPointF, at);
    // Calls the flattening function from the ChristmasLights namespace, which returns one list of
    // points however many subpaths there are.
    const std::vector<QPointF> flat = points(path);
    QCOMPARE(int(flat.size()), count);
    if (probe >= 0)
        QVERIFY2(near(flat[std::size_t(probe)], at), qPrintable(text(flat[std::size_t(probe)])));
}

// Results are compared index by index, so the offset must keep the number and order of the points
// as well as their positions.
void TestChristmasLights::inset_data()
{
    QTest::addColumn<PointList>("polygon");
    QTest::addColumn<double>("distance");
    QTest::addColumn<PointList>("expected");
    // A vertex moves by the full distance at right angles to the chord between its two neighbours.
    // At a square's corner that is along the diagonal, so 0.1 becomes about 0.0707 on each axis,
    // and the sides move in by 0.0707 instead of 0.1.
    const double d = 0.1 / std::sqrt(2.0);
    const PointList ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const PointList shrunk{{d, d}, {1 - d, d}, {1 - d, 1 - d}, {d, 1 - d}};
    QTest::newRow("counter-clockwise square shrinks") << ccw << 0.1 << shrunk;
    // Reversing input and expectation together checks that inward is worked out from the winding.
    // With a fixed side, one of the two squares would grow.
    PointList cw = ccw;
    PointList cwShrunk = shrunk;
    std::reverse(cw.begin(), cw.end());
    std::reverse(cwShrunk.begin(), cwShrunk.end());
    QTest::newRow("clockwise square shrinks") << cw << 0.1 << cwShrunk;
    QTest::newRow("two points unchanged") << PointList{{0, 0}, {1, 0}} << 0.1 << PointList{{0, 0}, {1, 0}};
    QTest::newRow("empty") << PointList() << 0.1 << PointList();
    // A point whose neighbours coincide stays where it is (its chord counts
    // as 0.0001 long); no area counts as clockwise.
    QTest::newRow("coincident neighbours")
        << PointList{{0, 0}, {1, 0}, {0, 0}} << 0.1 << PointList{{0, -0.1}, {1, 0}, {0, 0.1}};
}

void TestChristmasLights::inset()
{
    QFETCH(PointList, polygon);
    QFETCH(double, distance);
    QFETCH(PointList, expected);
    const std::vector<QPointF> out =
        ChristmasLights::inset(std::vector<QPointF>(polygon.begin(), polygon.end()), distance);
    QCOMPARE(int(out.size()), int(expected.size()));
    for (std::size_t i = 0; i < out.size(); ++i) {
        // In the row with coincident neighbours the middle point's chord has no length, and
        // dividing by it unguarded would give infinity or NaN. The first and last points there
        // have a chord along x and move by 0.1 in y, in opposite directions.
        QVERIFY(std::isfinite(out[i].x()) && std::isfinite(out[i].y()));
        QVERIFY2(near(out[i], expected[qsizetype(i)], 1e-12), qPrintable(text(out[i])));
    }
}

// The two parts share the split point, so for a non-empty outline their counts add up to one more
// than its points: 8 points give 6 + 3, 5 give 2 + 4, and a single point gives 1 + 1.
void TestChristmasLights::split_data()
{
    QTest::addColumn<PointList>("outline");
    QTest::addColumn<QPointF>("noseFoot");
    QTest::addColumn<int>("overCount");
    QTest::addColumn<int>("skirtCount");

    // Up the rear, over the roof, down the nose, back along the underside.
    const PointList body{{0.3, 0}, {0, 1}, {0, 3}, {10, 3}, {10, 1}, {9.7, 0}, {5, 0.2}, {0.3, 0}};
    // The nose foot is the point at index 5, so the part over the roof takes indices 0 to 5 and
    // the skirt takes 5 to 7.
    QTest::newRow("body outline") << body << QPointF(9.7, 0) << 6 << 3;
    // (4, 0) and (4, 2) are equally near (4, 1): the earlier one wins.
    const PointList pentagon{{0, 0}, {4, 0}, {4, 2}, {2, 3}, {0, 2}};
    // Both candidates are 1 away. Splitting at index 1 gives 2 and 4 points; taking the later one
    // would give 3 and 3.
    QTest::newRow("tie splits at the earlier point") << pentagon << QPointF(4, 1) << 2 << 4;
    QTest::newRow("single point") << PointList{{1, 1}} << QPointF(0, 0) << 1 << 1;
    QTest::newRow("empty outline") << PointList() << QPointF(1, 1) << 0 << 0;
}

void TestChristmasLights::split()
{
    QFETCH(PointList, outline);
    QFETCH(QPointF, noseFoot);
    QFETCH(int, overCount);
    QFETCH(int, skirtCount);
    // This local hides the namespace's `points` function for the rest of the method.
    const std::vector<QPointF> points(outline.begin(), outline.end());
    // The qualification is required: inside the class, a bare `split` finds the test slot first.
    // The same goes for `inset`.
    const Split parts = ChristmasLights::split(points, 0.05, noseFoot);
    QCOMPARE(int(parts.over.size()), overCount);
    QCOMPARE(int(parts.skirt.size()), skirtCount);
    if (points.empty())
        return;
    // Both halves hold the split point, taken from the offset outline.
    const std::vector<QPointF> offset = ChristmasLights::inset(points, 0.05);
    QCOMPARE(parts.over.back(), parts.skirt.front());
    // The outer ends must match the offset of the complete outline. An end point's offset depends
    // on its neighbours around the closed shape, so offsetting the halves separately could put
    // these points elsewhere.
    QCOMPARE(parts.over.front(), offset.front());
    QCOMPARE(parts.skirt.back(), offset.back());
}

void TestChristmasLights::bulbsAlong_data()
{
    QTest::addColumn<PointList>("polyline");
    QTest::addColumn<PointList>("bulbs");
    // Spacing 0.25 throughout.
    QTest::newRow("first bulb on the first point")
        << PointList{{0, 0}, {1, 0}} << PointList{{0, 0}, {0.25, 0}, {0.5, 0}, {0.75, 0}, {1, 0}};
    // Distance carries over from one segment to the next: 0.1 is used up on the first, so the
    // second bulb hangs 0.15 into the next. The length is 1.1, and the last 0.1 is too short for a
    // sixth bulb.
    QTest::newRow("short first segment") << PointList{{0, 0}, {0.1, 0}, {1.1, 0}}
                                         << PointList{{0, 0}, {0.25, 0}, {0.5, 0}, {0.75, 0}, {1, 0}};
    // The running distance reaches the corner exactly: one bulb there, and
    // the next a whole spacing along the next segment.
    QTest::newRow("one bulb on an exact corner")
        << PointList{{0, 0}, {0.5, 0}, {0.5, 0.5}} << PointList{{0, 0}, {0.25, 0}, {0.5, 0}, {0.5, 0.25}, {0.5, 0.5}};
    // Segments of no length add no distance and no bulb, at the start, where a bulb already hangs,
    // as well as at the end.
    QTest::newRow("coincident points skipped")
        << PointList{{0, 0}, {0, 0}, {0.5, 0}, {0.5, 0}} << PointList{{0, 0}, {0.25, 0}, {0.5, 0}};
    // A bulb on the first point needs a segment with some length after it, so a lone point or a
    // pile of equal points yields none.
    QTest::newRow("one point") << PointList{{1, 1}} << PointList();
    QTest::newRow("all coincident") << PointList{{1, 1}, {1, 1}} << PointList();
}

void TestChristmasLights::bulbsAlong()
{
    QFETCH(PointList, polyline);
    QFETCH(PointList, bulbs);
    const std::vector<Place> places = along(std::vector<QPointF>(polyline.begin(), polyline.end()), 0.25);
    QCOMPARE(int(places.size()), int(bulbs.size()));
    for (std::size_t i = 0; i < places.size(); ++i)
        QVERIFY2(near(places[i].point, bulbs[qsizetype(i)], 1e-12), qPrintable(text(places[i].point)));
}

void TestChristmasLights::sizes_data()
{
    QTest::addColumn<double>("pixelsPerMetre");
    QTest::addColumn<double>("grown");
    // From 44.5 pixels per metre (1.2 pixels is at most 0.027 m) the metre sizes hold.
    QTest::newRow("100 px/m") << 100.0 << 1.0;
    QTest::newRow("44.5 px/m") << 44.5 << 1.0;
    // Here 1.2 pixels is 0.04545 m, about 1.68 times the 0.027 m bulb. The string spacing grows by
    // the same factor from 0.075 to about 0.126 m, and the garland spacing from 0.042 to about
    // 0.071 m.
    QTest::newRow("26.4 px/m") << 26.4 << 1.2 / 26.4 / 0.027;
    QTest::newRow("13.2 px/m") << 13.2 << 1.2 / 13.2 / 0.027;
}

void TestChristmasLights::sizes()
{
    QFETCH(double, pixelsPerMetre);
    QFETCH(double, grown);
    const Sizes s = Sizes::forPixel(1 / pixelsPerMetre);
    const double h = 1.2 / pixelsPerMetre;
    QCOMPARE(s.bulb, std::max(0.027, h));
    QVERIFY(std::abs(s.stringSpacing - 0.075 * grown) < 1e-12);
    QVERIFY(std::abs(s.garlandSpacing - 0.042 * grown) < 1e-12);
    // Icicles and nets have smaller base bulbs and so start growing at a finer resolution; `grown`
    // does not apply to them. At 44.5 pixels per metre strings are unchanged, while the icicle
    // step is already 0.055 * 0.02697 / 0.024, about 0.062 m.
    QCOMPARE(s.icicleBulb, std::max(0.024, h));
    QVERIFY(std::abs(s.icicleStep - 0.055 * std::max(1.0, h / 0.024)) < 1e-12);
    QCOMPARE(s.netBulb, std::max(0.026, h));
    QVERIFY(std::abs(s.netPitch - 0.12 * std::max(1.0, h / 0.026)) < 1e-12);
}

void TestChristmasLights::twinkleLoopsAndSparesHalf()
{
    // Over many bulbs: phase 1 equals phase 0 (one whole period), a bulb
    // whose twinkle test is 0.5 or less keeps its steady brightness, and the
    // generator advances two steps whatever happens.
    int pulsing = 0;
    for (quint64 seed = 0; seed < 200; ++seed) {
        // A separate generator looks ahead at the three draws of this seed: the first is the
        // twinkle test, the second belongs to the same bulb, and the third is what must come next
        // once the bulb is done.
        Generator draws(seed);
        const double w = draws.next();
        draws.next();
        const double after = draws.next();
        for (const double phase : {0.0, 0.25, 0.5, 1.0}) {
            Generator random(seed);
            const double b = twinkled(0.8, random, phase);
            // The next draw must be the third one whether or not the bulb pulses. Were the count
            // to vary, the bulbs after it on the strand would get other random values from frame
            // to frame.
            QCOMPARE(random.next(), after);
            if (w <= 0.5)
                QCOMPARE(b, 0.8);
            else
                QVERIFY(b >= 0.12 && b <= 1.0);
        }
        // A call advances its generator, so the two phases need fresh ones with the same seed to
        // describe the same bulb.
        Generator atZero(seed);
        Generator atOne(seed);
        QVERIFY(std::abs(twinkled(0.8, atZero, 0.0) - twinkled(0.8, atOne, 1.0)) < 1e-12);
        Generator steady(seed);
        // Without a phase even a bulb that would pulse keeps its base brightness.
        QCOMPARE(twinkled(0.8, steady, std::nullopt), 0.8);
        pulsing += w > 0.5;
    }
    // Around 100 of the 200 seeds should pulse. The bounds are wide because this is a sample, but
    // the seeds are fixed, so the outcome is repeatable.
    QVERIFY(pulsing > 70 && pulsing < 130);
}

void TestChristmasLights::stringAndGarland()
{
    // At this resolution bulbs are larger than their base size, so the expected counts must come
    // from the computed sizes and not from the base spacings.
    const Lighting lighting{1 / 26.4, std::nullopt};
    const Sizes sizes = Sizes::forPixel(lighting.onePixel);
    const std::vector<QPointF> line{{0, 1}, {10, 1}};

    const Strand s = string(line, warm(), 3, lighting);
    QCOMPARE(s.wire, line);
    QCOMPARE(s.wireWidth, 2 * sizes.bulb);
    QCOMPARE(s.wireAlpha, 0.3);
    // The spacing is about 0.126 m, so 79 whole steps fit in 10 m; the bulb on the first point
    // makes 80.
    QCOMPARE(int(s.bulbs.size()), int(std::floor(10 / sizes.stringSpacing)) + 1);
    for (const Bulb &bulb : s.bulbs) {
        QCOMPARE(bulb.kind, Bulb::Kind::dot);
        QCOMPARE(bulb.radius, sizes.bulb);
        QCOMPARE(bulb.centre.y(), 1.0);
        QVERIFY(bulb.brightness >= 0.7 && bulb.brightness <= 1.0);
    }

    // Bulbs scatter across the band, perpendicular to the line; a few are stars.
    const double width = 0.14;
    const Strand g = garland(line, cool(), width, 7, lighting);
    QVERIFY(hasBand(g, width));
    QCOMPARE(g.tone, cool());
    // With a spacing of about 0.0707 m, 141 steps fit, which gives 142 bulbs.
    QCOMPARE(int(g.bulbs.size()), int(std::floor(10 / sizes.garlandSpacing)) + 1);
    int stars = 0;
    double spread = 0;
    for (const Bulb &bulb : g.bulbs) {
        QVERIFY(std::abs(bulb.centre.y() - 1) <= width / 2);
        QVERIFY(bulb.brightness >= 0.6 && bulb.brightness <= 1.0);
        QCOMPARE(bulb.strength, 1.0);
        spread = std::max(spread, std::abs(bulb.centre.y() - 1));
        stars += bulb.kind == Bulb::Kind::star;
    }
    // At least one bulb must lie beyond two thirds of the half-width, so a scatter squeezed around
    // the centre line fails. With 142 bulbs the star limit below works out at fewer than 17.
    QVERIFY(spread > width / 3);
    QVERIFY(stars > 0 && stars < int(g.bulbs.size()) / 8);

    // Along a vertical line the scatter is horizontal.
    const std::vector<QPointF> drop{{2, 3}, {2, 1}};
    // The loop binds to a data member of the returned strand, which keeps that temporary alive
    // until the loop ends. The bounds on y also check that no bulb hangs past either end of the
    // line.
    for (const Bulb &bulb : garland(drop, warm(), width, 7, lighting).bulbs)
        QVERIFY(bulb.centre.y() <= 3 && bulb.centre.y() >= 1 && std::abs(bulb.centre.x() - 2) <= width / 2);
}

void TestChristmasLights::tooFewPointsDrawNothing()
{
    const Lighting lighting{1 / 26.4, 0.5};
    for (const std::vector<QPointF> &few : {std::vector<QPointF>(), std::vector<QPointF>{{1, 1}}}) {
        // The wire must be empty as well, or a single point would be left over as a strand with
        // nothing on it. A phase is set in the lighting, so this holds for twinkling frames too.
        for (const Strand &s : {string(few, warm(), 1, lighting), garland(few, warm(), 0.09, 1, lighting)}) {
            QVERIFY(s.wire.empty());
            QVERIFY(s.bulbs.empty());
        }
    }
}

void TestChristmasLights::classicT3Swags()
{
    const Decoration lights = tatraT3(TatraT3::Variant::classic, {1 / 26.4, std::nullopt});
    // These pointers refer into `lights`, which is const and outlives them.
    std::vector<const Strand *> swags;
    for (const Strand &s : lights) {
        QCOMPARE(s.tone, warm());
        // A swag is recognised by its shape: 15 points starting at a height of exactly 1.5.
        // Changing the number of samples or the hanging height in the generator means changing
        // this filter, and the middle index 7 used below.
        if (s.wire.size() == 15 && s.wire.front().y() == 1.5)
            swags.push_back(&s);
    }
    // Three between the rear and middle doors, four between the middle and
    // front doors; the stretches at the ends are too short.
    const double starts[] = {2.32, 2.32 + 2.99 / 3, 2.32 + 2 * 2.99 / 3, 6.85, 8.0025, 9.155, 10.3075};
    // The rear stretch, from 2.32 to 5.31, is divided into three swags of about 0.997 m; the front
    // one, from 6.85 to 11.46, into four of 1.1525 m.
    const double spans[] = {2.99 / 3, 2.99 / 3, 2.99 / 3, 1.1525, 1.1525, 1.1525, 1.1525};
    QCOMPARE(int(swags.size()), 7);
    for (std::size_t i = 0; i < swags.size(); ++i) {
        const std::vector<QPointF> &w = swags[i]->wire;
        QVERIFY2(std::abs(w.front().x() - starts[i]) < 1e-9, qPrintable(text(w.front())));
        QVERIFY(std::abs(w.back().x() - w.front().x() - spans[i]) < 1e-9);
        // Sagging 0.2 at its middle.
        QVERIFY(std::abs(w[7].y() - 1.3) < 1e-9);
    }
    // No icicles on the classic car.
    QVERIFY(std::none_of(lights.begin(), lights.end(), [](const Strand &s) { return s.wireAlpha == 0.5; }));
}

void TestChristmasLights::t3Consists_data()
{
    QTest::addColumn<TatraT3::Variant>("variant");
    QTest::addColumn<QList<int>>("ringsPerCar");
    QTest::addColumn<bool>("cool");
    // Window rings plus the cab ring.
    QTest::newRow("rp") << TatraT3::Variant::rp << QList<int>{6, 6} << true;
    // The second car has one ring more than the first, which is why the counts are kept per car.
    QTest::newRow("plf") << TatraT3::Variant::plf << QList<int>{6, 7} << true;
    QTest::newRow("dvc") << TatraT3::Variant::dvc << QList<int>{6, 6} << true;
    QTest::newRow("classic") << TatraT3::Variant::classic << QList<int>{6} << false;
    // An empty list stands for a variant without any lights.
    QTest::newRow("brno") << TatraT3::Variant::brno << QList<int>{} << true;
}

void TestChristmasLights::t3Consists()
{
    QFETCH(TatraT3::Variant, variant);
    QFETCH(QList<int>, ringsPerCar);
    // This local hides the function `cool()`, hence the qualified call further down.
    QFETCH(bool, cool);
    const Decoration lights = tatraT3(variant, {1 / 26.4, std::nullopt});
    if (ringsPerCar.isEmpty()) {
        QVERIFY(lights.empty());
        return;
    }
    for (qsizetype car = 0; car < ringsPerCar.size(); ++car) {
        // Cars repeat at a fixed pitch, with the first one starting at x = 0.
        const double x0 = TatraT3::carPitch * double(car);
        const std::vector<Strand> strands = within(lights, x0, x0 + TatraT3::carLength);
        QCOMPARE(int(std::count_if(strands.begin(), strands.end(), [](const Strand &s) { return closed(s.wire); })),
                 ringsPerCar[car]);
        // Three door frames, open at the bottom.
        QCOMPARE(int(std::count_if(strands.begin(), strands.end(),
                                   [](const Strand &s) {
                                       // A door frame goes up one side, across and down the other:
                                       // four points whose first and last are at the sill height
                                       // of 0.54. Being open, it is not counted among the rings.
                                       return s.wire.size() == 4 && s.wire.front().y() == 0.54
                                           && s.wire.back().y() == 0.54;
                                   })),
                 3);
        for (const Strand &s : strands)
            QCOMPARE(s.tone, cool ? ChristmasLights::cool() : warm());
    }
    // The low-floor outline: the plf car's garland runs over its own nose.
    if (variant == TatraT3::Variant::plf) {
        // Cars are emitted one after the other with the garland last, so the final strand of the
        // decoration belongs to the front car and the final strand within the first car's range to
        // the rear one.
        const Strand &front = lights.back();
        const std::vector<Strand> firstCar = within(lights, 0, TatraT3::carLength);
        QVERIFY(!firstCar.empty());
        const Strand &rear = firstCar.back();
        QVERIFY(hasBand(front, 0.14) && hasBand(rear, 0.14));
        // Moving the front garland back by one pitch lays it over the rear car. If both cars used
        // the same outline, the two wires would coincide.
        std::vector<QPointF> shiftedBack;
        for (const QPointF &p : front.wire)
            shiftedBack.push_back(p - QPointF(TatraT3::carPitch, 0));
        QVERIFY(shiftedBack != rear.wire);
    }
}

void TestChristmasLights::pairedCarsMatchButForTheirGarlands_data()
{
    QTest::addColumn<TatraT3::Variant>("variant");
    QTest::addColumn<std::optional<double>>("twinkle");
    QTest::newRow("rp steady") << TatraT3::Variant::rp << std::optional<double>();
    // Frame 5 of 16 is phase 0.3125. Running with a phase shows that the pairing also holds while
    // bulbs pulse.
    QTest::newRow("rp frame 5") << TatraT3::Variant::rp << std::optional<double>(5 / 16.0);
    QTest::newRow("dvc steady") << TatraT3::Variant::dvc << std::optional<double>();
}

void TestChristmasLights::pairedCarsMatchButForTheirGarlands()
{
    QFETCH(TatraT3::Variant, variant);
    QFETCH(std::optional<double>, twinkle);
    const Decoration lights = tatraT3(variant, {1 / 26.4, twinkle});
    QCOMPARE(lights.size() % 2, std::size_t(0));
    // The first half of the strands is the rear car and the second half the front car, in the same
    // order, so strand i pairs with strand half + i.
    const std::size_t half = lights.size() / 2;
    const QPointF shift(TatraT3::carPitch, 0);
    for (std::size_t i = 0; i < half; ++i) {
        const Strand &rear = lights[i];
        const Strand &front = lights[half + i];
        QCOMPARE(front.wire.size(), rear.wire.size());
        for (std::size_t k = 0; k < rear.wire.size(); ++k)
            QVERIFY(near(front.wire[k], rear.wire[k] + shift, 1e-9));
        // The garland must be the last strand of the car, and the comparison also requires that no
        // earlier strand has its band width.
        const bool garland = i + 1 == half;
        QCOMPARE(garland, hasBand(rear, 0.14));
        if (garland) {
            // Seeds 7 and 8: the same path, different bulbs.
            QVERIFY(front.bulbs.size() == rear.bulbs.size());
            // The number of bulbs follows from the path and the spacing, so it agrees; brightness
            // depends on the seed. Looking at two bulbs allows for one chance match.
            QVERIFY(front.bulbs[3].brightness != rear.bulbs[3].brightness
                    || front.bulbs[4].brightness != rear.bulbs[4].brightness);
            continue;
        }
        // Apart from the garland, paired strands use equal seeds, so positions and brightness must
        // agree after the shift.
        QCOMPARE(front.bulbs.size(), rear.bulbs.size());
        for (std::size_t k = 0; k < rear.bulbs.size(); ++k) {
            QVERIFY(near(front.bulbs[k].centre, rear.bulbs[k].centre + shift, 1e-9));
            QCOMPARE(front.bulbs[k].brightness, rear.bulbs[k].brightness);
        }
    }
    // The icicle fringe under the roof: from x0 + 0.95, 0.09 to 0.3 long.
    const Strand &first = lights.front();
    QCOMPARE(first.wireAlpha, 0.5);
    QVERIFY(near(first.wire.front(), {0.95, 2.94}));
    // Heights grow upwards and the wire starts at the roof, so the length is the first y minus the
    // last.
    const double length = first.wire.front().y() - first.wire.back().y();
    QVERIFY(length >= 0.09 && length <= 0.3);
}

void TestChristmasLights::tankNet_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("perRow");
    // 46.2 pixels per metre and more: the pitch is 0.12 m.
    QTest::newRow("scale 3.5") << 3.5 << 8 << 31;
    // At scale 3.5, 1.2 pixels is 0.02597 m, just under the 0.026 m net bulb, so the pitch has
    // already settled and a larger scale gives the same grid.
    QTest::newRow("scale 4") << 4.0 << 8 << 31;
    // Smaller pictures: 1.2-pixel bulbs and a pitch grown with them.
    QTest::newRow("scale 2") << 2.0 << 5 << 18;
}

void TestChristmasLights::tankNet()
{
    QFETCH(double, scale);
    QFETCH(int, rows);
    QFETCH(int, perRow);
    const Decoration lights = stringsOf(QStringLiteral("tram_lubricating_5572"), scale);
    QVERIFY(!lights.empty());
    const Strand &net = lights.front();
    // The net is the strand that carries a clip; it has no wire, so its bulbs are all there is to
    // draw.
    QVERIFY(net.clip.has_value());
    QVERIFY(net.wire.empty());
    QCOMPARE(net.tone, warm());
    const double pitch = Sizes::forPixel(onePixel(QStringLiteral("tram_lubricating_5572"), scale)).netPitch;
    std::map<int, int> counts;
    for (const Bulb &bulb : net.bulbs) {
        QCOMPARE(bulb.kind, Bulb::Kind::haloed);
        // Turns a height into a row number: rows start at 1.82 and lie 0.875 of a pitch apart.
        // With a pitch of 0.12 that is 0.105 m, so a bulb at 2.03 is in row 2. Rounding absorbs
        // floating-point error before the value serves as a key.
        ++counts[int(std::lround((bulb.centre.y() - 1.82) / (0.875 * pitch)))];
    }
    QCOMPARE(int(counts.size()), rows);
    for (const auto &[row, count] : counts)
        QCOMPARE(count, perRow);
}

void TestChristmasLights::worksTramSplitsAtTheCabWall()
{
    const Decoration lights = stringsOf(QStringLiteral("tram_lubricating_5572"), 2);
    // The order is fixed: the net, the string along the deck, then the cab's garland. The indices
    // below depend on it.
    QCOMPARE(int(lights.size()), 3);
    const Strand &deck = lights[1];
    const Strand &cab = lights[2];
    QCOMPARE(deck.wireWidth, 2 * Sizes::forPixel(onePixel(QStringLiteral("tram_lubricating_5572"), 2)).bulb);
    QVERIFY(hasBand(cab, 0.12));
    // The string ends at the foot of the cab's rear wall, where the garland
    // starts; the garland then climbs the wall and runs over the cab to the nose.
    QVERIFY(near(deck.wire.back(), cab.wire.front()));
    QVERIFY2(std::abs(cab.wire.front().x() - 7.1) < 0.08 && cab.wire.front().y() < 1.96,
             qPrintable(text(cab.wire.front())));
    // The second point is already above 1.96, the height the deck string stays under, which shows
    // the garland going up the wall first.
    QVERIFY(cab.wire[1].x() >= 7.09 && cab.wire[1].y() > 1.96);
    QVERIFY(std::all_of(deck.wire.begin(), deck.wire.end(), [](QPointF p) { return p.y() < 1.96; }));
    QVERIFY(cab.wire.back().x() > 13.5);
}

void TestChristmasLights::familyStrings_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<Decoration>("expected");

    // Must equal the scale passed in `familyStrings`: bulb sizes and spacings follow from it, and
    // a mismatch would make the strands differ.
    const double scale = 2;
    const auto line = [](double x0, double x1, double y) { return std::vector<QPointF>{{x0, y}, {x1, y}}; };
    // Builds garlands with seeds counting up from 7 in the order of the lines, so the sections
    // have to be listed from rear to front as the model emits them.
    const auto garlands = [&](const QString &family, const Tone &tone, std::vector<std::vector<QPointF>> lines) {
        Decoration out;
        for (std::size_t i = 0; i < lines.size(); ++i)
            out.push_back(garland(lines[i], tone, 0.09, 7 + i, lightingOf(family, scale)));
        return out;
    };
    // Both liveries must get identical strings. The garlands stop 1.45 short of the vehicle's ends
    // and 0.12 short of the joints, so the first runs from 1.45 to 10.26.
    for (const char *family : {"tram_skoda_15t_yellow", "tram_skoda_15t_silver"}) {
        const QString f = QString::fromLatin1(family);
        QTest::newRow(family) << f
                              << garlands(f, warm(),
                                          {line(0 + 1.45, 10.38 - 0.12, 3.03), line(11.4 + 0.12, 20.0 - 0.12, 3.03),
                                           line(21.0 + 0.12, 31.4 - 1.45, 3.03)});
    }

    const QString nb12 = QStringLiteral("bus_sor_nb12");
    QTest::newRow("NB 12") << nb12 << garlands(nb12, warm(), {line(0.35, 11.83, 2.86)});
    const QString nb18 = QStringLiteral("bus_sor_nb18");
    QTest::newRow("NB 18") << nb18 << garlands(nb18, warm(), {line(0.35, 6.74, 2.86), line(8.66, 18.4, 2.86)});
    const QString solaris = QStringLiteral("trolley_skoda_solaris_24m");
    QTest::newRow("24 m trolleybus") << solaris
                                     << garlands(solaris, warm(),
                                                 {line(0 + 0.35, 6.75 - 0.12, 2.86),
                                                  line(7.95 + 0.12, 13.5 - 0.12, 2.86),
                                                  line(14.7 + 0.12, 24.7 - 0.35, 2.86)});

    // The 14T: each garland followed by the two drops at its joint.
    const QString skoda14T = QStringLiteral("tram_skoda_14t");
    const Lighting lighting = lightingOf(skoda14T, scale);
    const double starts[] = {0, 6.91, 13.34, 17.67, 24.1};
    const double ends[] = {6.15, 12.58, 16.91, 23.34, 30.25};
    Decoration expected14T;
    for (std::size_t i = 0; i < 5; ++i) {
        // The outer ends are drawn in by 1.0 and the ends at joints by 0.12: the first section
        // runs from 1.0 to 6.03 and the last from 24.22 to 29.25.
        const double from = starts[i] + (i == 0 ? 1.0 : 0.12);
        const double to = ends[i] - (i == 4 ? 1.0 : 0.12);
        expected14T.push_back(garland(line(from, to, 3.02), cool(), 0.09, 7 + i, lighting));
        // The last section has no joint ahead of it and so no drops. The total is 5 garlands and 8
        // drops.
        if (i == 4)
            break;
        // The drops hang 0.1 inside the two sections that meet at the joint: for the first joint
        // at x = 6.05 and x = 7.01, from the garland's height down to 0.9.
        const std::vector<QPointF> rearDrop{{ends[i] - 0.1, 3.02}, {ends[i] - 0.1, 0.9}};
        const std::vector<QPointF> frontDrop{{starts[i + 1] + 0.1, 3.02}, {starts[i + 1] + 0.1, 0.9}};
        // Garlands, rear drops and front drops draw their seeds from separate ranges starting at
        // 7, 70 and 80, so no two strands of this vehicle share one.
        expected14T.push_back(string(rearDrop, cool(), 70 + i, lighting));
        expected14T.push_back(string(frontDrop, cool(), 80 + i, lighting));
    }
    QTest::newRow("14T") << skoda14T << expected14T;

    // These two rows check that the family name leads to the right generator with the right
    // lighting; the shapes themselves are tested above.
    QTest::newRow("T3 rp") << QStringLiteral("tram_tatra_t3rp")
                           << tatraT3(TatraT3::Variant::rp, lightingOf(QStringLiteral("tram_tatra_t3rp"), scale));
    QTest::newRow("works tram") << QStringLiteral("tram_lubricating_5572")
                                << lubricator(lightingOf(QStringLiteral("tram_lubricating_5572"), scale));
    // Families without decoration must give an empty list.
    for (const char *family : {"tram_tatra_t3g_brno", "tram_tatra_kt8", "tram_stadler_nova_ostrava",
                               "trolleybus_skoda_32tr", "bus_sor_bn12", "tram_generic"})
        QTest::newRow(family) << QString::fromLatin1(family) << Decoration();
}

void TestChristmasLights::familyStrings()
{
    QFETCH(QString, family);
    QFETCH(Decoration, expected);
    const Decoration actual = stringsOf(family, 2);
    // The sizes must agree first, because the loop indexes both lists; a failed QCOMPARE leaves
    // the method.
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        QVERIFY2(actual[i] == expected[i], qPrintable(QStringLiteral("strand %1").arg(i)));
}

void TestChristmasLights::framesPlaceTheSameBulbs_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("scale");
    for (const QString &family : decoratedFamilies)
        QTest::addRow("%s", qPrintable(family)) << family << 2.0;
    // The larger scale brings in the denser net, with 8 rows of 31 bulbs where scale 2 has 5 rows
    // of 18.
    QTest::newRow("works tram at scale 4") << QStringLiteral("tram_lubricating_5572") << 4.0;
}

void TestChristmasLights::framesPlaceTheSameBulbs()
{
    QFETCH(QString, family);
    QFETCH(double, scale);
    const Decoration steady = stringsOf(family, scale);
    QVERIFY(!steady.empty());
    std::size_t dots = 0;
    // Pairs of strand and bulb index. A set is used because a pulsing bulb differs from the steady
    // picture in many frames but must count once.
    std::set<std::pair<std::size_t, std::size_t>> pulsing;
    for (int frame = 0; frame < TramArt::twinkleFrames; ++frame) {
        // The conversion to double matters: integer division would give phase 0 for all frames,
        // and nothing would appear to twinkle.
        const Decoration lit = stringsOf(family, scale, frame / double(TramArt::twinkleFrames));
        QCOMPARE(lit.size(), steady.size());
        for (std::size_t i = 0; i < steady.size(); ++i) {
            QCOMPARE(lit[i].wire, steady[i].wire);
            QCOMPARE(lit[i].bulbs.size(), steady[i].bulbs.size());
            for (std::size_t k = 0; k < steady[i].bulbs.size(); ++k) {
                const Bulb &a = steady[i].bulbs[k];
                const Bulb &b = lit[i].bulbs[k];
                QCOMPARE(b.kind, a.kind);
                QCOMPARE(b.centre, a.centre);
                QCOMPARE(b.radius, a.radius);
                // A star shows its twinkle through its strength, the square of its brightness: 0.8
                // gives 0.64. Stars are therefore left out of both the pulsing count and the
                // total.
                if (a.kind == Bulb::Kind::star)
                    QCOMPARE(b.strength, b.brightness * b.brightness);
                else if (b.brightness != a.brightness)
                    pulsing.insert({i, k});
                // Counted in the first frame alone, so that the total is the number of bulbs and
                // not bulbs times frames.
                dots += frame == 0 && a.kind != Bulb::Kind::star;
            }
        }
    }
    // About half of the bulbs pulse, the rest keep their brightness.
    QVERIFY2(pulsing.size() * 10 > dots * 4 && pulsing.size() * 10 < dots * 6,
             qPrintable(QStringLiteral("%1 of %2").arg(pulsing.size()).arg(dots)));
}

void TestChristmasLights::netStaysInsideTheTank()
{
    // The lubricating tram's lights painted without their glow: the net's
    // bulbs and halos stay inside the tank's outline, and the strings drawn
    // after it are not clipped.
    constexpr double ppm = 40;
    // The picture is 588 by 212 pixels. The format is premultiplied with alpha, so unpainted
    // places can be told by an alpha of 0.
    QImage image(int(14.7 * ppm), int(5.3 * ppm), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        Canvas::Context context(image);
        context.scale(ppm, ppm);
        context.translate(TramArt::pad, 0);
        paint(context, lubricator({1 / ppm, std::nullopt}));
    }
    // Converts vehicle metres to a pixel. The left padding is added to match the translation used
    // for painting, and y is flipped because image rows count from the top: y = 2.2 is row 212 - 1
    // - 88 = 123.
    const auto pixel = [&](double x, double y) {
        return image.pixel(int((x + TramArt::pad) * ppm), image.height() - 1 - int(y * ppm));
    };
    // Inside the tank: lit. Just outside its rounded top corners, where the
    // halos of the top row's end bulbs would reach: dark.
    QVERIFY(qAlpha(pixel(4.0, 2.2)) > 0);
    // Both points lie within reach of a halo, so without the clip they would be lit.
    for (const QPointF p : {QPointF(2.2, 2.5), QPointF(5.82, 2.52)})
        QVERIFY2(qAlpha(pixel(p.x(), p.y())) == 0, qPrintable(text(p)));
    // The cab roof's garland, painted after the net.
    QVERIFY(qAlpha(pixel(10.0, 2.98)) > 0);
}

// `onString` is a point on the garland's centre line in vehicle metres; the probes are taken
// straight above it.
void TestChristmasLights::glowInTheModelsTone_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QPointF>("onString");
    QTest::addColumn<bool>("cool");
    QTest::newRow("15T warm") << QStringLiteral("tram_skoda_15t_yellow") << QPointF(5, 3.03) << false;
    QTest::newRow("14T cool") << QStringLiteral("tram_skoda_14t") << QPointF(3, 3.02) << true;
    QTest::newRow("NB 12 warm") << QStringLiteral("bus_sor_nb12") << QPointF(5, 2.86) << false;
    QTest::newRow("T3 rp cool") << QStringLiteral("tram_tatra_t3rp") << QPointF(5, 2.985) << true;
}

void TestChristmasLights::glowInTheModelsTone()
{
    QFETCH(QString, family);
    QFETCH(QPointF, onString);
    QFETCH(bool, cool);
    // The strings alone, with their glow, on transparency.
    const TramArt::Model model = TramArt::model(family);
    const double scale = 2;
    const double ppm = scale * TramArt::ppm * model.scale();
    // Creating the bitmap can fail, so the result is checked before it is dereferenced.
    std::optional<QImage> image = Canvas::Bitmap::forPoints(model.pictureSize(), scale);
    QVERIFY(image);
    {
        Canvas::Context context(*image);
        context.scale(ppm, ppm);
        context.translate(TramArt::pad, 0);
        TramArt::christmasLights(Kit{context, false, std::nullopt, 1 / ppm}, model);
    }
    const ArtTest::VehicleProbe probe(family, *image, scale);
    // 0.15 m beyond the band's edge the glow still shows, in the tone's hue;
    // a metre away there is nothing.
    const QPointF beyond = onString + QPointF(0, 0.09 + 0.15);
    const QPoint at = probe.pixelOf(beyond.x(), beyond.y());
    const QColor glow = colourOf(image->pixel(at));
    // Alpha is checked first because a fully transparent pixel has no hue to compare.
    QVERIFY2(glow.alpha() > 0, qPrintable(text(beyond)));
    QVERIFY2(cool ? glow.blue() > glow.red() : glow.red() > glow.blue(), qPrintable(glow.name()));
    // The glow must also end: 1.1 m above the centre line the picture has to be entirely
    // transparent.
    const QPoint far = probe.pixelOf(onString.x(), onString.y() + 1.1);
    QCOMPARE(qAlpha(image->pixel(far)), 0);
}

void TestChristmasLights::bulbsShowInThePicture_data()
{
    QTest::addColumn<QString>("family");
    for (const QString &family : decoratedFamilies)
        QTest::addRow("%s", qPrintable(family)) << family;
}

void TestChristmasLights::bulbsShowInThePicture()
{
    // In the steady decorated picture the bright plain bulbs stand out pale
    // over the washed vehicle (whose white is at most 0.7 white), whatever
    // lies under them.
    QFETCH(QString, family);
    const double scale = 2;
    ArtTest::PictureArgs args;
    const QImage picture =
        TramArt::image(family, args.line, args.headsign, args.fleet, 0, false, scale, VehicleTheme::christmas);
    QVERIFY(!picture.isNull());
    const ArtTest::VehicleProbe probe(family, picture, scale);
    int checked = 0;
    // The strands are requested steady and at the picture's own scale, so that centres and
    // brightness match what was painted.
    for (const Strand &strand : stringsOf(family, scale)) {
        for (const Bulb &bulb : strand.bulbs) {
            // Stars, haloed bulbs, dim bulbs and clipped strands are passed over: for these the
            // pixel at the centre is not certain to be bright, or may be cut away.
            if (bulb.kind != Bulb::Kind::dot || bulb.brightness < 0.9 || strand.clip)
                continue;
            const QColor c = colourOf(picture.pixel(probe.pixelOf(bulb.centre.x(), bulb.centre.y())));
            // White at 0.7 is about 179 of 255, so a channel of 240 cannot come from the vehicle
            // itself. The sum of 560 asks for a pale colour and not a saturated one.
            QVERIFY2(std::max({c.red(), c.green(), c.blue()}) >= 240 && c.red() + c.green() + c.blue() >= 560
                         && c.alpha() >= 200,
                     qPrintable(text(bulb.centre) + QLatin1Char(' ') + c.name(QColor::HexArgb)));
            ++checked;
        }
    }
    // Guards against passing without testing anything, should the filter reject nearly all the
    // bulbs.
    QVERIFY(checked > 10);
}

void TestChristmasLights::frameNumbersWrap_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("14T") << QStringLiteral("tram_skoda_14t");
    QTest::newRow("T3 classic") << QStringLiteral("tram_tatra_t3_classic");
    QTest::newRow("works tram") << QStringLiteral("tram_lubricating_5572");
}

void TestChristmasLights::frameNumbersWrap()
{
    QFETCH(QString, family);
    const auto frame = [&](int n) { return TramArt::lights(family, VehicleTheme::christmas, n, false, 2); };
    const QImage zero = frame(0);
    QVERIFY(!zero.isNull());
    // The loop is 16 frames long, so frame 16 is frame 0 again.
    QCOMPARE(frame(16), zero);
    // Negative numbers wrap as well. In C++ -1 % 16 is -1, so a plain remainder would not lead to
    // frame 15.
    QCOMPARE(frame(-1), frame(15));
    // The bulbs pulse from frame to frame.
    QVERIFY(frame(4) != zero);
}

// The test class is declared in this source file, so its moc output has to be included here, after
// the class definition, for the slots to be found.
QTEST_MAIN(TestChristmasLights)
#include "tst_christmaslights.moc"

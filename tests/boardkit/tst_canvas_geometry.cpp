/*
 * Checks the parts of Canvas that need little or no drawing: how Path records elements and builds
 * shapes, how colour helpers convert, mix and clamp, and which bitmap sizes are accepted. Path
 * tests inspect the element list directly, since its order and direction decide how overlapping
 * shapes fill. Most groups are data-driven, with the expected values worked out by hand in the
 * _data slot. Failures to create a bitmap are expected to come back as empty optionals.
 */
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"
#include "canvas/Path.h"
#include "PixelProbe.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>
#include <limits>

using Canvas::Path;
using Canvas::RadiusRule;
using Kind = Canvas::Path::ElementKind;

// Needed for the enum and Path to be used as data table columns.
Q_DECLARE_METATYPE(Canvas::RadiusRule)
Q_DECLARE_METATYPE(Canvas::Path)

namespace {

// Twice the signed area of the path's corner polygon (curves by their end
// points): positive when it runs counter-clockwise in y-up space.
double signedArea(const Path &path)
{
    // Adds the cross product of each pair of neighbouring corners. The path must hold a single
    // subpath starting at element 0. A 2 x 1 rect run counter-clockwise gives 0 + 2 + 2 + 0 = 4,
    // twice its area.
    const auto &els = path.elements();
    double sum = 0;
    for (std::size_t i = 0; i < els.size(); ++i) {
        // Close adds no corner of its own; the edge it draws is handled by the wrap below.
        if (els[i].kind == Kind::Close)
            continue;
        const QPointF a = els[i].end();
        std::size_t j = i + 1;
        // The last corner pairs with the first to complete the polygon. If a shape already ends on
        // its starting point, this pair contributes zero.
        if (j >= els.size() || els[j].kind == Kind::Close)
            j = 0;
        const QPointF b = els[j].end();
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

} // namespace

// None of the tests keeps state in the object, so rows and tests may run in any order.
class TestCanvasGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathKeepsElementKinds();
    void pathIgnoresSegmentsWithoutCurrentPointAndNonFinite();
    void roundedRectClamp_data();
    void roundedRectClamp();
    void roundedRectWithCornerSizes();
    void shapesRunCounterClockwise_data();
    void shapesRunCounterClockwise();
    void qPainterPathUsesWinding();
    void colours_data();
    void colours();
    void whiteLevelPaintsItsGrey();
    void blendedMixesAlphaToo();
    void bitmapCreation_data();
    void bitmapCreation();
    void bitmapPixelSizeTruncates_data();
    void bitmapPixelSizeTruncates();
};

void TestCanvasGeometry::pathKeepsElementKinds()
{
    Path p;
    p.moveTo(0, 0);
    p.lineTo(1, 0);
    p.quadTo({2, 0}, {2, 1});
    p.cubicTo({2, 2}, {1, 3}, {0, 3});
    p.close();
    // No MoveTo is inserted for this, so the element list ends in Close followed directly by
    // LineTo.
    p.lineTo(5, 5); // continues from the closed subpath's start

    const std::vector<Kind> kinds{Kind::MoveTo, Kind::LineTo, Kind::QuadTo, Kind::CubicTo, Kind::Close, Kind::LineTo};
    QCOMPARE(p.elements().size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        QCOMPARE(p.elements()[i].kind, kinds[i]);
    // points holds the control points first and the end point last, which is what end() returns:
    // index 0 is the control point of a quad, index 1 the second control point of a cubic.
    QCOMPARE(p.elements()[2].points[0], QPointF(2, 0));
    QCOMPARE(p.elements()[2].end(), QPointF(2, 1));
    QCOMPARE(p.elements()[3].points[1], QPointF(1, 3));
    QCOMPARE(p.elements()[3].end(), QPointF(0, 3));
    QCOMPARE(p.currentPoint(), QPointF(5, 5));

    Path closed;
    closed.moveTo(1, 1);
    closed.lineTo(3, 1);
    closed.close();
    // Closing moves the current point back to where the subpath began, not to the last corner at
    // (3, 1).
    QCOMPARE(closed.currentPoint(), QPointF(1, 1));

    // The conversion keeps the curves as curves.
    const QPainterPath qp = p.toQPainterPath();
    // QPainterPath turns a quad into a cubic and stores each cubic as one CurveToElement followed
    // by two data elements. Counting only the first kind gives one per curve, two here; flattened
    // curves would give none.
    int curveStarts = 0;
    for (int i = 0; i < qp.elementCount(); ++i)
        curveStarts += qp.elementAt(i).type == QPainterPath::CurveToElement;
    QCOMPARE(curveStarts, 2);
}

void TestCanvasGeometry::pathIgnoresSegmentsWithoutCurrentPointAndNonFinite()
{
    Path p;
    // Nothing has been started yet, so the line, the curve and the close are dropped, and no
    // MoveTo is made up for them.
    p.lineTo(1, 1);
    p.quadTo({1, 1}, {2, 2});
    p.close();
    QVERIFY(p.isEmpty());
    QVERIFY(!p.hasCurrentPoint());
    QCOMPARE(p.currentPoint(), QPointF(0, 0));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    p.moveTo(0, 0);
    // A segment with a NaN or infinite coordinate is skipped whole and the path carries on from
    // the last good point. That leaves the move and the final line, two elements.
    p.lineTo(nan, 1);
    p.lineTo(1, std::numeric_limits<double>::infinity());
    p.lineTo(1, 1);
    QCOMPARE(p.elements().size(), std::size_t(2));
    // A NaN let into the list would spoil the bounds as well.
    QCOMPARE(p.boundingRect(), QRectF(0, 0, 1, 1));
}

// PerAxis limits each corner size to half of its own side; Uniform uses one radius, limited to
// half of the shorter side. For the pane 1 x 0.2 with radius 0.3, the half sides are 0.5 and 0.1,
// so the results are 0.3 x 0.1 and 0.1 x 0.1.
void TestCanvasGeometry::roundedRectClamp_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("radius");
    QTest::addColumn<RadiusRule>("rule");
    QTest::addColumn<double>("cornerWidth");
    QTest::addColumn<double>("cornerHeight");

    // A flat pane 1 wide, 0.2 high.
    QTest::newRow("per-axis flat") << QRectF(0, 0, 1, 0.2) << 0.3 << RadiusRule::PerAxis << 0.3 << 0.1;
    QTest::newRow("uniform flat") << QRectF(0, 0, 1, 0.2) << 0.3 << RadiusRule::Uniform << 0.1 << 0.1;
    // A narrow upright one.
    QTest::newRow("per-axis narrow") << QRectF(2, 1, 0.1, 2) << 0.3 << RadiusRule::PerAxis << 0.05 << 0.3;
    QTest::newRow("uniform narrow") << QRectF(2, 1, 0.1, 2) << 0.3 << RadiusRule::Uniform << 0.05 << 0.05;
    QTest::newRow("radius fits") << QRectF(0, 0, 1, 1) << 0.04 << RadiusRule::Uniform << 0.04 << 0.04;
    // Describes the same pane from its opposite corner, so the result must equal that of the first
    // row.
    QTest::newRow("negative size standardised") << QRectF(1, 0.2, -1, -0.2) << 0.3 << RadiusRule::PerAxis << 0.3 << 0.1;
}

void TestCanvasGeometry::roundedRectClamp()
{
    QFETCH(QRectF, rect);
    QFETCH(double, radius);
    QFETCH(RadiusRule, rule);
    QFETCH(double, cornerWidth);
    QFETCH(double, cornerHeight);

    const Path p = Path::roundedRect(rect, radius, rule);
    // In y-up space top(), the smaller y, is the lower edge of the rect.
    const QRectF r = rect.normalized();
    // It starts where the lower left corner ends and its first curve ends
    // where the lower right corner meets the right side.
    QVERIFY(!p.isEmpty());
    QCOMPARE(p.elements().front().kind, Kind::MoveTo);
    const QPointF start = p.elements().front().points[0];
    QVERIFY(qFuzzyCompare(start.x(), r.left() + cornerWidth));
    // qFuzzyCompare works relative to the values' size and is of no use near zero, and the lower
    // edge is at y 0 in several rows. Adding 1 to both sides avoids that.
    QVERIFY(qFuzzyCompare(start.y() + 1, r.top() + 1));
    // The outline runs right along the lower edge first, so the first cubic is the lower right
    // corner. Its end shows the corner height, as the start point shows the width.
    const auto firstCurve = std::find_if(p.elements().begin(), p.elements().end(),
                                         [](const Path::Element &e) { return e.kind == Kind::CubicTo; });
    QVERIFY(firstCurve != p.elements().end());
    QVERIFY(qFuzzyCompare(firstCurve->end().x(), r.right()));
    QVERIFY(qFuzzyCompare(firstCurve->end().y() + 1, r.top() + cornerHeight + 1));
    // Rounding corners must not shrink or extend the outline.
    QCOMPARE(p.boundingRect(), r);
}

void TestCanvasGeometry::roundedRectWithCornerSizes()
{
    // Elliptic corners 0.32 across and 0.5 up, as a tank outline has.
    const Path p = Path::roundedRect(QRectF(2.15, 1.42, 3.75, 1.2), 0.32, 0.5);
    QCOMPARE(p.elements().front().points[0], QPointF(2.15 + 0.32, 1.42));
    QCOMPARE(p.elements().size(), std::size_t(10)); // move, 4 sides, 4 corners, close

    // Each corner size is limited by its own side; zero corners give a plain rect.
    const Path squashed = Path::roundedRect(QRectF(0, 0, 0.4, 2), 1.0, 0.1);
    // Half of the width 0.4 is 0.2, which replaces the requested 1.0.
    QCOMPARE(squashed.elements().front().points[0], QPointF(0.2, 0));
    // One zero size is enough to make the corners square, even though the other is 0.3.
    const Path plain = Path::roundedRect(QRectF(0, 0, 1, 1), 0.0, 0.3);
    QCOMPARE(plain, Path::rect(QRectF(0, 0, 1, 1)));
}

void TestCanvasGeometry::shapesRunCounterClockwise_data()
{
    QTest::addColumn<Path>("path");
    QTest::newRow("rect") << Path::rect(QRectF(0, 0, 2, 1));
    // Corners taken as given from a negative size could change the direction of travel or the
    // starting corner, so this row checks that the direction holds.
    QTest::newRow("rect with negative size") << Path::rect(QRectF(2, 1, -2, -1));
    QTest::newRow("ellipse") << Path::ellipse(QRectF(0, 0, 2, 1));
    QTest::newRow("rounded rect") << Path::roundedRect(QRectF(0, 0, 2, 1), 0.2, RadiusRule::Uniform);
}

void TestCanvasGeometry::shapesRunCounterClockwise()
{
    // Same orientation for every shape, so overlapping shapes of one path
    // add up under the winding rule instead of cancelling.
    QFETCH(Path, path);
    // A sum of zero or below would mean a clockwise or empty outline. Mixed directions cancel
    // where shapes overlap and leave a hole.
    QVERIFY(signedArea(path) > 0);
    QCOMPARE(path.elements().back().kind, Kind::Close);
}

void TestCanvasGeometry::qPainterPathUsesWinding()
{
    QCOMPARE(Path::rect(QRectF(0, 0, 1, 1)).toQPainterPath().fillRule(), Qt::WindingFill);
    // QPainterPath starts with the odd-even rule, so the conversion has to set winding even when
    // there are no elements to copy.
    QCOMPARE(Path().toQPainterPath().fillRule(), Qt::WindingFill);
}

// Fractions are scaled by 255 and rounded: 0.93 gives 237.15, so 237, and 0.07 gives 17.85, so 18.
void TestCanvasGeometry::colours_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("srgb") << Canvas::srgb(1.0, 0.93, 0.6, 0.95) << QColor(255, 237, 153, 242);
    QTest::newRow("rgb255") << Canvas::rgb255(216, 18, 31) << QColor(216, 18, 31);
    QTest::newRow("rgb255 alpha") << Canvas::rgb255(226, 180, 0, 0.8) << QColor(226, 180, 0, 204);
    QTest::newRow("white level") << Canvas::white(0.07) << QColor(18, 18, 18);
    QTest::newRow("black at alpha") << Canvas::white(0, 0.55) << QColor(0, 0, 0, 140);
    // Values above 1 become 1, and negative ones and NaN become 0, so the colour stays valid
    // whatever the input.
    QTest::newRow("out of range clamps") << Canvas::srgb(1.5, -0.2, std::nan(""), 2) << QColor(255, 0, 0, 255);
}

void TestCanvasGeometry::colours()
{
    QFETCH(QColor, color);
    QFETCH(QColor, expected);
    QVERIFY(color.isValid());
    VELBO_COMPARE_COLOR(color, expected, 1);
}

void TestCanvasGeometry::whiteLevelPaintsItsGrey()
{
    QImage image = *Canvas::Bitmap::create(4, 4);
    {
        // Scoped so that drawing has finished before the pixel is read.
        Canvas::Context ctx(image);
        ctx.setFillColor(Canvas::white(0.5));
        ctx.fillRect(QRectF(0, 0, 4, 4));
    }
    // 0.5 * 255 is 127.5, so either neighbour is accepted. A conversion through another grey scale
    // would land well away from it.
    VELBO_COMPARE_COLOR(image.pixelColor(1, 1), QColor(128, 128, 128), 1);
}

void TestCanvasGeometry::blendedMixesAlphaToo()
{
    // The fraction is the second colour's share: red 0.75 * 200 = 150, green 0.25 * 200 = 50,
    // alpha 0.75 * 255 = 191. The second colour counts in full although it is transparent, so
    // components are mixed unpremultiplied.
    const QColor c = Canvas::blended(Canvas::rgb255(200, 0, 100, 1.0), 0.25, Canvas::rgb255(0, 200, 100, 0.0));
    VELBO_COMPARE_COLOR(c, QColor(150, 50, 100, 191), 1);
    // Fractions outside 0 to 1 are clamped and return one of the two colours unchanged.
    VELBO_COMPARE_COLOR(Canvas::blended(Qt::red, 3.0, Qt::blue), QColor(Qt::blue), 0);
    VELBO_COMPARE_COLOR(Canvas::blended(Qt::red, -1.0, Qt::blue), QColor(Qt::red), 0);
}

void TestCanvasGeometry::bitmapCreation_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("made");
    QTest::newRow("ordinary") << 812 << 140 << true;
    QTest::newRow("one pixel") << 1 << 1 << true;
    QTest::newRow("zero width") << 0 << 10 << false;
    QTest::newRow("negative") << 10 << -5 << false;
    // One pixel past the limit, on one side only, so the side check alone must catch it.
    QTest::newRow("side too long") << Canvas::Bitmap::maxSide + 1 << 1 << false;
    // 900 million pixels, which at four bytes each would take 3.6 GB.
    QTest::newRow("too many pixels") << 30000 << 30000 << false;
}

void TestCanvasGeometry::bitmapCreation()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, made);
    const std::optional<QImage> image = Canvas::Bitmap::create(width, height);
    QCOMPARE(image.has_value(), made);
    // There is no image to look at in the rows that expect failure.
    if (!made)
        return;
    QCOMPARE(image->size(), QSize(width, height));
    QCOMPARE(image->format(), QImage::Format_ARGB32_Premultiplied);
    // The first and last pixels are read to show that the memory was cleared to transparent; a new
    // QImage is not cleared by itself.
    QCOMPARE(image->pixel(0, 0), 0u);
    QCOMPARE(image->pixel(width - 1, height - 1), 0u);
}

void TestCanvasGeometry::bitmapPixelSizeTruncates_data()
{
    QTest::addColumn<QSizeF>("points");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("expected");
    // 126.76 * 2 = 253.52 is cut to 253, not rounded to 254.
    QTest::newRow("board at 2") << QSizeF(250, 126.76) << 2.0 << QSize(500, 253);
    QTest::newRow("tram at 2") << QSizeF(406, 70) << 2.0 << QSize(812, 140);
    // The width would still come to 1.25, but the height of about 0.63 truncates to 0, so there is
    // no usable size. An invalid QSize() in this column means that no result is expected.
    QTest::newRow("below one pixel") << QSizeF(250, 126.76) << 0.005 << QSize();
    QTest::newRow("zero scale") << QSizeF(250, 126.76) << 0.0 << QSize();
    QTest::newRow("nan scale") << QSizeF(250, 126.76) << std::nan("") << QSize();
    QTest::newRow("infinite") << QSizeF(250, 126.76) << std::numeric_limits<double>::infinity() << QSize();
}

void TestCanvasGeometry::bitmapPixelSizeTruncates()
{
    QFETCH(QSizeF, points);
    QFETCH(double, scale);
    QFETCH(QSize, expected);
    const std::optional<QSize> size = Canvas::Bitmap::pixelSize(points, scale);
    QCOMPARE(size.has_value(), expected.isValid());
    if (size)
        QCOMPARE(*size, expected);
    // forPoints must succeed and fail for the same inputs as pixelSize, so callers may use either
    // one to test a size.
    QCOMPARE(Canvas::Bitmap::forPoints(points, scale).has_value(), expected.isValid());
}

QTEST_MAIN(TestCanvasGeometry)
#include "tst_canvas_geometry.moc"

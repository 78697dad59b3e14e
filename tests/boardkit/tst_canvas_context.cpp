/*
 * Draws small pictures through Canvas::Context and checks single pixels of the result against
 * colours worked out by hand. Most tests hand a drawing lambda to render(), which makes a clear
 * bitmap, runs the lambda on a Context and returns the image once that Context is gone. Pixels are
 * then read directly, with row 0 at the top, or through PixelProbe, which takes y-up positions in
 * drawing units. Tolerances are 0 where coverage is whole and a few levels where rounding, blur or
 * gradients come in. Tests share no state, so each can be changed alone.
 */
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"
#include "canvas/Gradient.h"
#include "canvas/Path.h"
#include "PixelProbe.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>

using Canvas::BlendMode;
using Canvas::Context;
using Canvas::Path;

// Paths and drawing callbacks travel through QTest data tables as QVariants, which needs both
// types declared as metatypes.
Q_DECLARE_METATYPE(Canvas::Path)
Q_DECLARE_METATYPE(std::function<void(Canvas::Context &)>)

namespace {

const QColor transparent(0, 0, 0, 0);

// Dereferences the optional without a check, so w and h must be a size that Bitmap::create
// accepts, as the small literal sizes in these tests are.
QImage blank(int w, int h)
{
    return *Canvas::Bitmap::create(w, h);
}

// Renders a drawing into a w x h picture at `scale` pixels per unit.
QImage render(int w, int h, double scale, const std::function<void(Context &)> &draw)
{
    // Canvas size in units is the pixel size divided by the scale: 40 x 32 pixels at scale 4 give
    // drawings 10 x 8 units of room.
    QImage image = blank(w, h);
    {
        // The inner block ends the Context before the image is returned. A layer that the drawing
        // leaves open is composited only by the destructor, so returning from inside the block's
        // lifetime could lose it.
        Context ctx(image, scale);
        draw(ctx);
    }
    return image;
}

Path star(QPointF centre, double radius)
{
    // A five-pointed star drawn in one stroke: its centre pentagon is wound twice.
    Path p;
    for (int i = 0; i < 5; ++i) {
        // Each step is 144 degrees, so the corners come at 90, 234, 18, 162 and 306 degrees.
        // Skipping a neighbour each time makes the edges cross; steps of 72 degrees would give a
        // plain pentagon with no doubly wound centre.
        const double a = std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        const QPointF v = centre + QPointF(std::cos(a), std::sin(a)) * radius;
        if (i == 0)
            p.moveTo(v);
        else
            p.lineTo(v);
    }
    p.close();
    return p;
}

// The rects share x 3 to 7 and y 2 to 5. Under an odd-even rule that shared part would be a hole.
Path twoOverlappingRects()
{
    Path p;
    p.addRect(QRectF(1, 1, 6, 4));
    p.addRect(QRectF(3, 2, 6, 4));
    return p;
}

// Rows (from the bottom) and columns holding any pixel with alpha above 8.
QRect inkOf(const QImage &image)
{
    // The extremes start inverted, so the first inked pixel sets all four. x1 still at -1 after
    // the scan means that nothing was found.
    int x0 = image.width(), x1 = -1, y0 = image.height(), y1 = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 8) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    // A null rect stands for a picture without ink, which lets callers test the result with
    // isNull().
    if (x1 < 0)
        return {};
    // In y-up pixel rows.
    return QRect(QPoint(x0, image.height() - 1 - y1), QPoint(x1, image.height() - 1 - y0));
}

} // namespace

// Qt Test finds the private slots by name and runs a test once for each row that its _data slot
// adds. A renamed test therefore needs its _data slot renamed too, or QFETCH finds no columns.
class TestCanvasContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void originIsLowerLeft();
    void unionsHaveNoHole_data();
    void unionsHaveNoHole();
    void roundCapsByDefault();
    void mirroredDrawingIsTheMirrorImage_data();
    void mirroredDrawingIsTheMirrorImage();
    void fillRectsPaintsEachRect();
    void clipIsAntialiasedAndNested();
    void clipOnWholePixelsIsExact();
    void emptyClipDrawsNothing();
    void restoreUndoesState_data();
    void restoreUndoesState();
    void gradientStopsAtItsEnds_data();
    void gradientStopsAtItsEnds();
    void gradientInterpolatesUnpremultiplied();
    void shadowKeepsPixelSize_data();
    void shadowKeepsPixelSize();
    void shadowBlurIsGaussianOfHalfTheBlur_data();
    void shadowBlurIsGaussianOfHalfTheBlur();
    void shadowAlphaFollowsShape();
    void shadowIsClipped();
    void transparencyLayerCompositesAsGroup();
    void layerShadowSurroundsTheGroup();
    void restorePastLayerEndsIt();
    void layerInsideClipAppliesClipOnce();
    void sourceAtopConfinesToExistingPixels();
    void sourceInActsOnlyWhereShapeCovers_data();
    void sourceInActsOnlyWhereShapeCovers();
    void nightWashAndSilhouette();
    void drawImageIsUpright();
    void undoingTheTransformGivesPixels();
    void nullImageIsHarmless();
};

void TestCanvasContext::originIsLowerLeft()
{
    // 1 x 1 unit at the origin, at 2 pixels per unit, in a 20 x 10 picture.
    const QImage image = render(20, 10, 2, [](Context &ctx) {
        // The unit square covers 2 x 2 pixels: columns 0 and 1 of image rows 8 and 9, the bottom
        // two of ten. The probes at column 2 and row 7 are the first pixels beyond it.
        ctx.setFillColor(Qt::red);
        ctx.fillRect(QRectF(0, 0, 1, 1));
    });
    VELBO_COMPARE_COLOR(image.pixelColor(0, 9), QColor(Qt::red), 0);
    VELBO_COMPARE_COLOR(image.pixelColor(1, 8), QColor(Qt::red), 0);
    VELBO_COMPARE_COLOR(image.pixelColor(2, 9), transparent, 0);
    VELBO_COMPARE_COLOR(image.pixelColor(0, 7), transparent, 0);
    VELBO_COMPARE_COLOR(image.pixelColor(0, 0), transparent, 0);
}

void TestCanvasContext::unionsHaveNoHole_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QPointF>("overlap");
    QTest::newRow("two rects") << twoOverlappingRects() << QPointF(5, 3.5);
    QTest::newRow("star") << star(QPointF(5, 4), 3.5) << QPointF(5, 4);
    Path circles;
    circles.addEllipse(QRectF(1, 1, 5, 5));
    circles.addEllipse(QRectF(3, 2, 5, 5));
    QTest::newRow("circles") << circles << QPointF(4.5, 4);
}

void TestCanvasContext::unionsHaveNoHole()
{
    QFETCH(Path, path);
    QFETCH(QPointF, overlap);
    // Filling and clipping are tested apart because a wrong fill rule in either one would punch
    // the same hole.
    const QImage filled = render(40, 32, 4, [&](Context &ctx) {
        ctx.setFillColor(Qt::blue);
        ctx.fillPath(path);
    });
    VELBO_COMPARE_COLOR(PixelProbe(filled, 4).at(overlap), QColor(Qt::blue), 0);

    const QImage clipped = render(40, 32, 4, [&](Context &ctx) {
        ctx.clip(path);
        ctx.setFillColor(Qt::green);
        ctx.fillRect(QRectF(0, 0, 10, 8));
    });
    VELBO_COMPARE_COLOR(PixelProbe(clipped, 4).at(overlap), QColor(Qt::green), 0);
    // The far corner lies outside the three shapes. Without this check, a clip that had no effect
    // would pass the overlap test as well.
    VELBO_COMPARE_COLOR(PixelProbe(clipped, 4).at(9.8, 7.8), transparent, 0);
}

void TestCanvasContext::roundCapsByDefault()
{
    // An empty optional leaves the cap unset, so that drawing shows what a fresh Context uses.
    const auto line = [](std::optional<Canvas::LineCap> cap) {
        return render(40, 20, 4, [&](Context &ctx) {
            ctx.setStrokeColor(Qt::black);
            ctx.setLineWidth(2);
            if (cap)
                ctx.setLineCap(*cap);
            // With width 2 the half width is 1, so a round cap on the end at x 7 reaches x 8. A
            // butt end stops at x 7.
            ctx.strokeLine({3, 2.5}, {7, 2.5});
        });
    };
    QImage one = blank(1, 1);
    QCOMPARE(Context(one).lineCap(), Canvas::LineCap::Round);
    // 0.7 past the end, on the line's axis: inside a round cap, outside a butt end.
    VELBO_COMPARE_COLOR(PixelProbe(line(std::nullopt), 4).at(7.7, 2.5), QColor(Qt::black), 0);
    VELBO_COMPARE_COLOR(PixelProbe(line(Canvas::LineCap::Butt), 4).at(7.7, 2.5), transparent, 0);
    // The corner of the cap's square is outside the round cap.
    VELBO_COMPARE_COLOR(PixelProbe(line(std::nullopt), 4).at(7.9, 3.4), transparent, 0);
}

// At 13.2 pixels per unit the widths come to about 0.33, 1.0 and 4 pixels. Thin strokes are the
// most sensitive ones, since a small shift in placement changes their coverage a lot.
void TestCanvasContext::mirroredDrawingIsTheMirrorImage_data()
{
    QTest::addColumn<double>("lineWidth");
    QTest::newRow("third of a pixel") << 0.025;
    QTest::newRow("pixel") << 0.076;
    QTest::newRow("wide") << 0.3;
}

void TestCanvasContext::mirroredDrawingIsTheMirrorImage()
{
    // Thin slanted strokes, curves, a clipped fill and a gradient, drawn in a
    // context mirrored along x, must give the mirror image of the plain
    // drawing: a left-facing vehicle is its right-facing picture flipped.
    QFETCH(double, lineWidth);
    const auto draw = [&](bool mirrored) {
        // A picture 406 pixels wide at 13.2 pixels per unit, like a tram's.
        return render(406, 70, 13.2, [&](Context &ctx) {
            if (mirrored) {
                // The order matters: moving the origin to the right edge first and then negating x
                // maps x to 406 / 13.2 - x, which stays inside the picture. Scaling first would
                // send the drawing off the left side.
                ctx.translate(406 / 13.2, 0);
                ctx.scale(-1, 1);
            }
            // This shift comes after the mirroring, so it is mirrored as well and moves the
            // flipped drawing to the left.
            ctx.translate(0.35, 0);
            ctx.setStrokeColor(Canvas::rgb255(85, 89, 94));
            ctx.setLineWidth(lineWidth);
            ctx.strokeLine({15.35, 3.35}, {14.7, 3.98});
            ctx.strokeLine({15.85, 3.35}, {14.25, 4.1});
            Path bow;
            bow.moveTo(14.8, 4.89);
            bow.quadTo({14.85, 5.05}, {15.1, 5.05});
            bow.lineTo(16.4, 5.05);
            ctx.strokePath(bow);
            // The save and restore confine the star clip to the gradient and the ellipse.
            ctx.save();
            ctx.clip(star({8.5, 2}, 1.8));
            ctx.drawLinearGradient(Canvas::Gradient::panelShading(), {0, 3.8}, {0, 0.2});
            ctx.setFillColor(Canvas::srgb(1, 0, 0, 0.6));
            ctx.fillEllipse(QRectF(7.9, 0.3, 1.7, 1.1));
            ctx.restore();
        });
    };
    const QImage plain = draw(false);
    // Flipping the mirrored drawing back left to right lines its pixels up with the plain one, so
    // the two can be compared position by position.
    const QImage flipped = draw(true).mirrored(true, false);
    int worst = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = plain.pixel(x, y), q = flipped.pixel(x, y);
            // Keeps the largest difference in a single channel over the whole picture, so one
            // badly placed edge pixel is enough to fail.
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    // A few levels are allowed for because edge coverage may round differently on the two sides. A
    // stroke shifted by a good part of a pixel would differ by far more.
    QVERIFY2(worst <= 5, qPrintable(QString::number(worst)));
    // Two blank pictures would match perfectly, so this makes sure that something was drawn.
    QVERIFY(!inkOf(plain).isNull());
}

void TestCanvasContext::fillRectsPaintsEachRect()
{
    std::vector<QRectF> dots;
    // The squares sit at x 1, 3, 5, 7 and 9 with gaps one unit wide between them. A single fill of
    // their joint bounds would colour the gaps too.
    for (int i = 0; i < 5; ++i)
        dots.emplace_back(1 + 2 * i, 1, 1, 1);
    const QImage image = render(48, 12, 4, [&](Context &ctx) {
        ctx.setFillColor(Canvas::white(0.115));
        ctx.fillRects(dots);
    });
    const PixelProbe probe(image, 4);
    for (int i = 0; i < 5; ++i) {
        // White level 0.115 is 0.115 * 255 = 29.3, hence grey 29 with one level of slack.
        VELBO_COMPARE_COLOR(probe.at(1.5 + 2 * i, 1.5), QColor(29, 29, 29), 1);
        VELBO_COMPARE_COLOR(probe.at(2.5 + 2 * i, 1.5), transparent, 0);
    }
}

void TestCanvasContext::clipIsAntialiasedAndNested()
{
    // A circle of radius 4 at (5, 5) at 4 px per unit, then a rect on top.
    const QImage image = render(40, 40, 4, [](Context &ctx) {
        ctx.save();
        ctx.clip(Path::ellipse(QRectF(1, 1, 8, 8)));
        ctx.save();
        // A nested clip narrows the current one: what remains is the part of the circle left of x
        // 5.
        ctx.clipToRect(QRectF(0, 0, 5, 10));
        ctx.setFillColor(Qt::red);
        ctx.fillRect(QRectF(0, 0, 10, 10));
        ctx.restore();
        // Back to the circle alone.
        ctx.setFillColor(Qt::blue);
        // The bar starts at x 6, outside the inner rect, so it shows only if the first restore has
        // brought back the circle alone. It runs on to x 10, past the circle's edge at x 9.
        ctx.fillRect(QRectF(6, 4.5, 4, 1));
        ctx.restore();
        ctx.setFillColor(Qt::green);
        // This strip lies above the circle's top at y 9, so it shows only when the second restore
        // has removed the circle clip as well.
        ctx.fillRect(QRectF(0, 9.5, 10, 0.5));
    });
    const PixelProbe probe(image, 4);
    VELBO_COMPARE_COLOR(probe.at(3, 5), QColor(Qt::red), 0);
    VELBO_COMPARE_COLOR(probe.at(6, 5), QColor(Qt::blue), 0);
    VELBO_COMPARE_COLOR(probe.at(0.5, 0.5), transparent, 0); // outside the circle
    VELBO_COMPARE_COLOR(probe.at(9.9, 5), transparent, 0);   // the blue fill is cut by the circle
    VELBO_COMPARE_COLOR(probe.at(5, 9.8), QColor(Qt::green), 0);

    // Along the circle's edge some pixels are partly covered.
    int partial = 0;
    // Columns 0 to 19 are the half left of x 5, where the red fill meets the circle's edge.
    // Hard-edged clipping would leave no alpha between the two limits.
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 40; ++y) {
            const int a = qAlpha(image.pixel(x, y));
            partial += a > 20 && a < 235;
        }
    }
    QVERIFY2(partial > 10, qPrintable(QString::number(partial)));
}

void TestCanvasContext::clipOnWholePixelsIsExact()
{
    // Device edges at 4 and 12.5 pixels: the first is exact, the second half covered.
    const QImage image = render(20, 4, 1, [](Context &ctx) {
        // The clip runs from x 4 to 12.5 at one pixel per unit. Column 12 is half covered, giving
        // 0.5 * 255 or about 128, while columns 4 to 11 must be fully opaque and columns 3 and 13
        // empty.
        ctx.clipToRect(QRectF(4, 0, 8.5, 4));
        ctx.setFillColor(Qt::black);
        ctx.fillRect(QRectF(0, 0, 20, 4));
    });
    QCOMPARE(qAlpha(image.pixel(3, 1)), 0);
    QCOMPARE(qAlpha(image.pixel(4, 1)), 255);
    QCOMPARE(qAlpha(image.pixel(11, 1)), 255);
    QVERIFY(std::abs(qAlpha(image.pixel(12, 1)) - 128) <= 2);
    QCOMPARE(qAlpha(image.pixel(13, 1)), 0);
}

void TestCanvasContext::emptyClipDrawsNothing()
{
    const QImage image = render(10, 10, 1, [](Context &ctx) {
        ctx.save();
        // A clip to a path without elements leaves nothing to draw on. It must not be taken for
        // having no clip at all.
        ctx.clip(Path());
        ctx.setFillColor(Qt::red);
        ctx.fillRect(QRectF(0, 0, 10, 10));
        // Clips only intersect, so a later clip to the whole picture cannot reopen an empty one.
        ctx.clipToRect(QRectF(0, 0, 10, 10));
        ctx.fillRect(QRectF(0, 0, 10, 10));
        ctx.restore();
        // The restore above has removed the empty path clip, so here the zero-width rect has to
        // stop the fill by itself.
        ctx.clipToRect(QRectF(2, 2, 0, 5));
        ctx.fillRect(QRectF(0, 0, 10, 10));
    });
    QVERIFY(inkOf(image).isNull());
}

// Each row changes one part of the graphics state, and the last changes several together. A new
// state setter needs a row here to be covered.
void TestCanvasContext::restoreUndoesState_data()
{
    QTest::addColumn<std::function<void(Context &)>>("change");
    using F = std::function<void(Context &)>;
    QTest::newRow("clip") << F([](Context &ctx) { ctx.clipToRect(QRectF(0, 0, 1, 1)); });
    QTest::newRow("path clip") << F([](Context &ctx) { ctx.clip(Path::ellipse(QRectF(0, 0, 1, 1))); });
    // Moves, mirrors and stretches, so a transform that leaked out would change both the compared
    // matrix and the drawn square.
    QTest::newRow("transform") << F([](Context &ctx) {
        ctx.translate(5, 0);
        ctx.scale(-1, 2);
    });
    QTest::newRow("fill colour") << F([](Context &ctx) { ctx.setFillColor(Qt::blue); });
    QTest::newRow("alpha") << F([](Context &ctx) { ctx.setAlpha(0.2); });
    QTest::newRow("blend mode") << F([](Context &ctx) { ctx.setBlendMode(BlendMode::SourceAtop); });
    QTest::newRow("shadow") << F([](Context &ctx) { ctx.setShadow({0, -3}, 2, Qt::black); });
    QTest::newRow("everything") << F([](Context &ctx) {
        ctx.clip(star(QPointF(2, 2), 2));
        ctx.rotate(1);
        ctx.setFillColor(Qt::blue);
        ctx.setAlpha(0.5);
        ctx.setBlendMode(BlendMode::Copy);
        ctx.setShadow({2, 2}, 4, Qt::green);
    });
}

void TestCanvasContext::restoreUndoesState()
{
    QFETCH(std::function<void(Context &)>, change);
    const auto draw = [](Context &ctx) {
        ctx.setFillColor(Qt::red);
        ctx.fillRect(QRectF(2, 2, 4, 4));
    };
    // The reference never saves or changes anything, so it shows what the drawing looks like in an
    // undisturbed Context.
    const QImage reference = render(16, 16, 2, [&](Context &ctx) {
        ctx.setFillColor(Qt::red);
        draw(ctx);
    });
    const QImage image = render(16, 16, 2, [&](Context &ctx) {
        ctx.setFillColor(Qt::red);
        const QTransform before = ctx.ctm();
        ctx.save();
        change(ctx);
        ctx.restore();
        // Inside a lambda a failing QCOMPARE records the failure and returns from the lambda only.
        // The test function goes on to the picture comparison below.
        QCOMPARE(ctx.ctm(), before);
        QCOMPARE(ctx.saveDepth(), 0);
        draw(ctx);
    });
    // Compared without tolerance: both pictures run the same drawing code from the same state, so
    // rounding gives no reason for them to differ.
    QCOMPARE(image, reference);
}

// A path clip and a mirrored transform are tried separately, since either could upset how the ends
// are cut off.
void TestCanvasContext::gradientStopsAtItsEnds_data()
{
    QTest::addColumn<bool>("underPathClip");
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("plain") << false << false;
    QTest::newRow("under a path clip") << true << false;
    QTest::newRow("mirrored context") << false << true;
}

void TestCanvasContext::gradientStopsAtItsEnds()
{
    QFETCH(bool, underPathClip);
    QFETCH(bool, mirrored);
    // From x 4 (red) to x 6 (blue) on a 10 x 2 unit picture.
    const QImage image = render(100, 20, 10, [&](Context &ctx) {
        // Maps x to 10 - x, so the gradient runs from device x 6 down to x 4.
        if (mirrored) {
            ctx.translate(10, 0);
            ctx.scale(-1, 1);
        }
        // The rounded rect spans x 0.5 to 9.5 and y 0.2 to 1.8. It contains the points probed
        // below, so a transparent result there comes from the gradient's own end and not from the
        // clip.
        if (underPathClip)
            ctx.clip(Path::roundedRect(QRectF(0.5, 0.2, 9, 1.6), 0.3, Canvas::RadiusRule::Uniform));
        ctx.drawLinearGradient(Canvas::Gradient{{0, Qt::red}, {1, Qt::blue}}, {4, 1}, {6, 1});
    });
    const PixelProbe probe(image, 10);
    // Probes name positions in the unmirrored drawing. This moves them to where the mirrored
    // Context puts them, 3.8 becoming 6.2.
    const auto x = [&](double v) { return mirrored ? 10 - v : v; };
    // Outside the span between the two points nothing is painted. A gradient that padded would
    // show red at 3.8 and blue at 6.2.
    VELBO_COMPARE_COLOR(probe.at(x(3.8), 1), transparent, 0);
    VELBO_COMPARE_COLOR(probe.at(x(6.2), 1), transparent, 0);
    VELBO_COMPARE_COLOR(probe.at(x(1), 1), transparent, 0);
    // At 4.05 the gradient is 0.05 / 2 = 2.5 percent of the way along, about 6 levels off pure red
    // and within the tolerance of 8.
    VELBO_COMPARE_COLOR(probe.at(x(4.05), 1), QColor(Qt::red), 8);
    VELBO_COMPARE_COLOR(probe.at(x(5.95), 1), QColor(Qt::blue), 8);
    // Probed half a unit off the axis, because the colour must not change at right angles to the
    // gradient's direction.
    VELBO_COMPARE_COLOR(probe.at(x(5), 1.5), QColor(128, 0, 128), 8);
}

void TestCanvasContext::gradientInterpolatesUnpremultiplied()
{
    // Half way from opaque red to transparent blue: purple at half alpha, as
    // components mix unpremultiplied, not premultiplied red fading out.
    const QImage image = render(100, 10, 1, [](Context &ctx) {
        ctx.drawLinearGradient(Canvas::Gradient{{0, Qt::red}, {1, QColor(0, 0, 255, 0)}}, {0, 5}, {100, 5});
    });
    // pixelColor() gives unpremultiplied components. Column 50 has its centre at 50.5 percent, so
    // red, blue and alpha should each be close to 127. Premultiplied mixing would give red near
    // 255 and blue near 0 here.
    const QColor mid = image.pixelColor(50, 5);
    QVERIFY(std::abs(mid.alpha() - 127) <= 3);
    QVERIFY2(mid.blue() > 100 && mid.red() > 100, qPrintable(PixelProbe::describe(mid)));
}

void TestCanvasContext::shadowKeepsPixelSize_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("3") << 3.0;
}

void TestCanvasContext::shadowKeepsPixelSize()
{
    QFETCH(double, scale);
    // A 10 x 10 pixel square in the middle of a 60 x 60 picture, shadow 12
    // pixels up with no blur, then a blurred glow of blur 6 around another.
    const double unit = 1 / scale;
    const QImage image = render(60, 60, scale, [&](Context &ctx) {
        ctx.save();
        ctx.setShadow({0, 12}, 0, Qt::blue);
        ctx.setFillColor(Qt::red);
        ctx.fillRect(QRectF(10 * unit, 10 * unit, 10 * unit, 10 * unit));
        // Ends the first shadow, so the second square starts from a state without one.
        ctx.restore();
        ctx.save();
        ctx.setShadow({0, 0}, 6, Qt::black);
        ctx.setFillColor(Qt::white);
        ctx.fillRect(QRectF(40 * unit, 40 * unit, 10 * unit, 10 * unit));
        ctx.restore();
    });
    const PixelProbe px(image, 1); // read in pixels, y up
    VELBO_COMPARE_COLOR(px.at(15, 15), QColor(Qt::red), 0);
    // The square covers y 10 to 20, so its shadow covers 22 to 32.
    VELBO_COMPARE_COLOR(px.at(15, 25), QColor(Qt::blue), 0); // +y offset moves the shadow up
    VELBO_COMPARE_COLOR(px.at(15, 31), QColor(Qt::blue), 0);
    VELBO_COMPARE_COLOR(px.at(15, 35), transparent, 0); // ends 12 px above the square
    VELBO_COMPARE_COLOR(px.at(15, 5), transparent, 0);  // nothing below

    // The glow's fall-off outside the square is the same in pixels at every
    // scale: sigma 3, so about 3 sigma of margin.
    const int near = qAlpha(image.pixel(45, 60 - 1 - 38)); // 2 px outside
    const int far = qAlpha(image.pixel(45, 60 - 1 - 31));  // 9 px outside
    QVERIFY2(near > 40 && near < 200, qPrintable(QString::number(near)));
    QVERIFY2(far == 0, qPrintable(QString::number(far)));
    // The shape is painted over its own shadow, so the black glow must not tint the white square.
    VELBO_COMPARE_COLOR(px.at(45, 45), QColor(Qt::white), 0);
}

// Phi is the normal distribution function. For 1.5 outside, Phi(-0.5) is about 0.309, and times
// 255 that gives 79.
void TestCanvasContext::shadowBlurIsGaussianOfHalfTheBlur_data()
{
    // Distance of a pixel centre from the shadow's edge (positive outside).
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("alpha");
    // 255 * Phi(-distance / 3) for blur 6.
    QTest::newRow("1.5 inside") << -1.5 << 176;
    QTest::newRow("0.5 outside") << 0.5 << 109;
    QTest::newRow("1.5 outside") << 1.5 << 79;
    QTest::newRow("3.5 outside") << 3.5 << 31;
    QTest::newRow("5.5 outside") << 5.5 << 9;
    QTest::newRow("10.5 outside") << 10.5 << 0;
}

void TestCanvasContext::shadowBlurIsGaussianOfHalfTheBlur()
{
    QFETCH(double, distance);
    QFETCH(int, alpha);
    // A wide square at the top casts its shadow 70 pixels down, clear of it.
    const QImage image = render(100, 140, 1, [](Context &ctx) {
        // The square at y 100 to 130 casts its shadow at 30 to 60, so the edge measured is the one
        // at y 60. Its own lower edge stays 40 pixels above that.
        ctx.setShadow({0, -70}, 6, Qt::black);
        ctx.setFillColor(Qt::white);
        ctx.fillRect(QRectF(20, 100, 60, 30));
    });
    // Column 50 is 30 pixels, or ten sigma, from the shadow's left and right sides, and the lower
    // edge is as far from y 60. Only the top edge affects the value, as the one-dimensional
    // formula requires.
    const QColor c = PixelProbe(image, 1).at(50, 60 + distance);
    QVERIFY2(std::abs(c.alpha() - alpha) <= 4, qPrintable(PixelProbe::describe(c)));
}

void TestCanvasContext::shadowAlphaFollowsShape()
{
    const QImage image = render(40, 20, 1, [](Context &ctx) {
        ctx.setShadow({20, 0}, 0, Canvas::white(0, 0.8));
        ctx.setFillColor(Canvas::srgb(1, 0, 0, 0.5));
        ctx.fillRect(QRectF(2, 5, 10, 10));
    });
    const QColor shadow = PixelProbe(image, 1).at(27, 10);
    // The shape's alpha multiplies the shadow's: 0.5 * 0.8 * 255 = 102.
    QVERIFY2(std::abs(shadow.alpha() - 102) <= 3, qPrintable(PixelProbe::describe(shadow)));
    VELBO_COMPARE_COLOR(PixelProbe(image, 1).at(7, 10), QColor(255, 0, 0, 128), 2);
}

void TestCanvasContext::shadowIsClipped()
{
    const QImage image = render(40, 20, 1, [](Context &ctx) {
        ctx.clipToRect(QRectF(0, 0, 25, 20));
        ctx.setShadow({10, 0}, 0, Qt::blue);
        ctx.setFillColor(Qt::red);
        ctx.fillRect(QRectF(2, 5, 10, 10));
    });
    const PixelProbe px(image, 1);
    // The square at x 2 to 12 casts its shadow over x 12 to 22, so x 20 is clear of the square and
    // within the clip.
    VELBO_COMPARE_COLOR(px.at(20, 10), QColor(Qt::blue), 0);
    VELBO_COMPARE_COLOR(px.at(26, 10), transparent, 0);
}

void TestCanvasContext::transparencyLayerCompositesAsGroup()
{
    const auto draw = [](bool layer) {
        return render(30, 10, 1, [&](Context &ctx) {
            ctx.setAlpha(0.5);
            if (layer)
                ctx.beginTransparencyLayer();
            ctx.setFillColor(Qt::red);
            ctx.fillRect(QRectF(0, 0, 20, 10));
            ctx.fillRect(QRectF(10, 0, 20, 10));
            if (layer)
                ctx.endTransparencyLayer();
        });
    };
    const QImage grouped = draw(true);
    VELBO_COMPARE_COLOR(grouped.pixelColor(5, 5), QColor(255, 0, 0, 128), 1);
    // x 10 to 20 is covered by both rects. In the layer they merge first, so the overlap has the
    // same half alpha as the rest.
    VELBO_COMPARE_COLOR(grouped.pixelColor(15, 5), QColor(255, 0, 0, 128), 1); // no darker overlap
    VELBO_COMPARE_COLOR(grouped.pixelColor(25, 5), QColor(255, 0, 0, 128), 1);
    const QImage separate = draw(false);
    // Drawn one by one, the second rect adds half of what the first left open: 0.5 + 0.5 * 0.5 =
    // 0.75, and times 255 that is 191.
    VELBO_COMPARE_COLOR(separate.pixelColor(15, 5), QColor(255, 0, 0, 191), 1);
}

void TestCanvasContext::layerShadowSurroundsTheGroup()
{
    // Two separate dots in one layer with a glow: the glow surrounds both and
    // each dot stays unshadowed itself.
    const QImage image = render(60, 20, 1, [](Context &ctx) {
        ctx.save();
        // The shadow is set before the layer begins, so it belongs to the layer as a whole and is
        // cast once, when the layer ends.
        ctx.setShadow({0, 0}, 4, Qt::blue);
        ctx.beginTransparencyLayer();
        ctx.setFillColor(Qt::white);
        ctx.fillEllipse(QRectF(5, 5, 10, 10));
        ctx.fillEllipse(QRectF(40, 5, 10, 10));
        ctx.endTransparencyLayer();
        ctx.restore();
        QVERIFY(!ctx.hasShadow());
    });
    const PixelProbe px(image, 1);
    VELBO_COMPARE_COLOR(px.at(10, 10), QColor(Qt::white), 0);
    VELBO_COMPARE_COLOR(px.at(45, 10), QColor(Qt::white), 0);
    // One pixel above the left dot's top at y 15: partly transparent, with the blue at full
    // strength because components are read unpremultiplied.
    QVERIFY(px.at(10, 16).alpha() > 20 && px.at(10, 16).blue() == 255);
    QVERIFY(px.at(45, 16).alpha() > 20);
    // The gap from x 15 to 40 is wide enough for both glows to fade out. With blur 4, sigma is 2
    // and this point is at least 12 pixels from either dot.
    VELBO_COMPARE_COLOR(px.at(28, 10), transparent, 0);
}

void TestCanvasContext::restorePastLayerEndsIt()
{
    const QImage image = render(10, 10, 1, [](Context &ctx) {
        ctx.save();
        ctx.setAlpha(0.5);
        ctx.beginTransparencyLayer();
        ctx.setFillColor(Qt::red);
        ctx.fillRect(QRectF(0, 0, 10, 10));
        // The group is composited with the alpha of 0.5 in force when it began, and only then does
        // that alpha go back to 1.
        ctx.restore(); // unbalanced: ends the layer, then restores
        QCOMPARE(ctx.saveDepth(), 0);
        QCOMPARE(ctx.alpha(), 1.0);
        ctx.beginTransparencyLayer(); // left open: the destructor ends it
        // Fills the lower left quarter with the restored state, opaque black. The probe at (2, 8)
        // reads this, while (8, 2) still shows the first layer's red at half alpha.
        ctx.fillRect(QRectF(0, 0, 5, 5));
    });
    VELBO_COMPARE_COLOR(image.pixelColor(8, 2), QColor(255, 0, 0, 128), 1);
    VELBO_COMPARE_COLOR(image.pixelColor(2, 8), QColor(Qt::black), 0); // the fill colour was restored too
}

// A clip applied both to the drawing inside the layer and again to the finished layer would cut
// the edge pixel to 0.5 * 0.5, about 64 instead of 128.
void TestCanvasContext::layerInsideClipAppliesClipOnce()
{
    // The clip's right edge falls half way through pixel 12.
    const auto draw = [](bool layer) {
        return render(20, 4, 1, [&](Context &ctx) {
            ctx.clipToRect(QRectF(4, 0, 8.5, 4));
            if (layer)
                ctx.beginTransparencyLayer();
            ctx.setFillColor(Qt::black);
            ctx.fillRect(QRectF(0, 0, 20, 4));
            if (layer)
                ctx.endTransparencyLayer();
        });
    };
    const QImage layered = draw(true);
    // The picture without a layer serves as the reference, and it must match exactly.
    QCOMPARE(layered, draw(false));
    QVERIFY(std::abs(qAlpha(layered.pixel(12, 1)) - 128) <= 2);
    QCOMPARE(qAlpha(layered.pixel(3, 1)), 0);
}

void TestCanvasContext::sourceAtopConfinesToExistingPixels()
{
    const QImage image = render(40, 40, 4, [](Context &ctx) {
        ctx.setFillColor(Qt::white);
        ctx.fillEllipse(QRectF(1, 1, 8, 8));
        ctx.save();
        ctx.setBlendMode(BlendMode::SourceAtop);
        ctx.setFillColor(Canvas::srgb(0, 0, 1, 0.5));
        // The fill covers the whole picture, but source-atop keeps the destination's alpha. White
        // under half blue becomes (128, 128, 255) and stays opaque, and the empty corners stay
        // empty.
        ctx.fillRect(QRectF(0, 0, 10, 10));
        ctx.restore();
    });
    const PixelProbe probe(image, 4);
    VELBO_COMPARE_COLOR(probe.at(5, 5), QColor(128, 128, 255), 1);
    VELBO_COMPARE_COLOR(probe.at(0.3, 0.3), transparent, 0);
}

void TestCanvasContext::sourceInActsOnlyWhereShapeCovers_data()
{
    QTest::addColumn<bool>("underPathClip");
    QTest::addColumn<bool>("withAlpha");
    QTest::newRow("unclipped") << false << false;
    QTest::newRow("under a path clip") << true << false;
    QTest::newRow("with global alpha") << false << true;
}

// Pure source-in would also clear the destination wherever the source is empty. Here its effect is
// limited to the pixels that the shape covers.
void TestCanvasContext::sourceInActsOnlyWhereShapeCovers()
{
    QFETCH(bool, underPathClip);
    QFETCH(bool, withAlpha);
    // Red everywhere at alpha 0.5; then a source-in blue circle: blue at the
    // destination's alpha inside, the red untouched outside the circle.
    const QImage image = render(40, 40, 4, [&](Context &ctx) {
        ctx.setFillColor(Canvas::srgb(1, 0, 0, 0.5));
        ctx.fillRect(QRectF(0, 0, 10, 10));
        // Clipped after the red fill, so the red still covers the corners. The probe at (9.8, 9.8)
        // lies outside this circle and must keep its red.
        if (underPathClip)
            ctx.clip(Path::ellipse(QRectF(0, 0, 10, 10)));
        ctx.setBlendMode(BlendMode::SourceIn);
        if (withAlpha)
            ctx.setAlpha(0.5);
        ctx.setFillColor(Qt::blue);
        ctx.fillEllipse(QRectF(3, 3, 4, 4));
    });
    const PixelProbe probe(image, 4);
    // The source's alpha times the destination's: 1 * 0.5 gives 128, and with a global alpha of
    // 0.5 it is 0.25, or 64. Global alpha weakens the source; treating it as partial coverage
    // would let some red remain.
    VELBO_COMPARE_COLOR(probe.at(5, 5), QColor(0, 0, 255, withAlpha ? 64 : 128), 2);
    VELBO_COMPARE_COLOR(probe.at(1, 5), QColor(255, 0, 0, 128), 1);
    VELBO_COMPARE_COLOR(probe.at(3.1, 3.1), QColor(255, 0, 0, 128), 1); // in the circle's box, not in it
    VELBO_COMPARE_COLOR(probe.at(9.8, 9.8), QColor(255, 0, 0, 128), 1);
}

void TestCanvasContext::nightWashAndSilhouette()
{
    // The vehicle pictures' two uses: a source-atop wash over the whole
    // bitmap, and a source-in fill turning a drawn picture into its silhouette.
    QImage vehicle = render(20, 10, 1, [](Context &ctx) {
        ctx.setFillColor(Qt::yellow);
        ctx.fillRect(QRectF(2, 2, 10, 5));
    });
    const QColor wash = Canvas::srgb(0.02, 0.04, 0.10, 0.3);
    // Works on a copy, because the unwashed picture is needed again for the silhouette.
    QImage washed = vehicle;
    {
        // The block ends this Context before the pixels are read.
        Context ctx(washed, 1);
        ctx.setBlendMode(BlendMode::SourceAtop);
        ctx.setFillColor(wash);
        ctx.fillRect(QRectF(0, 0, 20, 10));
    }
    // A wash of alpha 0.3 over opaque yellow equals mixing 30 percent of the wash colour into it,
    // so red falls from 255 to about 180.
    VELBO_COMPARE_COLOR(washed.pixelColor(5, 5), Canvas::blended(Qt::yellow, 0.3, Canvas::srgb(0.02, 0.04, 0.10)), 2);
    VELBO_COMPARE_COLOR(washed.pixelColor(15, 5), transparent, 0);

    const QImage silhouette = render(20, 10, 1, [&](Context &ctx) {
        ctx.drawImage(vehicle, QRectF(0, 0, 20, 10));
        ctx.setBlendMode(BlendMode::SourceIn);
        ctx.setFillColor(wash);
        ctx.fillRect(QRectF(0, 0, 20, 10));
    });
    // The yellow disappears and only the wash is left: 0.02, 0.04 and 0.10 become 5, 10 and 26,
    // and alpha 0.3 becomes 77. Since the vehicle was opaque, source-in leaves the wash's own
    // alpha unchanged.
    VELBO_COMPARE_COLOR(silhouette.pixelColor(5, 5), QColor(5, 10, 26, 77), 2);
    VELBO_COMPARE_COLOR(silhouette.pixelColor(15, 5), transparent, 0);
}

void TestCanvasContext::drawImageIsUpright()
{
    QImage picture(2, 2, QImage::Format_ARGB32_Premultiplied);
    // The top row has one colour and the bottom row two, so a picture drawn upside down or flipped
    // left to right fails at least one probe.
    picture.setPixelColor(0, 0, Qt::red); // top row
    picture.setPixelColor(1, 0, Qt::red);
    picture.setPixelColor(0, 1, Qt::blue);
    picture.setPixelColor(1, 1, Qt::green);
    const QImage image = render(40, 40, 4, [&](Context &ctx) {
        // Each source pixel is stretched over 3 x 3 units. With smoothing on, colours would blend
        // at the borders and the exact comparisons would no longer be sound.
        ctx.setImageInterpolation(false);
        ctx.drawImage(picture, QRectF(2, 2, 6, 6));
    });
    const PixelProbe probe(image, 4);
    VELBO_COMPARE_COLOR(probe.at(3, 7), QColor(Qt::red), 0); // top half of the rect
    VELBO_COMPARE_COLOR(probe.at(7, 7), QColor(Qt::red), 0);
    VELBO_COMPARE_COLOR(probe.at(3, 3), QColor(Qt::blue), 0);
    VELBO_COMPARE_COLOR(probe.at(7, 3), QColor(Qt::green), 0);
    VELBO_COMPARE_COLOR(probe.at(1, 1), transparent, 0);
}

void TestCanvasContext::undoingTheTransformGivesPixels()
{
    // Metres at 13.2 points per metre at scale 2, mirrored: undoing the
    // transformation leaves y-up pixels of the bitmap.
    const QImage image = render(40, 20, 1, [](Context &ctx) {
        ctx.scale(2 * 13.2, 2 * 13.2);
        ctx.translate(40 / 26.4, 0);
        ctx.scale(-1, 1);
        ctx.translate(0.35, 0);
        // Concatenating the inverse cancels the scales, shifts and mirroring together, whatever
        // their order was.
        ctx.concat(ctx.ctm().inverted());
        // An identity matrix still draws y-up, as the filled rect shows by landing in image rows
        // 18 and 19. The flip to top-down rows is therefore not part of what ctm() returns.
        QCOMPARE(ctx.ctm(), QTransform());
        ctx.setFillColor(Qt::red);
        ctx.fillRect(QRectF(0, 0, 4, 2));
    });
    VELBO_COMPARE_COLOR(image.pixelColor(0, 19), QColor(Qt::red), 0);
    VELBO_COMPARE_COLOR(image.pixelColor(3, 18), QColor(Qt::red), 0);
    VELBO_COMPARE_COLOR(image.pixelColor(4, 19), transparent, 0);
}

void TestCanvasContext::nullImageIsHarmless()
{
    // Declared before the Context so that it outlives it.
    QImage none;
    Context ctx(none, 2);
    // The calls that follow go on regardless of this answer: drawing code need not check isValid()
    // first.
    QVERIFY(!ctx.isValid());
    ctx.save();
    ctx.clip(star({1, 1}, 1));
    ctx.setShadow({0, 0}, 5, Qt::white);
    ctx.beginTransparencyLayer();
    ctx.fillPath(star({1, 1}, 1));
    ctx.drawLinearGradient(Canvas::Gradient::panelShading(), {0, 1}, {0, 0});
    ctx.endTransparencyLayer();
    ctx.restore();
    // One restore more than there were saves, which must do nothing.
    ctx.restore();
    QVERIFY(none.isNull());
}

// Supplies main() with the application object. The moc file is included below it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCanvasContext)
#include "tst_canvas_context.moc"

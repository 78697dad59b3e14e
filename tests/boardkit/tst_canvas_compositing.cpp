#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"
#include "canvas/Gradient.h"
#include "canvas/Path.h"
#include "canvas/TextPainter.h"
#include "PixelProbe.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>
#include <functional>
#include <future>
#include <numbers>
#include <vector>

using Canvas::BlendMode;
using Canvas::Context;
using Canvas::LineCap;
using Canvas::LineJoin;
using Canvas::Path;

Q_DECLARE_METATYPE(Canvas::BlendMode)
Q_DECLARE_METATYPE(Canvas::LineCap)
Q_DECLARE_METATYPE(Canvas::LineJoin)
Q_DECLARE_METATYPE(std::function<void(Canvas::Context &)>)

namespace {

using Drawing = std::function<void(Context &)>;

QColor transparent()
{
    return QColor(0, 0, 0, 0);
}

QImage render(int w, int h, double scale, const Drawing &draw)
{
    QImage image = *Canvas::Bitmap::create(w, h);
    {
        Context ctx(image, scale);
        draw(ctx);
    }
    return image;
}

// The largest difference of any premultiplied component, over the pixels
// where `where` holds (all of them by default).
int worstDifference(const QImage &a, const QImage &b, const std::function<bool(int x, int y)> &where = {})
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (where && !where(x, y))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// A bit of everything a vehicle drawing does, at 13.2 pixels per metre:
// clipped body fills, seams and folds, a glazed pane, a shaded band, text.
void vehicleLike(Context &ctx)
{
    ctx.scale(13.2, 13.2);
    Path body;
    body.moveTo(0.3, 0.3);
    body.lineTo(0.3, 3.3);
    body.quadTo({0.3, 3.4}, {0.42, 3.4});
    body.lineTo(9.6, 3.4);
    body.lineTo(10.2, 0.3);
    body.close();
    ctx.save();
    ctx.clip(body);
    ctx.setFillColor(Canvas::rgb255(216, 18, 31));
    ctx.fillRect(QRectF(0, 0, 11, 3.5));
    ctx.setFillColor(Canvas::rgb255(16, 18, 22));
    ctx.fillRect(QRectF(0, 1.24, 11, 1.86));
    ctx.save();
    ctx.clipToRect(QRectF(0, 0.33, 11, 0.91));
    ctx.drawLinearGradient(Canvas::Gradient::panelShading(), {0, 1.24}, {0, 0.33});
    ctx.restore();
    const Path pane = Path::roundedRect(QRectF(1.1, 1.28, 1.2, 1.18), 0.04, Canvas::RadiusRule::PerAxis);
    ctx.setFillColor(Canvas::rgb255(29, 37, 48));
    ctx.fillPath(pane);
    ctx.save();
    ctx.clip(pane);
    ctx.drawLinearGradient({{0, Canvas::srgb(0.62, 0.74, 0.86, 0.3)}, {1, Canvas::srgb(0.62, 0.74, 0.86, 0)}},
                           {0, 2.46}, {0, 1.7});
    const QPointF glint[] = {{1.3, 1.28}, {1.45, 1.28}, {1.85, 2.46}, {1.7, 2.46}};
    ctx.setFillColor(Canvas::white(1, 0.07));
    ctx.fillPath(Path::polygon(glint));
    ctx.restore();
    ctx.restore();
    ctx.setStrokeColor(Canvas::white(0, 0.55));
    ctx.setLineWidth(0.025);
    ctx.strokePath(body);
    ctx.setStrokeColor(Canvas::rgb255(130, 134, 140));
    ctx.setLineWidth(0.012);
    for (int i = 0; i < 8; ++i)
        ctx.strokeLine({10.3 + 0.045 * i, 0.5}, {10.3 + 0.045 * i, 3.3});
    ctx.setStrokeColor(Canvas::white(0, 0.5));
    ctx.setLineWidth(0.018);
    ctx.strokeRect(QRectF(3.1, 0.3, 0.62, 2.32));
    Canvas::paintCentredText(ctx, QStringLiteral("22  Sídliště Řepy"), Canvas::FontWeight::Heavy,
                             Canvas::rgb255(255, 138, 31), {5.5, 2.34}, 0.0085, 3.0, false);
}

QImage vehicleLikePicture()
{
    return render(150, 50, 1, vehicleLike);
}

} // namespace

class TestCanvasCompositing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clipEdgeIsCoveredOnce();
    void blendModesUnderAClipActOnTheDestination_data();
    void blendModesUnderAClipActOnTheDestination();
    void nestedClipsCoverEachEdgeOnce();
    void layersAndShadowsUnderAPathClip();
    void uprightStrokesHaveExactAreas_data();
    void uprightStrokesHaveExactAreas();
    void ownPaintingMatchesQPainter_data();
    void ownPaintingMatchesQPainter();
    void keptShapesPaintAsFreshOnes();
    void workersShareKeptShapes();
};

void TestCanvasCompositing::clipEdgeIsCoveredOnce()
{
    // Two opaque fills under one antialiased clip: the clip's edge pixels
    // take the clip's coverage once, not once per fill (which would thicken
    // and darken every clipped body panel's outline).
    const auto draw = [](bool twice) {
        return render(40, 40, 4, [&](Context &ctx) {
            ctx.clip(Path::ellipse(QRectF(1, 1, 8, 8)));
            if (twice) {
                ctx.setFillColor(Qt::red);
                ctx.fillRect(QRectF(0, 0, 10, 10));
            }
            ctx.setFillColor(Qt::blue);
            ctx.fillRect(QRectF(0, 0, 10, 10));
        });
    };
    const QImage once = draw(false);
    QCOMPARE(worstDifference(draw(true), once), 0);
    int partial = 0;
    for (int y = 0; y < once.height(); ++y) {
        for (int x = 0; x < once.width(); ++x)
            partial += qAlpha(once.pixel(x, y)) > 20 && qAlpha(once.pixel(x, y)) < 235;
    }
    QVERIFY(partial > 10);
}

void TestCanvasCompositing::blendModesUnderAClipActOnTheDestination_data()
{
    QTest::addColumn<BlendMode>("mode");
    QTest::newRow("multiply") << BlendMode::Multiply;
    QTest::newRow("screen") << BlendMode::Screen;
    QTest::newRow("source in") << BlendMode::SourceIn;
    QTest::newRow("source atop") << BlendMode::SourceAtop;
    QTest::newRow("destination over") << BlendMode::DestinationOver;
    QTest::newRow("destination in") << BlendMode::DestinationIn;
    QTest::newRow("destination out") << BlendMode::DestinationOut;
    QTest::newRow("copy") << BlendMode::Copy;
    QTest::newRow("clear") << BlendMode::Clear;
}

void TestCanvasCompositing::blendModesUnderAClipActOnTheDestination()
{
    QFETCH(BlendMode, mode);
    // A destination with some of everything: half-transparent red, an opaque
    // green disc and bare pixels; then a translucent blue square in the mode,
    // under an elliptic clip (or none). Deep inside the clip the result is
    // the unclipped one; well outside it, the destination is untouched.
    const auto draw = [&](bool clipped, bool square) {
        return render(48, 40, 4, [&](Context &ctx) {
            ctx.setFillColor(Canvas::srgb(1, 0, 0, 0.5));
            ctx.fillRect(QRectF(0, 0, 8, 10));
            ctx.setFillColor(Qt::green);
            ctx.fillEllipse(QRectF(4, 3, 5, 5));
            if (clipped)
                ctx.clip(Path::ellipse(QRectF(2, 1, 8, 8)));
            if (!square)
                return;
            ctx.setBlendMode(mode);
            ctx.setFillColor(Canvas::srgb(0, 0, 1, 0.75));
            ctx.fillRect(QRectF(1.3, 2.2, 9, 5.1));
        });
    };
    // In device pixels: the clip's centre (24, 20), radii 16 by 16.
    const auto distance = [](int x, int y) { return std::hypot(x + 0.5 - 24, y + 0.5 - 20); };
    const QImage result = draw(true, true);
    QCOMPARE(worstDifference(result, draw(false, true), [&](int x, int y) { return distance(x, y) < 14.5; }), 0);
    QCOMPARE(worstDifference(result, draw(false, false), [&](int x, int y) { return distance(x, y) > 17.5; }), 0);
}

void TestCanvasCompositing::nestedClipsCoverEachEdgeOnce()
{
    // An outer clip whose right edge halves column 12 and an inner one whose
    // upper edge halves row 10: a pixel on one edge is half covered, the
    // corner pixel on both a quarter. (Masking with the outer clip again
    // inside the inner one would leave an eighth there.)
    const QImage image = render(20, 20, 1, [](Context &ctx) {
        ctx.clipToRect(QRectF(0, 0, 12.5, 20));
        ctx.clipToRect(QRectF(0, 0, 20, 9.5));
        ctx.setFillColor(Qt::black);
        ctx.fillRect(QRectF(0, 0, 20, 20));
    });
    QVERIFY(std::abs(qAlpha(image.pixel(5, 10)) - 128) <= 2);
    QVERIFY(std::abs(qAlpha(image.pixel(12, 15)) - 128) <= 2);
    QVERIFY(std::abs(qAlpha(image.pixel(12, 10)) - 64) <= 2);
    QCOMPARE(qAlpha(image.pixel(5, 15)), 255);
    QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
    QCOMPARE(qAlpha(image.pixel(15, 15)), 0);
}

void TestCanvasCompositing::layersAndShadowsUnderAPathClip()
{
    // A half-transparent layer with a shadowed square, under an elliptic
    // clip, ended explicitly or by a restore that reaches below it: the same
    // picture, the square and its shadow cut by the ellipse.
    const auto draw = [](bool restoreEndsLayer) {
        return render(60, 40, 4, [&](Context &ctx) {
            ctx.save();
            ctx.clip(Path::ellipse(QRectF(1, 1, 12, 8)));
            ctx.setAlpha(0.5);
            ctx.setShadow({-16, 0}, 0, Qt::blue);
            ctx.beginTransparencyLayer();
            ctx.setFillColor(Qt::red);
            ctx.fillRect(QRectF(6, 2, 6, 6));
            if (!restoreEndsLayer)
                ctx.endTransparencyLayer();
            ctx.restore();
            QCOMPARE(ctx.saveDepth(), 0);
            ctx.setFillColor(Qt::green);
            ctx.fillRect(QRectF(0, 9.5, 15, 0.5)); // after the clip: unclipped
        });
    };
    const QImage image = draw(false);
    QCOMPARE(draw(true), image);
    const PixelProbe probe(image, 4);
    VELBO_COMPARE_COLOR(probe.at(9, 5), QColor(255, 0, 0, 128), 2); // the square
    VELBO_COMPARE_COLOR(probe.at(3, 5), QColor(0, 0, 255, 128), 2); // its shadow, 4 units left
    VELBO_COMPARE_COLOR(probe.at(11.8, 7.8), transparent(), 0);     // square, outside the ellipse
    VELBO_COMPARE_COLOR(probe.at(2.2, 7.8), transparent(), 0);      // shadow, outside the ellipse
    VELBO_COMPARE_COLOR(probe.at(14, 9.8), QColor(Qt::green), 0);
    // Where the ellipse's edge crosses the shadow, a pixel is partly covered.
    int partial = 0;
    for (int y = 0; y < 20; ++y) {
        const int a = qAlpha(image.pixel(9, y));
        partial += a > 5 && a < 100;
    }
    QVERIFY(partial >= 1);
}

void TestCanvasCompositing::uprightStrokesHaveExactAreas_data()
{
    QTest::addColumn<bool>("rectangle");
    QTest::addColumn<LineCap>("cap");
    QTest::addColumn<LineJoin>("join");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("thin line, butt") << false << LineCap::Butt << LineJoin::Round << 0.32 << false;
    QTest::newRow("thin line, round") << false << LineCap::Round << LineJoin::Round << 0.32 << false;
    QTest::newRow("thin line, square") << false << LineCap::Square << LineJoin::Round << 0.32 << true;
    QTest::newRow("wide line, round") << false << LineCap::Round << LineJoin::Round << 3.3 << false;
    QTest::newRow("wide line, round, mirrored") << false << LineCap::Round << LineJoin::Round << 3.3 << true;
    QTest::newRow("wide line, square") << false << LineCap::Square << LineJoin::Round << 2.7 << false;
    QTest::newRow("thin frame, round") << true << LineCap::Round << LineJoin::Round << 0.47 << false;
    QTest::newRow("wide frame, round") << true << LineCap::Round << LineJoin::Round << 2.9 << true;
    QTest::newRow("wide frame, miter") << true << LineCap::Round << LineJoin::Miter << 2.9 << false;
}

void TestCanvasCompositing::uprightStrokesHaveExactAreas()
{
    QFETCH(bool, rectangle);
    QFETCH(LineCap, cap);
    QFETCH(LineJoin, join);
    QFETCH(double, width);
    QFETCH(bool, mirrored);
    // A vertical line (or a rectangle's outline) off the pixel grid, in
    // pixels, y up; compared with its area measured by 64 x 64 samples a pixel.
    constexpr int size = 24;
    const QPointF a(7.37, 5.21), b(7.37, 17.6);
    const QRectF frame(QPointF(5.63, 4.29), QPointF(17.71, 18.46));
    const QImage image = render(size, size, 1, [&](Context &ctx) {
        if (mirrored) {
            ctx.translate(size, 0);
            ctx.scale(-1, 1);
        }
        ctx.setStrokeColor(Qt::black);
        ctx.setLineWidth(width);
        ctx.setLineCap(cap);
        ctx.setLineJoin(join);
        if (rectangle)
            ctx.strokeRect(frame);
        else
            ctx.strokeLine(a, b);
    });
    const double h = width / 2;
    const auto inside = [&](double x, double y) {
        if (mirrored)
            x = size - x;
        if (rectangle) {
            const bool outer =
                x >= frame.left() - h && x <= frame.right() + h && y >= frame.top() - h && y <= frame.bottom() + h;
            const bool hole =
                x > frame.left() + h && x < frame.right() - h && y > frame.top() + h && y < frame.bottom() - h;
            if (!outer || hole)
                return false;
            if (join == LineJoin::Miter)
                return true;
            // Round joins: within h of the outline.
            const double dx = std::max({frame.left() - x, 0.0, x - frame.right()});
            const double dy = std::max({frame.top() - y, 0.0, y - frame.bottom()});
            return dx * dx + dy * dy <= h * h;
        }
        const double across = std::abs(x - a.x());
        if (across > h)
            return false;
        const double beyond = std::max({a.y() - y, 0.0, y - b.y()});
        switch (cap) {
        case LineCap::Butt:
            return beyond == 0;
        case LineCap::Square:
            return beyond <= h;
        case LineCap::Round:
            return beyond * beyond + across * across <= h * h;
        }
        return false;
    };
    constexpr int samples = 64;
    int worst = 0;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            const double top = size - py; // y up
            int in = 0;
            for (int j = 0; j < samples; ++j) {
                for (int i = 0; i < samples; ++i)
                    in += inside(px + (i + 0.5) / samples, top - (j + 0.5) / samples);
            }
            const int expected = int(std::lround(255.0 * in / (samples * samples)));
            worst = std::max(worst, std::abs(qAlpha(image.pixel(px, py)) - expected));
        }
    }
    QVERIFY2(worst <= 4, qPrintable(QString::number(worst)));
}

void TestCanvasCompositing::ownPaintingMatchesQPainter_data()
{
    // Painting onto bare pixels, destination-over gives the same picture as
    // source-over but is left to QPainter; source-over is painted by the
    // layer itself (kept shapes, rectangles, gradient strips).
    QTest::addColumn<Drawing>("draw");
    QTest::newRow("ellipse") << Drawing([](Context &ctx) {
        ctx.setFillColor(Canvas::srgb(0.2, 0.4, 0.9, 0.8));
        ctx.fillEllipse(QRectF(1.13, 0.71, 6.3, 4.4));
    });
    QTest::newRow("rounded rectangle, global alpha") << Drawing([](Context &ctx) {
        ctx.setAlpha(0.6);
        ctx.setFillColor(Qt::red);
        ctx.fillPath(Path::roundedRect(QRectF(0.7, 0.9, 7.1, 3.3), 0.8, Canvas::RadiusRule::Uniform));
    });
    QTest::newRow("rectangles") << Drawing([](Context &ctx) {
        const QRectF rects[] = {{0.3, 0.35, 2.1, 4.2}, {1.9, 1.15, 5.3, 0.9}};
        ctx.setFillColor(Canvas::srgb(0, 0.6, 0.3, 0.7));
        ctx.fillRects(rects);
    });
    QTest::newRow("curved stroke") << Drawing([](Context &ctx) {
        Path bow;
        bow.moveTo(0.5, 0.5);
        bow.quadTo({1, 4.5}, {4, 4.2});
        bow.cubicTo({6, 4}, {7, 1}, {8, 0.6});
        ctx.setStrokeColor(Qt::darkBlue);
        ctx.setLineWidth(0.37);
        ctx.strokePath(bow);
    });
    QTest::newRow("vertical gradient") << Drawing([](Context &ctx) {
        ctx.drawLinearGradient(Canvas::Gradient::panelShading(), {0, 4.6}, {0, 0.3});
    });
    QTest::newRow("horizontal gradient") << Drawing([](Context &ctx) {
        ctx.drawLinearGradient(Canvas::Gradient{{0, Qt::red}, {0.4, QColor(0, 0, 255, 90)}, {1, Qt::yellow}}, {0.7, 0},
                               {7.9, 0});
    });
    QTest::newRow("text") << Drawing([](Context &ctx) {
        Canvas::paintCentredText(ctx, QStringLiteral("Řepy 22"), Canvas::FontWeight::Bold, Qt::black, {4, 2.5}, 0.06,
                                 std::nullopt, false);
    });
}

void TestCanvasCompositing::ownPaintingMatchesQPainter()
{
    QFETCH(Drawing, draw);
    const auto picture = [&](BlendMode mode) {
        return render(90, 54, 10.6, [&](Context &ctx) {
            ctx.setBlendMode(mode);
            draw(ctx);
        });
    };
    const QImage own = picture(BlendMode::Normal);
    QVERIFY(worstDifference(own, *Canvas::Bitmap::create(90, 54)) > 0);
    const int worst = worstDifference(own, picture(BlendMode::DestinationOver));
    QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
}

void TestCanvasCompositing::keptShapesPaintAsFreshOnes()
{
    Context::clearCaches();
    const QImage fresh = vehicleLikePicture();
    QCOMPARE(vehicleLikePicture(), fresh);

    // Shapes first drawn under a narrow clip, mirrored and in a layer are
    // kept whole: drawn again plainly they are the same as when fresh.
    Context::clearCaches();
    render(150, 50, 1, [](Context &ctx) {
        ctx.clipToRect(QRectF(40, 10, 20.5, 20));
        vehicleLike(ctx);
    });
    render(150, 50, 1, [](Context &ctx) {
        ctx.beginTransparencyLayer();
        vehicleLike(ctx);
        ctx.endTransparencyLayer();
    });
    render(150, 50, 1, [](Context &ctx) {
        ctx.translate(150, 0);
        ctx.scale(-1, 1);
        vehicleLike(ctx);
    });
    QCOMPARE(vehicleLikePicture(), fresh);
}

void TestCanvasCompositing::workersShareKeptShapes()
{
    // Pictures are drawn on workers, several at once, sharing what the
    // layer keeps; every one comes out as drawn alone.
    Context::clearCaches();
    const QImage alone = vehicleLikePicture();
    Context::clearCaches();
    std::vector<std::future<QImage>> workers;
    for (int i = 0; i < 6; ++i)
        workers.push_back(std::async(std::launch::async, vehicleLikePicture));
    for (std::future<QImage> &w : workers)
        QCOMPARE(w.get(), alone);
}

QTEST_MAIN(TestCanvasCompositing)
#include "tst_canvas_compositing.moc"

// The overlay's sprites and the window that paints them, offscreen: what each
// change reports for repainting, the order and placement of what is painted,
// fades on a fake clock, and the window's contents, snapshot, mouse and cut.

#include "FakeClock.h"
#include "FakeWindowShaper.h"
#include "OverlayScene.h"
#include "OverlayWindow.h"
#include "PixelProbe.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>

using Layer = OverlayScene::Layer;
using Change = std::function<void(Layer &)>;
// Needed for the data tables' columns. With Change among them a row can carry the edit itself, as
// a function on the layer.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(OverlayScene::Layer)
Q_DECLARE_METATYPE(std::optional<QColor>)
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

const QColor red(220, 30, 40);
const QColor green(30, 200, 60);
const QColor blue(40, 60, 230);
const QColor clear(0, 0, 0, 0);

// A picture of `size` points at `dpr` pixels per point, in one colour.
QImage solid(QSizeF size, QColor colour, double dpr = 1)
{
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    // With the ratio set, painting treats the picture as `size` points however many pixels it has:
    // 8 × 4 points at 2 are 16 × 8 pixels.
    image.setDevicePixelRatio(dpr);
    return image;
}

// Left half `left`, right half `right`.
QImage halves(QSizeF size, QColor left, QColor right, double dpr = 1)
{
    QImage image = solid(size, right, dpr);
    QPainter p(&image);
    // In points, not pixels: a painter on an image with a device pixel ratio scales by it.
    p.fillRect(QRectF(0, 0, size.width() / 2, size.height()), left);
    return image;
}

// With the default anchor and scale, `position` is the lower-left corner, y up.
Layer sprite(QPointF position, QSizeF size, QColor colour, double z = 0)
{
    Layer l;
    l.bounds = size;
    l.position = position;
    l.image = solid(size, colour);
    l.z = z;
    return l;
}

// The scene painted over `size` points at `dpr`, every z.
QImage render(const OverlayScene &scene, QSize size, double dpr = 1)
{
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    // The scene counts y upwards and the painter downwards, so paint() is given the height to turn
    // one into the other. The last two arguments bound the z painted, far beyond the values used
    // here.
    scene.paint(p, QRectF(QPointF(0, 0), size), size.height(), -1e9, 1e9);
    return image;
}

QRectF lastArea(const QSignalSpy &spy)
{
    // The area is the signal's first argument. Without a report the result is an empty rectangle,
    // as last() must not be called on an empty list.
    return spy.isEmpty() ? QRectF() : spy.last().at(0).toRectF();
}

} // namespace

// The first group of slots drives a bare scene on a fake clock, the second a window through
// WindowRig. Qt Test runs a slot once for each row of the slot named like it with `_data` added.
class TestOverlayScene : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modifyReports_data();
    void modifyReports();
    void addAndRemoveReportWhenVisible();
    void paintsByZThenInsertion();
    void scaleOneLandsOnWholePixels_data();
    void scaleOneLandsOnWholePixels();
    void anchorAndScalePlace();
    void pictureHangsOutsideItsBox();
    void fillShadowPictureOrder();
    void fadeReachesTarget();
    void replacedFadeCallsFirstDone();
    void fadeEndsAtOnce_data();
    void fadeEndsAtOnce();
    void removalEndsFade();
    void noCallbackAfterSceneGone();

    void windowPaintsAroundBoard();
    void boardShadowGrowsWithZoom();
    void snapshot_data();
    void snapshot();
    void windowRepaintsChangedArea();
    void acceptsMouse();
    void cutWithoutCompositor();
    void rootOpacityAndCursor();
};

// Each row starts from one layer and applies one change. An area means exactly one report with
// that rectangle, y up; no value means no report at all.
void TestOverlayScene::modifyReports_data()
{
    QTest::addColumn<Layer>("start");
    QTest::addColumn<Change>("change");
    QTest::addColumn<std::optional<QRectF>>("area");

    const Layer base = sprite(QPointF(100, 50), QSizeF(40, 20), red);
    Layer hidden = base;
    hidden.hidden = true;
    Layer transparent = base;
    transparent.opacity = 0;
    // An image of its own with the same content, so its cache key differs from that of the base's
    // picture.
    const QImage other = solid(QSizeF(40, 20), red);

    // One rectangle around the old and the new place: x 100 to 140 and 102 to 142, y 50 to 70 and
    // 53 to 73, together 42 × 23.
    QTest::newRow("move") << base << Change([](Layer &l) { l.position += QPointF(2, 3); })
                          << std::optional<QRectF>(QRectF(100, 50, 42, 23));
    QTest::newRow("hide") << base << Change([](Layer &l) { l.hidden = true; })
                          << std::optional<QRectF>(QRectF(100, 50, 40, 20));
    QTest::newRow("show") << hidden << Change([](Layer &l) { l.hidden = false; })
                          << std::optional<QRectF>(QRectF(100, 50, 40, 20));
    QTest::newRow("opacity") << base << Change([](Layer &l) { l.opacity = 0.5; })
                             << std::optional<QRectF>(QRectF(100, 50, 40, 20));
    QTest::newRow("fade in from nothing")
        << transparent << Change([](Layer &l) { l.opacity = 0.2; }) << std::optional<QRectF>(QRectF(100, 50, 40, 20));
    // Same pixels, but another picture: compared by key, not by content.
    QTest::newRow("another picture") << base << Change([other](Layer &l) { l.image = other; })
                                     << std::optional<QRectF>(QRectF(100, 50, 40, 20));
    QTest::newRow("z") << base << Change([](Layer &l) { l.z = 3; }) << std::optional<QRectF>(QRectF(100, 50, 40, 20));
    // The shadow lies at (100 - 5, 50 - 8) and is 50 × 30, which holds the sprite as well. Its
    // pixels are all transparent: the report goes by rectangles, not by what can be seen in them.
    QTest::newRow("shadow added") << base << Change([](Layer &l) {
        l.shadow = OverlayScene::Shadow{solid(QSizeF(50, 30), clear), QPointF(-5, -8)};
    }) << std::optional<QRectF>(QRectF(95, 42, 50, 30));

    QTest::newRow("nothing") << base << Change([](Layer &) {}) << std::optional<QRectF>();
    // A copied QImage shares its data and keeps its key, so setting it again counts as no change.
    QTest::newRow("same picture again") << base << Change([](Layer &l) { l.image = QImage(l.image); })
                                        << std::optional<QRectF>();
    // Not visible before or after, so there is nothing to repaint.
    QTest::newRow("hidden sprite moves") << hidden << Change([](Layer &l) { l.position += QPointF(5, 0); })
                                         << std::optional<QRectF>();
    QTest::newRow("transparent sprite moves")
        << transparent << Change([](Layer &l) { l.position += QPointF(5, 0); }) << std::optional<QRectF>();
}

void TestOverlayScene::modifyReports()
{
    QFETCH(Layer, start);
    QFETCH(Change, change);
    QFETCH(std::optional<QRectF>, area);
    FakeClock clock;
    OverlayScene scene(clock);
    const auto id = scene.add(start);
    // Made after the sprite was added, so that the report of the adding isn't counted.
    QSignalSpy spy(&scene, &OverlayScene::changed);
    scene.modify(id, change);
    if (!area) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastArea(spy), *area);
}

void TestOverlayScene::addAndRemoveReportWhenVisible()
{
    FakeClock clock;
    OverlayScene scene(clock);
    QSignalSpy spy(&scene, &OverlayScene::changed);
    Layer shown = sprite(QPointF(10, 20), QSizeF(30, 10), red);
    // Reaches from (10 - 5, 20 - 6) over 40 × 20 points and so holds the sprite's own 30 × 10.
    shown.shadow = OverlayScene::Shadow{solid(QSizeF(40, 20), clear), QPointF(-5, -6)};
    Layer hidden = sprite(QPointF(300, 20), QSizeF(30, 10), red);
    hidden.hidden = true;

    const auto a = scene.add(shown);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastArea(spy), QRectF(5, 14, 40, 20)); // the shadow reaches furthest
    // A hidden sprite joins the scene in silence; its removal below is silent too.
    const auto b = scene.add(hidden);
    QCOMPARE(spy.count(), 1);
    QVERIFY(scene.contains(a) && scene.contains(b));

    scene.remove(b);
    QCOMPARE(spy.count(), 1);
    scene.remove(a);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(lastArea(spy), QRectF(5, 14, 40, 20));
    QVERIFY(!scene.contains(a));
    // Gone: nothing to change, nothing to report.
    scene.remove(a);
    // An id the scene no longer knows is ignored, and asking for it gives an empty frame and a
    // layer without a picture. Callers may hold on to an id after its sprite has gone.
    scene.modify(a, [](Layer &l) { l.position = QPointF(); });
    QCOMPARE(spy.count(), 2);
    QCOMPARE(scene.frame(a), QRectF());
    QCOMPARE(scene.layer(a).image, QImage());
}

void TestOverlayScene::paintsByZThenInsertion()
{
    FakeClock clock;
    OverlayScene scene(clock);
    const auto r = scene.add(sprite(QPointF(10, 10), QSizeF(30, 30), red, 5));
    const auto g = scene.add(sprite(QPointF(20, 20), QSizeF(30, 30), green, 1));
    scene.add(sprite(QPointF(30, 30), QSizeF(30, 30), blue, 5));
    {
        const PixelProbe probe(render(scene, QSize(100, 100)), 1);
        // Green is lowest though added before blue; blue, added after red at
        // the same z, covers it.
        VELBO_COMPARE_COLOR(probe.at(25, 25), red, 0);
        // All three sprites cover (35, 35), so the topmost shows. Red and green share (25, 25),
        // and green is alone at (45, 25).
        VELBO_COMPARE_COLOR(probe.at(35, 35), blue, 0);
        VELBO_COMPARE_COLOR(probe.at(45, 25), green, 0);
    }
    scene.modify(g, [](Layer &l) { l.z = 20; });
    scene.modify(r, [](Layer &l) { l.z = 6; });
    const PixelProbe probe(render(scene, QSize(100, 100)), 1);
    // Now green has z 20, red 6 and blue 5. Green wins where all three meet; the other two points
    // each lie in one sprite only, so nothing else has moved.
    VELBO_COMPARE_COLOR(probe.at(35, 35), green, 0);
    VELBO_COMPARE_COLOR(probe.at(15, 35), red, 0);
    VELBO_COMPARE_COLOR(probe.at(55, 55), blue, 0);
}

// At scale 1 a sprite's corner goes to the nearest device pixel, not the nearest point, so the
// same position can land differently at another ratio.
void TestOverlayScene::scaleOneLandsOnWholePixels_data()
{
    QTest::addColumn<double>("dpr");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QPointF>("firstPixel"); // device pixel of the lower-left corner, y up

    QTest::newRow("1x, just past a pixel") << 1.0 << QPointF(10.3, 20.2) << QPointF(10, 20);
    QTest::newRow("1x, more than half") << 1.0 << QPointF(10.6, 20.7) << QPointF(11, 21);
    // 10.3 × 2 = 20.6 rounds to 21, and 20.2 × 2 = 40.4 to 40. Rounding to points first would have
    // given 20 and 40.
    QTest::newRow("2x") << 2.0 << QPointF(10.3, 20.2) << QPointF(21, 40);
    QTest::newRow("2x, on a half point") << 2.0 << QPointF(10.5, 20.5) << QPointF(21, 41);
}

void TestOverlayScene::scaleOneLandsOnWholePixels()
{
    QFETCH(double, dpr);
    QFETCH(QPointF, position);
    QFETCH(QPointF, firstPixel);
    FakeClock clock;
    OverlayScene scene(clock);
    Layer l;
    l.bounds = QSizeF(8, 4);
    l.position = position;
    // Made at the ratio it is painted at, so one pixel of the picture matches one of the target
    // and no scaling is needed.
    l.image = halves(l.bounds, red, blue, dpr);
    scene.add(l);
    const QImage image = render(scene, QSize(40, 40), dpr);

    // Copied pixel for pixel: every pixel is wholly one colour or empty.
    int covered = 0;
    // Smoothing or a place between pixels would leave blends of red, blue and nothing along the
    // edges; any such pixel fails here.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            QVERIFY2(c.alpha() == 0 || c == red || c == blue, qPrintable(PixelProbe::describe(c)));
            covered += c.alpha() > 0;
        }
    }
    // 32 pixels at 1x and 128 at 2x: none lost and none painted twice as wide by the rounding.
    QCOMPARE(covered, int(8 * 4 * dpr * dpr));
    // Its lower-left pixel where the position rounds to.
    const PixelProbe probe(image, 1);
    // The probe has scale 1 on this image, so it counts device pixels, y up, and the half hits a
    // pixel's middle. One pixel to the left or below has to be empty, which pins the corner
    // exactly.
    VELBO_COMPARE_COLOR(probe.at(firstPixel.x() + 0.5, firstPixel.y() + 0.5), red, 0);
    VELBO_COMPARE_COLOR(probe.at(firstPixel.x() - 0.5, firstPixel.y() + 0.5), clear, 0);
    VELBO_COMPARE_COLOR(probe.at(firstPixel.x() + 0.5, firstPixel.y() - 0.5), clear, 0);
    // The last pixel of the opposite corner; being blue, it shows that the picture isn't mirrored
    // either.
    VELBO_COMPARE_COLOR(probe.at(firstPixel.x() + 8 * dpr - 0.5, firstPixel.y() + 4 * dpr - 0.5), blue, 0);
}

void TestOverlayScene::anchorAndScalePlace()
{
    FakeClock clock;
    OverlayScene scene(clock);
    Layer l;
    l.bounds = QSizeF(20, 10);
    // The anchor is a fraction of the box, from its lower-left corner, and `position` is where
    // that point goes. Scaling leaves it in place: 20 × 10 doubled is 40 × 20, centred on x 100
    // and standing on y 50.
    l.anchor = QPointF(0.5, 0);
    l.position = QPointF(100, 50);
    l.scale = 2;
    l.image = halves(l.bounds, red, blue, 2);
    const auto id = scene.add(l);
    // Grown about the middle of its bottom edge.
    QCOMPARE(scene.frame(id), QRectF(80, 50, 40, 20));
    QCOMPARE(OverlayScene::paintedRect(l), QRectF(80, 50, 40, 20));

    const PixelProbe probe(render(scene, QSize(200, 100), 2), 2);
    // The colours meet at x 100. The four probes after these lie half a point outside each edge,
    // so a box one point too large would fail.
    VELBO_COMPARE_COLOR(probe.at(81, 51), red, 0);
    VELBO_COMPARE_COLOR(probe.at(99, 69), red, 0);
    VELBO_COMPARE_COLOR(probe.at(101, 51), blue, 0);
    VELBO_COMPARE_COLOR(probe.at(119, 69), blue, 0);
    VELBO_COMPARE_COLOR(probe.at(79.5, 60), clear, 0);
    VELBO_COMPARE_COLOR(probe.at(120.5, 60), clear, 0);
    VELBO_COMPARE_COLOR(probe.at(100, 49.5), clear, 0);
    VELBO_COMPARE_COLOR(probe.at(100, 70.5), clear, 0);

    // Anchored at its top-right corner instead.
    scene.modify(id, [](Layer &s) { s.anchor = QPointF(1, 1); });
    // The top-right corner is now at (100, 50), so the box starts at (100 - 40, 50 - 20).
    QCOMPARE(scene.frame(id), QRectF(60, 30, 40, 20));
}

void TestOverlayScene::pictureHangsOutsideItsBox()
{
    FakeClock clock;
    OverlayScene scene(clock);
    // A sign: a 20 × 10 box with a detail 4 points to its right, 6 high.
    Layer l;
    l.bounds = QSizeF(20, 10);
    l.anchor = QPointF(0.5, 0);
    l.position = QPointF(50, 30);
    // Counts from the box's lower-left corner and may be larger than the box. The anchor still
    // goes by the box: 50 - 20 / 2 = 40, not by the 34 points of the picture.
    l.imageRect = QRectF(0, 0, 34, 10);
    QImage picture = solid(QSizeF(34, 10), clear);
    {
        QPainter p(&picture);
        p.fillRect(QRectF(0, 0, 20, 10), red);
        p.fillRect(QRectF(24, 2, 10, 6), blue);
    }
    l.image = picture;
    const auto id = scene.add(l);
    QCOMPARE(scene.frame(id), QRectF(40, 30, 20, 10));
    // frame() gives the box alone, paintedRect() all that is painted. Use the latter for
    // repainting, or the detail would leave traces behind.
    QCOMPARE(OverlayScene::paintedRect(l), QRectF(40, 30, 34, 10));

    const PixelProbe probe(render(scene, QSize(100, 60)), 1);
    VELBO_COMPARE_COLOR(probe.at(45, 35), red, 0);
    VELBO_COMPARE_COLOR(probe.at(69, 35), blue, 0);
    // In the gap between the box's end at 60 and the detail's start at 64: the picture isn't
    // stretched and its transparent part stays so.
    VELBO_COMPARE_COLOR(probe.at(62, 35), clear, 0);

    // Moving it repaints the part outside the box too.
    QSignalSpy spy(&scene, &OverlayScene::changed);
    scene.modify(id, [](Layer &s) { s.position.rx() += 10; });
    // The old place spans x 40 to 74 and the new one 50 to 84, 44 points together.
    QCOMPARE(lastArea(spy), QRectF(40, 30, 44, 10));
}

void TestOverlayScene::fillShadowPictureOrder()
{
    FakeClock clock;
    OverlayScene scene(clock);
    Layer l;
    l.bounds = QSizeF(40, 20);
    l.position = QPointF(10, 10);
    l.fill = green;
    // The shadow's offset counts from the picture, not from the box: the picture starts at (20,
    // 20), so the shadow starts at (24, 17).
    l.imageRect = QRectF(10, 10, 10, 5);
    l.image = solid(QSizeF(10, 5), red);
    // Half-transparent black, 4 points right and 3 down of the picture.
    l.shadow = OverlayScene::Shadow{solid(QSizeF(10, 5), QColor(0, 0, 0, 128)), QPointF(4, -3)};
    scene.add(l);
    const PixelProbe probe(render(scene, QSize(60, 40)), 1);
    VELBO_COMPARE_COLOR(probe.at(12, 12), green, 0);
    VELBO_COMPARE_COLOR(probe.at(22, 22), red, 0);                   // picture over the shadow
    // Black at 128 of 255 leaves about half of the green (30, 200, 60); the tolerance of 2 takes
    // up rounding in the blending.
    VELBO_COMPARE_COLOR(probe.at(32, 18.5), QColor(15, 100, 30), 2); // shadow over the fill
}

void TestOverlayScene::fadeReachesTarget()
{
    FakeClock clock;
    OverlayScene scene(clock);
    const auto id = scene.add(sprite(QPointF(0, 0), QSizeF(10, 10), red));
    QSignalSpy spy(&scene, &OverlayScene::changed);
    int done = 0;
    scene.animateOpacity(id, 0, 0.4, [&done] { ++done; });
    // The target is known as soon as the fade is asked for, while the opacity itself waits for the
    // clock. Ask for the target to learn where a sprite is heading.
    QCOMPARE(scene.targetOpacity(id), 0.0);
    QCOMPARE(scene.layer(id).opacity, 1.0);
    QCOMPARE(clock.pendingTimers(), 1);

    clock.advance(std::chrono::milliseconds(200));
    // Half the time gives about half the opacity. The tolerance is there because the value moves
    // in steps and the last one may lie a little before 200 ms.
    QVERIFY2(std::abs(scene.layer(id).opacity - 0.5) < 0.05, qPrintable(QString::number(scene.layer(id).opacity)));
    QVERIFY(spy.count() >= 10); // repainted as it goes
    QCOMPARE(done, 0);

    clock.advance(std::chrono::milliseconds(200));
    // Compared exactly: the end sets the target itself, not the last value worked out on the way.
    QCOMPARE(scene.layer(id).opacity, 0.0);
    QCOMPARE(done, 1);
    // The timer runs only while something fades.
    QVERIFY(!scene.isAnimating());
    QCOMPARE(clock.pendingTimers(), 0);
    clock.advance(std::chrono::seconds(1));
    // `done` is called once for a fade and not again as time goes on.
    QCOMPARE(done, 1);
    QCOMPARE(scene.targetOpacity(id), 0.0);

    // And back, over a second, which ends on the first step after it.
    scene.animateOpacity(id, 1, 1, [&done] { ++done; });
    clock.advance(std::chrono::milliseconds(500));
    QVERIFY(std::abs(scene.layer(id).opacity - 0.5) < 0.05);
    // The 16 ms more leave room for one further step. 400 ms are 25 steps of 16 ms, but a second
    // falls between the 62nd at 992 ms and the 63rd at 1008 ms.
    clock.advance(std::chrono::milliseconds(500 + 16));
    QCOMPARE(scene.layer(id).opacity, 1.0);
    QCOMPARE(done, 2);
    QCOMPARE(clock.pendingTimers(), 0);
}

void TestOverlayScene::replacedFadeCallsFirstDone()
{
    FakeClock clock;
    OverlayScene scene(clock);
    const auto id = scene.add(sprite(QPointF(0, 0), QSizeF(10, 10), red));
    QStringList calls;
    scene.animateOpacity(id, 0, 0.4, [&calls] { calls << QStringLiteral("out"); });
    clock.advance(std::chrono::milliseconds(100));
    const double reached = scene.layer(id).opacity;
    // Strictly in between, or the comparison with the new fade's start would also hold for one
    // that jumped to either end.
    QVERIFY(reached < 1 && reached > 0);

    scene.animateOpacity(id, 1, 0.25, [&calls] { calls << QStringLiteral("in"); });
    // Called while the second fade is being asked for, before the clock moves. A caller waiting
    // for its fade to end hears of it even if another takes its place.
    QCOMPARE(calls, QStringList{QStringLiteral("out")});
    QCOMPARE(scene.targetOpacity(id), 1.0);
    // The new fade starts from where the old one had got to.
    QCOMPARE(scene.layer(id).opacity, reached);
    clock.advance(std::chrono::milliseconds(16));
    QVERIFY(scene.layer(id).opacity > reached);
    // With the 16 ms before it, past the new fade's 250 ms. The first `done` isn't called a second
    // time, though the first fade's own 400 ms have passed too.
    clock.advance(std::chrono::milliseconds(300));
    QCOMPARE(calls, (QStringList{QStringLiteral("out"), QStringLiteral("in")}));
    QCOMPARE(scene.layer(id).opacity, 1.0);
    QCOMPARE(clock.pendingTimers(), 0);
}

// Cases with nothing to animate: the opacity is set at once where there is a sprite, and `done`
// still comes.
void TestOverlayScene::fadeEndsAtOnce_data()
{
    QTest::addColumn<double>("startOpacity");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("unknownSprite");

    QTest::newRow("no time") << 1.0 << 0.0 << 0.0 << false;
    // A negative time counts as none, so the opacity goes straight to 0.3.
    QTest::newRow("negative time") << 1.0 << 0.3 << -2.0 << false;
    QTest::newRow("already there") << 0.4 << 0.4 << 0.25 << false;
    QTest::newRow("no such sprite") << 1.0 << 0.0 << 0.4 << true;
}

void TestOverlayScene::fadeEndsAtOnce()
{
    QFETCH(double, startOpacity);
    QFETCH(double, target);
    QFETCH(double, seconds);
    QFETCH(bool, unknownSprite);
    FakeClock clock;
    OverlayScene scene(clock);
    Layer l = sprite(QPointF(0, 0), QSizeF(10, 10), red);
    l.opacity = startOpacity;
    auto id = scene.add(l);
    // The id was a real one and its sprite is gone, as when a fade is asked for after a removal.
    if (unknownSprite)
        scene.remove(id);
    int done = 0;
    scene.animateOpacity(id, target, seconds, [&done] { ++done; });
    // Called before animateOpacity() returns and without starting a timer. A caller must therefore
    // have its own state ready before it asks for the fade.
    QCOMPARE(done, 1);
    QCOMPARE(clock.pendingTimers(), 0);
    if (!unknownSprite)
        QCOMPARE(scene.layer(id).opacity, target);
    clock.advance(std::chrono::seconds(1));
    QCOMPARE(done, 1);
}

void TestOverlayScene::removalEndsFade()
{
    FakeClock clock;
    OverlayScene scene(clock);
    const auto a = scene.add(sprite(QPointF(0, 0), QSizeF(10, 10), red));
    const auto b = scene.add(sprite(QPointF(20, 0), QSizeF(10, 10), blue));
    int doneA = 0;
    int doneB = 0;
    // A vehicle's fade-out whose end removes it, as the controller does.
    scene.animateOpacity(a, 0, 0.4, [&] {
        ++doneA;
        // Changes the scene from within its own step over the fades. The scene has to bear that:
        // removing a sprite here must not upset the other fade or call this function again.
        scene.remove(a);
    });
    scene.animateOpacity(b, 0, 1, [&doneB] { ++doneB; });
    clock.advance(std::chrono::milliseconds(400));
    QCOMPARE(doneA, 1);
    QVERIFY(!scene.contains(a));
    // The second fade has 600 ms left and goes on, so ending one doesn't stop the shared timer.
    QVERIFY(scene.isAnimating());

    scene.remove(b);
    // Removing a sprite in the middle of its fade calls `done` at once, and with nothing left
    // fading the timer stops.
    QCOMPARE(doneB, 1);
    QCOMPARE(clock.pendingTimers(), 0);
    clock.advance(std::chrono::seconds(2));
    QCOMPARE(doneA, 1);
    QCOMPARE(doneB, 1);
}

void TestOverlayScene::noCallbackAfterSceneGone()
{
    FakeClock clock;
    // Declared outside the block, as is the clock, so both outlive the scene and can show what
    // happens after it.
    int done = 0;
    {
        OverlayScene scene(clock);
        const auto id = scene.add(sprite(QPointF(0, 0), QSizeF(10, 10), red));
        scene.animateOpacity(id, 0, 0.4, [&done] { ++done; });
        clock.advance(std::chrono::milliseconds(100));
    }
    // The scene cancels its timer as it goes; one left on the clock would fire into a scene that
    // no longer exists. Unlike a sprite's removal, the scene's end doesn't call `done`, whose
    // captures may be gone by then.
    QCOMPARE(clock.pendingTimers(), 0);
    clock.advance(std::chrono::seconds(1));
    QCOMPARE(done, 0);
}

// The window, 300 × 200 points, its board green at (100, 50), 100 × 60.
namespace {

struct WindowRig
{
    // Doesn't present the window: tests that only paint or take a snapshot work without showing
    // it. Its corner is at the origin, so window and global coordinates agree.
    explicit WindowRig(bool compositor = true)
        : shaper(std::make_shared<FakeWindowShaper::State>())
        , scene(clock)
    {
        // Set before the window is made, so that its first look at the shaper finds the right
        // answer.
        shaper->compositor = compositor;
        window = std::make_unique<OverlayWindow>(std::make_unique<FakeWindowShaper>(shaper));
        window->setScreenFrame(QRect(0, 0, 300, 200));
        window->setBoardRect(QRectF(100, 50, 100, 60));
        window->setBoardPicture(solid(QSizeF(100, 60), green));
        window->setScene(&scene);
    }

    // Shared with the shaper inside the window, for tests to read and change. The window comes
    // last because it points to the scene: it is destroyed first, then the scene, then the clock
    // the scene uses.
    std::shared_ptr<FakeWindowShaper::State> shaper;
    FakeClock clock;
    OverlayScene scene;
    std::unique_ptr<OverlayWindow> window;
};

} // namespace

void TestOverlayScene::windowPaintsAroundBoard()
{
    WindowRig rig;
    // Below the board, reaching out to its left; above it, out to its right.
    rig.scene.add(sprite(QPointF(60, 60), QSizeF(60, 20), red, OverlayScene::boardZ - 1));
    // At boardZ itself, not above it: a sprite with the board's own z already lies over the board.
    rig.scene.add(sprite(QPointF(180, 60), QSizeF(60, 20), blue, OverlayScene::boardZ));

    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    {
        QPainter p(&image);
        // Called directly on a painter of our own, so the content is tested without a paint event
        // or a mapped window.
        rig.window->paintContents(p, QRectF(0, 0, 300, 200));
    }
    const PixelProbe probe(image, 2);
    VELBO_COMPARE_COLOR(probe.at(80, 70), red, 0);
    // Red covers x 60 to 120 and the board 100 to 200, so they share x 110. Blue covers 180 to 240
    // and shares x 190 with the board.
    VELBO_COMPARE_COLOR(probe.at(110, 70), green, 0); // the board covers the sprite below
    VELBO_COMPARE_COLOR(probe.at(190, 70), blue, 0);  // the sprite above covers the board
    VELBO_COMPARE_COLOR(probe.at(220, 70), blue, 0);
    VELBO_COMPARE_COLOR(probe.at(150, 100), green, 0);
    // The board's shadow below it, darkening nothing but transparency.
    QVERIFY(probe.at(150, 49).alpha() > 0);
    VELBO_COMPARE_COLOR(probe.at(20, 20), clear, 0);

    // Only what touches the area is painted.
    QImage part(600, 400, QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::transparent);
    part.setDevicePixelRatio(2);
    {
        QPainter p(&part);
        // The area ends at x 70. Only the red sprite, which starts at 60, reaches into it; the
        // board and the blue sprite start further right and have to stay unpainted.
        rig.window->paintContents(p, QRectF(0, 0, 70, 200));
    }
    const PixelProbe partProbe(part, 2);
    VELBO_COMPARE_COLOR(partProbe.at(65, 70), red, 0);
    VELBO_COMPARE_COLOR(partProbe.at(150, 100), clear, 0);
    VELBO_COMPARE_COLOR(partProbe.at(220, 70), clear, 0);
}

void TestOverlayScene::boardShadowGrowsWithZoom()
{
    // 5 points of blur and 2 of drop on the board before its zoom: at twice
    // the zoom the shadow reaches twice as far below the board.
    auto alphaBelow = [](double zoom, double distance) {
        // A rig for each call, so nothing of one zoom is left for the next. The board's lower edge
        // is at y 50 and its size is the same at both zooms, so `distance` is measured from the
        // same edge.
        WindowRig rig;
        rig.window->setBoardPicture(solid(QSizeF(100, 60), green), zoom);
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            rig.window->paintContents(p, QRectF(0, 0, 300, 200));
        }
        return PixelProbe(image, 1).at(150, 50 - distance).alpha();
    };
    QVERIFY(alphaBelow(1, 3) > 0);
    QCOMPARE(alphaBelow(1, 13), 0);
    // 13 points are past the shadow at zoom 1 but within it at 2. The last check compares both at
    // 6 points, where the larger shadow has to be the denser one.
    QVERIFY(alphaBelow(2, 13) > 0);
    QVERIFY(alphaBelow(2, 6) > alphaBelow(1, 6));
}

// An empty size stands for a scale that gives no picture; snapshot() then returns a null image.
void TestOverlayScene::snapshot_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<std::optional<QColor>>("background");
    QTest::addColumn<QSize>("size");

    const QColor desktop = QColor::fromRgbF(0.2f, 0.28f, 0.36f);
    QTest::newRow("1x on the desktop colour") << 1.0 << std::optional<QColor>(desktop) << QSize(300, 200);
    QTest::newRow("2x, transparent") << 2.0 << std::optional<QColor>() << QSize(600, 400);
    // 300 × 1.33 = 399 and 200 × 1.33 = 266.
    QTest::newRow("1.33x cut to whole pixels") << 1.33 << std::optional<QColor>(desktop) << QSize(399, 266);
    QTest::newRow("no scale") << 0.0 << std::optional<QColor>() << QSize();
    QTest::newRow("negative") << -1.0 << std::optional<QColor>() << QSize();
    // Comparisons with NaN are false, so a check for a scale of zero or below would not catch it
    // by itself.
    QTest::newRow("not a number") << qQNaN() << std::optional<QColor>() << QSize();
}

void TestOverlayScene::snapshot()
{
    QFETCH(double, scale);
    QFETCH(std::optional<QColor>, background);
    QFETCH(QSize, size);
    WindowRig rig;
    rig.scene.add(sprite(QPointF(10, 10), QSizeF(20, 20), red, 20));
    const QImage image = rig.window->snapshot(scale, background);
    if (size.isEmpty()) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    // Given the scale, so the same positions in points serve for every row.
    const PixelProbe probe(image, scale);
    VELBO_COMPARE_COLOR(probe.at(280, 180), background.value_or(clear), 1);
    VELBO_COMPARE_COLOR(probe.at(150, 80), green, 1);
    VELBO_COMPARE_COLOR(probe.at(20, 20), red, 1);
    // The y-up origin is the picture's bottom edge.
    VELBO_COMPARE_COLOR(probe.at(11, 11), red, 1);
    // One point outside the sprite's lower-left corner at (10, 10). With the check just inside it,
    // this fixes the corner from both sides and would fail for a picture upside down.
    VELBO_COMPARE_COLOR(probe.at(9, 9), background.value_or(clear), 1);
}

void TestOverlayScene::windowRepaintsChangedArea()
{
    WindowRig rig;
    // Adds up the regions of the paint events that reach the window, so several small repaints
    // count as well as one.
    struct PaintWatch : QObject
    {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(e)->region();
            // False lets the event go on to the window, which still has to paint.
            return false;
        }
    } watch;
    rig.window->installEventFilter(&watch);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    const auto id = rig.scene.add(sprite(QPointF(20, 150), QSizeF(30, 10), red, 20));
    QTRY_VERIFY(!watch.painted.isEmpty());
    // The showing and the added sprite have painted by now. Starting over leaves only what the
    // next change causes.
    watch.painted = QRegion();

    rig.scene.modify(id, [](Layer &l) { l.position = QPointF(24, 148); });
    QTRY_VERIFY(!watch.painted.isEmpty());
    // y up 148 to 160 is top-down 40 to 52: old and new place, not the rest.
    QVERIFY(watch.painted.contains(QRect(20, 40, 34, 12)));
    // The lower half, and below it everything from x 100 to the right, with the whole board in it.
    // The space between these and the sprite is left unchecked, so a few points more around the
    // sprite may be painted.
    QVERIFY(!watch.painted.intersects(QRect(0, 100, 300, 100)));
    QVERIFY(!watch.painted.intersects(QRect(100, 0, 200, 200)));
}

void TestOverlayScene::acceptsMouse()
{
    WindowRig rig;
    rig.window->present();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QList<std::pair<char, QPointF>> calls;
    rig.window->onDown = [&calls](QPointF p) { calls.append({'d', p}); };
    rig.window->onDrag = [&calls](QPointF p) { calls.append({'m', p}); };
    rig.window->onUp = [&calls](QPointF p) { calls.append({'u', p}); };

    // Click-through from the start.
    QVERIFY(!rig.window->acceptsMouse());
    // A region that is present but empty lets every click through. No value at all would mean that
    // no input shape is set, and the window would take the pointer everywhere.
    QCOMPARE(rig.shaper->input, std::optional<QRegion>(QRegion()));
    // Qt's own side of the same rule; the click sent straight to the widget must not be reported
    // either.
    QVERIFY(rig.window->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mouseClick(rig.window.get(), Qt::LeftButton, {}, QPoint(30, 40));
    QCOMPARE(calls.size(), 0);

    rig.window->setAcceptsMouse(true);
    const double dpr = rig.window->devicePixelRatioF();
    // The shaper is given device pixels, hence the ratio: at 2 the 300 × 200 points are 600 × 400.
    QCOMPARE(rig.shaper->input, std::optional<QRegion>(QRegion(QRect(QPoint(0, 0), QSize(300, 200) * dpr))));
    QVERIFY(!rig.window->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mousePress(rig.window.get(), Qt::LeftButton, {}, QPoint(30, 40));
    // Built by hand to look like a drag: no button caused the move, but the left one is still
    // held.
    QMouseEvent move(QEvent::MouseMove, QPointF(35, 50), rig.window->mapToGlobal(QPointF(35, 50)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(rig.window.get(), &move);
    QTest::mouseRelease(rig.window.get(), Qt::LeftButton, {}, QPoint(35, 50));
    // Right-button clicks are not the board's.
    QTest::mouseClick(rig.window.get(), Qt::RightButton, {}, QPoint(60, 60));
    // Window positions turned y up by the height of 200: 40 from the top is 160, and 50 is 150.
    // The right click leaves no entry.
    const QList<std::pair<char, QPointF>> expected{
        {'d', QPointF(30, 160)}, {'m', QPointF(35, 150)}, {'u', QPointF(35, 150)}};
    QCOMPARE(calls, expected);

    rig.window->setAcceptsMouse(false);
    QCOMPARE(rig.shaper->input, std::optional<QRegion>(QRegion()));
    QTest::mouseClick(rig.window.get(), Qt::LeftButton, {}, QPoint(30, 40));
    // Still the three from before: the window went back to letting clicks through.
    QCOMPARE(calls.size(), 3);
}

void TestOverlayScene::cutWithoutCompositor()
{
    // Without a compositor there is no translucency, so the window is cut to the parts that should
    // show.
    WindowRig rig(false);
    rig.window->present();
    QVERIFY(rig.window->isShapedToBoard());
    QVERIFY(rig.shaper->bounding);
    const double dpr = rig.window->devicePixelRatioF();
    // Device pixels, top-down: the top edge is 200 - 50 - 60 = 90. The board's shadow is no part
    // of the cut, as it could only be shown blended.
    const QRegion board(QRect(QPoint(100, 90) * dpr, QSize(100, 60) * dpr));
    QCOMPARE(*rig.shaper->bounding, board);

    // A vehicle-like sprite: only its opaque half joins the cut.
    Layer l;
    l.bounds = QSizeF(40, 10);
    l.position = QPointF(20, 20);
    l.image = halves(l.bounds, red, clear, dpr);
    // Larger than the sprite and far from faint, so it would show in the cut if shadows counted.
    l.shadow = OverlayScene::Shadow{solid(QSizeF(50, 20), QColor(0, 0, 0, 200), dpr), QPointF(-5, -5)};
    const auto vehicle = rig.scene.add(l);
    // An invisible button does not.
    Layer button = sprite(QPointF(250, 150), QSizeF(20, 20), blue, 11);
    button.opacity = 0;
    const auto hover = rig.scene.add(button);
    // Waits, as the window may cut itself anew from the event loop and not within add().
    QTRY_VERIFY(*rig.shaper->bounding != board);
    // The sprite's top is at 200 - 20 - 10 = 170, and only its 20 points of red are there out of
    // 40. The button at opacity 0 adds nothing.
    QCOMPARE(*rig.shaper->bounding, board + QRegion(QRect(QPoint(20, 170) * dpr, QSize(20, 10) * dpr)));

    rig.scene.modify(hover, [](Layer &s) { s.opacity = 1; });
    // The button spans y 150 to 170, top-down 30 to 50, so this is its middle. Becoming visible is
    // enough to join the cut.
    QTRY_VERIFY(rig.shaper->bounding->contains(QPoint(260, 40) * dpr));

    // The backdrop: the whole window shows.
    Layer backdrop;
    backdrop.bounds = QSizeF(300, 200);
    // A fill without a picture; it counts for the cut over the whole box.
    backdrop.fill = Qt::black;
    const auto full = rig.scene.add(backdrop);
    QTRY_COMPARE(*rig.shaper->bounding, QRegion(QRect(QPoint(0, 0), QSize(300, 200) * dpr)));
    rig.scene.remove(full);
    QTRY_VERIFY(!rig.shaper->bounding->contains(QPoint(5, 5)));

    // A change that leaves the cut as it is sends nothing.
    QCoreApplication::processEvents();
    // Emptied once pending work is done, so it works as a marker: any further call for the shape
    // would fill it again. The sprite at 0.8 still shows, so its part of the cut is unchanged.
    rig.shaper->bounding.reset();
    rig.scene.modify(vehicle, [](Layer &s) { s.opacity = 0.8; });
    QCoreApplication::processEvents();
    QVERIFY(!rig.shaper->bounding);

    // A compositor: unshaped again, and scene changes no longer shape.
    rig.shaper->bounding = QRegion(1, 1, 1, 1);
    rig.shaper->compositor = true;
    // The window learns of the compositor through this call. The small region was put in first
    // because the shape was already empty from the step before, and clearing it would not have
    // shown.
    rig.window->refreshShape();
    QVERIFY(!rig.window->isShapedToBoard());
    QCOMPARE(rig.shaper->bounding, std::optional<QRegion>());
    // Moving it would have changed the cut; with a compositor it must not bring the shape back.
    rig.scene.modify(vehicle, [](Layer &s) { s.position.rx() += 30; });
    QCoreApplication::processEvents();
    QCOMPARE(rig.shaper->bounding, std::optional<QRegion>());
}

void TestOverlayScene::rootOpacityAndCursor()
{
    WindowRig rig;
    QCOMPARE(rig.window->rootOpacity(), 1.0);
    rig.window->setRootOpacity(0.4);
    QCOMPARE(rig.window->rootOpacity(), 0.4);
    // The window's own opacity follows. Qt keeps that in steps of 1/255, and 0.4 is 102 of them,
    // so the comparison holds.
    QCOMPARE(rig.window->windowOpacity(), 0.4);
    rig.window->setRootOpacity(7);
    // Values above 1 are brought down to 1.
    QCOMPARE(rig.window->rootOpacity(), 1.0);

    QCOMPARE(rig.window->cursor().shape(), Qt::ArrowCursor);
    rig.window->setCursorHidden(true);
    QCOMPARE(rig.window->cursor().shape(), Qt::BlankCursor);
    rig.window->setCursorHidden(false);
    QCOMPARE(rig.window->cursor().shape(), Qt::ArrowCursor);
}

int main(int argc, char **argv)
{
    // Has to exist before any widget is made, and outlives the test object declared after it.
    // qExec() returns the number of failed tests, which becomes the exit code: zero if all passed.
    QApplication app(argc, argv);
    TestOverlayScene test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_overlayscene.moc"

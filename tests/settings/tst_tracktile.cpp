/*
 * Renders the tiles' scene into images and checks it by probing single pixels, then drives two
 * real tiles that share one bool through a Binding. Positions are written in points and turned
 * into pixels by one common scale. The tram is found by drawing each scene twice, with and without
 * it, and comparing. The two widget tests give each tile its own fixed value, false for the dock
 * and true for the edge, and read the selection back from the shared variable.
 */
#include "TrackTile.h"
#include "TramArt.h"

#include <QtTest>

namespace {

// Pixels per point: the scene of 104 by 62 points becomes an image of 208 by 124.
constexpr double scale = 2;

// The bounds, in points, of the pixels where two scenes differ.
QRectF differingArea(const QImage &a, const QImage &b)
{
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. Identical
    // images therefore end with an area of width 0, which fails the width check in the caller.
    // Both images must have the same size, as the loops take their limits from the first.
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    // Converted from x, width and height, since QRect's integer right and bottom lie one short of
    // the edge. Pixel columns 4 to 99 give x 2 and width 48 in points.
    return QRectF(area.x() / scale, area.y() / scale, area.width() / scale, area.height() / scale);
}

QColor at(const QImage &image, QPointF points)
{
    // Truncation picks the pixel that contains the point: 103.75 * 2 = 207.5 gives column 207, the
    // last of 208.
    return image.pixelColor(int(points.x() * scale), int(points.y() * scale));
}

bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    // The tolerance holds for each channel separately and is inclusive; alpha is not compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestTrackTile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tramStandsWhereEachTileNeedsIt_data();
    void tramStandsWhereEachTileNeedsIt();
    void tramIsMadeOnce();
    void sceneWithoutTramKeepsSkyDockAndIcons();
    void selectedTileHasTheBorder();
    void clickSetsTheSharedChoice();
};

void TestTrackTile::tramStandsWhereEachTileNeedsIt_data()
{
    QTest::addColumn<bool>("onEdge");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("bottom");
    // Left 28 plus half the tram's width of 48 is 52, the middle of a scene 104 points wide. In
    // the next row the bottom, 62, is the scene's full height.
    QTest::newRow("dock tile: centred on the dock, on its top") << false << 28.0 << 40.0;
    QTest::newRow("edge tile: at the left, on the bottom edge") << true << 2.0 << 62.0;
}

void TestTrackTile::tramStandsWhereEachTileNeedsIt()
{
    QFETCH(bool, onEdge);
    QFETCH(double, left);
    QFETCH(double, bottom);
    const QImage &tram = TrackTile::tram();
    QVERIFY(!tram.isNull());
    const QSizeF size = TramArt::size(TrackTile::tramFamily);
    // The width is fixed at 48 points, so the height follows from the artwork's proportions and
    // the top edge is the bottom minus that height.
    const double height = 48 * size.height() / size.width();
    QCOMPARE(TrackTile::tramRect(onEdge, tram), QRectF(left, bottom - height, 48, height));

    // What the tram adds to the scene lies inside that rectangle and fills
    // most of its width.
    const QImage with = TrackTile::scene(onEdge, tram, scale);
    // A null image leaves the tram out and the rest the same, so the difference is the tram alone.
    const QImage without = TrackTile::scene(onEdge, QImage(), scale);
    QCOMPARE(with.size(), QSize(208, 124));
    const QRectF drawn = differingArea(with, without);
    const QRectF allowed = TrackTile::tramRect(onEdge, tram).adjusted(-0.5, -0.5, 0.5, 0.5);
    QVERIFY2(
        allowed.contains(drawn),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
    QVERIFY(drawn.width() > 40);
    QVERIFY(std::abs(drawn.bottom() - bottom) < 3);
}

void TestTrackTile::tramIsMadeOnce()
{
    const QImage &first = TrackTile::tram();
    const QImage &second = TrackTile::tram();
    QCOMPARE(&first, &second);
    // The same address would still hold if the image were filled again in place; an equal cache
    // key shows that its contents were not replaced either.
    QCOMPARE(first.cacheKey(), second.cacheKey());
    // Facing left at half scale.
    const QSizeF size = TramArt::size(TrackTile::tramFamily);
    QCOMPARE(first.width(), int(size.width() * 0.5));
}

void TestTrackTile::sceneWithoutTramKeepsSkyDockAndIcons()
{
    const QImage scene = TrackTile::scene(false, QImage(), scale);
    // The sky runs from the top-left colour to the bottom-right one.
    QVERIFY(near(at(scene, {0.25, 0.25}), QColor::fromRgbF(0.16f, 0.36f, 0.86f), 4));
    QVERIFY(near(at(scene, {103.75, 61.75}), QColor::fromRgbF(0.45f, 0.72f, 0.98f), 4));
    // The four icons in order, in the middle of each.
    const QColor icons[] = {QColor(255, 59, 48), QColor(255, 149, 0), QColor(52, 199, 89), QColor(175, 82, 222)};
    // The centres lie at x 28.75, 44.25, 59.75 and 75.25, all at y 49.5: 6 points into each icon,
    // one every 15.5.
    for (int i = 0; i < 4; ++i)
        QVERIFY(near(at(scene, {22.75 + 6 + i * 15.5, 43.5 + 6}), icons[i]));
    // The dock lightens the sky between the icons.
    const QColor sky = at(scene, {50, 38});
    // At y 57 the sample is below the icons, which end at 43.5 + 12 = 55.5, while the sky sample
    // at y 38 is above the dock's top at 40.
    const QColor dock = at(scene, {50, 57});
    QVERIFY(dock.lightness() > sky.lightness());
}

void TestTrackTile::selectedTileHasTheBorder()
{
    bool onEdge = false;
    // Declared before the tiles, so they are destroyed first and leave their parent before it
    // could delete these stack objects.
    QWidget parent;
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(255, 0, 255));
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
    TrackTile dockTile(false, QStringLiteral("The panel"), Binding<bool>::over(onEdge), &parent);
    TrackTile edgeTile(true, QStringLiteral("Screen's edge"), Binding<bool>::over(onEdge), &parent);
    for (TrackTile *tile : {&dockTile, &edgeTile})
        tile->resize(tile->sizeHint());

    const auto picture = [](TrackTile &tile) {
        QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, so whatever the tile leaves unpainted needs a
        // known colour.
        image.fill(Qt::white);
        tile.render(&image);
        return image;
    };
    // The border runs 3 points wide around the scene's 3-point margin: its
    // middle, on the top edge, is the accent on the selected tile only.
    const auto borderPixel = [](const QImage &image) { return image.pixelColor(image.width() / 2, 1); };
    QCOMPARE(borderPixel(picture(dockTile)), QColor(255, 0, 255));
    QVERIFY(borderPixel(picture(edgeTile)) != QColor(255, 0, 255));
    QVERIFY(dockTile.isChecked());
    QVERIFY(!edgeTile.isChecked());

    // Nothing announces this change: the next render has to read the binding again.
    onEdge = true;
    QVERIFY(borderPixel(picture(dockTile)) != QColor(255, 0, 255));
    QCOMPARE(borderPixel(picture(edgeTile)), QColor(255, 0, 255));
}

void TestTrackTile::clickSetsTheSharedChoice()
{
    bool onEdge = false;
    QList<bool> writes;
    // Both tiles get this one binding; the setter logs each write, so a repeated value can be seen
    // as well.
    const Binding<bool> selection{[&] { return onEdge; },
                                  [&](bool v) {
                                      writes.append(v);
                                      onEdge = v;
                                  }};
    TrackTile dockTile(false, QStringLiteral("The panel"), selection);
    TrackTile edgeTile(true, QStringLiteral("Screen's edge"), selection);
    for (TrackTile *tile : {&dockTile, &edgeTile})
        tile->resize(tile->sizeHint());

    QTest::mouseClick(&edgeTile, Qt::LeftButton, {}, edgeTile.rect().center());
    QCOMPARE(writes, QList<bool>{true});
    QVERIFY(edgeTile.isSelected());
    QVERIFY(edgeTile.isChecked());
    QVERIFY(!dockTile.isSelected());
    // The selected tile again: the same value once more.
    QTest::mouseClick(&edgeTile, Qt::LeftButton, {}, edgeTile.rect().center());
    // A second click must not toggle the tile off, as a plain checkable button would.
    QCOMPARE(writes, (QList<bool>{true, true}));
    QVERIFY(edgeTile.isChecked());
    QCOMPARE(edgeTile.accessibleName(), QStringLiteral("Screen's edge"));
}

QTEST_MAIN(TestTrackTile)
#include "tst_tracktile.moc"

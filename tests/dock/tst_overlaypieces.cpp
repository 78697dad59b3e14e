// The board's window where pointer input goes by window rectangles, offscreen
// over a recording shaper: the pieces it maps instead of itself, where they
// stand, what they paint and where their pointer input goes.

#include "FakeClock.h"
#include "FakeWindowShaper.h"
#include "OverlayPiece.h"
#include "OverlayPieces.h"
#include "OverlayScene.h"
#include "OverlayWindow.h"
#include "PixelProbe.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <algorithm>

using Layer = OverlayScene::Layer;
// Lets the data tables below carry these types: addColumn() and QFETCH pass each cell through Qt's
// meta-type system.
Q_DECLARE_METATYPE(QList<OverlayScene::Layer>)
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

const QColor green(30, 200, 60);
const QColor red(220, 30, 40);
// The window's screen, Qt's global top-down coordinates.
const QRect frame(50, 40, 300, 200);

// One pixel per point; a fractional size is rounded to whole pixels.
QImage solid(QSizeF size, QColor colour)
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// With a layer's default anchor and scale, `position` is the lower-left corner, y up. At (10, 10)
// in the 200 high window the default 40 × 20 box has its top at 200 - 10 - 20 = 170, top-down.
Layer sprite(QPointF position, QSizeF size = QSizeF(40, 20))
{
    Layer l;
    l.bounds = size;
    l.position = position;
    l.image = solid(size, red);
    return l;
}

// By left edge, then by top edge, so that a comparison doesn't depend on the order in which the
// window lists its pieces.
QList<QRect> sorted(QList<QRect> rects)
{
    std::sort(rects.begin(), rects.end(),
              [](const QRect &a, const QRect &b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    return rects;
}

// Found through the application's list of top-level widgets, not through the window, so it tells
// which pieces really show. Hidden ones are left out.
QList<OverlayPiece *> pieces()
{
    QList<OverlayPiece *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *piece = qobject_cast<OverlayPiece *>(w); piece && piece->isVisible())
            out.append(piece);
    }
    return out;
}

// `global` is in screen coordinates, as a top-level widget's geometry is. Null if no visible piece
// covers the point. Call frames() first, so that pending placement is done.
OverlayPiece *pieceAt(QPoint global)
{
    for (OverlayPiece *piece : pieces()) {
        if (piece->geometry().contains(global))
            return piece;
    }
    return nullptr;
}

// A window in pieces over `frame`, its board green at (100, 50) y up, 100 ×
// 60, with a shadow 10 points around it: top-down (90, 80), 120 × 80.
struct Rig
{
    Rig()
        : shaper(std::make_shared<FakeWindowShaper::State>())
        , scene(clock)
    {
        // Set before the window is made, so the window finds it from its first question to the
        // shaper on. It is this flag that puts the window in pieces.
        shaper->clicksFollowWindowRectangles = true;
        window = std::make_unique<OverlayWindow>(std::make_unique<FakeWindowShaper>(shaper));
        window->setScreenFrame(frame);
        window->setBoardRect(QRectF(100, 50, 100, 60));
        window->setBoardPicture(solid(QSizeF(100, 60), green));
        window->setScene(&scene);
        window->present();
    }

    // The pieces' frames once the window has placed them, in the window.
    QList<QRect> frames() const
    {
        // Lets the window do what it has put off to the event loop; without this the tests would
        // read the places from before their last change.
        QCoreApplication::processEvents();
        QList<QRect> out;
        // pieceFrames() is in global coordinates. The board's piece at global (140, 120) becomes
        // (90, 80) once the frame's corner (50, 40) is taken off.
        for (const QRect &r : window->pieceFrames())
            out.append(r.translated(-frame.topLeft()));
        return sorted(out);
    }

    // Shared with the fake shaper that the window owns, so a test can still read what the window
    // asked of it. The order of the members matters: the scene refers to the clock and the window
    // points to the scene, and members are destroyed from the last to the first.
    std::shared_ptr<FakeWindowShaper::State> shaper;
    FakeClock clock;
    OverlayScene scene;
    std::unique_ptr<OverlayWindow> window;
};

// The board's top edge is at 200 - 50 - 60 = 90 top-down; 10 points of shadow on each side make it
// (90, 80), 120 × 80.
const QRect boardPiece(90, 80, 120, 80);

} // namespace

class TestOverlayPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void piecesCoverWhatIsDrawn_data();
    void piecesCoverWhatIsDrawn();
    void movingSpriteMovesItsPiece();
    void reachStopsAtOtherScreens_data();
    void reachStopsAtOtherScreens();
    void piecesPaintTheirArea();
    void pressOnPieceReachesWindow();
    void fullScreenIsOnePieceWithKeyboard();
    void hiddenWindowMapsNothing();
    void boardPieceReadsAsTheBoard();
};

// The sprites and the pointer area are given y up in the window, the expected pieces top-down.
// `mouseArea` has three cases: no value leaves the pointer alone, a rectangle takes it there, and
// an empty rectangle takes it everywhere.
void TestOverlayPieces::piecesCoverWhatIsDrawn_data()
{
    QTest::addColumn<QList<Layer>>("sprites");
    QTest::addColumn<std::optional<QRectF>>("mouseArea");
    QTest::addColumn<QList<QRect>>("expected");

    Layer hidden = sprite(QPointF(10, 10));
    hidden.hidden = true;
    Layer transparent = sprite(QPointF(10, 10));
    transparent.opacity = 0;
    Layer overhanging = sprite(QPointF(10, 10));
    overhanging.imageRect = QRectF(-5, 0, 50, 30); // a picture wider and higher than its box

    QTest::newRow("the board alone") << QList<Layer>{} << std::optional<QRectF>() << QList<QRect>{boardPiece};
    QTest::newRow("a sprite apart") << QList<Layer>{sprite(QPointF(10, 10))} << std::optional<QRectF>()
                                    << QList<QRect>{QRect(10, 170, 40, 20), boardPiece};
    // The position rounds to whole points before it is turned top-down: (10.4, 10.6) becomes (10,
    // 11), and 200 - 11 - 20 = 169.
    QTest::newRow("a sprite between points") << QList<Layer>{sprite(QPointF(10.4, 10.6))} << std::optional<QRectF>()
                                             << QList<QRect>{QRect(10, 169, 40, 20), boardPiece};
    // The picture's rectangle counts from the box's lower-left corner: it starts at x 10 - 5 = 5
    // and reaches from y 10 to 40, so its top is at 160.
    QTest::newRow("a picture hanging out of its box")
        << QList<Layer>{overhanging} << std::optional<QRectF>() << QList<QRect>{QRect(5, 160, 50, 30), boardPiece};
    // Top-down the sprite covers x 200 to 240 and y 120 to 140, which cuts into the board's piece,
    // x 90 to 210. What overlaps becomes one piece around both, 90 to 240 wide.
    QTest::newRow("a sprite over the board's shadow")
        << QList<Layer>{sprite(QPointF(200, 60))} << std::optional<QRectF>() << QList<QRect>{QRect(90, 80, 150, 80)};
    // Boxes from (10, 10) to (50, 30) and from (30, 20) to (70, 40) join into 60 × 30, with its
    // top at 200 - 40 = 160.
    QTest::newRow("two sprites overlapping")
        << QList<Layer>{sprite(QPointF(10, 10)), sprite(QPointF(30, 20))} << std::optional<QRectF>()
        << QList<QRect>{QRect(10, 160, 60, 30), boardPiece};
    QTest::newRow("a hidden sprite") << QList<Layer>{hidden} << std::optional<QRectF>() << QList<QRect>{boardPiece};
    QTest::newRow("a transparent sprite")
        << QList<Layer>{transparent} << std::optional<QRectF>() << QList<QRect>{boardPiece};
    // With no screen beyond the edge: the piece keeps the sprite's size.
    QTest::newRow("a sprite partly off screen") << QList<Layer>{sprite(QPointF(-20, 10))} << std::optional<QRectF>()
                                                << QList<QRect>{QRect(-20, 170, 40, 20), boardPiece};
    // The area, y 40 to 130, is top-down 70 to 160 and holds the board with its shadow, so a
    // single piece remains.
    QTest::newRow("the area taking the pointer")
        << QList<Layer>{} << std::optional<QRectF>(QRectF(80, 40, 160, 90)) << QList<QRect>{QRect(80, 70, 160, 90)};
    QTest::newRow("the pointer taken everywhere")
        << QList<Layer>{sprite(QPointF(10, 10))} << std::optional<QRectF>(QRectF())
        << QList<QRect>{QRect(0, 0, 300, 200)};
}

void TestOverlayPieces::piecesCoverWhatIsDrawn()
{
    QFETCH(QList<Layer>, sprites);
    QFETCH(std::optional<QRectF>, mouseArea);
    QFETCH(QList<QRect>, expected);
    Rig rig;
    for (const Layer &l : sprites)
        rig.scene.add(l);
    // Asks whether there is a value, not whether the rectangle is empty: the empty one has to
    // reach the window too.
    if (mouseArea)
        rig.window->setAcceptsMouse(true, *mouseArea);
    QCOMPARE(rig.frames(), sorted(expected));
    // The window itself never shows.
    QVERIFY(!rig.window->isVisible());
    // Presented and visible differ here: the window counts as presented while only its pieces are
    // mapped.
    QVERIFY(rig.window->isPresented());
}

void TestOverlayPieces::movingSpriteMovesItsPiece()
{
    Rig rig;
    // Only 5 of its 40 points are inside the window, x 0 to 5, which is where the piece is looked
    // up below.
    const OverlayScene::LayerID id = rig.scene.add(sprite(QPointF(-35, 10)));
    QCOMPARE(rig.frames().size(), 2);
    OverlayPiece *piece = pieceAt(frame.topLeft() + QPoint(0, 175));
    QVERIFY(piece);
    const QSize size = piece->size();
    // Counts hidden top-level widgets too, so a piece swapped for a new one would show even if the
    // old one were merely hidden.
    const qsizetype made = QApplication::topLevelWidgets().size();
    // Coming in over the screen's edge too.
    for (const double x : {-30.0, -12.6, -0.4, 10.5, 11.3, 12.7, 60.0, 61.4}) {
        rig.scene.modify(id, [x](Layer &l) { l.position.setX(x); });
        // The piece follows in whole points: -12.6 goes to -13, -0.4 to 0 and 10.5 to 11. None of
        // these places touches the board's piece, so there are two pieces throughout.
        QCOMPARE(rig.frames(), sorted({QRect(qRound(x), 170, 40, 20), boardPiece}));
        // The same window, moved: none made, none resized.
        QCOMPARE(pieceAt(frame.topLeft() + QPoint(qRound(x) + 20, 175)), piece);
        QCOMPARE(piece->size(), size);
        QCOMPARE(QApplication::topLevelWidgets().size(), made);
    }
    // Gone: its piece no longer shows.
    rig.scene.remove(id);
    QCOMPARE(rig.frames(), QList<QRect>{boardPiece});
    // The piece is still read after its sprite has gone, so this relies on the window hiding a
    // piece it no longer needs, not deleting it at once.
    QVERIFY(!piece->isVisible());
}

void TestOverlayPieces::reachStopsAtOtherScreens_data()
{
    QTest::addColumn<QList<QRect>>("others");
    QTest::addColumn<QRect>("expected");
    const QRect screen(1000, 500, 800, 600);
    // With nothing in the way the reach is one screen's size further on each side: 1000 - 800 =
    // 200, 500 - 600 = -100, and three times the width and height.
    QTest::newRow("alone") << QList<QRect>{} << QRect(200, -100, 2400, 1800);
    QTest::newRow("itself and a clone of it listed") << QList<QRect>{screen, screen} << QRect(200, -100, 2400, 1800);
    // The neighbour begins at x 1800, the screen's own right edge, so the reach ends there: 1800 -
    // 200 = 1600 wide. The other sides keep their full reach.
    QTest::newRow("a screen to the right")
        << QList<QRect>{QRect(1800, 500, 1920, 1080)} << QRect(200, -100, 1600, 1800);
    QTest::newRow("a screen to the left, lower")
        << QList<QRect>{QRect(0, 900, 1000, 768)} << QRect(1000, -100, 1600, 1800);
    // The other screen ends at -580 + 1080 = 500, the top of this one. Nothing is left above, and
    // 600 + 600 remain downwards.
    QTest::newRow("a screen above") << QList<QRect>{QRect(1000, -580, 1024, 1080)} << QRect(200, 500, 2400, 1200);
    // Beyond a corner only: sideways it may reach, not down as wide.
    QTest::newRow("a screen beyond the lower right corner")
        << QList<QRect>{QRect(1800, 1100, 800, 600)} << QRect(200, -100, 2400, 1200);
}

void TestOverlayPieces::reachStopsAtOtherScreens()
{
    QFETCH(QList<QRect>, others);
    QFETCH(QRect, expected);
    QCOMPARE(OverlayPieces::reach(QRect(1000, 500, 800, 600), others), expected);
}

void TestOverlayPieces::piecesPaintTheirArea()
{
    Rig rig;
    rig.scene.add(sprite(QPointF(10, 10)));
    QCOMPARE(rig.frames().size(), 2);
    OverlayPiece *spritePiece = pieceAt(frame.topLeft() + QPoint(20, 175));
    // (150, 120) is the middle of the board's piece, and the sprite's spans (10, 170) to (50,
    // 190). The pointers have to differ, or one piece would be probed twice.
    OverlayPiece *board = pieceAt(frame.topLeft() + QPoint(150, 120));
    QVERIFY(spritePiece && board && spritePiece != board);
    // y up within each piece's own picture.
    const PixelProbe spritePixels(spritePiece->grab().toImage(), 1);
    VELBO_COMPARE_COLOR(spritePixels.at(20, 10), red, 0);
    // In this 120 × 80 picture the board covers y 10 to 70, so (60, 40) is its middle and y 9 lies
    // in the margin just below it.
    const PixelProbe boardPixels(board->grab().toImage(), 1);
    VELBO_COMPARE_COLOR(boardPixels.at(60, 40), green, 0);
    // The shadow below the board.
    QVERIFY(boardPixels.at(60, 9).alpha() > 0);
}

void TestOverlayPieces::pressOnPieceReachesWindow()
{
    Rig rig;
    QList<QPointF> downs;
    QList<QPointF> ups;
    rig.window->onDown = [&](QPointF p) { downs.append(p); };
    rig.window->onUp = [&](QPointF p) { ups.append(p); };
    rig.window->setAcceptsMouse(true, QRectF(80, 40, 160, 90));
    QCOMPARE(rig.frames(), QList<QRect>{QRect(80, 70, 160, 90)});
    OverlayPiece *piece = pieceAt(frame.topLeft() + QPoint(100, 100));
    QVERIFY(piece);
    // Pieces take the pointer over all of themselves: no input region.
    QVERIFY(!rig.shaper->input);
    // The positions are the piece's own. The piece stands at (80, 70) in the window, so (15, 25)
    // in it is (95, 95) there; the window has to add the piece's place before it reports.
    QTest::mousePress(piece, Qt::LeftButton, {}, QPoint(15, 25));
    QTest::mouseRelease(piece, Qt::LeftButton, {}, QPoint(15, 25));
    // Top-down (95, 95) in the window: y up 105.
    QCOMPARE(downs, QList<QPointF>{QPointF(95, 105)});
    QCOMPARE(ups, QList<QPointF>{QPointF(95, 105)});
}

void TestOverlayPieces::fullScreenIsOnePieceWithKeyboard()
{
    Rig rig;
    rig.scene.add(sprite(QPointF(10, 10)));
    rig.window->setLevel(WindowShaper::Level::fullScreen);
    rig.window->setAcceptsMouse(true);
    rig.window->activate();
    QVERIFY(rig.shaper->hasKeyboard);
    // Sprite and board no longer have pieces of their own: one piece covers the whole window, as
    // the pointer is taken everywhere.
    QCOMPARE(rig.frames(), QList<QRect>{QRect(0, 0, 300, 200)});
    QCOMPARE(rig.shaper->level, WindowShaper::Level::fullScreen);

    rig.window->setLevel(WindowShaper::Level::aboveWindows);
    // Leaving the full screen level gives up the keyboard within the call: no events are processed
    // in between, and the pointer is still accepted.
    QVERIFY(!rig.shaper->hasKeyboard);
    rig.window->setAcceptsMouse(false);
    QCOMPARE(rig.frames(), sorted({QRect(10, 170, 40, 20), boardPiece}));
}

void TestOverlayPieces::hiddenWindowMapsNothing()
{
    Rig rig;
    QCOMPARE(rig.frames(), QList<QRect>{boardPiece});
    rig.window->hide();
    QVERIFY(!rig.window->isPresented());
    QCOMPARE(rig.frames(), QList<QRect>());
    rig.window->present();
    QCOMPARE(rig.frames(), QList<QRect>{boardPiece});
}

// The window is never mapped in pieces: a screen reader finds the board on
// the piece that shows it.
void TestOverlayPieces::boardPieceReadsAsTheBoard()
{
    Rig rig;
    rig.scene.add(sprite(QPointF(10, 10)));
    QCOMPARE(rig.frames().size(), 2);
    OverlayPiece *board = pieceAt(frame.topLeft() + QPoint(150, 120));
    OverlayPiece *spritePiece = pieceAt(frame.topLeft() + QPoint(20, 175));
    QVERIFY(board && spritePiece);
    QCOMPARE(rig.window->boardPiece(), board);
    const QString said = QStringLiteral("Šumavská A: 22 Sídliště Barrandov, 3 min");
    // Set after the pieces were made, so the board's piece has to pass on the window's present
    // value and not one copied when it was created.
    rig.window->setAccessibleValue(said);

    QAccessibleInterface *reads = QAccessible::queryAccessibleInterface(board);
    QVERIFY(reads);
    QCOMPARE(reads->role(), QAccessible::StaticText);
    QVERIFY(!reads->text(QAccessible::Name).isEmpty());
    QCOMPARE(reads->text(QAccessible::Name), rig.window->accessibleName());
    QCOMPARE(reads->text(QAccessible::Value), said);
    QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(spritePiece);
    QVERIFY(picture);
    QCOMPARE(picture->role(), QAccessible::Graphic);
    // A sprite's piece is a mere picture without name or value; otherwise a screen reader would
    // come upon the board's text more than once.
    QVERIFY(picture->text(QAccessible::Name).isEmpty());
    QVERIFY(picture->text(QAccessible::Value).isEmpty());

    // Hidden, nothing speaks for it; shown again, the board's piece does.
    rig.window->hide();
    QCOMPARE(rig.window->boardPiece(), nullptr);
    rig.window->present();
    QCOMPARE(rig.frames().size(), 2);
    QVERIFY(rig.window->boardPiece());
    // The value was set once, before hiding, and is still read from whichever piece shows the
    // board now.
    QCOMPARE(QAccessible::queryAccessibleInterface(rig.window->boardPiece())->text(QAccessible::Value), said);
}

// Makes the QApplication that the widgets need and runs the slots. The moc include after it is
// needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestOverlayPieces)
#include "tst_overlaypieces.moc"

// Where the hover buttons go, which one a click hits, when the pointer counts
// as near, where signs over vehicles and the vehicles' stop go, and how far
// a dimmed overlay fades. Points, y up from the screen's lower-left corner.

#include "BoardPlacement.h"
#include "HoverLayout.h"

#include <QTest>

#include <cmath>
#include <limits>

using HoverLayout::Button;

// Test columns carry their values in QVariant, which needs these types known to Qt's meta-type
// system. The macro belongs at global scope, ahead of the first use of a type as a column.
Q_DECLARE_METATYPE(HoverLayout::Button)
Q_DECLARE_METATYPE(std::optional<HoverLayout::Button>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<DockGeometry>)

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const QSizeF screen(1440, 900);
// The width given to the dim button; the other buttons are 20 wide. It is passed to each call that
// needs button frames, since the places hold origins and hidden flags but no sizes.
constexpr double dimWidth = 40;

// A four-row board at the medium size, 337.5 × 171.126, its buttons' row at
// y = 225.126.
HoverLayout::BoardFrame board(QPointF origin = {100, 50}, double zoom = 1.35)
{
    // The natural height for four rows is 126.76, and 126.76 × 1.35 = 171.126. The natural width
    // is 250, so 250 × 1.35 = 337.5.
    return {origin, zoom, BoardPlacement::naturalHeight(4)};
}

// The same board in full screen on 1440 × 900: 892.8 × 452.69 at (273.6, 283.66).
HoverLayout::BoardFrame fullScreenBoard()
{
    // The zoom alone sets the size: 250 × 3.5712 = 892.8. With its left edge at 273.6 the board
    // ends at 1166.4 and is centred on x = 720.
    return board({273.6, 283.66}, 3.5712);
}

HoverLayout::ButtonPlaces places(bool fullScreen, bool hasSibling = true)
{
    // The board and the flag change together here. The mix of a normal board with the full-screen
    // flag is built by hand in fullScreenWithoutScreen.
    return HoverLayout::placeButtons(fullScreen ? fullScreenBoard() : board(), fullScreen, screen, hasSibling);
}

// 1440 × 900 with a dock from 394 to 1046 and vehicles standing at y = 50.
DockGeometry dock(double pillMinX = 394)
{
    // Rectangles have y up, so QRectF's y is the bottom edge: the available frame starts 48 above
    // the screen's bottom and reaches its top at 900.
    DockGeometry g;
    g.screen.frame = QRectF(QPointF(0, 0), screen);
    g.screen.availableFrame = QRectF(0, 48, 1440, 852);
    g.groundY = 50;
    g.pillMinX = pillMinX;
    g.pillMaxX = 1046;
    return g;
}

} // namespace

class TestHoverLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonPlaces_data();
    void buttonPlaces();
    void fullScreenWithoutScreen();
    void buttonFrames();
    void buttonAt_data();
    void buttonAt();
    void controlsArea_data();
    void controlsArea();
    void isNear_data();
    void isNear();
    void hiddenButtonsAreNotNear();
    void vehicleHoverRect();
    void signCentreX_data();
    void signCentreX();
    void stopX_data();
    void stopX();
    void dimmedOpacity_data();
    void dimmedOpacity();
};

// Buttons follow one another every 26 points, 20 for the button and 6 for the gap: from the left
// edge 100, 126, 152, and back from the right edge 437.5 - 20 = 417.5, then 391.5.
void TestHoverLayout::buttonPlaces_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("hasSibling");
    QTest::addColumn<Button>("button");
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<bool>("hidden");

    // 4 points above the board, from its left and right edges.
    const double y = 50 + 171.126 + 4;
    QTest::newRow("close") << false << true << Button::close << QPointF(100, y) << false;
    QTest::newRow("full") << false << true << Button::full << QPointF(126, y) << false;
    QTest::newRow("dim") << false << true << Button::dim << QPointF(152, y) << false;
    QTest::newRow("settings") << false << true << Button::settings << QPointF(417.5, y) << false;
    QTest::newRow("search") << false << true << Button::dots << QPointF(391.5, y) << false;
    // Inside the board's top-right corner, over the platform badge.
    QTest::newRow("switch") << false << true << Button::switchPlatform
                            << QPointF(437.5 - 14.85 - 20, 221.126 - 24.489 - 10) << false;
    // A hidden button still gets its usual origin, so code that uses the places has to look at the
    // hidden flag and not at the position.
    QTest::newRow("switch without sibling")
        << false << false << Button::switchPlatform << QPointF(437.5 - 14.85 - 20, 221.126 - 24.489 - 10) << true;

    // Along the top of the screen, 46 under it.
    QTest::newRow("full screen: close") << true << true << Button::close << QPointF(24, 854) << false;
    // The side margin is 24, so close starts at 24 and settings at 1440 - 24 - 20 = 1396; the step
    // of 26 stays the same as around the board.
    QTest::newRow("full screen: full") << true << true << Button::full << QPointF(50, 854) << false;
    QTest::newRow("full screen: search") << true << true << Button::dots << QPointF(1370, 854) << false;
    QTest::newRow("full screen: settings") << true << true << Button::settings << QPointF(1396, 854) << false;
    QTest::newRow("full screen: dim hidden") << true << true << Button::dim << QPointF(76, 854) << true;
    // The insets from the board's corner grow with the zoom but the button does not: 11 × 3.5712 =
    // 39.28 from the right edge, then a fixed 20 for its width. The vertical inset leads to the
    // button's centre, hence the 10 for half its height.
    QTest::newRow("full screen: switch in the board's corner")
        << true << true << Button::switchPlatform
        << QPointF(1166.4 - 11 * 3.5712 - 20, 283.66 + 126.76 * 3.5712 - 18.14 * 3.5712 - 10) << false;
    QTest::newRow("full screen: switch without sibling")
        << true << false << Button::switchPlatform
        << QPointF(1166.4 - 11 * 3.5712 - 20, 283.66 + 126.76 * 3.5712 - 18.14 * 3.5712 - 10) << true;
}

void TestHoverLayout::buttonPlaces()
{
    QFETCH(bool, fullScreen);
    QFETCH(bool, hasSibling);
    QFETCH(Button, button);
    QFETCH(QPointF, origin);
    QFETCH(bool, hidden);

    const HoverLayout::ButtonPlaces p = places(fullScreen, hasSibling);
    // The arrays are indexed by the enumerator's value, so the order of Button and the order of
    // the places must agree.
    QCOMPARE(p.origin[std::size_t(button)], origin);
    QCOMPARE(p.hidden[std::size_t(button)], hidden);
}

void TestHoverLayout::fullScreenWithoutScreen()
{
    // Without a screen to spread along, the buttons stay around the board.
    const HoverLayout::ButtonPlaces p = HoverLayout::placeButtons(board(), true, QSizeF(), true);
    // A default QSizeF is invalid, with both sides at -1. The origins are then the ones used
    // outside full screen, although the flag is set.
    QCOMPARE(p.origin[std::size_t(Button::close)], QPointF(100, 225.126));
    QCOMPARE(p.origin[std::size_t(Button::settings)], QPointF(417.5, 225.126));
    // Hiding the dim button depends on the full-screen flag and not on whether the screen's size
    // is known.
    QVERIFY(p.hidden[std::size_t(Button::dim)]);
}

void TestHoverLayout::buttonFrames()
{
    const HoverLayout::ButtonPlaces p = places(false);
    QCOMPARE(HoverLayout::buttonFrame(p, Button::close, dimWidth), QRectF(100, 225.126, 20, 20));
    // The dim button is a wide pill: its width comes from the argument, its height of 20 is shared
    // with the others.
    QCOMPARE(HoverLayout::buttonFrame(p, Button::dim, dimWidth), QRectF(152, 225.126, dimWidth, 20));
}

// A click counts up to 4 points beside a button and 5 points above or below it. Gaps are 6 wide,
// so the widened areas of neighbours overlap by 2 and the order of the search decides there.
void TestHoverLayout::buttonAt_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("hasSibling");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<std::optional<Button>>("hit");

    // Close spans x 100…120, y 225.126…245.126; full 126…146; dim 152…192;
    // search 391.5…411.5; settings 417.5…437.5; switch 402.65…422.65 at
    // y 186.637…206.637.
    const std::optional<Button> nothing;
    const auto row = [](const char *name, bool fullScreen, bool hasSibling, QPointF p, std::optional<Button> hit) {
        QTest::newRow(name) << fullScreen << hasSibling << p << hit;
    };
    row("close, centre", false, true, {110, 235}, Button::close);
    row("4 left of close", false, true, {96, 235}, Button::close);
    row("just beyond 4 left", false, true, {95.9, 235}, nothing);
    // Close's area begins at 225.126 - 5 = 220.126, so 220.2 hits and 220 misses.
    row("5 below close", false, true, {110, 220.2}, Button::close);
    row("just beyond 5 below", false, true, {110, 220}, nothing);
    row("5 above close", false, true, {110, 250.1}, Button::close);
    row("just beyond 5 above", false, true, {110, 250.2}, nothing);
    // Widened, close reaches 124 and full begins at 122, so 123 lies in both.
    row("close and full overlap: full first", false, true, {123, 235}, Button::full);
    // Full reaches 150 and dim begins at 148. Full wins against both neighbours, so the order
    // tried is not simply left to right.
    row("full and dim overlap: full first", false, true, {149, 235}, Button::full);
    row("the dim pill's far end", false, true, {195, 235}, Button::dim);
    // Search reaches 415.5 and settings begins at 413.5; 414 lies in both.
    row("search and settings overlap: search first", false, true, {414, 235}, Button::dots);
    row("settings", false, true, {430, 235}, Button::settings);
    row("switch", false, true, {412, 196}, Button::switchPlatform);
    row("switch without sibling", false, false, {412, 196}, nothing);
    row("on the board", false, true, {250, 100}, nothing);
    row("full screen: close", true, true, {34, 864}, Button::close);
    row("full screen: search", true, true, {1380, 864}, Button::dots);
    // This is 10 points into the place the hidden dim button still has, and beyond full's area,
    // which ends at 74. A hidden button takes no click.
    row("full screen: dim hidden", true, true, {86, 864}, nothing);
}

void TestHoverLayout::buttonAt()
{
    QFETCH(bool, fullScreen);
    QFETCH(bool, hasSibling);
    QFETCH(QPointF, point);
    QFETCH(std::optional<Button>, hit);

    QCOMPARE(HoverLayout::buttonAt(places(fullScreen, hasSibling), dimWidth, point), hit);
}

// The area is the smallest rectangle round the board with one margin and the visible buttons with
// the other. In the first row the buttons reach furthest left, 100 - 6 = 94, right and up, while
// the board sets the bottom at 50 - 4 = 46.
void TestHoverLayout::controlsArea_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<double>("boardMargin");
    QTest::addColumn<double>("buttonMargin");
    QTest::addColumn<QRectF>("area");

    // Board 100…437.5 × 50…221.126; buttons' row 225.126…245.126 from close
    // at 100 to settings ending at 437.5.
    QTest::newRow("hover: 4 round the board, 6 round the buttons")
        << false << 4.0 << 6.0 << QRectF(QPointF(94, 46), QPointF(443.5, 251.126));
    QTest::newRow("nearness: 60 round everything")
        << false << 60.0 << 60.0 << QRectF(QPointF(40, -10), QPointF(497.5, 305.126));
    // The hidden dim button adds nothing; the others span the screen's top.
    QTest::newRow("full screen") << true << 4.0 << 6.0 << QRectF(QPointF(18, 279.66), QPointF(1422, 880));
}

void TestHoverLayout::controlsArea()
{
    QFETCH(bool, fullScreen);
    QFETCH(double, boardMargin);
    QFETCH(double, buttonMargin);
    QFETCH(QRectF, area);

    const QRectF frame = (fullScreen ? fullScreenBoard() : board()).rect();
    QCOMPARE(HoverLayout::controlsArea(frame, places(fullScreen), dimWidth, boardMargin, buttonMargin), area);
}

// The pointer is near within 60 points of the board and its visible buttons, or inside the
// vehicles' band while a vehicle is visible. With the ground at 50 the band runs from 10 below it
// to 70 above the tallest vehicle's top: 50 + 82.5528 + 70 = 202.5528.
void TestHoverLayout::isNear_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("vehicleVisible");
    QTest::addColumn<std::optional<double>>("groundY");
    QTest::addColumn<bool>("near");

    // Board 100…437.5 × 50…221.126, buttons up to 245.126; vehicles run in
    // x 0…1440, y 40…202.5528 (from 70 without a geometry).
    const std::optional<double> ground = 50;
    const std::optional<double> noGeometry;
    const auto row = [](const char *name, QPointF p, bool vehicle, std::optional<double> groundY, bool near) {
        QTest::newRow(name) << p << vehicle << groundY << near;
    };
    row("on the board", {250, 100}, false, ground, true);
    row("50 points above the board", {250, 271.126}, false, ground, true);
    row("59 above the buttons", {250, 304.126}, false, ground, true);
    // The vehicle is visible here, yet the point lies above its band too, so neither way of being
    // near applies.
    row("61 above the buttons", {250, 306.126}, true, ground, false);
    row("59 right of the board", {496.5, 100}, false, ground, true);
    row("61 right of the board", {498.5, 100}, false, ground, false);
    row("far right, no vehicle", {1000, 100}, false, ground, false);
    // The same point as in the row before; the visible vehicle alone changes the answer.
    row("far right, in the vehicles' band", {1000, 100}, true, ground, true);
    row("band's bottom", {1000, 40}, true, ground, true);
    row("below the band", {1000, 39.9}, true, ground, false);
    row("band's top", {1000, 202.5}, true, ground, true);
    row("above the band", {1000, 202.6}, true, ground, false);
    // The band's right end is exclusive: x = 1440 is already outside a window 1440 wide, whereas
    // the bottom edge at y = 40 counts as inside.
    row("right of the window", {1440, 100}, true, ground, false);
    row("no geometry: band from 70", {1000, 70}, true, noGeometry, true);
    row("no geometry: below 70", {1000, 69.9}, true, noGeometry, false);
}

void TestHoverLayout::isNear()
{
    QFETCH(QPointF, pointer);
    QFETCH(bool, vehicleVisible);
    QFETCH(std::optional<double>, groundY);
    QFETCH(bool, near);

    QCOMPARE(HoverLayout::isNear(pointer, board().rect(), places(false), dimWidth, vehicleVisible, 1440, groundY),
             near);
}

void TestHoverLayout::hiddenButtonsAreNotNear()
{
    // Buttons far from the board: only the visible ones draw the pointer near.
    HoverLayout::ButtonPlaces p = places(false);
    p.origin[std::size_t(Button::settings)] = {1000, 700};
    p.origin[std::size_t(Button::dim)] = {1000, 500};
    p.hidden[std::size_t(Button::dim)] = true;
    const QRectF frame = board().rect();
    // The pointer is 50 below settings, within the margin of 60, but 130 above the hidden dim
    // button. No vehicle is visible, so the band cannot make it near.
    QVERIFY(HoverLayout::isNear({1010, 650}, frame, p, dimWidth, false, 1440, 50));
    p.hidden[std::size_t(Button::settings)] = true;
    QVERIFY(!HoverLayout::isNear({1010, 650}, frame, p, dimWidth, false, 1440, 50));
    // This point lies inside the hidden dim button's own frame and still does not count.
    QVERIFY(!HoverLayout::isNear({1010, 510}, frame, p, dimWidth, false, 1440, 50));
}

void TestHoverLayout::vehicleHoverRect()
{
    QCOMPARE(HoverLayout::vehicleHoverRect(300, 200, 1, 50), QRectF(300, 50, 200, 48.84));
    // The scale applies to width and height but not to the position: 200 × 1.7 = 340, while the
    // left edge stays at 300 and the bottom on the ground.
    QCOMPARE(HoverLayout::vehicleHoverRect(300, 200, 1.7, 2), QRectF(300, 2, 340, 48.84 * 1.7));
}

// The centre is the vehicle's x plus half the sign's width, held so that the sign keeps 6 points
// from the screen's sides, or 31 in full screen: 1440 - 6 - 50 = 1384 and 1440 - 31 - 50 = 1359.
void TestHoverLayout::signCentreX_data()
{
    QTest::addColumn<double>("vehicleX");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<double>("screenWidth");
    QTest::addColumn<double>("centre");

    QTest::newRow("left edge at the vehicle's front") << 500.0 << 100.0 << false << 1440.0 << 550.0;
    QTest::newRow("at the left margin") << 6.0 << 100.0 << false << 1440.0 << 56.0;
    QTest::newRow("near the left edge") << -80.0 << 100.0 << false << 1440.0 << 56.0;
    QTest::newRow("near the right edge") << 1400.0 << 100.0 << false << 1440.0 << 1384.0;
    QTest::newRow("full screen, near the left edge") << 0.0 << 100.0 << true << 1440.0 << 81.0;
    QTest::newRow("full screen, near the right edge") << 1400.0 << 100.0 << true << 1440.0 << 1359.0;
    QTest::newRow("fits exactly") << 500.0 << 188.0 << false << 200.0 << 100.0;
    // The limits cross here, 6 + 150 = 156 against 200 - 6 - 150 = 44, so no centre satisfies both
    // and the screen's middle is used.
    QTest::newRow("screen narrower than the sign: centred") << 500.0 << 300.0 << false << 200.0 << 100.0;
    // With margins of 31 the sign needs 212 of the 200 points; with the ordinary 6 it would need
    // 162 and fit.
    QTest::newRow("full screen makes it too wide") << -50.0 << 150.0 << true << 200.0 << 100.0;
    QTest::newRow("no screen") << 500.0 << 100.0 << false << 0.0 << 0.0;
    // An unknown position ends at the left limit, and in the next row an unknown width counts as
    // 0, leaving the vehicle's own x.
    QTest::newRow("no vehicle position") << notANumber << 100.0 << false << 1440.0 << 56.0;
    QTest::newRow("no sign width") << 500.0 << notANumber << false << 1440.0 << 500.0;
}

void TestHoverLayout::signCentreX()
{
    QFETCH(double, vehicleX);
    QFETCH(double, width);
    QFETCH(bool, fullScreen);
    QFETCH(double, screenWidth);
    QFETCH(double, centre);

    const double x = HoverLayout::signCentreX(vehicleX, width, fullScreen, screenWidth);
    // Checked first, so that a NaN slipping through the limits fails as such and not as a mere
    // difference.
    QVERIFY(std::isfinite(x));
    QCOMPARE(x, centre);
}

// Outside full screen a vehicle stops 10 points after a board that stands in its way, 4 + 250 + 10
// = 264, or else 12 points into the dock, 394 + 12 = 406. A board is in the way when its bottom
// edge is lower than the tallest vehicle's top.
void TestHoverLayout::stopX_data()
{
    QTest::addColumn<std::optional<DockGeometry>>("geometry");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QPointF>("boardOrigin");
    QTest::addColumn<double>("stop");

    const std::optional<DockGeometry> none;
    auto narrow = dock();
    // Just the screen's width changes; the dock's ends and the available frame stay, so these rows
    // show that the full-screen stop follows the frame.
    narrow.screen.frame.setWidth(800);
    auto narrower = dock();
    narrower.screen.frame.setWidth(600);
    // The tallest vehicle reaches 50 + 82.5528 = 132.5528.
    const double tallest = 132.5528;

    // With no geometry the stop is the board's left edge, in full screen as well.
    QTest::newRow("no geometry") << none << false << QPointF(200, 80) << 200.0;
    QTest::newRow("no geometry, full screen") << none << true << QPointF(200, 80) << 200.0;
    // The full-screen stop is 353.6 left of the screen's middle: 720 - 353.6 = 366.4 and 400 -
    // 353.6 = 46.4. At a width of 600 this would be negative, and the lower limit of 40 takes
    // over.
    QTest::newRow("full screen") << std::optional(dock()) << true << QPointF(273.6, 283.66) << 366.4;
    QTest::newRow("full screen, narrow") << std::optional(narrow) << true << QPointF(0, 200) << 46.4;
    QTest::newRow("full screen, narrower") << std::optional(narrower) << true << QPointF(0, 200) << 40.0;
    QTest::newRow("board on the dock at the left: beside the board")
        << std::optional(dock()) << false << QPointF(4, 51) << 264.0;
    QTest::newRow("board just under the tallest vehicle's top")
        << std::optional(dock()) << false << QPointF(4, tallest - 0.01) << 264.0;
    QTest::newRow("board just over it: the dock's left end")
        << std::optional(dock()) << false << QPointF(4, tallest + 0.01) << 406.0;
    QTest::newRow("board dragged high: the dock's left end")
        << std::optional(dock()) << false << QPointF(4, 500) << 406.0;
    // After this board the stop would be 1130 + 250 + 10 = 1390, too close to the screen's right
    // edge, so the dock's left end is used. One point less, in the next row, still fits.
    QTest::newRow("board too far right to stop after it")
        << std::optional(dock()) << false << QPointF(1130, 51) << 406.0;
    QTest::newRow("board with just enough room after it")
        << std::optional(dock()) << false << QPointF(1129, 51) << 1389.0;
    // A dock beginning off screen counts as beginning at 0, giving 12 instead of -18.
    QTest::newRow("dock from the screen's left edge") << std::optional(dock(-30)) << false << QPointF(4, 500) << 12.0;
}

void TestHoverLayout::stopX()
{
    QFETCH(std::optional<DockGeometry>, geometry);
    QFETCH(bool, fullScreen);
    QFETCH(QPointF, boardOrigin);
    QFETCH(double, stop);

    // Zoom 1 makes the board 250 wide, the width behind the expected stops beside it.
    const HoverLayout::StopInputs in{geometry, fullScreen, board(boardOrigin, 1)};
    QCOMPARE(HoverLayout::stopX(in), stop);
}

// The overlay fades to 0.4 when it is dimmed, not in full screen, and the pointer is either away
// or being ignored. Ignoring the pointer lets the fade show at once after a click on the dim
// button, where the pointer is still near.
void TestHoverLayout::dimmedOpacity_data()
{
    QTest::addColumn<bool>("isDimmed");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("near");
    QTest::addColumn<bool>("ignoresPointer");
    QTest::addColumn<double>("opacity");

    QTest::newRow("not dimmed") << false << false << false << false << 1.0;
    QTest::newRow("dimmed, pointer away") << true << false << false << false << 0.4;
    QTest::newRow("dimmed, pointer near") << true << false << true << false << 1.0;
    QTest::newRow("just dimmed, pointer still on the button") << true << false << true << true << 0.4;
    QTest::newRow("full screen, pointer away") << true << true << false << false << 1.0;
    QTest::newRow("full screen, just dimmed") << true << true << true << true << 1.0;
    // Ignoring the pointer does not dim by itself; without the dimmed flag the overlay stays at 1.
    QTest::newRow("not dimmed, ignoring the pointer") << false << false << true << true << 1.0;
}

void TestHoverLayout::dimmedOpacity()
{
    QFETCH(bool, isDimmed);
    QFETCH(bool, fullScreen);
    QFETCH(bool, near);
    QFETCH(bool, ignoresPointer);
    QFETCH(double, opacity);

    QCOMPARE(HoverLayout::dimmedOpacity(isDimmed, fullScreen, near, ignoresPointer), opacity);
}

// These tests work on plain geometry and need no window system, so a core application without a
// GUI is enough.
QTEST_GUILESS_MAIN(TestHoverLayout)
#include "tst_hoverlayout.moc"

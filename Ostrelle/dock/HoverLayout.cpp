#include "HoverLayout.h"

#include <algorithm>
#include <cmath>

namespace HoverLayout {
namespace {

// Gaps of the button rows: 4 points above the board, 26 points between
// buttons; in full screen the row sits 46 points under the top, 24 in.
constexpr double aboveBoard = 4;
constexpr double buttonPitch = 26;
constexpr double fullScreenFromTop = 46;
constexpr double fullScreenInset = 24;
// The switch button sits over the platform badge in the board's top-right corner.
constexpr double badgeInsetX = 11;
constexpr double badgeInsetY = 18.14;
constexpr double switchGapX = 20;
constexpr double switchGapY = 10;
// Clicks land a little outside a button's frame.
constexpr double slopX = 4;
constexpr double slopY = 5;
// How far from the board and its buttons the pointer counts as near.
constexpr double nearMargin = 60;
// The band the vehicles run in: from 10 points under the ground line up to
// 80 points above the tallest picture.
constexpr double bandBelowGround = 10;
constexpr double bandBottomWithoutGeometry = 70;
constexpr double bandHeight = tallestPictureHeight + 80;
// The lower 3.7 m of a vehicle, at 13.2 points per metre.
constexpr double hoverHeight = 48.84;
// Signs keep this far from the screen's edges; full screen draws them larger.
constexpr double edgeMargin = 6;
constexpr double fullScreenSignScale = 1.5;
// Where vehicles stop.
constexpr double stopWithoutGeometry = 200;
constexpr double fullScreenStopOffset = 353.6; // 208 × the full-screen vehicle scale 1.7
constexpr double fullScreenStopMin = 40;
constexpr double roomRightOfBoard = 60;
constexpr double besideBoard = 10;
constexpr double besideDockEnd = 12;
constexpr double dimmed = 0.4;

constexpr std::array<Button, buttonCount> hitOrder{Button::dots,           Button::full,     Button::dim,
                                                   Button::switchPlatform, Button::settings, Button::close};

constexpr std::size_t index(Button b)
{
    return std::size_t(b);
}

// Containment with the lower edges in and the upper ones out, so that two
// touching rectangles never both hold a point; an empty one holds nothing.
bool holds(const QRectF &r, QPointF p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

QRectF grown(const QRectF &r, double dx, double dy)
{
    return r.adjusted(-dx, -dy, dx, dy);
}

} // namespace

ButtonPlaces placeButtons(const BoardFrame &board, bool fullScreen, QSizeF screen, bool hasSibling)
{
    const QPointF p = board.origin;
    const double z = board.zoom;
    // Full screen needs the screen's size; an empty one means none is known.
    const bool spreadOut = fullScreen && !screen.isEmpty();
    const double y = spreadOut ? screen.height() - fullScreenFromTop : p.y() + board.height() + aboveBoard;
    const double left = spreadOut ? fullScreenInset : p.x();
    const double right = spreadOut ? screen.width() - fullScreenInset : p.x() + board.width();

    ButtonPlaces places;
    places.origin[index(Button::close)] = {left, y};
    places.origin[index(Button::full)] = {left + buttonPitch, y};
    places.origin[index(Button::dim)] = {left + 2 * buttonPitch, y};
    places.origin[index(Button::settings)] = {right - buttonSize, y};
    places.origin[index(Button::dots)] = {right - buttonSize - buttonPitch, y};
    places.origin[index(Button::switchPlatform)] = {p.x() + board.width() - badgeInsetX * z - switchGapX,
                                                    p.y() + board.height() - badgeInsetY * z - switchGapY};
    places.hidden[index(Button::dim)] = fullScreen;
    places.hidden[index(Button::switchPlatform)] = !hasSibling;
    return places;
}

QRectF buttonFrame(const ButtonPlaces &places, Button button, double dimWidth)
{
    const double width = button == Button::dim ? dimWidth : buttonSize;
    return {places.origin[index(button)], QSizeF(width, buttonSize)};
}

std::optional<Button> buttonAt(const ButtonPlaces &places, double dimWidth, QPointF p)
{
    for (Button b : hitOrder) {
        if (!places.hidden[index(b)] && holds(grown(buttonFrame(places, b, dimWidth), slopX, slopY), p))
            return b;
    }
    return std::nullopt;
}

QRectF controlsArea(const QRectF &board, const ButtonPlaces &places, double dimWidth, double boardMargin,
                    double buttonMargin)
{
    QRectF area = grown(board, boardMargin, boardMargin);
    for (Button b : hitOrder) {
        if (!places.hidden[index(b)])
            area = area.united(grown(buttonFrame(places, b, dimWidth), buttonMargin, buttonMargin));
    }
    return area;
}

bool isNear(QPointF m, const QRectF &board, const ButtonPlaces &places, double dimWidth, bool vehicleVisible,
            double windowWidth, std::optional<double> groundY)
{
    if (holds(controlsArea(board, places, dimWidth, nearMargin, nearMargin), m))
        return true;
    if (!vehicleVisible)
        return false;
    const double bottom = groundY ? *groundY - bandBelowGround : bandBottomWithoutGeometry;
    return holds(QRectF(0, bottom, windowWidth, bandHeight), m);
}

QRectF vehicleHoverRect(double x, double length, double scale, double base)
{
    return {x, base, length * scale, hoverHeight * scale};
}

double signCentreX(double vehicleX, double width, bool fullScreen, double screenWidth)
{
    const double shown = std::isfinite(width) && width > 0 ? width : 0;
    const double h = shown * (fullScreen ? fullScreenSignScale : 1) / 2;
    const double lowest = edgeMargin + h;
    const double highest = screenWidth - h - edgeMargin;
    // A sign wider than the screen allows cannot keep both margins: centre it,
    // so that it overhangs both edges alike.
    if (!(lowest <= highest))
        return std::isfinite(screenWidth) ? screenWidth / 2 : lowest;
    if (std::isnan(vehicleX))
        return lowest;
    return std::clamp(vehicleX + h, lowest, highest);
}

double stopX(const StopInputs &in)
{
    if (!in.geometry)
        return stopWithoutGeometry;
    const DockGeometry &g = *in.geometry;
    const double w = g.screen.frame.width();
    if (in.fullScreen)
        return std::max(w / 2 - fullScreenStopOffset, fullScreenStopMin);
    // A board low enough to stand beside the vehicles, with room to its
    // right, has them stop just after it; otherwise they stop at the dock's
    // left end.
    const QRectF board = in.board.rect();
    const bool boardAmongVehicles = g.groundY + tallestPictureHeight > board.y();
    if (boardAmongVehicles && w > board.x() + board.width() + roomRightOfBoard)
        return board.x() + board.width() + besideBoard;
    return std::max(besideDockEnd, g.pillMinX + besideDockEnd);
}

double dimmedOpacity(bool isDimmed, bool fullScreen, bool near, bool ignoresPointer)
{
    return isDimmed && !fullScreen && (!near || ignoresPointer) ? dimmed : 1;
}

} // namespace HoverLayout

#pragma once

#include "DockGeometry.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>

// Where the overlay's controls, signs and vehicles go, as pure arithmetic in
// the window's points (y up from the screen's lower-left corner): the hover
// buttons around the board, hit tests, whether the pointer is near, the hover
// label and delay signs over the vehicles, where vehicles stop, and the
// opacity of a dimmed overlay.
namespace HoverLayout {

enum class Button { dots, full, switchPlatform, settings, close, dim };
inline constexpr int buttonCount = 6;

inline constexpr double buttonSize = 20;
// Height of a rail vehicle's picture at scale 1, and of the tallest picture.
inline constexpr double railPictureHeight = 69.96;
inline constexpr double tallestPictureHeight = 82.5528;

struct BoardFrame
{
    QPointF origin; // lower-left corner
    double zoom = 1;
    double naturalHeight = 0;
    double width() const { return 250 * zoom; }
    double height() const { return naturalHeight * zoom; }
    QRectF rect() const { return {origin, QSizeF(width(), height())}; }
};

// Lower-left corners of the buttons; the dim pill is `dimWidth` wide.
struct ButtonPlaces
{
    std::array<QPointF, buttonCount> origin{}; // indexed by Button
    std::array<bool, buttonCount> hidden{};
};
// Around the board; in full screen along the top of `screen`, which an empty
// size (no geometry) leaves around the board. The dim button hides in full
// screen, the switch button without a sibling platform.
ButtonPlaces placeButtons(const BoardFrame &board, bool fullScreen, QSizeF screen, bool hasSibling);

// A button's frame from its place; the dim pill is `dimWidth` wide.
QRectF buttonFrame(const ButtonPlaces &places, Button button, double dimWidth);

// The first button, in the order dots, full, dim, switch, settings, close,
// that is not hidden and whose frame grown by 4 left and right and 5 up and
// down holds p.
std::optional<Button> buttonAt(const ButtonPlaces &places, double dimWidth, QPointF p);

// The union of the board's frame and the visible buttons' frames, each grown
// by `boardMargin` and `buttonMargin`.
QRectF controlsArea(const QRectF &board, const ButtonPlaces &places, double dimWidth, double boardMargin,
                    double buttonMargin);

// Within 60 points of the board or a visible button, or (while a vehicle
// shows) inside the band the vehicles run in.
bool isNear(QPointF m, const QRectF &board, const ButtonPlaces &places, double dimWidth, bool vehicleVisible,
            double windowWidth, std::optional<double> groundY);

// A vehicle's hover rectangle: its lower 3.7 m.
QRectF vehicleHoverRect(double x, double length, double scale, double base);

// Horizontal centre of a sign or label of `width` (before the full-screen
// 1.5) over a vehicle whose front is at x: its left edge at the front, kept
// 6 points from both screen edges. A sign too wide for that is centred on
// the screen.
double signCentreX(double vehicleX, double width, bool fullScreen, double screenWidth);

// Where the fronts of stopping vehicles rest.
struct StopInputs
{
    std::optional<DockGeometry> geometry;
    bool fullScreen = false;
    BoardFrame board;
};
double stopX(const StopInputs &in);

// The overlay's opacity: 0.4 while dimmed, outside full screen, and the
// pointer away (or right after dimming was switched on), else 1.
double dimmedOpacity(bool isDimmed, bool fullScreen, bool near, bool ignoresPointer);

} // namespace HoverLayout

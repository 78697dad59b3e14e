#include "BoardPlacement.h"

#include "Defaults.h"
#include "Settings.h"

#include <algorithm>
#include <cmath>

namespace BoardPlacement {
namespace {

// Full screen: the board takes at most this share of the screen's width and
// height, and stands a little above the middle.
constexpr double fullScreenWidthShare = 0.62;
constexpr double fullScreenHeightShare = 0.56;
constexpr double fullScreenLift = 60;
constexpr double fullScreenLowest = 200;
// A dragged board keeps this much room under the top of the screen.
constexpr double topMargin = 24;
// The dock default: beside the dock's left end, resting on it.
constexpr double dockInset = 10;
constexpr double leftmost = 4;

} // namespace

double naturalHeight(int rows)
{
    return (11.0 * rows + 27) * 1.56 + 16;
}

double boardZoom(const Inputs &in)
{
    if (in.isFullScreen && in.geometry) {
        const QSizeF screen = in.geometry->screen.frame.size();
        return std::min(fullScreenWidthShare * screen.width() / naturalWidth,
                        fullScreenHeightShare * screen.height() / naturalHeight(in.rows));
    }
    return boardSizes()[clampedSizeIndex(in.sizeIndex)].zoom;
}

QSizeF boardSize(const Inputs &in)
{
    const double z = boardZoom(in);
    return {naturalWidth * z, naturalHeight(in.rows) * z};
}

QPointF boardOrigin(const Inputs &in)
{
    if (!in.geometry)
        return originWithoutGeometry;
    const DockGeometry &g = *in.geometry;
    const double width = g.screen.frame.width();
    const double height = g.screen.frame.height();
    const double z = boardZoom(in);
    const double boardHeight = naturalHeight(in.rows) * z;

    if (in.isFullScreen)
        return {(width - naturalWidth * z) / 2,
                std::max(fullScreenLowest, (height - boardHeight) / 2 + fullScreenLift)};

    if (in.customOrigin && in.isOnChosenDisplay && std::isfinite(in.customOrigin->x())
        && std::isfinite(in.customOrigin->y())) {
        const double cx = in.customOrigin->x() > 0 ? in.customOrigin->x() : 0;
        const double cy = in.customOrigin->y() > 0 ? in.customOrigin->y() : 0;
        return {std::min(width - naturalWidth * z, cx), std::min(height - boardHeight - topMargin, cy)};
    }
    // Beside a dock that ends near the right edge the board is pulled back
    // onto the screen, as a dragged one is; its controls stand within its
    // width.
    return {std::min(width - naturalWidth * z, std::max(leftmost, g.pillMinX + dockInset)), g.groundY + 1};
}

double snappedY(double y, double groundY)
{
    const double dockTop = groundY + 1;
    return std::abs(y - dockTop) < snapDistance ? dockTop : y;
}

std::optional<QPointF> storedOrigin(const Defaults &defaults)
{
    if (!Settings::boardX.isStored(defaults))
        return std::nullopt;
    const std::optional<double> x = Settings::boardX.read(defaults);
    const std::optional<double> y =
        Settings::boardY.isStored(defaults) ? Settings::boardY.read(defaults) : Settings::boardY.fallbackValue();
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

} // namespace BoardPlacement

#pragma once

#include "BoardSizes.h"
#include "DockGeometry.h"
#include "Settings.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class Defaults;

// How large the board is drawn and where it stands, as pure arithmetic.
// Points, y up, from the lower-left corner of the board's screen (the
// overlay window covers exactly that screen).
namespace BoardPlacement {

// The board's width before zoom, whatever its rows.
inline constexpr double naturalWidth = 250;
// Where the board stands before anything is measured.
inline constexpr QPointF originWithoutGeometry{200, 80};
// A dragged board whose bottom comes this close to the dock's top lands on it.
inline constexpr double snapDistance = 12;

// (11 n + 27) × 1.56 + 16: the board's height before zoom for n rows.
double naturalHeight(int rows);

// What the placement depends on.
struct Inputs
{
    std::optional<DockGeometry> geometry;
    int rows = 4;
    int sizeIndex = 0;
    bool isFullScreen = false;
    std::optional<QPointF> customOrigin;
    bool isOnChosenDisplay = true;
};

double boardZoom(const Inputs &in);
// The lower-left corner of the board, kept from the screen's right edge (a
// dragged origin clamped onto the screen).
QPointF boardOrigin(const Inputs &in);
QSizeF boardSize(const Inputs &in);

// The height a drag proposes, snapped onto the dock's ground line + 1 when
// closer than snapDistance.
double snappedY(double y, double groundY);

// The dragged origin kept in the settings ("boardX", "boardY"): present when
// "boardX" is stored; "boardY" absent reads as 0. A value that is no finite
// number (the file is text anyone can edit) means no dragged origin.
std::optional<QPointF> storedOrigin(const Defaults &defaults);

} // namespace BoardPlacement

#pragma once

#include "BoardContent.h"

#include <QImage>
#include <QSizeF>

// Paints a BoardContent as a picture of a physical LED departure board: a
// dark rounded housing with a light edge, a near-black panel and a grid of
// square dots, the lit ones warm white. Sizes in points, y up.
namespace BoardRenderer {

inline constexpr int cols = 150;
inline constexpr int rowCount = 4;
inline constexpr int ledRows = 71;
inline constexpr double pitch = 1.56;
inline constexpr double bezel = 8;
inline constexpr double dotSize = pitch * 0.82;

// 250 x ((11 n + 27) x 1.56 + 16) points; any row count is laid out as given.
QSizeF size(int rowCount);
inline const QSizeF boardSize = QSizeF(250, 126.76);

// The picture at `scale` pixels per point, each side truncated to whole
// pixels; a null image when no bitmap can be made (a side below one pixel).
QImage image(const BoardContent &content, double scale);

} // namespace BoardRenderer

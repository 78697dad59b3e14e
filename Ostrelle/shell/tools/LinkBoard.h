#pragma once

#include "BoardContent.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>
#include <vector>

namespace Canvas {
class Context;
}

// The pieces of the link pictures (the preview PNG and the video): a large
// departure board filling a 1200 x 630 picture, a mark lit on its own dot
// grid, and a Tatra T3 standing or rolling in front of it. Points, y up.
namespace LinkBoard {

inline constexpr QSize pictureSize(1200, 630);

// The tram's picture sits on the bottom edge, in a shadow of this blur.
inline constexpr double tramShadowBlur = 18;

// "Velbo for Linux" with three rows on a four-row board.
BoardContent content();

// A dot of the board's LED matrix: column to the right, row downwards.
struct Dot
{
    int column = 0;
    int row = 0;

    friend bool operator==(const Dot &, const Dot &) = default;
};

// The arrow's corners in dot units around the mark's centre (x right, y
// down): smaller inside the ring, larger without it.
std::array<QPointF, 4> arrow(bool ring);

// The share of 6 x 6 sample points of the dot centred at (x, y) that lie in
// the polygon by the even-odd rule.
double coverage(const std::array<QPointF, 4> &polygon, double x, double y);

// The dots of the mark, row by row from the top: the ring of radius 5
// around column 12, row 6 (when asked for), and every dot the arrow covers
// to at least 0.45.
std::vector<Dot> litDots(bool ring);

// The tram of the link pictures with its doors opened as given, facing left,
// `height` points high; null when it has no picture.
QImage tramPicture(double doors, double height);
// The tram's drawn size at that height.
QSizeF tramSize(double height);

// The tram's drop shadow; the caller saves and restores the state around it.
void setTramShadow(Canvas::Context &context);

} // namespace LinkBoard

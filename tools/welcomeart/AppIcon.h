#pragma once

#include <QImage>
#include <QString>

// The application icon: the board's arrow mark lit on a small LED panel in a
// dark rounded square. One geometry serves the scalable SVG and the PNGs; at
// small sizes the dots would blur into grey, so the mark is drawn solid.
namespace AppIcon {

// The side of the icon's own square, in SVG units.
inline constexpr double side = 512;
// At and below this many pixels the mark is solid, above it lit dots.
inline constexpr int solidUpTo = 48;

// The icon at `pixels` square; null when no bitmap can be made.
QImage render(int pixels);

// The scalable form (the dotted mark).
QString svg();

} // namespace AppIcon

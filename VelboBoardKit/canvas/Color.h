#pragma once

#include <QColor>

// Colour constructors in the terms the drawings are written in. Every colour
// is sRGB; components outside their range are clamped and a NaN counts as 0,
// so a drawing can never build an invalid QColor by accident.
namespace Canvas {

// Components from 0 to 1.
QColor srgb(double r, double g, double b, double a = 1.0);

// Components from 0 to 255 (fractions allowed), alpha from 0 to 1.
QColor rgb255(double r, double g, double b, double a = 1.0);

// A white-level grey: the sRGB grey (level, level, level) with the alpha.
QColor white(double level, double alpha = 1.0);

// Componentwise mix in sRGB, alpha included: colour * (1 - fraction) +
// towards * fraction, with the fraction clamped to 0...1.
QColor blended(const QColor &color, double fraction, const QColor &towards);

} // namespace Canvas

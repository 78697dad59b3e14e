#pragma once

#include "art/ArtShapes.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <span>

struct Kit;

namespace Canvas {
class Path;
}

// Parts that the two articulated trolleybuses in Prague colours (the 24 m
// Škoda-Solaris and the SOR TNS 18) paint the same way, each with its own
// measures: the bellows, the livery of a body section, the destination
// display, a wheel tucked into its arch and the head lamp and mirror. Metres
// in the vehicle's frame, x towards the nose, y up from the road.
namespace Trolley {

// A stretch along the body, start and end x in metres from the rear end.
struct Span
{
    double start = 0;
    double end = 0;

    friend bool operator==(const Span &, const Span &) = default;
};

// The heights and arch radii that shape one model's body sections.
struct Body
{
    double paintTop = 0;      // top of the white side, window band and top band
    double roofLine = 0;      // top of the section outline
    double bandBottom = 0;    // lower edge of the window band, top of the red hoods
    double topBandBottom = 0; // lower edge of the charcoal top band
    double windowTop = 0;     // top of the side windows, lower edge of the upper shading
    double rimRadius = 0;     // dark-red rim of a wheel arch
    double archRadius = 0;    // the arch itself
};

// Height of the contact wire the poles are raised to.
inline constexpr double wire = 5.05;

using ArtShapes::box;
using ArtShapes::fill;
using ArtShapes::fillRounded;
using ArtShapes::headLamp;
using ArtShapes::shade;
using ArtShapes::stroke;
using ArtShapes::strokeOutline;

// The grey bellows over the joint j0...j1, its pleats and shading up to `top`.
void bellows(const Kit &kit, double j0, double j1, double top);

// Adds one end of a vehicle's outline to a path: the rear edge from the
// bottom up to the roof line (starting the path), or the nose edge from the
// roof line down to the bottom.
using Edge = void (*)(Canvas::Path &);

// The closed outline of a body section: the model's rear edge when the
// section starts at 0, else a square joint edge from y 0.3 to roofLine;
// the model's nose edge when it ends at the nose, else a square joint edge.
Canvas::Path sectionOutline(const Span &section, double nose, double roofLine, Edge rearEdge, Edge noseEdge);

// Draws body while clipped to the section's outline, then strokes the outline.
void clippedSection(const Kit &kit, const Canvas::Path &outline, const std::function<void()> &body);

// The livery of a body section, drawn while clipped to its outline: white
// side, window band, top band, the red hoods that overlap x0...x1,
// rubbing strip, lower and upper shading and the arches of the axles
// strictly inside the section.
void sectionLivery(const Kit &kit, double x0, double x1, const Body &body, std::span<const Span> hoods,
                   std::span<const double> axles);

// The side-marker lamps, lower edge at y 0.5, at the positions strictly
// between x0 and x1, in list order.
void markersBetween(const Kit &kit, std::span<const double> positions, double x0, double x1);

// The destination display over left...left + width, y 2.5...2.8, with its
// text centred on textX and shrunk to greatest where it is wider.
void display(const Kit &kit, double left, double width, double textX, double greatest, const QString &text);

// A road wheel of wheelRadius at x, cut off by its arch of archRadius (the
// body hides the rest).
void archedWheel(const Kit &kit, double x, double archRadius, double wheelRadius);

// The mirror on its curved arm: from armStart by a quadratic curve with
// armControl to armEnd, then the mirror head.
void mirror(const Kit &kit, QPointF armStart, QPointF armControl, QPointF armEnd, double armWidth, const QRectF &head,
            double corner);

} // namespace Trolley

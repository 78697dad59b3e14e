#pragma once

// Shapes shared by the SOR NB part functions and the NB 12 and NB 18 bodies.
// Internal to the two drawings.

#include "Kit.h"
#include "art/ArtShapes.h"
#include "art/road/BusSorNB12.h"
#include "canvas/Path.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>
#include <span>

namespace BusSorNBBody {

using ArtShapes::box;

void fillBox(const Kit &kit, double x0, double x1, double y0, double y1, const QColor &color);
// A rounded rectangle whose radius is limited by both sides.
void fillRounded(const Kit &kit, double x0, double x1, double y0, double y1, double r, const QColor &color);
// Panel shading over the rectangle, light at y = ys fading to shaded at ye.
void panelShading(const Kit &kit, double x0, double x1, double y0, double y1, double ys, double ye);

// The roof hatches (centres) and the cab's air-conditioning pod, drawn before
// the body, which leaves only their tops showing above the roof line.
void roof(const Kit &kit, std::span<const double> hatches, double nose);
// The dark wheel arch behind the wheel at axle x.
void wheelArch(const Kit &kit, double x);

// One body section x0...x1 of a bus whose nose is at `nose`: with the NB 12's
// rear profile when x0 is 0, its nose profile (moved to `nose`) when x1 is the
// nose, and a square joint end otherwise.
Canvas::Path outline(double x0, double x1, double nose);

// What one body section carries, all in the bus's frame; each part is drawn
// on the section only when it lies strictly inside it.
struct Section
{
    double x0 = 0;
    double x1 = 0;
    double nose = 0;
    std::span<const double> axles;
    std::span<const BusSorNB12::Window> windows;
    std::span<const double> markers;
};

// Draws a body section clipped to its outline (livery, rear end, front face,
// wheel arches, windows, side markers and dark joint frames), then strokes
// the outline.
void section(const Kit &kit, const Section &section, const QString &line, const QString &headsign,
             const std::optional<QString> &fleet);

// What is drawn over the bodies, unclipped: the wheels, every door opened by
// doorsOpen, and the headlamp with the mirror.
void wheelsDoorsLights(const Kit &kit, std::span<const double> axles, std::span<const double> doors, double nose,
                       double doorsOpen);

} // namespace BusSorNBBody

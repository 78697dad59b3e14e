#pragma once

#include "Kit.h"
#include "art/trams/LowFloorTram.h"
#include "canvas/Context.h"
#include "canvas/Path.h"

#include <QColor>

#include <array>
#include <cstddef>

// The body that the Brno Škoda 13T and the 14T share: five sections on three
// bogies, the same cab ends, doors and lamps. Each model keeps its own palette
// and livery and hands its colours to these parts.
namespace Skoda13T14TBody {

using Span = LowFloorTram::Span;

inline constexpr double length = 30.25;

inline constexpr std::array<Span, 5> sections{
    {{0, 6.15}, {6.91, 12.58}, {13.34, 16.91}, {17.67, 23.34}, {24.1, 30.25}}};
inline constexpr std::array<double, 4> doors{8.04, 11.41, 18.8, 22.17};
inline constexpr std::array<double, 3> bogies{3.95, 15.125, 26.3};
inline constexpr std::array<Span, 3> windows{{{2.97, 5.78}, {13.8, 16.5}, {24.52, 27.3}}};
inline constexpr std::array<Span, 2> lowWindows{{{8.86, 10.59}, {19.62, 21.35}}};

inline constexpr Span rearSingleDoor{1.8, 2.65};
inline constexpr Span frontSingleDoor{27.5, 28.35};
inline constexpr std::array<double, 5> markers{4.4, 9.7, 15.1, 20.5, 25.9};

// Double-door leaves are this wide and slide this far; a single leaf slides
// singleDoorTravel towards the middle of the tram.
inline constexpr double leafWidth = 0.75;
inline constexpr double doorTravel = 0.65;
inline constexpr double singleDoorTravel = 0.7;

// How a model paints its doors: leaf and portal colour, glass, and where the
// lit interior's back wall starts.
struct DoorLook
{
    QColor portal;
    QColor glassTint;
    double interiorBase = 0.25;
};

// The closed outline of section `index` of `sections`: the cab profile at the
// rear of section 0 and the nose of the last, square ends at the bellows.
Canvas::Path sectionOutline(std::size_t index);

void wheels(Canvas::Context &context);
void bellows(Canvas::Context &context);
// The five roof boxes, from y 3.02 up to top, with their light edge.
void roofBoxes(Canvas::Context &context, double top, const QColor &color);

// The cab side window and the windscreen of the end at x (sign +1 rear, -1 nose).
void endGlass(const Kit &kit, double x, double sign, const QColor &dark, const QColor &glassTint);
// A closed door leaf from x0 to x1.
void leaf(const Kit &kit, double x0, double x1, const DoorLook &look);
// A double door; open is clamped to 0...1, NaN counting as fully open.
void door(const Kit &kit, double center, double open, const DoorLook &look);
// A single door whose leaf slides towards the middle of the tram; open as for door().
void singleDoor(const Kit &kit, Span doorway, double open, const DoorLook &look);

// The glowing headlamp at the nose and the tail lamp at the rear, bottom to top.
void lamps(Canvas::Context &context, double bottom, double top);
void mirror(Canvas::Context &context, const QColor &dark);

} // namespace Skoda13T14TBody

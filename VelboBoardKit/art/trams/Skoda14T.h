#pragma once

#include "Kit.h"
#include "art/trams/Skoda13T14TBody.h"

#include <QColor>
#include <QString>

#include <optional>

// The Škoda 14T: the 13T's 30.25 m five-section body in red, with a silver
// roof band and silver cab fronts, destination displays at both ends and a
// front single door that stays shut.
namespace Skoda14T {

using Span = Skoda13T14TBody::Span;

// Palette.
inline constexpr QColor red{224, 35, 28};
inline constexpr QColor silver{191, 195, 199};
inline constexpr QColor portal{174, 178, 182};
inline constexpr QColor dark{22, 24, 27};
inline constexpr QColor glassTint{39, 50, 60};

inline constexpr double length = Skoda13T14TBody::length;

// Body sections, rear to nose. The seasonal light strings hang along them.
inline constexpr auto sections = Skoda13T14TBody::sections;
inline constexpr auto doors = Skoda13T14TBody::doors;
inline constexpr auto bogies = Skoda13T14TBody::bogies;
inline constexpr auto windows = Skoda13T14TBody::windows;
inline constexpr auto lowWindows = Skoda13T14TBody::lowWindows;

// The whole tram, facing +x. An absent or empty fleet paints no numbers;
// doorsOpen runs from 0 (closed) to 1.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

void endGlass(const Kit &kit, double x, double sign);
void leaf(const Kit &kit, double x0, double x1);
// Doors as the 13T's; open clamped to 0...1, NaN counting as fully open.
void singleDoor(const Kit &kit, Span doorway, double open);
void door(const Kit &kit, double center, double open);

} // namespace Skoda14T

#pragma once

#include "Kit.h"
#include "art/trams/Skoda13T14TBody.h"

#include <QColor>
#include <QString>

#include <optional>

// The Škoda 13T of Brno: a 30.25 m five-section tram on three bogies, in
// silver with a white skirt, a red stripe and a black window band; four
// double doors in the sections between the bogies and a single door behind
// each cab.
namespace Skoda13T {

using Span = Skoda13T14TBody::Span;

// Palette.
inline constexpr QColor red{217, 38, 31};
inline constexpr QColor silver{183, 187, 191};
inline constexpr QColor portal{174, 178, 182};
inline constexpr QColor white{241, 241, 238};
inline constexpr QColor dark{22, 24, 27};
inline constexpr QColor glassTint{39, 50, 60};

inline constexpr double length = Skoda13T14TBody::length;

// Body sections, rear to nose; the gaps between them hold the bellows.
inline constexpr auto sections = Skoda13T14TBody::sections;
// Centres of the double doors.
inline constexpr auto doors = Skoda13T14TBody::doors;
// Bogie centres; each bogie shows two wheels 0.9 m either side.
inline constexpr auto bogies = Skoda13T14TBody::bogies;
// Windows of the sections on bogies, and the lower ones of the sections between.
inline constexpr auto windows = Skoda13T14TBody::windows;
inline constexpr auto lowWindows = Skoda13T14TBody::lowWindows;

// The whole tram, facing +x. An absent or empty fleet paints no numbers;
// doorsOpen runs from 0 (closed) to 1.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// The cab side window and windscreen of the end at x (sign +1 rear, -1 nose).
void endGlass(const Kit &kit, double x, double sign);
// The red sweep over the lower cab front of that end.
void sweep(const Kit &kit, double x, double sign);
// One closed door leaf from x0 to x1.
void leaf(const Kit &kit, double x0, double x1);
// A single door over the doorway, its leaf sliding towards the middle of the
// tram; open clamped to 0...1, NaN counting as fully open.
void singleDoor(const Kit &kit, Span doorway, double open);
// A double door centred on center; open as for singleDoor.
void door(const Kit &kit, double center, double open);

} // namespace Skoda13T

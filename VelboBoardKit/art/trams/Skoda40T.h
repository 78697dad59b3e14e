#pragma once

#include "Kit.h"
#include "art/trams/LowFloorTram.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

// The Škoda 40T of Plzeň: a yellow three-section low-floor tram, 29.0 m
// long, on four bogies, with a cab at each end and five double doors. Its
// side windows are laid out from the section and door tables.
namespace Skoda40T {

using Span = LowFloorTram::Span;

// Palette.
inline constexpr QColor yellow{243, 211, 28};
inline constexpr QColor yellowDark{201, 169, 15};
inline constexpr QColor dark{20, 22, 26};
inline constexpr QColor glassTint{36, 46, 56};
inline constexpr QColor white{242, 242, 238};

inline constexpr double length = 29.0;

// Body sections, rear to nose; the gaps between them are the articulations.
inline constexpr std::array<Span, 3> sections{{{0, 9.75}, {10.3, 18.7}, {19.25, 29.0}}};
// Centres of the five double doors.
inline constexpr std::array<double, 5> doors{3.55, 8.65, 14.5, 20.35, 25.45};
inline constexpr std::array<double, 4> bogies{6.2, 12.0, 17.0, 22.8};

// Each leaf of a double door is this wide and slides this far outwards.
inline constexpr double leafWidth = 0.69;
inline constexpr double leafTravel = 0.65;

// The whole tram, facing +x. An absent or empty fleet paints no number;
// doorsOpen runs from 0 (closed) to 1.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// The cab front mask, white strip, cab side window and windscreen pillar of
// the end at x (sign +1 rear, -1 nose), drawn inside the section's clip.
void cabEnd(const Kit &kit, double x, double sign);

// One double door; open is clamped to 0...1, NaN counting as closed.
void door(const Kit &kit, double center, double open);

// The glazed panes of a section's side: each run between a door, a cab or
// the section's end, split into equal panes of about 1.6 m. Exposed for tests.
std::vector<Span> panes(std::size_t section);

} // namespace Skoda40T

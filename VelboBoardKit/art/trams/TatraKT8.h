#pragma once

#include "Kit.h"
#include "art/trams/TatraKT8Livery.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// The Tatra KT8: a three-section articulated tram, 30.3 m long, on four
// bogies, with five folding doors, in the standard livery (red skirt, white
// body, slanted cab ends) or Brno's (Brno red, dipped window band over the
// low-floor middle). Faces +x: rear end at 0, nose at 30.3.
namespace TatraKT8 {

// A stretch along the vehicle, in metres from the rear end.
struct Span
{
    double start = 0;
    double end = 0;

    friend bool operator==(const Span &, const Span &) = default;
};

// A folding door and its leaves, two (one each side) or four.
struct Door
{
    double start = 0;
    double end = 0;
    int leaves = 2;

    friend bool operator==(const Door &, const Door &) = default;
};

// Palette. brnoRed is also the Brno red of the T3 and T6A5.
inline constexpr QColor red{211, 20, 31};
inline constexpr QColor white{241, 240, 236};
inline constexpr QColor dark{27, 29, 32};
inline constexpr QColor band{69, 73, 78};
inline constexpr QColor glassTint{39, 50, 60};
inline constexpr QColor yellow{246, 196, 22};
inline constexpr QColor brnoRed{216, 38, 30};

inline constexpr double length = 30.3;

// Rear, middle (low-floor) and front sections.
inline constexpr std::array<Span, 3> sections{{{0, 10.89}, {11.89, 18.41}, {19.41, 30.3}}};
// Each window lies inside one section.
inline constexpr std::array<Span, 8> windows{{
    {2.96, 4.75},
    {4.86, 6.62},
    {8.62, 10.39},
    {12.37, 14.1},
    {16.2, 17.93},
    {19.91, 21.68},
    {23.65, 25.4},
    {25.53, 27.27},
}};
// Rear door first; door 2 is the middle section's.
inline constexpr std::array<Door, 5> doors{{
    {1.18, 2.33, 2},
    {6.86, 8.41, 4},
    {14.3, 16.0, 2},
    {21.89, 23.42, 4},
    {27.97, 29.12, 2},
}};
// Bogie centres.
inline constexpr std::array<double, 4> bogies{3.9, 11.4, 18.9, 26.4};

// The whole tram. An absent or empty fleet paints no number; doorsOpen runs
// from 0 (closed) to 1, clamped, NaN counting as closed.
void draw(const Kit &kit, Livery livery, const QString &line, const QString &headsign,
          const std::optional<QString> &fleet, double doorsOpen);

} // namespace TatraKT8

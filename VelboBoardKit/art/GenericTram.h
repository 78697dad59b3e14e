#pragma once

#include "Kit.h"

#include <QString>

#include <array>
#include <optional>

// A neutral five-section low-floor tram, 30 m long: the picture for
// "tram_generic" and for every family identifier that names no other model.
// Metres from the rear end (0) to the nose (30), y up from the rail, facing +x.
namespace GenericTram {

struct Span
{
    double start = 0;
    double end = 0;

    friend bool operator==(const Span &, const Span &) = default;
};

// Body sections; the 0.35 m gaps between them hold the bellows.
inline constexpr std::array<Span, 5> sections = {{
    {0, 6.7},
    {7.05, 12.25},
    {12.6, 17.4},
    {17.75, 22.95},
    {23.3, 30.0},
}};
// Centres of the six double doors.
inline constexpr std::array<double, 6> doors = {4.6, 8.35, 10.95, 19.05, 21.65, 25.3};
// Window bands; each is glazed in the one section it lies inside.
inline constexpr std::array<Span, 3> windows = {{{1.5, 3.6}, {13.1, 16.9}, {26.4, 27.6}}};
// Bogie centres.
inline constexpr std::array<double, 3> bogies = {3.1, 15.0, 26.9};

// How far a door leaf slides at full opening, and a leaf's width.
inline constexpr double doorTravel = 0.62;
inline constexpr double leafWidth = 0.66;

// The whole tram. An absent or empty fleet number paints none.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// One double door at center, its leaves slid apart by open (0...1; outside
// that range clamped, NaN counts as closed).
void door(const Kit &kit, double center, double open);

} // namespace GenericTram

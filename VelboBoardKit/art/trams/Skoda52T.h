#pragma once

#include "Kit.h"
#include "art/trams/LowFloorTram.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// The Škoda 52T: a five-section low-floor tram, 32.0 m long, on four bogies,
// light grey with a black window band, red skirt blocks and roof fascias,
// five double doors (the last two marked for prams and wheelchairs), three
// destination displays in its side windows and raked cab ends at both ends.
namespace Skoda52T {

using Span = LowFloorTram::Span;

// A side window from a to b: one tall pane, or two halves each with a
// hopper light; some carry a destination display across their top.
struct Window
{
    double a = 0;
    double b = 0;
    bool isDouble = false;
    bool display = false;

    friend bool operator==(const Window &, const Window &) = default;
};

// Palette.
inline constexpr QColor grey{211, 213, 215};
inline constexpr QColor red{229, 54, 43};
inline constexpr QColor black{26, 28, 31};
inline constexpr QColor paneTint{44, 56, 67};
inline constexpr QColor amber{255, 154, 31};

inline constexpr double length = 32.0;

// Body sections, rear to nose; the gaps between them are the articulations.
inline constexpr std::array<Span, 5> sections{
    {{0, 9.03}, {9.75, 13.39}, {14.08, 17.91}, {18.63, 22.27}, {22.95, 32.0}}};
inline constexpr std::array<Span, 3> redBlocks{{{4.3, 9.03}, {14.08, 17.91}, {22.95, 26.9}}};
inline constexpr std::array<Span, 3> redFascia{{{4.05, 9.03}, {14.08, 17.91}, {22.95, 27.95}}};
// Centres of the five double doors.
inline constexpr std::array<double, 5> doors{4.93, 7.88, 16.76, 24.13, 27.08};
inline constexpr std::array<double, 4> bogies{2.3, 11.6, 20.4, 29.74};
inline constexpr std::array<double, 11> markers{0.99, 3.4, 6.4, 9.98, 13.1, 15.0, 18.86, 22.0, 25.6, 28.6, 31.0};
inline constexpr std::array<Window, 10> windows{{
    {1.49, 2.05, false, false},
    {2.61, 3.85, true, true},
    {5.95, 6.87, false, false},
    {10.18, 11.39, true, false},
    {11.72, 12.96, true, false},
    {14.5, 15.75, true, true},
    {19.06, 20.27, true, false},
    {20.63, 21.81, true, false},
    {25.12, 26.07, false, false},
    {28.16, 29.38, true, true},
}};

// Each leaf of a double door is this wide and slides this far outwards.
inline constexpr double leafWidth = 0.75;
inline constexpr double leafTravel = 0.65;

// The whole tram, facing +x. An absent or empty fleet paints no numbers;
// doorsOpen runs from 0 (closed) to 1.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// The raked cab end's mask, bumper band and corner lamp at x (sign +1 rear, -1 nose).
void endFace(const Kit &kit, double x, double sign);

// One double door; open is clamped to 0...1, NaN counting as closed. pram
// paints the pictograms on the left leaf, accessible adds the second.
void door(const Kit &kit, double center, double open, bool accessible, bool pram);

} // namespace Skoda52T

#pragma once

#include "Kit.h"
#include "art/trams/LowFloorTram.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The VarioLF2R of Brno: a two-section tram, 22.6 m long, in the red-and-white
// livery, on three bogies. High-floor ends with high windows, a low-floor
// middle with deep ones; the red band steps up where the floor does. Four
// folding doors of four panels each. Faces +x: rear end at 0, nose at 22.6.
namespace VarioLF2Brno {

using LowFloorTram::Span;

// A deep window and how many columns it is split into (2 splits it in the
// middle; any other count gives one column).
struct DeepWindow
{
    double start = 0;
    double end = 0;
    int columns = 1;

    friend bool operator==(const DeepWindow &, const DeepWindow &) = default;
};

// Palette.
inline constexpr QColor red{216, 38, 30};
inline constexpr QColor white{242, 242, 239};
inline constexpr QColor roofGrey{185, 189, 193};
inline constexpr QColor dark{22, 24, 27};
inline constexpr QColor glassTint{39, 50, 60};
inline constexpr QColor leafGrey{157, 161, 166};

inline constexpr double length = 22.6;

// Rear section first, nose section last.
inline constexpr std::array<Span, 2> sections{{{0, 10.9}, {11.7, 22.6}}};
// Each door's clear width.
inline constexpr std::array<Span, 4> doors{{{0.25, 1.33}, {6.67, 8.12}, {14.43, 15.88}, {19.77, 21.22}}};
// Outer widths of the windows over the high floor and the low floor.
inline constexpr std::array<Span, 4> highWindows{{{1.45, 3.1}, {3.2, 4.82}, {17.22, 18.46}, {18.56, 19.72}}};
inline constexpr std::array<DeepWindow, 4> deepWindows{{
    {4.94, 6.38, 1},
    {8.25, 10.78, 2},
    {11.84, 14.34, 2},
    {15.95, 17.11, 1},
}};
// Bogie centres.
inline constexpr std::array<double, 3> bogies{3.8, 11.3, 18.8};

// The floor behind a door: low at the two middle doors, high at the end doors.
double doorFloor(std::size_t index);

// The whole tram. An absent or empty fleet paints no number; doorsOpen runs
// from 0 (closed) to 1, clamped, NaN counting as closed.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

} // namespace VarioLF2Brno

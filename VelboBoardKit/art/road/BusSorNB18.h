#pragma once

#include "art/road/BusSorNB12.h"

#include <QString>

#include <array>
#include <optional>

// The articulated SOR NB 18: two NB 12 bodies joined by a bellows, drawn from
// the NB 12's parts and palette with its own tables.
namespace BusSorNB18 {

using Window = BusSorNB12::Window;

// Geometry in metres: axle centres, door rear edges, roof hatch centres.
inline constexpr double length = 18.75;
inline constexpr std::array<double, 3> axles{3.53, 10.10, 16.28};
inline constexpr std::array<double, 5> doors{1.17, 4.60, 11.17, 13.81, 17.07};
inline constexpr std::array<double, 5> hatches{3.2, 6.0, 9.4, 11.9, 14.6};
inline constexpr std::array<Window, 6> windows{{
    {0.30, 1.09, std::nullopt, false, false, false},
    {2.65, 4.52, 0.5, true, false, false},
    {6.08, 6.76, std::nullopt, false, false, false},
    {8.64, 11.09, 0.5, true, false, false},
    {12.65, 13.73, std::nullopt, true, false, false},
    {15.29, 17.00, 0.64, true, true, true},
}};

// The NB 18 with its rear at x = 0 and its nose at x = 18.75; every door
// opens by doorsOpen.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

} // namespace BusSorNB18

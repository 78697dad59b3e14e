#pragma once

#include "art/road/PIDBusLivery.h"

#include <array>

// The Iveco Crossway LE 14.5: only its tables; BusIvecoCrosswayLE128::drawBody
// draws it. Metres from the rear end.
namespace BusIvecoCrosswayLE145 {

inline constexpr double length = 14.495;
inline constexpr double door2 = 6.27;
inline constexpr double door1 = 13.15;

inline constexpr std::array<double, 3> axles{3.295, 4.825, 11.77};
inline constexpr std::array<PIDBusLivery::Range, 2> reds{{{2.45, 6.27}, {11.02, 13.15}}};
inline constexpr std::array<PIDBusLivery::Pane, 8> panes{{
    {0.24, 0.77, false, false},
    {0.85, 2.42, false, false},
    {2.50, 4.06, false, false},
    {4.14, 6.21, false, false},
    {7.69, 9.30, false, false},
    {9.38, 10.99, false, false},
    {11.07, 12.56, true, true},
    {12.62, 13.09, false, false},
}};

} // namespace BusIvecoCrosswayLE145

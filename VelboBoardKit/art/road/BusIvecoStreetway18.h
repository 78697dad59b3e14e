#pragma once

#include "art/road/BusIvecoStreetway12.h"
#include "art/road/PIDBusLivery.h"

#include <QString>

#include <array>
#include <optional>

struct Kit;

// The articulated Iveco Streetway 18.75 m in the Prague livery: two body
// sections joined by a bellows, with the 12 m bus's ends. Metres from the
// rear end (x = 0) to the nose (x = 18.75), y up.
namespace BusIvecoStreetway18 {

inline constexpr double length = 18.75;

inline constexpr std::array<double, 3> axles{3.4, 10.14, 16.04};
inline constexpr std::array<double, 4> doors{0.95, 4.45, 11.12, 16.66};
inline constexpr std::array<PIDBusLivery::Range, 3> reds{{{2.33, 4.45}, {9.0, 11.12}, {15.14, 16.66}}};
inline constexpr std::array<PIDBusLivery::Pane, 6> panes{{
    {0.22, 0.87, false, false},
    {2.41, 4.37, false, false},
    {5.91, 7.35, false, false},
    {9.22, 11.04, false, false},
    {12.58, 14.52, true, false},
    {14.58, 16.58, false, true},
}};
inline constexpr std::array<BusIvecoStreetway12::Pod, 4> pods{{
    {11.20, 15.20, 2.92, 3.245, 0.16, true},
    {0.25, 1.40, 2.92, 3.14, 0.11, true},
    {16.85, 17.65, 2.92, 3.09, 0.06, false},
    {2.00, 5.60, 2.92, 3.22, 0.15, true},
}};

// The articulation bellows over x0...x1 from its foot up to `top`: pleats
// every 0.045 m from firstPleat, a dark foot and the panel shading. The
// Urbanway's bellows is the same with its own numbers.
void bellows(const Kit &kit, double x0, double x1, double top, double firstPleat, int pleats);

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

} // namespace BusIvecoStreetway18

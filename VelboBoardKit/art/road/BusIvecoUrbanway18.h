#pragma once

#include "art/road/BusIvecoStreetway12.h"
#include "art/road/PIDBusLivery.h"

#include <QString>

#include <array>
#include <optional>

struct Kit;

// The articulated Iveco Urbanway 18 m hybrid bus in the Prague livery: built
// like the articulated Streetway with a lower roof, its own ends and wider
// doors. Metres from the rear end (x = 0) to the nose (x = 18.0), y up.
namespace BusIvecoUrbanway18 {

inline constexpr double length = 18.0;
inline constexpr PIDBusLivery::Heights heights{1.28, 2.70, 2.98};
inline constexpr PIDBusLivery::Section section{1.34, 2.62};
inline constexpr double doorWidth = 1.40;

inline constexpr std::array<double, 3> axles{3.25, 9.925, 15.28};
inline constexpr std::array<double, 4> doors{1.0, 4.85, 11.5, 16.12};
inline constexpr std::array<PIDBusLivery::Range, 3> reds{{{2.4, 4.3}, {9.0, 11.5}, {13.45, 16.12}}};
inline constexpr std::array<PIDBusLivery::Pane, 8> panes{{
    {0.24, 0.90, false, false},
    {2.48, 3.60, false, false},
    {3.66, 4.77, false, false},
    {6.33, 7.28, false, false},
    {9.24, 10.33, false, false},
    {10.39, 11.42, false, false},
    {12.98, 14.52, true, true},
    {14.58, 16.04, false, false},
}};
inline constexpr std::array<BusIvecoStreetway12::Pod, 4> pods{{
    {10.05, 15.55, 2.88, 3.165, 0.1425, true},
    {1.55, 5.95, 2.88, 3.15, 0.135, true},
    {0.25, 1.30, 2.88, 3.10, 0.11, true},
    {16.45, 17.25, 2.88, 3.07, 0.08, false},
}};

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// The rear end at x = 0, inside the rear section's clip.
void tailEnd(const Kit &kit);
// The front face at the nose x = 18.0, inside the front section's clip.
void noseFace(const Kit &kit);
// The head lamp with its glow and the mirror, drawn last.
void lights(const Kit &kit);

} // namespace BusIvecoUrbanway18

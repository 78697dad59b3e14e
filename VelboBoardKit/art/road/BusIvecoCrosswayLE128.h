#pragma once

#include "art/road/PIDBusLivery.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

struct Kit;

// The Iveco Crossway LE low-entry bus in the Prague livery, 12.8 model, and
// the body drawing both Crossway LE lengths share. Metres from the rear end
// (x = 0) to the nose (x = length), y up.
namespace BusIvecoCrosswayLE128 {

inline constexpr double length = 12.76;
// Rear edges of the middle double door and of the front single door.
inline constexpr double door2 = 4.64;
inline constexpr double door1 = 11.355;

inline constexpr std::array<double, 2> axles{3.24, 10.035};
// Red livery blocks: skirt, roof band and the roof hatches within them.
inline constexpr std::array<PIDBusLivery::Range, 2> reds{{{2.4, 4.64}, {9.285, 11.355}}};
inline constexpr std::array<PIDBusLivery::Pane, 8> panes{{
    {0.24, 0.77, false, false},
    {0.85, 2.36, false, false},
    {2.44, 3.90, false, false},
    {3.98, 4.58, false, false},
    {6.06, 7.62, false, false},
    {7.70, 9.25, false, false},
    {9.33, 10.82, true, true},
    {10.88, 11.30, false, false},
}};

// A Crossway LE body of the given length: the middle double door's rear edge
// at door2, the front single door's at door1. An empty axle list draws no
// wheels and no rear roof hatch (it stands over the first axle).
void drawBody(const Kit &kit, double length, std::span<const double> axles, double door2, double door1,
              std::span<const PIDBusLivery::Pane> panes, std::span<const PIDBusLivery::Range> reds, const QString &line,
              const QString &headsign, const std::optional<QString> &fleet, double doorsOpen);

// The rear end at x = 0, inside the body clip.
void tailEnd(const Kit &kit);
// The front face with its nose at x = nose, inside the body clip.
void noseFace(const Kit &kit, double nose);
// The head lamp with its glow and the mirror, unclipped.
void lights(const Kit &kit, double nose);

} // namespace BusIvecoCrosswayLE128

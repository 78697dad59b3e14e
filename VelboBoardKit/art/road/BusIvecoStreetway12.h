#pragma once

#include "art/road/PIDBusLivery.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

struct Kit;

// The Iveco Streetway 12 m city bus in the Prague livery, and the rear end,
// front face, lamps and roof pods the articulated Streetway and Urbanway
// reuse. Metres from the rear end (x = 0) to the nose (x = 12.0), y up.
namespace BusIvecoStreetway12 {

inline constexpr double length = 12.0;
inline constexpr PIDBusLivery::Heights heights{1.40, 2.76, 3.02};
inline constexpr PIDBusLivery::Section section{1.46, 2.68};
inline constexpr double doorWidth = 1.38;

// Wheel centres.
inline constexpr std::array<double, 2> axles{3.4, 9.3};
// Rear edges of the door openings, each doorWidth wide.
inline constexpr std::array<double, 3> doors{0.98, 6.02, 9.92};
// Red livery blocks, on the skirt and the roof band alike.
inline constexpr std::array<PIDBusLivery::Range, 2> reds{{{2.36, 4.3}, {8.4, 9.92}}};
inline constexpr std::array<PIDBusLivery::Pane, 5> panes{{
    {0.22, 0.90, false, false},
    {2.44, 4.18, false, false},
    {4.24, 5.94, false, false},
    {7.48, 8.58, true, false},
    {8.64, 9.84, false, true},
}};

// A roof pod, drawn before the body so that only what rises above the roof
// shows; a seamed one carries a faint line along the roof edge.
struct Pod
{
    double x0 = 0;
    double x1 = 0;
    double y0 = 0;
    double y1 = 0;
    double radius = 0;
    bool seam = false;

    friend bool operator==(const Pod &, const Pod &) = default;
};

inline constexpr std::array<Pod, 3> pods{{
    {4.40, 8.20, 2.92, 3.245, 0.16, true},
    {0.25, 1.40, 2.92, 3.14, 0.11, true},
    {10.10, 10.90, 2.92, 3.09, 0.06, false},
}};

// The pods in order, each seam (at roofTop) right after its pod.
void roofPods(const Kit &kit, std::span<const Pod> pods, double roofTop);

// The whole bus, every door opened by doorsOpen.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// The rear end at x = 0, inside the body clip.
void tailEnd(const Kit &kit);
// The front face with its nose at x = nose, inside the body clip.
void noseFace(const Kit &kit, double nose);
// The head lamp with its glow and the mirror, unclipped.
void lights(const Kit &kit, double nose);

} // namespace BusIvecoStreetway12

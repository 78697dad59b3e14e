#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

struct Kit;

// The Solaris Urbino 10.5 in the Prague colours of the PID palette: white
// body, black glazing band under a charcoal roof band, red panels round the
// wheel arches, with the 24.7 m trolleybus's front face and lamps. Metres
// from the rear end (x = 0) to the nose (x = 10.55), y up.
namespace BusSolarisUrbino105 {

inline constexpr double length = 10.55;

// A side window; a split one is two panes either side of a 0.08 m mullion.
struct Window
{
    double a = 0;
    double b = 0;
    bool split = false;

    friend bool operator==(const Window &, const Window &) = default;
};

inline constexpr std::array<double, 2> axles{3.4, 7.85};
// Door openings (rear edge, front edge).
inline constexpr std::array<std::pair<double, double>, 3> doors{{{1.50, 2.76}, {4.06, 5.34}, {8.51, 9.79}}};
inline constexpr std::array<Window, 3> windows{{{0.24, 1.44, false}, {2.82, 4.00, false}, {5.40, 8.45, true}}};
// The red panels round the wheel arches, each ending at a door edge.
inline constexpr std::array<std::pair<double, double>, 2> hoods{{{2.76, 4.06}, {7.05, 8.51}}};

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// The roof box, pod and front fairing, before the body.
void roof(const Kit &kit);

} // namespace BusSolarisUrbino105

#pragma once

#include "art/road/BusSorICN95Livery.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <utility>

struct Kit;

// The SOR ICN 9.5 two-axle bus, silver with two red panels or in the Brno
// livery (white with a red lower band). Metres from the rear end (x = 0) to
// the nose (x = 9.55), y up.
namespace BusSorICN95 {

// Constant-initialised, so drawing threads share it without a lock.
inline constexpr QColor brnoWhite{242, 242, 239};
inline constexpr QColor brnoRed{216, 38, 30};
inline constexpr QColor silver{217, 219, 221};
inline constexpr QColor red{225, 37, 27};
inline constexpr QColor black{20, 22, 26};
inline constexpr QColor amber{255, 154, 31};

inline constexpr double length = 9.55;
inline constexpr std::array<double, 2> axles{2.67, 7.15};
// The standard livery's red panels, each from a wheel arch to the next door.
inline constexpr std::array<std::pair<double, double>, 2> redPanels{{{2.6, 4.46}, {6.66, 8.22}}};
// The double door and the single front door (one leaf hinged at its rear edge).
inline constexpr std::pair<double, double> doubleDoor{4.46, 5.76};
inline constexpr std::pair<double, double> frontDoor{8.27, 9.08};

void draw(const Kit &kit, Livery livery, const QString &line, const QString &headsign,
          const std::optional<QString> &fleet, double doorsOpen);

// The fleet number: bold red on the body (Brno) or white on the last window.
void lettering(const Kit &kit, const std::optional<QString> &fleet, bool brno);
// The windscreen and the front panel, inside the body clip.
void noseFace(const Kit &kit, bool brno);
// The type's own eight-bolt wheel at axle x, inside its wheel-arch clip.
void wheel(const Kit &kit, double x);
// The head lamp with its glow and the mirror, unclipped.
void lights(const Kit &kit);

} // namespace BusSorICN95

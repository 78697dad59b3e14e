#pragma once

#include "Kit.h"
#include "art/trams/LowFloorTram.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// The EVO2 of Brno: a two-section low-floor tram, 21.65 m long, white with a
// red skirt and roof band, on three bogies of small wheels; three double
// sliding doors and a single one at the rear, a rounded nose with a white
// windscreen cap. Faces +x: rear end at 0, nose at 21.65.
namespace Evo2Brno {

using LowFloorTram::Span;

// Palette.
inline constexpr QColor red{213, 39, 31};
inline constexpr QColor white{242, 242, 239};
inline constexpr QColor dark{21, 23, 26};
inline constexpr QColor glassTint{38, 49, 58};
inline constexpr QColor leafWhite{237, 237, 234};

inline constexpr double length = 21.65;

// Rear section first, nose section last.
inline constexpr std::array<Span, 2> sections{{{0, 9.6}, {10.4, 21.65}}};
// Centres of the double doors.
inline constexpr std::array<double, 3> doors{5.15, 13.21, 18.71};
// The single door at the rear, its clear width.
inline constexpr Span singleDoorSpan{0.47, 1.27};
// Outer widths of the side windows, each glazed as two panes.
inline constexpr std::array<Span, 3> windows{{{1.42, 4.24}, {6.06, 9.22}, {14.14, 17.8}}};
// Bogie centres.
inline constexpr std::array<double, 3> bogies{3.1, 11.7, 19.0};

// A double-door leaf's width and how far it slides; the single door's travel.
inline constexpr double leafWidth = 0.85;
inline constexpr double doorTravel = 0.66;
inline constexpr double singleDoorTravel = 0.7;

// The whole tram. An absent or empty fleet paints no number; doorsOpen runs
// from 0 (closed) to 1, clamped, NaN counting as closed.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

} // namespace Evo2Brno

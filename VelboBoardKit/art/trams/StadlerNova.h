#pragma once

#include "Kit.h"
#include "art/trams/LowFloorTram.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// The Stadler Nova of Ostrava, the city's default tram: two low-floor
// sections, 24.9 m long, blue with a white stripe, on three bogies with
// skirted fairings; four double sliding doors and a cab at each end. Faces
// +x: rear end at 0, nose at 24.9.
namespace StadlerNova {

using LowFloorTram::Span;

// Palette.
inline constexpr QColor blue{82, 171, 223};
inline constexpr QColor blueDark{47, 127, 179};
inline constexpr QColor dark{16, 21, 27};
inline constexpr QColor glassTint{36, 48, 58};
inline constexpr QColor white{230, 238, 243};

inline constexpr double length = 24.9;

// The rear section with the rear cab, then the front section with the nose;
// the 0.8 m between them is the articulation.
inline constexpr std::array<Span, 2> sections{{{0.0, 10.55}, {11.35, 24.9}}};
// Centres of the double doors.
inline constexpr std::array<double, 4> doors{2.69, 8.37, 16.56, 22.21};
// Bogie centres.
inline constexpr std::array<double, 3> bogies{5.0, 13.25, 19.75};

// Each door leaf's width and how far it slides outwards at full opening.
inline constexpr double leafWidth = 0.75;
inline constexpr double doorTravel = 0.65;

// The whole tram. An absent fleet paints no plate, an empty one the plate
// alone; doorsOpen runs from 0 (closed) to 1, clamped, NaN counting as closed.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// One cab's glazing, side marker and cab joint line at the end x; sign is +1
// at the rear end and -1 at the nose (it points into the body).
void endGlass(const Kit &kit, double x, double sign);

// One double door centred on center, open by `open` (clamped to 0...1, NaN closed).
void door(const Kit &kit, double center, double open);

} // namespace StadlerNova

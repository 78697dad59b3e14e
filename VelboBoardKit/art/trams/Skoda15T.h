#pragma once

#include "Kit.h"
#include "art/trams/Skoda15TLivery.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// The Škoda 15T: a three-section low-floor tram, 31.4 m long, on four bogies,
// with six double doors, three destination displays in the side windows, the
// fleet number at both ends and a pantograph over the front section. Its
// yellow livery is the casting's default tram picture.
namespace Skoda15T {

// A stretch along the vehicle, in metres from the rear end.
struct Span
{
    double start = 0;
    double end = 0;

    friend bool operator==(const Span &, const Span &) = default;
};

// Palette.
inline constexpr QColor red{216, 18, 31};
inline constexpr QColor redDark{156, 13, 22};
inline constexpr QColor black{16, 18, 22};
inline constexpr QColor paneTint{29, 37, 48};
inline constexpr QColor amber{255, 138, 31};

inline constexpr double length = 31.4;

// The body sections, rear end first, nose last; the gaps between them are the
// articulations. The seasonal light strings hang along them.
inline constexpr std::array<Span, 3> sections{{{0, 10.38}, {11.4, 20.0}, {21.0, 31.4}}};
// Centres of the six double doors.
inline constexpr std::array<double, 6> doors{4.45, 7.75, 14.05, 17.34, 23.65, 26.94};
// The side windows; the three wider than 1.2 m are tall and carry a destination display.
inline constexpr std::array<Span, 9> windows{{
    {2.53, 3.35},
    {5.33, 6.83},
    {8.82, 9.64},
    {12.14, 12.94},
    {14.94, 16.43},
    {18.44, 19.23},
    {21.75, 22.54},
    {24.56, 26.02},
    {28.02, 28.51},
}};
// Centres of the four bogies.
inline constexpr std::array<double, 4> bogies{1.84, 10.9, 20.46, 29.54};

// Each leaf of a double door is this wide, and slides this far outwards.
inline constexpr double leafWidth = 0.775;
inline constexpr double leafTravel = 0.65;

// The whole vehicle, facing +x in the kit's metre frame. A fleet number that
// is absent or empty is not painted; doorsOpen runs from 0 (closed) to 1.
void draw(const Kit &kit, Livery livery, const QString &line, const QString &headsign,
          const std::optional<QString> &fleet, double doorsOpen);

// One double door centred on `center`: two sliding leaves and, once they part,
// the view into the car. `open` is clamped to 0...1; NaN counts as closed.
void door(const Kit &kit, double center, double open);

} // namespace Skoda15T

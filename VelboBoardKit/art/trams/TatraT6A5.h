#pragma once

#include "Kit.h"
#include "art/trams/TatraT6A5Livery.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// The Tatra T6A5: two identical 14.7 m cars, both facing +x, the rear car's
// nose coupled to the front car's rear end 0.94 m ahead; 30.34 m in all.
// Car tables are measured back from the car's nose x1.
namespace TatraT6A5 {

// A stretch over x1 - b ... x1 - a.
struct Span
{
    double a = 0;
    double b = 0;

    friend bool operator==(const Span &, const Span &) = default;
};

// Palette (the Brno livery also takes TatraKT8::brnoRed).
inline constexpr QColor red{211, 20, 31};
inline constexpr QColor white{241, 240, 236};
inline constexpr QColor skirt{230, 227, 218};
inline constexpr QColor graphite{75, 79, 84};
inline constexpr QColor doorGrey{139, 142, 144};
inline constexpr QColor glassTint{39, 50, 60};
inline constexpr QColor yellow{246, 196, 22};

inline constexpr double carLength = 14.7;
// Where the front car's rear end stands: one car and the coupling gap.
inline constexpr double frontCarX0 = carLength + 0.94;

inline constexpr std::array<Span, 3> doors{{{1.5, 2.95}, {7.27, 8.72}, {12.84, 14.29}}};
inline constexpr std::array<Span, 4> windows{{{3.25, 4.97}, {5.15, 6.87}, {9.02, 10.72}, {10.9, 12.58}}};
inline constexpr std::array<double, 2> bogies{4.0, 10.7};

// The whole set. The front car shows the fleet, the rear car the fleet plus
// one when it is a whole number; an absent or empty fleet paints none.
// doorsOpen runs from 0 (closed) to 1, clamped, NaN counting as closed.
void draw(const Kit &kit, Livery livery, const QString &line, const QString &headsign,
          const std::optional<QString> &fleet, double doorsOpen);

} // namespace TatraT6A5

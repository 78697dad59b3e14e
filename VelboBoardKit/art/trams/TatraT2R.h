#pragma once

#include "Kit.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// The historic Tatra T2R: a 14 m single car in cream with a red waist band,
// its grey roof overhanging the front, three doors of four folding leaves, the
// destination sign in the front side window. Faces +x; its tables are
// measured back from the nose.
namespace TatraT2R {

// A stretch over 14 - q ... 14 - p.
struct Span
{
    double p = 0;
    double q = 0;

    friend bool operator==(const Span &, const Span &) = default;
};

// Palette.
inline constexpr QColor red{201, 40, 30};
inline constexpr QColor cream{240, 230, 196};
inline constexpr QColor roof{140, 143, 139};
inline constexpr QColor chrome{201, 204, 207};
inline constexpr QColor glassTint{42, 51, 59};
inline constexpr QColor pantographRed{210, 73, 44};

inline constexpr double length = 14.0;

inline constexpr std::array<Span, 3> doors{{{1.25, 2.55}, {7.58, 8.63}, {12.05, 13.35}}};
inline constexpr std::array<Span, 5> windows{{{2.72, 4.12}, {4.32, 5.72}, {5.92, 7.3}, {8.92, 10.3}, {10.5, 11.9}}};

// The whole car. An absent or empty fleet paints no number; doorsOpen runs
// from 0 (closed) to 1, clamped, NaN counting as closed.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

} // namespace TatraT2R

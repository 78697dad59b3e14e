#pragma once

#include "art/road/BusSorBN12.h"
#include "canvas/Path.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <utility>

struct Kit;

// The Škoda 36BB electric bus: silver skirt and roof fairing with red
// blocks, black window band and a dark front visor. Metres from the rear end
// (x = 0) to the nose (x = 12.02), y up.
namespace BusSkoda36BB {

// Constant-initialised, so drawing threads share it without a lock.
inline constexpr QColor silver{217, 219, 221};
inline constexpr QColor red{225, 37, 27};
inline constexpr QColor black{21, 23, 26};
inline constexpr QColor amber{255, 154, 31};

using Span = std::pair<double, double>;

inline constexpr double length = 12.02;
inline constexpr std::array<double, 2> axles{3.433, 9.238};
inline constexpr std::array<Span, 3> doors{{{1.55, 2.80}, {5.95, 7.25}, {10.10, 11.32}}};
inline constexpr std::array<Span, 5> windows{{{0.22, 1.47}, {2.90, 4.38}, {4.44, 5.87}, {7.33, 8.66}, {8.72, 10.02}}};
inline constexpr std::array<Span, 2> lowerRed{{{2.80, 4.39}, {8.40, 10.10}}};
inline constexpr std::array<Span, 2> roofRed{{{4.40, 5.90}, {8.60, 10.10}}};

// The doors' heights; the ENS 12's doors are the same with their own.
inline constexpr BusSorBN12::FoldingDoor door{
    0.32, 2.50, 0.34, 2.36, 0.34, 0.31, 0.36, 0.39, 0.39, 0.62, QColor(26, 28, 32), 0.68, 2.43, true};

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// The roof fairing with its red blocks and the front visor, before the body.
void fairing(const Kit &kit);
// The front face, inside the body clip.
void noseFace(const Kit &kit);
// The head lamp with its glow and the mirror, unclipped.
void lights(const Kit &kit);

// What the 36BB and the ENS 12 share: the skirt over 0...skirtTop with its
// red blocks, the black band above, the rubbing strip and the shading up to
// roofLine, and the wheel arches.
void body(const Kit &kit, double length, double bandTop, double skirtTop, double roofLine,
          std::span<const Span> lowerRed, std::span<const double> axles);

// The fairing's red blocks (redFrom...redTo) and its shading from its top
// down to the roof line, clipped to the fairing path.
void fairingPaint(const Kit &kit, const Canvas::Path &fairing, std::span<const Span> roofRed, double length,
                  double redFrom, double redTo, double roofLine, double top);

} // namespace BusSkoda36BB

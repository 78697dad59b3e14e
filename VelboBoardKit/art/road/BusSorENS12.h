#pragma once

#include "art/road/BusSkoda36BB.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

struct Kit;

// The SOR ENS 12 electric bus, built as the Škoda 36BB in the same livery
// with a raked windscreen and the Škoda 32Tr trolleybus's door and window
// layout. Metres from the rear end (x = 0) to the nose (x = 12.0), y up.
namespace BusSorENS12 {

inline constexpr QColor silver = BusSkoda36BB::silver;
inline constexpr QColor red = BusSkoda36BB::red;
inline constexpr QColor black = BusSkoda36BB::black;
inline constexpr QColor amber = BusSkoda36BB::amber;

using Span = BusSkoda36BB::Span;

inline constexpr double length = 12.0;
inline constexpr std::array<double, 2> axles{3.4, 9.3};
inline constexpr std::array<Span, 2> lowerRed{{{2.52, 4.13}, {8.37, 10.07}}};
inline constexpr std::array<Span, 2> roofRed{{{2.77, 4.73}, {8.48, 10.38}}};

inline constexpr BusSorBN12::FoldingDoor door{
    0.32, 2.42, 0.36, 2.28, 0.36, 0.33, 0.38, 0.41, 0.39, 0.55, QColor(26, 28, 32), 0.61, 2.35, true};

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// The roof fairing with its red blocks and the visor over the windscreen.
void fairing(const Kit &kit);
// The windscreen, bumper and windscreen frame, clipped to the body outline.
void front(const Kit &kit, const Canvas::Path &outline);
// The head lamp with its glow and the mirror, unclipped.
void lights(const Kit &kit);

} // namespace BusSorENS12

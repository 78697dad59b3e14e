#pragma once

#include "Kit.h"
#include "art/trams/LowFloorTram.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// The Škoda 03T in the Brno livery: a three-section tram, 20.09 m long, on
// two bogies, white with red skirt and roof bands and a graphite window
// band; its middle section stands taller. Single doors near the ends, two
// double doors in the middle.
namespace Skoda03TBrno {

using Span = LowFloorTram::Span;

// Palette.
inline constexpr QColor red{216, 38, 30};
inline constexpr QColor white{242, 242, 239};
inline constexpr QColor graphite{59, 63, 68};
inline constexpr QColor dark{22, 24, 27};
inline constexpr QColor glassTint{39, 50, 60};
inline constexpr QColor leafGrey{180, 184, 188};

inline constexpr double length = 20.09;

// Body sections, rear to nose; the middle one is the taller.
inline constexpr std::array<Span, 3> sections{{{0, 6.28}, {6.78, 13.31}, {13.81, 20.09}}};
// Centres of the two double doors.
inline constexpr std::array<double, 2> doors{7.92, 12.17};
// Side windows, each two panes side by side.
inline constexpr std::array<Span, 3> windows{{{3.1, 5.9}, {8.82, 11.27}, {14.19, 16.99}}};
inline constexpr std::array<double, 2> bogies{3.3, 16.79};
// The single doorways, rear and nose.
inline constexpr std::array<Span, 2> singleDoors{{{2.08, 2.93}, {17.16, 18.01}}};

// Double-door leaves are leafWidth wide and slide leafTravel outwards; a
// single leaf slides singleDoorTravel towards the middle of the tram.
inline constexpr double leafWidth = 0.72;
inline constexpr double leafTravel = 0.62;
inline constexpr double singleDoorTravel = 0.68;

// The whole tram, facing +x. An absent or empty fleet paints no numbers;
// doorsOpen runs from 0 (closed) to 1.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// Repaints the cab end zone at x (sign +1 rear, -1 nose) over the bands,
// with the cab side window over `window`; inside the section's clip.
void end(const Kit &kit, double x, double sign, Span window);

// Doors; open is clamped to 0...1, NaN counting as closed.
void singleDoor(const Kit &kit, Span doorway, double open);
void door(const Kit &kit, double center, double open);

} // namespace Skoda03TBrno

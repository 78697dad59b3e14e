#pragma once

#include "art/road/TrolleyParts.h"

#include <QString>

#include <array>
#include <optional>

struct Kit;

// The 18.75 m articulated trolleybus in Prague colours: two white sections
// joined by one grey bellows, black window band under a charcoal top band,
// red lower panels, four double-leaf doors, one destination display, a long
// roof fairing with two red slanted panels and two trolley poles raised to
// the wire. Metres from the rear end (x = 0) to the nose (x = 18.75), y up
// from the road.
namespace TrolleySorTNS18 {

using Span = Trolley::Span;

// Wheel centres.
inline constexpr std::array<double, 3> axles{3.4, 10.15, 16.05};
// Door openings, rear to front.
inline constexpr std::array<Span, 4> doors{{{1.19, 2.52}, {4.45, 5.75}, {12.2, 13.45}, {16.82, 18.15}}};
// Side windows, rear to front, each a single pane.
inline constexpr std::array<Span, 6> windows{
    {{2.58, 4.39}, {5.81, 6.92}, {8.68, 10.3}, {10.34, 12.14}, {13.51, 15.15}, {15.19, 16.76}}};
// The red lower side panels.
inline constexpr std::array<Span, 3> hoods{{{2.58, 4.45}, {10.8, 12.2}, {15.32, 16.82}}};

// The whole vehicle: `line` and `headsign` on the display, `fleet` painted
// when present and not empty, doors opened by doorsOpen (0 closed, 1 open).
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// Roof boxes, pole hooks, the roof fairing with its red panels, the front
// roof cap, the pole base block and the poles.
void roofEquipment(const Kit &kit);

// The front face, clipped to the front section and its roof cap and
// outlined again; drawn over the doors.
void noseFace(const Kit &kit);

// The rear end at x = 0, drawn inside the rear section's clip.
void tailEnd(const Kit &kit);

// The head lamp with its glow and the mirror, drawn unclipped.
void lights(const Kit &kit);

} // namespace TrolleySorTNS18

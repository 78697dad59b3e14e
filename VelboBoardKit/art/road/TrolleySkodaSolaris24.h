#pragma once

#include "art/road/TrolleyParts.h"

#include <QString>

#include <array>
#include <optional>

struct Kit;

// The 24.7 m double-articulated trolleybus in Prague colours: three white
// sections joined by two grey bellows, black window band under a charcoal
// top band, red lower panels, five double-leaf doors, three destination
// displays, roof pods with red panels and two trolley poles raised to the
// wire. Metres from the rear end (x = 0) to the nose (x = 24.7), y up from
// the road. Its front face and lamps are borrowed by the Urbino 10.5 bus.
namespace TrolleySkodaSolaris24 {

using Span = Trolley::Span;

// A side window; a split one is two panes either side of a 0.08 m mullion.
struct Window
{
    double start = 0;
    double end = 0;
    bool split = false;

    friend bool operator==(const Window &, const Window &) = default;
};

// Wheel centres.
inline constexpr std::array<double, 4> axles{2.75, 10.1, 16.1, 22.0};
// The three body sections; the gaps between them are the articulation
// joints. The light strings hang one garland along each.
inline constexpr std::array<Span, 3> sections{{{0, 6.75}, {7.95, 13.5}, {14.7, 24.7}}};
// Door openings, rear to front.
inline constexpr std::array<Span, 5> doors{{{0.36, 1.66}, {3.48, 4.8}, {10.8, 12.12}, {17.9, 19.22}, {22.66, 23.94}}};
// Side windows, rear to front.
inline constexpr std::array<Window, 6> windows{{{1.72, 3.42, true},
                                                {4.86, 6.68, true},
                                                {8.02, 10.74, true},
                                                {12.18, 13.43, false},
                                                {14.77, 17.84, true},
                                                {19.28, 22.6, true}}};
// The red lower side panels.
inline constexpr std::array<Span, 4> hoods{{{1.72, 3.48}, {9.3, 10.8}, {14.7, 16.85}, {21.2, 22.66}}};

// The whole vehicle: `line` and `headsign` on the three displays, `fleet`
// painted when present and not empty, doors opened by doorsOpen (0 closed,
// 1 open).
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// Roof pods with their red panels, the pole rest, the front roof cap, the
// pole base block and the poles.
void roofEquipment(const Kit &kit);

// The front face with its nose at x = 24.7. It sets no clip: its panels
// reach x = 24.8, so the caller clips to its body outline. Another body
// borrows it by translating by (its nose - 24.7, 0) first.
void noseFace(const Kit &kit);

// The head lamp with its glow and the mirror, nose at x = 24.7, drawn
// unclipped: the mirror stands out to x = 25.03.
void lights(const Kit &kit);

// The rear end at x = 0, drawn inside the rear section's clip (it reaches x = -0.1).
void tailEnd(const Kit &kit);

} // namespace TrolleySkodaSolaris24

#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

struct Kit;

// The 12 m single-body trolleybus in Prague colours: white body, black
// window band, red stripes, black front, three double-leaf doors and two
// trolley poles raised to the wire. It is also the picture of every
// trolleybus whose model has no drawing of its own. Metres from the rear
// end (x = 0) to the nose (x = 12), y up from the road.
namespace Skoda32Tr {

// Constant-initialised, so sharing them between drawing threads needs no lock.
inline constexpr QColor red{215, 38, 30};
inline constexpr QColor white{244, 244, 242};
inline constexpr QColor silver{227, 230, 233};
inline constexpr QColor black{21, 23, 26};
inline constexpr QColor paneTint{35, 45, 55};
inline constexpr QColor amber{255, 154, 31};

// A stretch along the body, start and end x in metres from the rear end.
struct Span
{
    double start = 0;
    double end = 0;

    friend bool operator==(const Span &, const Span &) = default;
};

// Wheel centres.
inline constexpr std::array<double, 2> axles{3.4, 9.3};
// Door openings, rear to front.
inline constexpr std::array<Span, 3> doors{{{1.19, 2.52}, {5.83, 7.15}, {10.07, 11.4}}};
// Side windows, rear to front; the third carries the destination display.
inline constexpr std::array<Span, 4> windows{{{2.61, 4.24}, {4.29, 5.79}, {7.21, 8.76}, {8.8, 9.74}}};

// The whole vehicle: `line` and `headsign` on the side display, `fleet`
// painted when present and not empty, doors opened by doorsOpen (0 closed,
// 1 open).
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// Roof box, fairing, front roof cap, pole base, both poles with their heads
// and ropes, and the pole hooks.
void roofEquipment(const Kit &kit);

// One wheel standing on the road at x.
void wheel(const Kit &kit, double x);

// One double-leaf door over x0...x1 with what shows through it; `open` is
// clamped to 0...1 (NaN counts as closed).
void door(const Kit &kit, double x0, double x1, double open);

} // namespace Skoda32Tr

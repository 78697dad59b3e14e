#pragma once

#include "Kit.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <span>

// The SOR NB 12 city bus, white with a red skirt and a black window band, and
// the parts it shares with the articulated NB 18. The road wheel and the
// side-marker lamps serve most other buses as well.
//
// Coordinates are metres in the vehicle frame: x from the rear end (0) towards
// the nose, y up from the road.
namespace BusSorNB12 {

// Palette. Constant-initialised, so drawing threads share it without a lock.
inline constexpr QColor red{216, 18, 31};     // skirt below the waist
inline constexpr QColor white{243, 243, 241}; // body, rear corner, panel under the windscreen
inline constexpr QColor black{20, 22, 26};    // window band, windscreen surround, door, mirror
inline constexpr QColor paneTint{34, 44, 54}; // every side-window pane
inline constexpr QColor amber{255, 154, 31};  // side destination text

// One window opening of a side table.
struct Window
{
    double a = 0; // rear edge
    double b = 0; // front edge, b > a
    // Absent: one pane a...b. Present: a 0.07 m mullion centred at
    // a + split * (b - a) divides the window into two panes.
    std::optional<double> split;
    bool vent = false;    // each pane has a transom and a top light
    bool display = false; // the first pane carries the side destination display
    bool crest = false;   // the fleet number is painted on the glass

    friend bool operator==(const Window &, const Window &) = default;
};

// Door width: every door spans its rear edge x ... x + doorWidth.
inline constexpr double doorWidth = 1.40;

// NB 12 geometry: axle centres, door rear edges, roof hatch centres.
inline constexpr double length = 12.18;
inline constexpr std::array<double, 2> axles{3.53, 9.71};
inline constexpr std::array<double, 4> doors{1.17, 4.60, 7.24, 10.50};
inline constexpr std::array<double, 3> hatches{2.3, 5.5, 8.2};
inline constexpr std::array<Window, 4> windows{{
    {0.30, 1.09, std::nullopt, false, false, false},
    {2.65, 4.52, 0.5, true, false, false},
    {6.08, 7.16, std::nullopt, true, false, false},
    {8.72, 10.43, 0.64, true, true, true},
}};

// One road wheel at axle x, clipped to its wheel arch; the caller paints the
// dark arch behind it.
void wheel(const Kit &kit, double x);
// An amber side-marker lamp at each x.
void sideMarkers(const Kit &kit, std::span<const double> xs);
inline void sideMarkers(const Kit &kit, std::initializer_list<double> xs)
{
    sideMarkers(kit, std::span<const double>(xs.begin(), xs.size()));
}

// The parts below are drawn only by the NB 12 and NB 18.
// The roof air-conditioning pod over the cab; drawn before the body, which
// hides its lower part.
void cabAirCon(const Kit &kit, double nose);
// The livery between a and b. Reaches past the body outline: the caller
// clips to it, as for tailEnd, noseFace and window.
void paint(const Kit &kit, double a, double b);
// The rear end at x = 0.
void tailEnd(const Kit &kit);
// The front face; the outline's nose profile shapes the windscreen's front edge.
void noseFace(const Kit &kit, double nose);
// The glazing of one window with its destination display and fleet number.
void window(const Kit &kit, const Window &window, const QString &line, const QString &headsign,
            const std::optional<QString> &fleet);
// One double-leaf door with its rear edge at x, open 0 (closed) to 1.
void door(const Kit &kit, double x, double open);
// The headlamp with its glow and the rear-view mirror.
void lights(const Kit &kit, double nose);

// The NB 12 with its rear at x = 0 and its nose at x = 12.18; every door
// opens by doorsOpen.
void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

} // namespace BusSorNB12

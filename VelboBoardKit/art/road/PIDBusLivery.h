#pragma once

#include <QColor>
#include <QString>

#include <initializer_list>
#include <optional>
#include <span>

struct Kit;

// The Prague livery of the Iveco buses: grey body with red skirt and roof
// blocks and a black window band, the window panes with the side display and
// the fleet number, the folding doors and the side markers. (The Solaris
// buses and the trolleybuses use the other Prague palette, PID.)
namespace PIDBusLivery {

// Constant-initialised, so drawing threads share it without a lock.
inline constexpr QColor grey{203, 205, 199};      // body
inline constexpr QColor red{213, 42, 29};         // red livery blocks
inline constexpr QColor darkRed{158, 29, 20};     // Crossway LE roof hatches
inline constexpr QColor black{18, 19, 21};        // window band, door openings, ends and lamps
inline constexpr QColor paneTint{37, 47, 57};     // window glass
inline constexpr QColor amber{255, 154, 31};      // destination text
inline constexpr QColor roofWhite{230, 232, 229}; // roof pods

// One window pane of a bus side, x from its rear edge a to its front edge b.
struct Pane
{
    double a = 0;
    double b = 0;
    bool display = false; // carries the side destination display
    bool fleet = false;   // the fleet number in its lower front corner

    friend bool operator==(const Pane &, const Pane &) = default;
};

// The vertical extent of the panes.
struct Section
{
    double lower = 0;
    double upper = 0;

    friend bool operator==(const Section &, const Section &) = default;
};

// The livery's heights: top of the red skirt, top of the window band, roof edge.
struct Heights
{
    double waist = 0;
    double roofLine = 0;
    double roofTop = 0;

    friend bool operator==(const Heights &, const Heights &) = default;
};

// A closed stretch lower...upper along the bus.
struct Range
{
    double lower = 0;
    double upper = 0;

    bool contains(double x) const { return lower <= x && x <= upper; }
    friend bool operator==(const Range &, const Range &) = default;
};

// One body span x0...x1, inside the caller's clip to its outline: grey, the
// red blocks of `reds` on the skirt and of `roofReds` on the roof band, the
// black window band, the shadow line along the skirt's foot at `underside`
// and the panel shading. The Crossway LE's body sits higher (underside 0.37).
void paint(const Kit &kit, double x0, double x1, const Heights &heights, std::span<const Range> reds,
           std::span<const Range> roofReds, double underside = 0.30);

// The panes with the destination display and the fleet number, inside the body clip.
void panes(const Kit &kit, std::span<const Pane> panes, const Section &section, const QString &line,
           const QString &headsign, const std::optional<QString> &fleet);

// A folding door over x...x + width with one or two leaves (two when leaves > 1),
// open 0 (closed) to 1; NaN counts as fully open. Drawn over the body, unclipped.
void door(const Kit &kit, double x, double width, int leaves, double open, double bottom, double top, double floor);

// An amber side-marker lamp centred on each x with its lower edge at y.
void markers(const Kit &kit, std::span<const double> xs, double y);
inline void markers(const Kit &kit, std::initializer_list<double> xs, double y)
{
    markers(kit, std::span<const double>(xs.begin(), xs.size()), y);
}

} // namespace PIDBusLivery

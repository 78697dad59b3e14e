#pragma once

#include "Kit.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// The SOR BN 12 city bus: white body, red lower band, black window bands and
// a blue roof edge, with a stepped roof. Its black fills the door openings of
// the 36BB, ENS 12 and ICN 9.5 too, whose folding doors share its door
// drawing. Metres from the rear end (x = 0) to the nose (x = 11.79), y up.
namespace BusSorBN12 {

// Constant-initialised, so drawing threads share it without a lock.
inline constexpr QColor red{216, 18, 31};
inline constexpr QColor white{243, 243, 241};
inline constexpr QColor black{20, 22, 26};
inline constexpr QColor blue{47, 93, 180};
inline constexpr QColor paneTint{34, 44, 54};
inline constexpr QColor amber{255, 154, 31};

inline constexpr double length = 11.79;
inline constexpr std::array<double, 2> axles{3.26, 9.44};
// Door spans (start, end); each door has two leaves of half its width.
inline constexpr std::array<std::pair<double, double>, 2> doors{{{4.44, 5.82}, {10.08, 11.24}}};

// The heights of a folding door of the SOR and Škoda buses, from its
// opening up; the interior's back wall, far windows and header are common.
struct FoldingDoor
{
    double bottom = 0; // opening, leaves and interior clip
    double top = 0;
    double panelsFrom = 0;  // seat backs and panels, up to 1.10
    double ceilingFrom = 0; // ceiling edge, up to top
    double floorTo = 0;     // floor, from 0.25
    double stepFrom = 0;    // step edge
    double stepTo = 0;
    double polesFrom = 0; // grab poles, up to 2.00
    double lowerFrom = 0; // the leaf's lower panel
    double lowerTo = 0;
    QColor lowerColor;
    double glassFrom = 0; // the leaf's glazing
    double glassTo = 0;
    bool threshold = false; // a yellow threshold strip along the foot

    friend bool operator==(const FoldingDoor &, const FoldingDoor &) = default;
};

inline constexpr FoldingDoor door{0.33, 2.42, 0.37, 2.28, 0.37, 0.34, 0.39, 0.42, 0.40, 1.00, QColor(233, 234, 235),
                                  1.06, 2.35, false};

// A folding door over a...b with one leaf hinged at a, or two meeting in the
// middle, opened by `open` 0...1 (NaN counts as closed): each leaf keeps
// 1 - 0.84 open of its closed width and the lit interior shows in the gap.
void foldingDoor(const Kit &kit, double a, double b, int leaves, double open, const FoldingDoor &door);

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// The rear end's lamps and grille, inside the body clip.
void tailEnd(const Kit &kit);
// The front panel and the windscreen, inside the body clip.
void noseFace(const Kit &kit);
// The head lamp with its glow and the mirror, unclipped.
void lights(const Kit &kit);

} // namespace BusSorBN12

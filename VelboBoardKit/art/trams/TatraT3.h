#pragma once

#include "Kit.h"
#include "art/trams/TatraT3Variant.h"
#include "canvas/Path.h"

#include <QColor>
#include <QString>

#include <optional>
#include <span>

// The Tatra T3: a pair of 14 m cars 15.1 m apart (rp, plf, dvc, brno; the
// plf pairs an rp with a low-floor lead car) or a single classic car. Cars
// are placed by their rear end x0 = 15.1 x index, nose x1 = x0 + 14; car
// tables are measured back from the nose. Faces +x.
namespace TatraT3 {

// A side pane over x1 - b ... x1 - a, from its sill up to 2.54.
struct Window
{
    double a = 0;
    double b = 0;
    double sill = 0;

    friend bool operator==(const Window &, const Window &) = default;
};

// A door over x1 - b ... x1 - a.
struct Span
{
    double a = 0;
    double b = 0;

    friend bool operator==(const Span &, const Span &) = default;
};

// Palette.
inline constexpr QColor red{211, 20, 31};
inline constexpr QColor cream{243, 231, 195};
inline constexpr QColor glassTint{39, 50, 60};
inline constexpr QColor yellow{246, 196, 22};

inline constexpr double carLength = 14.0;
// Rear end to rear end of neighbouring cars: the car and the 1.1 m coupling gap.
inline constexpr double carPitch = 15.1;

// The outline of one car body; plf gives the taller low-floor nose.
Canvas::Path bodyPath(double x0, double x1, bool plf);
// The side panes of one car of the variant, rear-most last.
std::span<const Window> windows(Variant variant);
// The three doors of one car, front door first.
std::span<const Span> doors(Variant variant);

// The whole consist. An absent or empty fleet paints no number; the lead car
// shows the fleet, the other car the fleet plus one when it is a whole
// number. doorsOpen runs from 0 (closed) to 1, clamped, NaN counting as closed.
void draw(const Kit &kit, Variant variant, const QString &line, const QString &headsign,
          const std::optional<QString> &fleet, double doorsOpen);

} // namespace TatraT3

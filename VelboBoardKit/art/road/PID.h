#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <array>
#include <initializer_list>
#include <optional>
#include <span>

struct Kit;

// Prague city-transport livery parts shared by several buses and
// trolleybuses: side markers, the fleet number, wheels, the double-leaf door
// and the trolley poles. Each part draws into the kit's context in the
// vehicle's own metre frame (x towards the nose, y up from the road) and
// leaves the graphics state as it found it, apart from the colours and line
// width it last set.
namespace PID {

// Constant-initialised, so sharing them between drawing threads needs no lock.
inline constexpr QColor white{233, 234, 231};
inline constexpr QColor red{217, 38, 45};
inline constexpr QColor darkRed{158, 20, 27};
inline constexpr QColor charcoal{58, 63, 71};
inline constexpr QColor black{19, 21, 24};
inline constexpr QColor paneTint{31, 40, 48};
inline constexpr QColor roofWhite{237, 238, 239};
inline constexpr QColor amber{255, 154, 31};

// One amber side-marker lamp, 0.1 m wide and 0.045 m tall, centred on each x
// with its lower edge at y.
void markers(const Kit &kit, std::span<const double> xs, double y);
inline void markers(const Kit &kit, std::initializer_list<double> xs, double y)
{
    markers(kit, std::span<const double>(xs.begin(), xs.size()), y);
}

// The fleet number painted beside (x, y); nothing when absent or empty.
void crest(const Kit &kit, double x, double y, const std::optional<QString> &fleet);

// A road wheel of the radius standing on y = 0 at x.
void wheel(const Kit &kit, double x, double radius);

// A double-leaf door over the opening a...b (a < b), its leaves from bottom to
// top, the passenger floor at `floor`, opened by `open` from 0 (closed) to 1
// (each leaf narrowed to 16 % of half the opening). A NaN opening counts as
// fully open.
void door(const Kit &kit, double a, double b, double bottom, double top, double floor, double open);

// Both trolley poles hinged at `base` on the roof and raised to the wire, the
// front pole's head at headX.
void poles(const Kit &kit, QPointF base, double headX, double wire);

// One leaf of a double-leaf door, x0...x1, with the two x its handle runs
// between: 0.11 m inside its hinged edge and 0.11 m inside its meeting edge.
struct Leaf
{
    double x0 = 0;
    double x1 = 0;
    double hingeX = 0;
    double meetX = 0;

    double width() const { return x1 - x0; }

    friend bool operator==(const Leaf &, const Leaf &) = default;
};

// The leaves of a double-leaf door over a...b opened by `open` (already
// clamped to 0...1), rear leaf first: each hinged at its own jamb and
// (1 - 0.84 open) times half the opening wide, so that fully open 84 % of
// the opening shows between them. The 32Tr's doors open the same way.
std::array<Leaf, 2> leaves(double a, double b, double open);

// What a double-leaf door shows between its leaves over a...b, from bottom to
// top: the interior with its floor at `floor` and, once the door is more
// than 0.45 open, grab poles in poleColor. `open` is already clamped; nothing
// is drawn at 0.02 or less. door() draws it, and so does the 32Tr, whose
// doors look into the same interior.
void doorInterior(const Kit &kit, double a, double b, const std::array<Leaf, 2> &leaves, double bottom, double top,
                  double floor, double open, const QColor &poleColor);

} // namespace PID

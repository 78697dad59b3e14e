#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <vector>

struct Kit;

namespace Canvas {
class Path;
}

// The Pendolino electric unit of two to seven cars in silver, turquoise and
// yellow: two end cars with a sloping nose (the rear one turned round) and up
// to five middle cars, joined by gangway bellows. Metres from the rear end of
// the unit, y up from the rail.
namespace TrainPendolino {

inline constexpr QColor silver{195, 199, 203};
inline constexpr QColor roofGrey{169, 174, 180};
inline constexpr QColor turquoise{30, 159, 191};
inline constexpr QColor darkBand{43, 49, 56};
inline constexpr QColor cap{59, 64, 71};
inline constexpr QColor yellow{242, 195, 24};
inline constexpr QColor paneTint{62, 85, 96};
inline constexpr QColor under{38, 41, 45};

// A transformer car carries the pantographs and stands on trailer bogies, a
// motor car on motor bogies, a bistro car on trailer bogies.
enum class Mid { transformer, motor, bistro };
// The end of a middle car that carries its single door.
enum class DoorEnd { tail, nose };

struct MidCar
{
    Mid kind = Mid::transformer;
    DoorEnd doorEnd = DoorEnd::tail;

    friend bool operator==(const MidCar &, const MidCar &) = default;
};

// The middle cars a unit takes its centred run from.
inline constexpr std::array<MidCar, 5> mids{{{Mid::transformer, DoorEnd::tail},
                                             {Mid::motor, DoorEnd::nose},
                                             {Mid::bistro, DoorEnd::tail},
                                             {Mid::motor, DoorEnd::nose},
                                             {Mid::transformer, DoorEnd::tail}}};

inline constexpr double endCarLength = 27.35;
inline constexpr double midCarLength = 25.3;
inline constexpr double gap = 0.6;

// Length of a unit of n cars (at least two).
double length(int cars);

// The middle cars of an n-car unit, rear to front; never without a
// transformer car when there is any.
std::vector<MidCar> middleCars(int cars);

// The whole unit; it paints no text.
void draw(const Kit &kit, int cars, const QString &line, const QString &headsign, double doorsOpen);

// The outline of an end car from its gangway end x0 to its nose x1.
Canvas::Path endPath(double x0, double x1);

// A centred run of side windows between from and to.
void windows(const Kit &kit, double from, double to);

// One sliding door and what shows through it.
void door(const Kit &kit, double centre, bool slideRight, double open);

} // namespace TrainPendolino

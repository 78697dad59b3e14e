#pragma once

#include <QColor>
#include <QString>

struct Kit;

// The RegioPanter electric unit of two or three cars in blue: two cab cars
// (the rear one turned about) and for three cars a middle car, joined by
// gangway bellows. Metres from the rear end, y up from the rail.
namespace TrainRegioPanter {

inline constexpr QColor blue{44, 111, 209};
inline constexpr QColor navy{27, 63, 143};
inline constexpr QColor white{238, 240, 242};
inline constexpr QColor grey{90, 95, 102};
inline constexpr QColor paneTint{43, 57, 70};

// Length of the unit: two cars for `cars` below 3, else three.
inline double length(int cars)
{
    return cars < 3 ? 52.9 : 79.4;
}

// The whole unit; every car shows line and headsign on its display.
void draw(const Kit &kit, int cars, const QString &line, const QString &headsign, double doorsOpen);

} // namespace TrainRegioPanter

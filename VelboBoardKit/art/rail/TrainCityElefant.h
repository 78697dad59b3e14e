#pragma once

#include <QColor>
#include <QString>

struct Kit;

namespace Canvas {
class Path;
}

// The CityElefant double-deck electric unit of two or three cars: a motor car
// with its pantograph at the rear (turned round), an optional trailer and a
// driving car at the front. Metres from the rear end, y up from the rail.
namespace TrainCityElefant {

inline constexpr QColor white{232, 235, 238};
inline constexpr QColor lightGrey{213, 217, 221};
inline constexpr QColor roofGrey{191, 196, 201};
inline constexpr QColor navy{30, 58, 142};
inline constexpr QColor blue{62, 130, 214};
inline constexpr QColor skirt{80, 85, 91};
inline constexpr QColor paneTint{44, 58, 70};
inline constexpr QColor amber{255, 154, 31};

enum class Car { motor, trailer, driving };

inline constexpr double carLength = 26.0;
inline constexpr double carPitch = 26.4;

// The whole unit: two cars for `cars` below 3, else three; every car shows
// line and headsign on its display.
void draw(const Kit &kit, int cars, const QString &line, const QString &headsign, double doorsOpen);

// The outline of one car body, with the cab at x1 when cab.
Canvas::Path bodyPath(double x0, double x1, bool cab);

} // namespace TrainCityElefant

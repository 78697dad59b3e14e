#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

struct Kit;

namespace Canvas {
class Path;
}

// The LEO Express electric unit of two to five cars in black and gold: two
// end cars with a sloping nose (the rear one turned about) and up to three
// middle cars, neighbours sharing one bogie under their joint. Metres from the
// rear end, y up from the rail.
namespace TrainLeoExpress {

inline constexpr QColor black{22, 23, 26};
inline constexpr QColor gold{201, 170, 110};
inline constexpr QColor roofColour{43, 53, 70};
inline constexpr QColor paneTint{58, 67, 76};

// The kinds of middle car; only two, three and four are used.
enum class Car { one = 1, two = 2, three = 3, four = 4, five = 5 };

// The kind of a raw value 1...5, none for any other.
std::optional<Car> carFromRawValue(int rawValue);

inline constexpr std::array<Car, 3> middleCarList{Car::two, Car::three, Car::four};

// Length of a unit of `cars` (clamped to 2...5).
double length(int cars);

// The whole unit; it paints no text.
void draw(const Kit &kit, int cars, const QString &line, const QString &headsign, double doorsOpen);

// The outline of an end car from its plain end x0 to its nose x1.
Canvas::Path noseOutline(double x0, double x1);

} // namespace TrainLeoExpress

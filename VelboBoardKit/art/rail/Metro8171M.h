#pragma once

#include <QColor>
#include <QString>

#include <array>

struct Kit;

namespace Canvas {
class Path;
}

// The 81-71M metro train of two to five cars: silver ribbed bodies with a
// white lower band, red waist stripe and red band under the roof, four double
// doors per car, a driving cab at each end. Metres from the rear end of the
// train, y up from the rail.
namespace Metro8171M {

inline constexpr QColor silver{179, 183, 187};
inline constexpr QColor rib{140, 145, 150};
inline constexpr QColor white{236, 237, 234};
inline constexpr QColor red{216, 40, 30};
inline constexpr QColor roof{139, 144, 149};
inline constexpr QColor mask{42, 44, 48};
inline constexpr QColor under{43, 46, 50};
inline constexpr QColor paneTint{39, 50, 59};

// Door centres from a car's rear end.
inline constexpr std::array<double, 4> doors{2.505, 7.105, 11.705, 16.305};

inline constexpr double carLength = 18.81;
inline constexpr double noseLength = 0.19;
inline constexpr double pitch = 19.21;

// Length of an n-car train.
inline double length(int cars)
{
    return pitch * cars - 0.02;
}

// The whole train; it paints no text, so line and headsign are unused.
void draw(const Kit &kit, int cars, const QString &line, const QString &headsign, double doorsOpen);

// The outline of a car body from x0 to x1, with the cab nose at x1 when cab.
Canvas::Path bodyPath(double x0, double x1, bool cab);

} // namespace Metro8171M

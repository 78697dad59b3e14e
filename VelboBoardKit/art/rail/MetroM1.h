#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

struct Kit;

// The M1 metro train: silver cars with a red stripe and a black window band,
// a driving cab at each end, four sliding double doors per car and a
// destination display in every car. Metres from the rear end of the train,
// y up from the rail.
namespace MetroM1 {

inline constexpr QColor silver{200, 203, 207};
inline constexpr QColor roofEdge{154, 159, 165};
inline constexpr QColor stripe{232, 69, 44};
inline constexpr QColor black{23, 25, 28};
inline constexpr QColor leafGrey{111, 115, 121};
inline constexpr QColor under{38, 41, 45};
inline constexpr QColor paneTint{42, 53, 63};
inline constexpr QColor amber{255, 154, 31};

inline constexpr double bodyLength = 18.76;
inline constexpr double pitch = 19.206;
inline constexpr double nose = 0.315;

// Length of an n-car train.
inline double length(int cars)
{
    return bodyLength * cars + 0.446 * (cars - 1) + 2 * nose;
}

// Where car k of an n-car train begins and ends.
struct CarSpan
{
    double start = 0;
    double end = 0;

    friend bool operator==(const CarSpan &, const CarSpan &) = default;
};
CarSpan carSpan(int cars, int k);

// The four door centres of car k of an n-car train.
std::array<double, 4> doorCentres(int cars, int k);

// The whole train, `line` and `headsign` on every car's display.
void draw(const Kit &kit, int cars, const QString &line, const QString &headsign, double doorsOpen);

// The cab face at the train end x; sign +1 for the rear cab at 0, -1 for the front.
void cabEnd(const Kit &kit, double x, double sign);

// What shows through an open doorway between x0 and x1.
void interior(const Kit &kit, double x0, double x1, double top, std::optional<double> poleAt);

// One pair of sliding leaves opened by `open` (0...1).
void door(const Kit &kit, double center, double open);

} // namespace MetroM1

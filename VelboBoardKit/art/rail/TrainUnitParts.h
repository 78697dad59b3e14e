#pragma once

#include <QColor>
#include <QRectF>

#include <array>
#include <span>
#include <vector>

struct Kit;

// The parts the four electric multiple units share: the centred choice of
// middle cars, the unit bogie, roof insulators, head and tail lamps, the
// lowered pantograph and the gangway bellows between two cars. Metres in the
// unit's frame, x towards the nose, y up from the rail.
namespace TrainUnitParts {

// The centred run of `count` elements of `list` (count clamped to 0...size);
// when the remainder is odd, one more element is left off at the end.
template<typename T>
std::vector<T> middle(std::span<const T> list, int count)
{
    const int n = static_cast<int>(list.size());
    const int c = count < 0 ? 0 : (count > n ? n : count);
    const int start = (n - c) / 2;
    return std::vector<T>(list.begin() + start, list.begin() + start + c);
}

template<typename T, std::size_t N>
std::vector<T> middle(const std::array<T, N> &list, int count)
{
    return middle(std::span<const T>(list), count);
}

// One two-axle bogie standing on the rail; `wheel` is the wheel diameter.
void bogie(const Kit &kit, double centre, double wheelbase, double wheel, double frameTop, bool motor,
           const QColor &frame);

// One insulator with three sheds standing on the roof at each x.
void insulators(const Kit &kit, std::span<const double> at, double roof);
inline void insulators(const Kit &kit, std::initializer_list<double> at, double roof)
{
    insulators(kit, std::span<const double>(at.begin(), at.size()), roof);
}

// A white pill-shaped lamp filling the rectangle, with its glow.
void headLamp(const Kit &kit, const QRectF &rect);
// The same shape in red, without glow.
void tailLamp(const Kit &kit, const QRectF &rect);

// A folded single-arm pantograph lying on the roof, its knee towards -x
// when kneeLeft.
void loweredPantograph(const Kit &kit, double baseX, double roof, bool kneeLeft);

// The dark gangway bellows over x0...x1, y0...y1, with vertical pleats
// 0.045 apart from pleatStart for as long as they stay left of pleatLimit.
void bellows(const Kit &kit, double x0, double x1, double y0, double y1, double pleatStart, double pleatLimit);

// How many pleats start at `start` and step 0.045 while staying left of `limit`.
int pleatCount(double start, double limit);

} // namespace TrainUnitParts

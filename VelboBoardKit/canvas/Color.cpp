/*
 * Sends every colour made here through srgb, where unit bounds each component before QColor sees
 * it.
 */
#include "canvas/Color.h"

#include <algorithm>
#include <cmath>

namespace Canvas {

namespace {

double unit(double v)
{
    // NaN is tested first, since comparing it is false both ways and clamp would return it.
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

} // namespace

QColor srgb(double r, double g, double b, double a)
{
    return QColor::fromRgbF(float(unit(r)), float(unit(g)), float(unit(b)), float(unit(a)));
}

QColor rgb255(double r, double g, double b, double a)
{
    return srgb(r / 255.0, g / 255.0, b / 255.0, a);
}

QColor white(double level, double alpha)
{
    return srgb(level, level, level, alpha);
}

QColor blended(const QColor &color, double fraction, const QColor &towards)
{
    const double f = unit(fraction);
    // Colours in another spec, such as HSV, are converted so that their red, green and blue mix.
    const QColor a = color.toRgb();
    const QColor b = towards.toRgb();
    const auto mix = [f](float x, float y) { return double(x) * (1.0 - f) + double(y) * f; };
    return srgb(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                mix(a.alphaF(), b.alphaF()));
}

} // namespace Canvas

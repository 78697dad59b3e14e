#include "PixelProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

PixelProbe::PixelProbe(QImage image, double pixelsPerUnit)
    : m_image(std::move(image))
    , m_scale(pixelsPerUnit)
{
}

QPoint PixelProbe::pixelOf(double x, double y) const
{
    const int column = static_cast<int>(std::floor(x * m_scale));
    const int rowFromBottom = static_cast<int>(std::floor(y * m_scale));
    return {column, m_image.height() - 1 - rowFromBottom};
}

bool PixelProbe::contains(double x, double y) const
{
    return m_image.rect().contains(pixelOf(x, y));
}

QColor PixelProbe::at(double x, double y) const
{
    const QPoint p = pixelOf(x, y);
    if (!m_image.rect().contains(p))
        return QColor(0, 0, 0, 0);
    return m_image.pixelColor(p);
}

bool PixelProbe::near(const QColor &actual, const QColor &expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance
        && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

QString PixelProbe::describe(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

double PixelProbe::contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

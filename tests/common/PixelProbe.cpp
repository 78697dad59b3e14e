#include "PixelProbe.h"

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

/*
 * Turns points measured from the lower left into image pixels, and compares colours by tolerance
 * or by contrast ratio. The static functions work on whole pictures without a probe: textIn()
 * finds ground and ink by counting colours, and appeared() builds on it and on contrast() to
 * measure what changed between two pictures.
 */
#include "PixelProbe.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>
#include <vector>

PixelProbe::PixelProbe(QImage image, double pixelsPerUnit)
    : m_image(std::move(image))
    , m_scale(pixelsPerUnit)
{
}

// With 2 pixels per unit and a height of 100, (3.2, 0.4) gives column 6 and row 99. Flooring
// matters below zero: y = -0.1 becomes row 100, outside the image, where a plain cast would give
// the bottom row.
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

// Outside the image the result is transparent black, the same as a pixel of that colour;
// contains() tells the two apart.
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

// The order of the colours does not matter, and alpha is ignored. Black on white gives (1 + 0.05)
// / (0 + 0.05) = 21, equal colours 1.
double PixelProbe::contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The box is clipped to the image; if nothing is left, both colours are invalid. In a box of one
// colour the ink equals the ground, so the contrast is 1.
PixelProbe::Text PixelProbe::textIn(const QImage &image, const QRect &box)
{
    const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    const QRect pixels = box.intersected(opaque.rect());
    std::map<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ++counts[opaque.pixel(x, y)];
    }
    if (counts.empty())
        return {};
    // On a tie the lowest colour value wins, as the map is sorted.
    const QRgb ground =
        std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    QRgb ink = ground;
    for (const auto &entry : counts) {
        if (contrast(QColor(entry.first), QColor(ground)) > contrast(QColor(ink), QColor(ground)))
            ink = entry.first;
    }
    return {QColor(ground), QColor(ink)};
}

PixelProbe::Appeared PixelProbe::appeared(const QImage &before, const QImage &after)
{
    const QImage was = before.convertToFormat(QImage::Format_RGB32);
    const QImage is = after.convertToFormat(QImage::Format_RGB32);
    Appeared result;
    result.ground = textIn(was, was.rect()).ground;
    // Pictures of different sizes cannot be compared pixel by pixel, so they count as no change: 0
    // pixels, contrast 1.
    if (was.size() != is.size())
        return result;
    // The changed pixels, column by column; the symbol is the run of
    // columns with the most of them (a gap of three columns parts runs).
    std::vector<std::vector<double>> columns(size_t(is.width()));
    for (int x = 0; x < is.width(); ++x) {
        for (int y = 0; y < is.height(); ++y) {
            if (is.pixel(x, y) != was.pixel(x, y))
                columns[size_t(x)].push_back(contrast(QColor(is.pixel(x, y)), QColor(was.pixel(x, y))));
        }
    }
    std::vector<double> best;
    std::vector<double> run;
    int gap = 0;
    // For columns with 5, 4, 0, 0, 6, 0, 0, 0, 9 changed pixels, the two empty ones are bridged
    // and the run reaches 15; the third empty one in a row clears it, and the 9 does not beat 15.
    // Of equal runs the leftmost stays.
    for (const std::vector<double> &column : columns) {
        gap = column.empty() ? gap + 1 : 0;
        if (gap >= 3)
            run.clear();
        run.insert(run.end(), column.begin(), column.end());
        if (run.size() > best.size())
            best = run;
    }
    result.pixels = int(best.size());
    if (best.empty())
        return result;
    const auto quarter = best.begin() + qsizetype(best.size() / 4);
    // Sorts only as far as needed, highest first: of 40 values, index 10 is taken, so at least 11
    // are as high or higher.
    std::nth_element(best.begin(), quarter, best.end(), std::greater<>());
    result.contrast = *quarter;
    return result;
}

// Creates the folder if need be. The result of saving is not passed on, so it has no effect on the
// test.
void PixelProbe::keep(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("VELBO_SHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

#include "VehicleGreying.h"

#include <QColorSpace>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace VehicleGreying {
namespace {

// Rec. 709 luma weights, applied to linear light.
constexpr float lumaRed = 0.2125f;
constexpr float lumaGreen = 0.7154f;
constexpr float lumaBlue = 0.0721f;

float srgbToLinear(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float c)
{
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// The colour controls work in linear light, as a colour-managed image
// pipeline does; in sRGB values the same numbers darken far too much. Both
// conversions go through tables: 256 entries in, and in steps fine enough
// out that every 8-bit result rounds as the exact curve would.
class Curves
{
public:
    static constexpr int outSteps = 4096;

    Curves()
    {
        for (int i = 0; i < 256; ++i)
            toLinear[size_t(i)] = srgbToLinear(float(i) / 255.0f);
        for (int i = 0; i <= outSteps; ++i)
            toSrgb[size_t(i)] = linearToSrgb(float(i) / float(outSteps));
    }

    // A linear value, clamped to 0…1, back to sRGB 0…1.
    float srgb(float linear) const
    {
        const float position = std::clamp(linear, 0.0f, 1.0f) * float(outSteps);
        const auto below = size_t(position);
        if (below >= size_t(outSteps))
            return toSrgb[size_t(outSteps)];
        const float t = position - float(below);
        return toSrgb[below] + t * (toSrgb[below + 1] - toSrgb[below]);
    }

    std::array<float, 256> toLinear{};
    std::array<float, outSteps + 1> toSrgb{};
};

const Curves &curves()
{
    static const Curves table;
    return table;
}

} // namespace

QImage greyed(const QImage &picture, double saturation, double brightness)
{
    if (picture.isNull())
        return {};
    const QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    // Without memory for the copy the coloured picture is the better answer
    // than none.
    if (source.isNull() || result.isNull())
        return picture;
    result.setDevicePixelRatio(picture.devicePixelRatio());
    result.setColorSpace(source.colorSpace());

    const Curves &table = curves();
    const auto s = float(saturation);
    const auto offset = float(brightness);
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const uint32_t *>(source.constScanLine(y));
        auto *out = reinterpret_cast<uint32_t *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t p = in[x];
            const uint32_t alpha = p >> 24;
            if (alpha == 0) {
                out[x] = 0;
                continue;
            }
            // Unpremultiply to the nearest 8-bit straight colour.
            auto straight = [&](int shift) {
                const uint32_t c = (p >> shift) & 0xff;
                return table.toLinear[std::min<uint32_t>(255, (c * 255 + alpha / 2) / alpha)];
            };
            const float r = straight(16);
            const float g = straight(8);
            const float b = straight(0);
            const float luma = (1 - s) * (lumaRed * r + lumaGreen * g + lumaBlue * b) + offset;
            // Back to sRGB and premultiplied, rounded to nearest.
            auto component = [&](float c) { return uint32_t(table.srgb(s * c + luma) * float(alpha) + 0.5f); };
            out[x] = (alpha << 24) | (component(r) << 16) | (component(g) << 8) | component(b);
        }
    }
    return result;
}

} // namespace VehicleGreying

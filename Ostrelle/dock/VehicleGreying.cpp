#include "VehicleGreying.h"

#include <QColorSpace>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace VehicleGreying {
namespace {

// Rec. 709 luma weights.
constexpr float lumaRed = 0.2125f;
constexpr float lumaGreen = 0.7154f;
constexpr float lumaBlue = 0.0721f;

// The colour controls are linear in the colour, so they work on the
// premultiplied components directly: a · clamp(c', 0, 1) = clamp(a · c', 0, a),
// and the brightness added to the colour is brightness · a added to the
// premultiplied value. No division per pixel, alpha is untouched, and a
// transparent pixel stays (0, 0, 0, 0) without a branch.
//
// c' = s · c + (1 − s) · luma + brightness, worked on four pixels at a time
// with the compiler's portable vector types (the plain loop is not
// vectorised at -O2).
class Controls
{
public:
    Controls(double saturation, double brightness)
        : m_saturation(float(saturation))
        , m_luma{float((1 - saturation) * lumaRed), float((1 - saturation) * lumaGreen),
                 float((1 - saturation) * lumaBlue)}
        , m_brightness(float(brightness))
    {
    }

    void apply(const uint32_t *in, uint32_t *out, int count) const
    {
        int x = 0;
        for (; x + lanes <= count; x += lanes) {
            u32 p;
            std::memcpy(&p, in + x, sizeof p);
            const f32 a = __builtin_convertvector(p >> 24, f32);
            const f32 r = __builtin_convertvector((p >> 16) & 0xff, f32);
            const f32 g = __builtin_convertvector((p >> 8) & 0xff, f32);
            const f32 b = __builtin_convertvector(p & 0xff, f32);
            // The shared part, with the half for rounding to nearest.
            const f32 t = m_luma[0] * r + m_luma[1] * g + m_luma[2] * b + m_brightness * a + 0.5f;
            const f32 top = a + 0.5f;
            const u32 q = (p & 0xff000000u) | (component(r, t, top) << 16) | (component(g, t, top) << 8)
                          | component(b, t, top);
            std::memcpy(out + x, &q, sizeof q);
        }
        for (; x < count; ++x) {
            const uint32_t p = in[x];
            const float a = float(p >> 24);
            const float r = float((p >> 16) & 0xff);
            const float g = float((p >> 8) & 0xff);
            const float b = float(p & 0xff);
            const float t = m_luma[0] * r + m_luma[1] * g + m_luma[2] * b + m_brightness * a + 0.5f;
            auto component = [&](float c) { return uint32_t(std::clamp(m_saturation * c + t, 0.0f, a + 0.5f)); };
            out[x] = (p & 0xff000000u) | (component(r) << 16) | (component(g) << 8) | component(b);
        }
    }

private:
    static constexpr int lanes = 4;
    using u32 = uint32_t __attribute__((vector_size(4 * lanes)));
    using f32 = float __attribute__((vector_size(4 * lanes)));

    u32 component(f32 c, f32 t, f32 top) const
    {
        f32 v = m_saturation * c + t;
        v = v < 0.0f ? 0.0f : v;
        v = v > top ? top : v;
        return __builtin_convertvector(v, u32);
    }

    float m_saturation;
    float m_luma[3];
    float m_brightness;
};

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

    const Controls controls(saturation, brightness);
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        controls.apply(reinterpret_cast<const uint32_t *>(source.constScanLine(y)),
                       reinterpret_cast<uint32_t *>(result.scanLine(y)), width);
    }
    return result;
}

} // namespace VehicleGreying

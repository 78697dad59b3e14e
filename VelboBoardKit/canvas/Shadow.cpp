/*
 * Turns the alpha of a picture into a tinted shadow: the alpha is copied into a float plane with
 * an empty border, blurred along rows and then along columns, and multiplied into a premultiplied
 * colour. The border m doubles as the blur's radius, so a caller normally takes it from margin()
 * first. Two passes of 2m + 1 weights give the blur of a (2m + 1) x (2m + 1) kernel at far lower
 * cost.
 */
#include "canvas/Shadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Canvas::ShadowBlur {

namespace {

// Beyond this the glow is a wash over the whole picture; the margin (and the
// cost) stays bounded.
constexpr int maxMargin = 256;

std::vector<float> kernel(double sigma, int radius)
{
    std::vector<float> k(std::size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-(double(i) * i) / (2 * sigma * sigma));
        k[std::size_t(i + radius)] = float(w);
        sum += w;
    }
    // Dividing by the sum makes up for the tails cut off at radius, so the inside of a large
    // opaque shape keeps its alpha of 255.
    for (float &w : k)
        w = float(w / sum);
    return k;
}

} // namespace

int margin(double sigma)
{
    // Negated so that NaN gives 0 too. Otherwise three sigmas are rounded up: 2.5 gives 8, while
    // 100 gives 256 rather than 300.
    if (!(sigma > 0))
        return 0;
    return std::min(maxMargin, int(std::ceil(3 * sigma)));
}

QImage shadowOf(const QImage &shape, double sigma, int m, const QColor &color)
{
    const QImage src = shape.format() == QImage::Format_ARGB32_Premultiplied
        ? shape
        : shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width() + 2 * m;
    const int h = src.height() + 2 * m;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull() || src.isNull())
        return {};

    // Alpha plane with the margin around it.
    std::vector<float> a(std::size_t(w) * std::size_t(h), 0.0f);
    for (int y = 0; y < src.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        float *row = a.data() + std::size_t(y + m) * std::size_t(w) + std::size_t(m);
        for (int x = 0; x < src.width(); ++x)
            row[x] = float(qAlpha(line[x]));
    }

    if (m > 0 && sigma > 0) {
        const int radius = m;
        const std::vector<float> k = kernel(sigma, radius);
        std::vector<float> tmp(a.size(), 0.0f);
        // Horizontal pass.
        for (int y = 0; y < h; ++y) {
            const float *in = a.data() + std::size_t(y) * std::size_t(w);
            float *o = tmp.data() + std::size_t(y) * std::size_t(w);
            for (int x = 0; x < w; ++x) {
                // Samples beyond the plane count as zero: with w = 10, x = 1 and radius 3, i runs
                // from -1 to 3.
                const int lo = std::max(-radius, -x);
                const int hi = std::min(radius, w - 1 - x);
                float sum = 0;
                for (int i = lo; i <= hi; ++i)
                    sum += in[x + i] * k[std::size_t(i + radius)];
                o[x] = sum;
            }
        }
        // Vertical pass, row by row for cache-friendly access.
        std::fill(a.begin(), a.end(), 0.0f);
        for (int y = 0; y < h; ++y) {
            float *o = a.data() + std::size_t(y) * std::size_t(w);
            const int lo = std::max(-radius, -y);
            const int hi = std::min(radius, h - 1 - y);
            for (int i = lo; i <= hi; ++i) {
                const float kw = k[std::size_t(i + radius)];
                const float *in = tmp.data() + std::size_t(y + i) * std::size_t(w);
                for (int x = 0; x < w; ++x)
                    o[x] += in[x] * kw;
            }
        }
    }

    const QColor c = color.toRgb();
    const float ca = c.alphaF();
    // The factors include the alpha: red at half alpha with v = 200 gives red 100 and alpha 100.
    // None exceeds ca, so no channel rounds above its alpha.
    const float cr = c.redF() * ca, cg = c.greenF() * ca, cb = c.blueF() * ca;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const float *row = a.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            const float v = std::clamp(row[x], 0.0f, 255.0f);
            line[x] = qRgba(int(cr * v + 0.5f), int(cg * v + 0.5f), int(cb * v + 0.5f), int(ca * v + 0.5f));
        }
    }
    return out;
}

} // namespace Canvas::ShadowBlur

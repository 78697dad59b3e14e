#include "ShadowPicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ShadowPicture {

namespace {

// One pass of a running-sum box blur of width 2r + 1 along a line of `count`
// values `stride` apart; values beyond the ends count as 0.
void boxBlurLine(const float *in, float *out, int count, int stride, int r)
{
    const float norm = 1.0f / float(2 * r + 1);
    float sum = 0;
    for (int i = 0; i <= std::min(r, count - 1); ++i)
        sum += in[i * stride];
    for (int i = 0; i < count; ++i) {
        out[i * stride] = sum * norm;
        const int add = i + r + 1;
        const int drop = i - r;
        if (add < count)
            sum += in[add * stride];
        if (drop >= 0)
            sum -= in[drop * stride];
    }
}

} // namespace

OverlayScene::Shadow make(const QImage &picture, double blur, QPointF offset, double opacity)
{
    OverlayScene::Shadow shadow;
    if (picture.isNull() || !(blur >= 0) || !std::isfinite(opacity))
        return shadow;
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double dpr = source.devicePixelRatio();
    // Gaussian of sigma = blur / 2, as three box blurs of that variance.
    const double sigma = blur * dpr / 2;
    const int r = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    const int margin = 3 * r + 1;
    const int w = source.width() + 2 * margin;
    const int h = source.height() + 2 * margin;
    std::vector<float> a(size_t(w) * size_t(h), 0.0f);
    for (int y = 0; y < source.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        float *row = a.data() + size_t(y + margin) * size_t(w) + size_t(margin);
        for (int x = 0; x < source.width(); ++x)
            row[x] = float(qAlpha(line[x])) / 255.0f;
    }
    if (r > 0) {
        std::vector<float> b(a.size());
        for (int pass = 0; pass < 3; ++pass) {
            for (int y = 0; y < h; ++y)
                boxBlurLine(a.data() + size_t(y) * size_t(w), b.data() + size_t(y) * size_t(w), w, 1, r);
            for (int x = 0; x < w; ++x)
                boxBlurLine(b.data() + x, a.data() + x, h, w, r);
        }
    }
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return shadow;
    const float k = float(std::clamp(opacity, 0.0, 1.0)) * 255.0f;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const float *row = a.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(row[x] * k)), 0, 255));
    }
    image.setDevicePixelRatio(dpr);
    shadow.image = image;
    // The blur's margin, then the offset (y up).
    shadow.offset = QPointF(-margin / dpr + offset.x(), -margin / dpr + offset.y());
    return shadow;
}

} // namespace ShadowPicture

#include "ShadowPicture.h"

#include "canvas/Shadow.h"

#include <algorithm>
#include <cmath>

namespace ShadowPicture {

OverlayScene::Shadow make(const QImage &picture, double blur, QPointF offset, double opacity)
{
    OverlayScene::Shadow shadow;
    if (picture.isNull() || !(blur >= 0) || !std::isfinite(opacity))
        return shadow;
    const double dpr = picture.devicePixelRatio();
    // The drawing layer's shadow blur: a Gaussian of sigma = blur / 2.
    const double sigma = blur * dpr / 2;
    const int margin = Canvas::ShadowBlur::margin(sigma);
    QImage image = Canvas::ShadowBlur::shadowOf(picture, sigma, margin,
                                                QColor::fromRgbF(0, 0, 0, float(std::clamp(opacity, 0.0, 1.0))));
    if (image.isNull())
        return shadow;
    image.setDevicePixelRatio(dpr);
    shadow.image = image;
    // The blur's margin, then the offset (y up).
    shadow.offset = QPointF(-margin / dpr + offset.x(), -margin / dpr + offset.y());
    return shadow;
}

} // namespace ShadowPicture

#include "TramArt.h"
#include "TramArtFamilyTable.h"
#include "TramArtLights.h"

#include "Kit.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"

#include <functional>

namespace TramArt {
namespace {

// The night wash that darkens a decorated vehicle and fills its silhouette
// in the light frames.
QColor nightWash()
{
    return Canvas::srgb(0.02, 0.04, 0.10, 0.3);
}

// A bitmap of the model's picture at scale, with the context set up in metres
// (mirrored for facingLeft, padded at both ends) and handed to paint as a kit.
// The drawing starts on `underlay` when one of the picture's size is given,
// else on transparency. Null when no bitmap can be made.
QImage paintPicture(const Model &model, bool facingLeft, double scale, std::optional<double> twinkle,
                    const std::function<void(const Kit &)> &paint, const QImage &underlay = QImage())
{
    const QSizeF points = model.pictureSize();
    std::optional<QImage> bitmap = Canvas::Bitmap::forPoints(points, scale);
    if (!bitmap)
        return {};
    if (!underlay.isNull() && underlay.size() == bitmap->size())
        *bitmap = underlay.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // Base scale 1: undoing the transformation lands in device pixels.
        Canvas::Context context(*bitmap);
        const double k = ppm * model.scale();
        context.scale(scale * k, scale * k);
        if (facingLeft) {
            context.translate(points.width() / k, 0);
            context.scale(-1, 1);
        }
        context.translate(pad, 0);
        const Kit kit{context, facingLeft, twinkle, 1 / (scale * k)};
        paint(kit);
    }
    return std::move(*bitmap);
}

// Fills the whole bitmap with the night wash, in device pixels, source-atop:
// only the vehicle's own pixels darken.
void washPixels(Canvas::Context &context)
{
    const QSize pixels = context.pixelSize();
    context.setBlendMode(Canvas::BlendMode::SourceAtop);
    context.setFillColor(nightWash());
    context.fillRect(QRectF(0, 0, pixels.width(), pixels.height()));
}

// The picture's silhouette in the night wash: what a source-in fill of the
// wash over the picture leaves, the wash times each pixel's coverage. Done
// per pixel, as it is done once for every light frame.
QImage silhouette(const QImage &picture)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb wash = qPremultiply(nightWash().rgba());
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int coverage = qAlpha(row[x]);
            const auto part = [coverage](int level) { return (level * coverage + 127) / 255; };
            row[x] = qRgba(part(qRed(wash)), part(qGreen(wash)), part(qBlue(wash)), part(qAlpha(wash)));
        }
    }
    return out;
}

} // namespace

QImage image(QStringView family, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
             double doors, bool facingLeft, double scale, std::optional<VehicleTheme> theme)
{
    const Model vehicle = model(family);
    const auto draw = familyOf(vehicle).draw;
    if (!draw)
        return {};

    return paintPicture(vehicle, facingLeft, scale, std::nullopt, [&](const Kit &kit) {
        draw(kit, vehicle, Texts{line, headsign, fleet, doors});
        if (theme && vehicle.hasLights()) {
            kit.context.save();
            kit.context.concat(kit.context.ctm().inverted());
            washPixels(kit.context);
            kit.context.restore();
            christmasLights(kit, vehicle);
        }
    });
}

QImage lights(QStringView family, VehicleTheme, int frame, bool facingLeft, double scale)
{
    const Model vehicle = model(family);
    if (!vehicle.hasLights())
        return {};
    const QImage plain = image(family, QString(), QString(), std::nullopt, 0, facingLeft, scale, std::nullopt);
    if (plain.isNull())
        return {};

    // Only the frame modulo the cycle counts; a negative frame wraps the same way.
    const int phase = (frame % twinkleFrames + twinkleFrames) % twinkleFrames;
    const double twinkle = phase / double(twinkleFrames);
    // The lights hang over the vehicle's silhouette in the translucent night colour.
    return paintPicture(
        vehicle, facingLeft, scale, twinkle, [&](const Kit &kit) { christmasLights(kit, vehicle); }, silhouette(plain));
}

} // namespace TramArt

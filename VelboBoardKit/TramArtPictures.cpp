#include "TramArt.h"
#include "TramArtLights.h"

#include "Kit.h"
#include "art/GenericTram.h"
#include "art/rail/ComfortJet.h"
#include "art/rail/Metro8171M.h"
#include "art/rail/MetroM1.h"
#include "art/rail/TrainCDExpress.h"
#include "art/rail/TrainCityElefant.h"
#include "art/rail/TrainLeoExpress.h"
#include "art/rail/TrainPendolino.h"
#include "art/rail/TrainRegioJet.h"
#include "art/rail/TrainRegioPanter.h"
#include "art/road/BusIvecoCrosswayLE128.h"
#include "art/road/BusIvecoCrosswayLE145.h"
#include "art/road/BusIvecoStreetway12.h"
#include "art/road/BusIvecoStreetway18.h"
#include "art/road/BusIvecoUrbanway18.h"
#include "art/road/BusSkoda36BB.h"
#include "art/road/BusSolarisUrbino105.h"
#include "art/road/BusSolarisUrbino89.h"
#include "art/road/BusSorBN12.h"
#include "art/road/BusSorENS12.h"
#include "art/road/BusSorICN95.h"
#include "art/road/BusSorNB12.h"
#include "art/road/BusSorNB18.h"
#include "art/road/Skoda32Tr.h"
#include "art/road/TrolleySkodaSolaris24.h"
#include "art/road/TrolleySorTNS18.h"
#include "art/trams/Evo2Brno.h"
#include "art/trams/LubricatorTram.h"
#include "art/trams/Skoda03TBrno.h"
#include "art/trams/Skoda13T.h"
#include "art/trams/Skoda14T.h"
#include "art/trams/Skoda15T.h"
#include "art/trams/Skoda40T.h"
#include "art/trams/Skoda52T.h"
#include "art/trams/StadlerNova.h"
#include "art/trams/TatraKT8.h"
#include "art/trams/TatraT2R.h"
#include "art/trams/TatraT3.h"
#include "art/trams/TatraT6A5.h"
#include "art/trams/VarioLF2Brno.h"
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

// Overloads for std::visit over the model's cases.
template<typename... F>
struct Cases : F...
{
    using F::operator()...;
};
// Spelled out: not every compiler deduces an aggregate's arguments on its own.
template<typename... F>
Cases(F...) -> Cases<F...>;

// What a drawing paints besides the body.
struct Texts
{
    const QString &line;
    const QString &headsign;
    const std::optional<QString> &fleet;
    double doors = 0;
};

using Drawing = std::function<void(const Kit &)>;

// A model drawn by the common entry point draw(kit, line, headsign, fleet, doorsOpen).
template<auto draw>
Drawing common(const Texts &texts)
{
    return [texts](const Kit &kit) { draw(kit, texts.line, texts.headsign, texts.fleet, texts.doors); };
}

// The drawing of a single-body model, or none while it has not been drawn yet.
Drawing singleBodyDrawing(SingleBody body, const Texts &texts)
{
    switch (body) {
    case SingleBody::genericTram:
        return common<GenericTram::draw>(texts);
    case SingleBody::busSorNB12:
        return common<BusSorNB12::draw>(texts);
    case SingleBody::busSorNB18:
        return common<BusSorNB18::draw>(texts);
    case SingleBody::skoda32Tr:
        return common<Skoda32Tr::draw>(texts);
    case SingleBody::trolleySkodaSolaris24:
        return common<TrolleySkodaSolaris24::draw>(texts);
    case SingleBody::trolleySorTNS18:
        return common<TrolleySorTNS18::draw>(texts);
    case SingleBody::stadlerNova:
        return common<StadlerNova::draw>(texts);
    case SingleBody::evo2Brno:
        return common<Evo2Brno::draw>(texts);
    case SingleBody::varioLF2Brno:
        return common<VarioLF2Brno::draw>(texts);
    case SingleBody::skoda13T:
        return common<Skoda13T::draw>(texts);
    case SingleBody::skoda14T:
        return common<Skoda14T::draw>(texts);
    case SingleBody::skoda40T:
        return common<Skoda40T::draw>(texts);
    case SingleBody::skoda52T:
        return common<Skoda52T::draw>(texts);
    case SingleBody::skoda03TBrno:
        return common<Skoda03TBrno::draw>(texts);

    case SingleBody::tatraT2R:
        return common<TatraT2R::draw>(texts);
    case SingleBody::lubricatorTram:
        // The works tram shows only its number, its own when none is given.
        return [fleet = texts.fleet](const Kit &kit) {
            LubricatorTram::draw(kit, fleet ? fleet : QStringLiteral("5572"));
        };

    case SingleBody::busSolarisUrbino89:
        return common<BusSolarisUrbino89::draw>(texts);
    case SingleBody::busSolarisUrbino105:
        return common<BusSolarisUrbino105::draw>(texts);
    case SingleBody::busSorBN12:
        return common<BusSorBN12::draw>(texts);
    case SingleBody::busSorENS12:
        return common<BusSorENS12::draw>(texts);
    case SingleBody::busSkoda36BB:
        return common<BusSkoda36BB::draw>(texts);
    case SingleBody::busIvecoUrbanway18:
        return common<BusIvecoUrbanway18::draw>(texts);
    case SingleBody::busIvecoStreetway18:
        return common<BusIvecoStreetway18::draw>(texts);
    case SingleBody::busIvecoStreetway12:
        return common<BusIvecoStreetway12::draw>(texts);
    // Both Crossway LE lengths share one body drawing; door2 and door1 are
    // the doors' rear edges.
    case SingleBody::busIvecoCrosswayLE145:
        return [texts](const Kit &kit) {
            namespace M = BusIvecoCrosswayLE145;
            BusIvecoCrosswayLE128::drawBody(kit, M::length, M::axles, M::door2, M::door1, M::panes, M::reds,
                                            texts.line, texts.headsign, texts.fleet, texts.doors);
        };
    case SingleBody::busIvecoCrosswayLE128:
        return [texts](const Kit &kit) {
            namespace M = BusIvecoCrosswayLE128;
            BusIvecoCrosswayLE128::drawBody(kit, M::length, M::axles, M::door2, M::door1, M::panes, M::reds,
                                            texts.line, texts.headsign, texts.fleet, texts.doors);
        };
    }
    return {};
}

// The model's drawing, one case per model; none where a model has not been
// drawn yet, so its picture is absent rather than some other vehicle's.
Drawing drawingFor(const Model &model, const Texts &texts)
{
    return std::visit(Cases{
                          [&texts](SingleBody body) { return singleBodyDrawing(body, texts); },
                          [&texts](Skoda15T::Livery livery) -> Drawing {
                              return [livery, texts](const Kit &kit) {
                                  Skoda15T::draw(kit, livery, texts.line, texts.headsign, texts.fleet, texts.doors);
                              };
                          },
                          [&texts](TatraKT8::Livery livery) -> Drawing {
                              return [livery, texts](const Kit &kit) {
                                  TatraKT8::draw(kit, livery, texts.line, texts.headsign, texts.fleet, texts.doors);
                              };
                          },
                          [&texts](TatraT3::Variant variant) -> Drawing {
                              return [variant, texts](const Kit &kit) {
                                  TatraT3::draw(kit, variant, texts.line, texts.headsign, texts.fleet, texts.doors);
                              };
                          },
                          [&texts](TatraT6A5::Livery livery) -> Drawing {
                              return [livery, texts](const Kit &kit) {
                                  TatraT6A5::draw(kit, livery, texts.line, texts.headsign, texts.fleet, texts.doors);
                              };
                          },
                          [&texts](BusSorICN95::Livery livery) -> Drawing {
                              return [livery, texts](const Kit &kit) {
                                  BusSorICN95::draw(kit, livery, texts.line, texts.headsign, texts.fleet, texts.doors);
                              };
                          },
                          [&texts](const Model::Cars &cars) -> Drawing {
                              const int n = cars.count;
                              switch (cars.train) {
                              case Model::Train::cdExpress:
                                  return [n, texts](const Kit &kit) {
                                      TrainCDExpress::draw(kit, n, texts.line, texts.headsign, texts.doors);
                                  };
                              case Model::Train::regioJet:
                                  return [n, texts](const Kit &kit) {
                                      TrainRegioJet::draw(kit, n, texts.line, texts.headsign, texts.doors);
                                  };
                              case Model::Train::comfortJet:
                                  return [n, texts](const Kit &kit) { comfortJet(kit, n, texts.doors); };
                              case Model::Train::pendolino:
                                  return [n, texts](const Kit &kit) {
                                      TrainPendolino::draw(kit, n, texts.line, texts.headsign, texts.doors);
                                  };
                              case Model::Train::cityElefant:
                                  return [n, texts](const Kit &kit) {
                                      TrainCityElefant::draw(kit, n, texts.line, texts.headsign, texts.doors);
                                  };
                              case Model::Train::leoExpress:
                                  return [n, texts](const Kit &kit) {
                                      TrainLeoExpress::draw(kit, n, texts.line, texts.headsign, texts.doors);
                                  };
                              case Model::Train::regioPanter:
                                  return [n, texts](const Kit &kit) {
                                      TrainRegioPanter::draw(kit, n, texts.line, texts.headsign, texts.doors);
                                  };
                              case Model::Train::metroM1:
                                  return [n, texts](const Kit &kit) {
                                      MetroM1::draw(kit, n, texts.line, texts.headsign, texts.doors);
                                  };
                              case Model::Train::metro8171M:
                                  return [n, texts](const Kit &kit) {
                                      Metro8171M::draw(kit, n, texts.line, texts.headsign, texts.doors);
                                  };
                              }
                              return Drawing();
                          },
                      },
                      model.value);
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
    const Drawing drawing = drawingFor(vehicle, Texts{line, headsign, fleet, doors});
    if (!drawing)
        return {};

    return paintPicture(vehicle, facingLeft, scale, std::nullopt, [&](const Kit &kit) {
        drawing(kit);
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
        vehicle, facingLeft, scale, twinkle, [&](const Kit &kit) { christmasLights(kit, vehicle); },
        silhouette(plain));
}

} // namespace TramArt

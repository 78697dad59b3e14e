#include "ArtPreview.h"

#include "SafeFile.h"
#include "SafePng.h"
#include "TramArt.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ArtPreview {
namespace {

// Pictures face left, the direction of travel along the panel, at two pixels per point.
constexpr double exportScale = 2;

QJsonObject vehicleEntry(const QString &family, const QString &stem)
{
    const QSizeF size = TramArt::size(family);
    return {
        {QStringLiteral("family"), family},
        {QStringLiteral("file"), stem},
        {QStringLiteral("frames"), TramArt::doorFrames},
        {QStringLiteral("widthPoints"), size.width()},
        {QStringLiteral("heightPoints"), size.height()},
        {QStringLiteral("pixelScale"), exportScale},
    };
}

} // namespace

bool exportAssets(const QString &directory)
{
    if (!SafeFile::makeFolder(directory))
        return false;
    const QDir dir(directory);

    // The first file that cannot be written ends the export: the next would
    // fail alike (a read-only folder, a full disk), each with its own line.
    QJsonArray vehicles;
    for (const QString &family : TramArt::allFamilies()) {
        const QString stem = QString(family).replace(u'#', u'_');
        for (int k = 0; k < TramArt::doorFrames; ++k) {
            const QImage frame =
                TramArt::image(family, QString(), QString(), std::nullopt, k * 0.25, true, exportScale, std::nullopt);
            if (!frame.isNull()
                && !SafeFile::writePng(dir.filePath(QStringLiteral("%1_%2.png").arg(stem).arg(k)), frame))
                return false;
        }
        vehicles.append(vehicleEntry(family, stem));
    }

    const QJsonObject manifest{
        {QStringLiteral("pointsPerMetre"), TramArt::ppm},
        {QStringLiteral("roadVehicleScale"), TramArt::roadVehicleScale},
        {QStringLiteral("note"),
         QStringLiteral("Images face left (direction of travel). Bottom edge is the rail or road.")},
        {QStringLiteral("vehicles"), vehicles},
    };
    // QJsonObject keeps its keys sorted, so every object is written in key order.
    return SafeFile::write(dir.filePath(QStringLiteral("manifest.json")),
                           QJsonDocument(manifest).toJson(QJsonDocument::Indented));
}

} // namespace ArtPreview

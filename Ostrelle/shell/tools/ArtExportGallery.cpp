/*
 * Draws sample vehicles from two tables and writes them as PNG files. render() makes the folder,
 * then writes one picture per gallery row and finally the combined picture, stopping at the first
 * step that answers false. Both drawing functions take a vehicle's size and image from TramArt by
 * its family name, paint inside a block of their own and write the bitmap after the context is
 * gone. Coordinates are in points with y running upwards, so larger values sit higher in the
 * picture.
 */
#include "ArtPreview.h"

#include "SafeFile.h"
#include "SafePng.h"
#include "TramArt.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"

#include <QDir>

#include <array>

namespace ArtPreview {
namespace {

// One gallery picture. The name becomes the file name without .png, so two rows of the same name
// would overwrite each other, and "dock-size" is taken by the combined picture.
struct GalleryRow
{
    const char *name;
    const char *family;
    const char *fleet; // empty for trains and metro: passed as an empty text, not an absent one
};

// The count is spelled out and must change together with the rows. More than 48 rows do not
// compile, while with fewer the remaining entries would hold null pointers and still be visited by
// render().
constexpr std::array<GalleryRow, 48> gallery = {{
    {"15t-silver", "tram_skoda_15t_silver", "9243"},
    {"15t-yellow", "tram_skoda_15t_yellow", "9372"},
    {"52t", "tram_skoda_52t", "9503"},
    {"14t", "tram_skoda_14t", "9135"},
    {"kt8", "tram_tatra_kt8", "9067"},
    {"t3rp", "tram_tatra_t3rp", "8538"},
    {"t3plf", "tram_tatra_t3plf", "8271"},
    {"t3classic", "tram_tatra_t3_classic", "7292"},
    {"t3m2-dvc", "tram_t3m2_dvc", "8015"},
    {"t6a5", "tram_tatra_t6a5", "8601"},
    {"t2r", "tram_historic_tatra_t2r", "6003"},
    {"lubricating-5572", "tram_lubricating_5572", "5572"},
    {"generic", "tram_generic", "101"},
    {"bus-nb12", "bus_sor_nb12", "3613"},
    {"bus-nb18", "bus_sor_nb18", "6609"},
    {"trolleybus-32tr", "trolleybus_skoda_32tr", "464"},
    {"trolley-24m", "trolley_skoda_solaris_24m", "416"},
    {"trolley-tns18", "trolley_sor_tns18", "107"},
    {"urbino-89", "bus_solaris_urbino_89_le", "2037"},
    {"urbino-105", "bus_solaris_urbino_105", "2314"},
    {"bus-bn12", "bus_sor_bn12", "4539"},
    {"bus-icn95", "bus_sor_icn95", "2087"},
    {"bus-ens12", "bus_sor_ens12", "3023"},
    {"bus-36bb", "bus_skoda_ecity_36bb", "3005"},
    {"urbanway18", "bus_iveco_urbanway_18_hybrid", "5522"},
    {"streetway12", "bus_iveco_streetway_12m", "4157"},
    {"streetway18", "bus_iveco_streetway_18m", "5127"},
    {"crossway128", "bus_iveco_crossway_le_128", "1773"},
    {"crossway145", "bus_iveco_crossway_le_145", "1812"},
    {"train-cd", "train_cd_express#2", ""},
    {"train-rj", "train_regiojet#2", ""},
    {"train-cj", "train_comfortjet#2", ""},
    {"train-pendolino", "train_pendolino#3", ""},
    {"train-cityelefant", "train_cityelefant#3", ""},
    {"train-leoexpress", "train_leoexpress#3", ""},
    {"train-regiopanter", "train_regiopanter#3", ""},
    {"metro-m1", "metro_m1#2", ""},
    {"metro-8171m", "metro_8171m#2", ""},
    {"brno-13t", "tram_skoda_13t_brno", "1901"},
    {"brno-evo2", "tram_evo2_brno", "1838"},
    {"brno-variolf2", "tram_variolf2r_brno", "1069"},
    {"brno-kt8", "tram_tatra_kt8_brno", "1711"},
    {"brno-t6a5", "tram_tatra_t6a5_brno", "1237"},
    {"brno-t3g", "tram_tatra_t3g_brno", "1607"},
    {"brno-03t", "tram_skoda_03t_brno", "1813"},
    {"brno-icn95", "bus_sor_icn95_brno", "7531"},
    {"plzen-40t", "tram_skoda_40t_plzen", "385"},
    {"ostrava-nova", "tram_stadler_nova_ostrava", "1725"},
}};

// The picture at the size along the panel, top row first.
constexpr std::array<const char *, 47> dockSizeFamilies = {
    "tram_skoda_15t_silver",
    "tram_skoda_15t_yellow",
    "tram_skoda_52t",
    "tram_skoda_14t",
    "tram_tatra_kt8",
    "tram_tatra_t3rp",
    "tram_tatra_t3plf",
    "tram_tatra_t3_classic",
    "tram_t3m2_dvc",
    "tram_tatra_t6a5",
    "tram_historic_tatra_t2r",
    "tram_lubricating_5572",
    "tram_skoda_13t_brno",
    "tram_evo2_brno",
    "tram_variolf2r_brno",
    "tram_tatra_kt8_brno",
    "tram_tatra_t6a5_brno",
    "tram_tatra_t3g_brno",
    "tram_skoda_03t_brno",
    "tram_stadler_nova_ostrava",
    "tram_skoda_40t_plzen",
    "bus_sor_nb12",
    "bus_sor_nb18",
    "bus_sor_bn12",
    "bus_sor_icn95",
    "bus_sor_icn95_brno",
    "bus_sor_ens12",
    "bus_skoda_ecity_36bb",
    "bus_solaris_urbino_89_le",
    "bus_solaris_urbino_105",
    "bus_iveco_streetway_12m",
    "bus_iveco_streetway_18m",
    "bus_iveco_urbanway_18_hybrid",
    "bus_iveco_crossway_le_128",
    "bus_iveco_crossway_le_145",
    "trolleybus_skoda_32tr",
    "trolley_sor_tns18",
    "trolley_skoda_solaris_24m",
    "metro_m1#2",
    "metro_8171m#2",
    "train_cityelefant#2",
    "train_regiopanter#2",
    "train_leoexpress#3",
    "train_pendolino#2",
    "train_cd_express#1",
    "train_regiojet#1",
    "train_comfortjet#2",
};

struct DisplayText
{
    QString line;
    QString destination;
};

DisplayText galleryText(const QString &family)
{
    if (family.startsWith(u"metro")) {
        if (family.contains(u"8171"))
            return {QStringLiteral("A"), QStringLiteral("Depo Hostivař")};
        return {QStringLiteral("C"), QStringLiteral("Háje")};
    }
    return {QStringLiteral("10"), QStringLiteral("Sídliště Řepy")};
}

// One vehicle with its doors closed, half and fully open, stacked top to
// bottom on rails, at 6 pixels per point.
bool renderGalleryRow(const QDir &dir, const GalleryRow &row)
{
    constexpr double scale = 6;
    const QString family = QString::fromUtf8(row.family);
    const QSizeF size = TramArt::size(family);
    const double w = size.width();
    const double h = size.height();
    // Ten points of margin surround the pictures and separate them. With h = 80 the height is 3 *
    // 90 + 10 = 280, and the three pictures start at 190, 100 and 10.
    const QSizeF canvas(w + 20, 3 * (h + 10) + 10);
    std::optional<QImage> bitmap = Canvas::Bitmap::forPoints(canvas, scale);
    if (!bitmap)
        return true; // nothing to write, nothing failed
    {
        Canvas::Context context(*bitmap, scale);
        context.setFillColor(Canvas::srgb(0.80, 0.84, 0.88));
        context.fillRect(QRectF(QPointF(0, 0), canvas));

        const DisplayText text = galleryText(family);
        const std::optional<QString> fleet = QString::fromUtf8(row.fleet);
        constexpr std::array<double, 3> openings = {0, 0.5, 1};
        for (int i = 1; i <= 3; ++i) {
            // Counting i from 1 puts the closed doors highest, with y falling by h + 10 at each
            // step.
            const double y = canvas.height() - i * (h + 10);
            context.setFillColor(Canvas::white(0.45));
            // The rail is a strip one point high directly below the picture, across the full
            // width. It is drawn even when the picture turns out to be null.
            context.fillRect(QRectF(0, y - 1, w + 20, 1));
            // The picture is asked for at the bitmap's own scale, so it need not be enlarged when
            // drawn.
            const QImage picture = TramArt::image(family, text.line, text.destination, fleet, openings[size_t(i - 1)],
                                                  false, scale, std::nullopt);
            if (!picture.isNull())
                context.drawImage(picture, QRectF(10, y, w, h));
        }
    }
    return SafeFile::writePng(dir.filePath(QString::fromUtf8(row.name) + QStringLiteral(".png")), *bitmap);
}

// Many vehicles facing left at scale 2, as large as they run along the panel.
bool renderDockSize(const QDir &dir)
{
    // This is 840 by 4255.9816 points at scale 2. The height is 47 rows of 90.5528 points and
    // comes to 8511.96 pixels, cut to 8511. A family added to the table needs a taller bitmap and
    // background, or the first row falls off the top.
    std::optional<QImage> bitmap = Canvas::Bitmap::create(1680, 8511);
    // Unlike in a gallery row, a missing bitmap counts as a failure here.
    if (!bitmap)
        return false;
    {
        Canvas::Context context(*bitmap, 2);
        context.setFillColor(Canvas::srgb(0.16, 0.22, 0.20));
        context.fillRect(QRectF(0, 0, 840, 4255.9816));

        // Rows a road vehicle's height (69.96 x 1.18 points) plus 8 apart.
        constexpr double rowPitch = 90.5528;
        const int last = int(dockSizeFamilies.size()) - 1;
        for (int k = 0; k <= last; ++k) {
            const QString family = QString::fromUtf8(dockSizeFamilies[size_t(k)]);
            // Line, destination and fleet number are the same for the whole table, metro and
            // trains included. The doors are closed except for k = 1, the second entry, which has
            // them fully open.
            const QImage picture = TramArt::image(family, QStringLiteral("10"), QStringLiteral("Sídliště Řepy"),
                                                  QStringLiteral("9372"), k == 1 ? 1 : 0, true, 2, std::nullopt);
            // The place depends on k and not on the pictures drawn so far, so a family without a
            // picture leaves a gap and the others stay put.
            if (picture.isNull())
                continue;
            const QSizeF size = TramArt::size(family);
            // The first entry gets the largest y: with last = 46, k = 0 starts at 46 * 90.5528 + 2
            // = 4167.43 and k = 46 starts at 2. Pictures keep their own size, so one lower than
            // the row pitch just leaves more room above it.
            context.drawImage(picture, QRectF(8, (last - k) * rowPitch + 2, size.width(), size.height()));
        }
    }
    return SafeFile::writePng(dir.filePath(QStringLiteral("dock-size.png")), *bitmap);
}

} // namespace

bool render(const QString &directory)
{
    if (!SafeFile::makeFolder(directory))
        return false;
    const QDir dir(directory);
    // The first file that cannot be written ends the gallery: the next would
    // fail alike, each with its own line.
    for (const GalleryRow &row : gallery) {
        if (!renderGalleryRow(dir, row))
            return false;
    }
    // Reached when no gallery row has failed, so this answer stands for the whole run.
    return renderDockSize(dir);
}

} // namespace ArtPreview

#pragma once

#include "VehicleTheme.h"
#include "art/road/BusSorICN95Livery.h"
#include "art/trams/Skoda15TLivery.h"
#include "art/trams/TatraKT8Livery.h"
#include "art/trams/TatraT3Variant.h"
#include "art/trams/TatraT6A5Livery.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <variant>

// The vehicle family table. A family identifier is the lowercase text naming
// one drawn model ("tram_skoda_15t_yellow", "bus_sor_nb12"), for trains and
// metro followed by "#" and a car count ("train_regiojet#3"). The table turns
// it into a model with its length and picture size. Every function is pure; an
// absent identifier is passed as an empty view and reads like an empty one.
namespace TramArt {

// Points per metre of a picture at scale 1.
inline constexpr double ppm = 13.2;
// Picture height in metres, from the rail or road surface up.
inline constexpr double imageHeightM = 5.3;
// Height of the contact wire that pantographs and trolley poles reach.
inline constexpr double wireHeightM = 5.05;
// Empty margin in metres at each end of a picture.
inline constexpr double pad = 0.35;
// Door pictures per run: doors open 0, 0.25, 0.5, 0.75 and 1.
inline constexpr int doorFrames = 5;
// Buses and trolleybuses are drawn this much larger than rail vehicles.
inline constexpr double roadVehicleScale = 1.18;
// Light-string frames of a decorated vehicle, and how many are shown a second.
inline constexpr int twinkleFrames = 16;
inline constexpr int twinkleRate = 9;

// The models without a choice of their own, each with its row in the family
// table. The values are fixed: the single-body numbering is part of the table.
enum class SingleBody {
    skoda52T = 0,
    skoda14T = 1,
    tatraT2R = 2,
    lubricatorTram = 3,
    busSorNB12 = 4,
    busSorNB18 = 5,
    skoda32Tr = 6,
    trolleySkodaSolaris24 = 7,
    trolleySorTNS18 = 8,
    busSolarisUrbino89 = 9,
    busSolarisUrbino105 = 10,
    busSorBN12 = 11,
    busSorENS12 = 12,
    busSkoda36BB = 13,
    busIvecoUrbanway18 = 14,
    busIvecoStreetway18 = 15,
    busIvecoStreetway12 = 16,
    busIvecoCrosswayLE145 = 17,
    busIvecoCrosswayLE128 = 18,
    genericTram = 19,
    skoda13T = 20,
    skoda40T = 21,
    stadlerNova = 22,
    evo2Brno = 23,
    varioLF2Brno = 24,
    skoda03TBrno = 25,
};

// One drawn model. The held alternative is the case: a single body, a model
// with its livery or variant, or a train or metro unit with its car count.
struct Model
{
    enum class Train {
        cdExpress,
        regioJet,
        comfortJet,
        pendolino,
        cityElefant,
        leoExpress,
        regioPanter,
        metroM1,
        metro8171M,
    };

    struct Cars
    {
        Train train = Train::cdExpress;
        int count = 1;

        friend bool operator==(const Cars &, const Cars &) = default;
    };

    using Value = std::variant<SingleBody, Skoda15T::Livery, TatraKT8::Livery, TatraT3::Variant, TatraT6A5::Livery,
                               BusSorICN95::Livery, Cars>;

    Value value = SingleBody::genericTram;

    // The case's value when it is of type T, else null.
    template<typename T>
    const T *as() const
    {
        return std::get_if<T>(&value);
    }

    // Metres from the rear end to the nose of the whole vehicle or train.
    double length() const;
    // Buses and trolleybuses; they are drawn roadVehicleScale times larger.
    bool isRoadVehicle() const;
    // roadVehicleScale for road vehicles, else 1.
    double scale() const;
    // The picture at scale 1 in points: the length plus both pads, 5.3 m high.
    QSizeF pictureSize() const;
    // Whether the model carries the seasonal light strings.
    bool hasLights() const;

    friend bool operator==(const Model &, const Model &) = default;
};

// Parses an identifier. Unrecognised, empty and absent ones give the generic tram.
Model model(QStringView family);

// The picture size in points at scale 1.
QSizeF size(QStringView family);

// The 65 identifiers of the table, trams first, then buses, trolleybuses,
// trains and metro.
const QStringList &allFamilies();

// The default tram of Brno, Ostrava and Plzeň for a stop's locality.
std::optional<QString> cityFamily(QStringView locality);

// Whether the family's model can be decorated; the theme is the only one there is.
bool hasTheme(VehicleTheme theme, QStringView family);

// ---- Vehicle pictures: image() and lights() are declared below this line by
// ---- the picture code, which lives in its own source file.

// The side view of one vehicle: a transparent premultiplied ARGB bitmap of
// size(family) x scale (each side truncated), the vehicle facing right or,
// with facingLeft, its mirror image with the painted texts still reading left
// to right. line and headsign feed the destination display; an absent or
// empty fleet paints no number; doors runs from 0 (closed) to 1 (open). A
// themed vehicle of a model with lights is washed with the night colour.
// Null when the family's model has no drawing yet or no bitmap can be made
// (scale not finite and positive, or too large).
QImage image(QStringView family, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
             double doors, bool facingLeft, double scale, std::optional<VehicleTheme> theme);

// One of the twinkleFrames transparent light-string frames laid over a
// decorated vehicle's door picture: the vehicle's silhouette in the night
// colour with the strings at phase (frame & 15) / 16. Same size and facing as
// image() so the two line up pixel for pixel. Null for a model without light
// strings, one without a drawing, or when no bitmap can be made.
QImage lights(QStringView family, VehicleTheme theme, int frame, bool facingLeft, double scale);

} // namespace TramArt

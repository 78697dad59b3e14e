#include "TramArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace TramArt {

namespace {

// Lengths in metres, indexed by SingleBody.
constexpr std::array<double, 26> singleBodyLengths = {
    32.0,   30.25, 14.0,  14.0, 12.18, 18.75, 12.0, 24.7,  18.75,
    8.95,   10.55, 11.79, 12.0, 12.02, 18.0,  18.75, 12.0, 14.495,
    12.76,  30.0,  30.25, 29.0, 24.9,  21.65, 22.6,  20.09,
};

constexpr int index(SingleBody body)
{
    return static_cast<int>(body);
}

// An optionally signed run of ASCII digits and nothing else, within 64 bits;
// anything looser ("4 ", "0x4", an overflowing number) is no number at all.
std::optional<std::int64_t> strictInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;

    constexpr auto maxValue = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t limit = negative ? maxValue + 1 : maxValue;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - u'0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return static_cast<std::int64_t>(magnitude);
    return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
}

// The car count an identifier asks for: the second piece between "#"s, empty
// pieces dropped ("x##4" asks for 4); 3 when there is none or it is no number.
std::int64_t requestedCars(QStringView family)
{
    const QList<QStringView> pieces = family.split(u'#', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return 3;
    return strictInteger(pieces[1]).value_or(3);
}

Model cars(Model::Train train, std::int64_t requested, int least, int most)
{
    return Model{Model::Cars{train, static_cast<int>(std::clamp<std::int64_t>(requested, least, most))}};
}

// Units built only as two or three cars.
Model twoOrThree(Model::Train train, std::int64_t requested)
{
    return Model{Model::Cars{train, requested < 3 ? 2 : 3}};
}

Model trainModel(QStringView family)
{
    const std::int64_t n = requestedCars(family);
    if (family.startsWith(u"train_pendolino"))
        return cars(Model::Train::pendolino, n, 2, 7);
    if (family.startsWith(u"train_cityelefant"))
        return twoOrThree(Model::Train::cityElefant, n);
    if (family.startsWith(u"train_leoexpress"))
        return cars(Model::Train::leoExpress, n, 2, 5);
    if (family.startsWith(u"train_regiopanter"))
        return twoOrThree(Model::Train::regioPanter, n);
    if (family.startsWith(u"train_regiojet"))
        return cars(Model::Train::regioJet, n, 1, 8);
    if (family.startsWith(u"train_comfortjet"))
        return cars(Model::Train::comfortJet, n, 1, 9);
    return cars(Model::Train::cdExpress, n, 1, 7);
}

// Road vehicles, first prefix that matches wins; "trolley" and "bus" alone
// are the catch-alls after the named models.
std::optional<Model> roadModel(QStringView family)
{
    struct Rule
    {
        QStringView prefix;
        SingleBody body;
    };
    static constexpr std::array<Rule, 3> trolleys = {{
        {u"trolley_skoda_solaris_24m", SingleBody::trolleySkodaSolaris24},
        {u"trolley_sor_tns18", SingleBody::trolleySorTNS18},
        {u"trolley", SingleBody::skoda32Tr},
    }};
    for (const Rule &rule : trolleys) {
        if (family.startsWith(rule.prefix))
            return Model{rule.body};
    }

    static constexpr std::array<Rule, 3> beforeICN = {{
        {u"bus_solaris_urbino_89", SingleBody::busSolarisUrbino89},
        {u"bus_solaris_urbino_105", SingleBody::busSolarisUrbino105},
        {u"bus_sor_bn12", SingleBody::busSorBN12},
    }};
    for (const Rule &rule : beforeICN) {
        if (family.startsWith(rule.prefix))
            return Model{rule.body};
    }
    if (family.startsWith(u"bus_sor_icn95"))
        return Model{family.contains(u"brno") ? BusSorICN95::Livery::brno : BusSorICN95::Livery::standard};

    static constexpr std::array<Rule, 6> afterICN = {{
        {u"bus_sor_ens12", SingleBody::busSorENS12},
        {u"bus_skoda_ecity_36bb", SingleBody::busSkoda36BB},
        {u"bus_iveco_urbanway_18", SingleBody::busIvecoUrbanway18},
        {u"bus_iveco_streetway_18", SingleBody::busIvecoStreetway18},
        {u"bus_iveco_streetway", SingleBody::busIvecoStreetway12},
        {u"bus_iveco_crossway_le_145", SingleBody::busIvecoCrosswayLE145},
    }};
    for (const Rule &rule : afterICN) {
        if (family.startsWith(rule.prefix))
            return Model{rule.body};
    }
    if (family.startsWith(u"bus_iveco_crossway_le"))
        return Model{SingleBody::busIvecoCrosswayLE128};
    if (family.startsWith(u"bus"))
        return Model{family.contains(u"18") ? SingleBody::busSorNB18 : SingleBody::busSorNB12};
    return std::nullopt;
}

Model tramModel(QStringView family)
{
    struct Rule
    {
        QStringView part;
        SingleBody body;
    };
    static constexpr std::array<Rule, 7> bodies = {{
        {u"evo2", SingleBody::evo2Brno},
        {u"variolf2", SingleBody::varioLF2Brno},
        {u"03t", SingleBody::skoda03TBrno},
        {u"13t", SingleBody::skoda13T},
        {u"40t", SingleBody::skoda40T},
        {u"nova", SingleBody::stadlerNova},
        {u"52t", SingleBody::skoda52T},
    }};
    for (const Rule &rule : bodies) {
        if (family.contains(rule.part))
            return Model{rule.body};
    }

    const bool brno = family.contains(u"brno");
    if (family.contains(u"15t"))
        return Model{family.contains(u"silver") ? Skoda15T::Livery::silver : Skoda15T::Livery::yellow};
    if (family.contains(u"14t"))
        return Model{SingleBody::skoda14T};
    if (family.contains(u"kt8"))
        return Model{brno ? TatraKT8::Livery::brno : TatraKT8::Livery::standard};
    if (family.contains(u"t6a5"))
        return Model{brno ? TatraT6A5::Livery::brno : TatraT6A5::Livery::standard};
    if (family.contains(u"t2r"))
        return Model{SingleBody::tatraT2R};
    if (family.contains(u"lubricating") || family.contains(u"5572"))
        return Model{SingleBody::lubricatorTram};

    if (family.contains(u"t3") && brno)
        return Model{TatraT3::Variant::brno};
    if (family.contains(u"t3m2") || family.contains(u"dvc"))
        return Model{TatraT3::Variant::dvc};
    if (family.contains(u"t3plf"))
        return Model{TatraT3::Variant::plf};
    if (family.contains(u"t3_classic"))
        return Model{TatraT3::Variant::classic};
    if (family.contains(u"t3"))
        return Model{TatraT3::Variant::rp};
    return Model{SingleBody::genericTram};
}

double trainLength(const Model::Cars &cars)
{
    const int n = cars.count;
    switch (cars.train) {
    case Model::Train::cdExpress:
        return 26.4 * n + 16.74;
    case Model::Train::regioJet:
        return 26.4 * n + 18.9;
    case Model::Train::comfortJet:
        return 26.85 + 26.5 * (std::max(n, 1) - 1) + 18.98;
    case Model::Train::pendolino: {
        const int m = std::max(n, 2);
        return 54.7 + 25.3 * (m - 2) + 0.6 * (m - 1);
    }
    case Model::Train::cityElefant:
        return n < 3 ? 52.4 : 78.8;
    case Model::Train::leoExpress:
        return 38 + 17.4 * (std::min(std::max(n, 2), 5) - 2);
    case Model::Train::regioPanter:
        return n < 3 ? 52.9 : 79.4;
    case Model::Train::metroM1:
        return 18.76 * n + 0.446 * (n - 1) + 0.63;
    case Model::Train::metro8171M:
        return 18.81 * n + 0.4 * (n - 1) + 0.38;
    }
    return 0;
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

} // namespace

double Model::length() const
{
    return std::visit(Cases{
                          [](SingleBody body) { return singleBodyLengths[index(body)]; },
                          [](Skoda15T::Livery) { return 31.4; },
                          [](TatraKT8::Livery) { return 30.3; },
                          [](TatraT3::Variant variant) {
                              const auto c = static_cast<double>(TatraT3::cars(variant).size());
                              return 14 * c + 1.1 * (c - 1);
                          },
                          [](TatraT6A5::Livery) { return 30.34; },
                          [](BusSorICN95::Livery) { return 9.55; },
                          [](const Cars &cars) { return trainLength(cars); },
                      },
                      value);
}

bool Model::isRoadVehicle() const
{
    if (as<BusSorICN95::Livery>())
        return true;
    const SingleBody *body = as<SingleBody>();
    return body && index(*body) >= index(SingleBody::busSorNB12)
        && index(*body) <= index(SingleBody::busIvecoCrosswayLE128);
}

double Model::scale() const
{
    return isRoadVehicle() ? roadVehicleScale : 1.0;
}

QSizeF Model::pictureSize() const
{
    const double s = scale();
    return {std::ceil((length() + 2 * pad) * ppm * s), std::ceil(imageHeightM * ppm * s)};
}

bool Model::hasLights() const
{
    if (as<Skoda15T::Livery>())
        return true;
    if (const TatraT3::Variant *variant = as<TatraT3::Variant>())
        return *variant != TatraT3::Variant::brno;
    if (const SingleBody *body = as<SingleBody>()) {
        switch (*body) {
        case SingleBody::skoda14T:
        case SingleBody::lubricatorTram:
        case SingleBody::busSorNB12:
        case SingleBody::busSorNB18:
        case SingleBody::trolleySkodaSolaris24:
            return true;
        default:
            return false;
        }
    }
    return false;
}

Model model(QStringView family)
{
    if (family.startsWith(u"train_"))
        return trainModel(family);
    if (const std::optional<Model> road = roadModel(family))
        return *road;
    if (family.startsWith(u"metro")) {
        const auto train = family.startsWith(u"metro_8171m") ? Model::Train::metro8171M : Model::Train::metroM1;
        return cars(train, requestedCars(family), 2, 5);
    }
    return tramModel(family);
}

QSizeF size(QStringView family)
{
    return model(family).pictureSize();
}

const QStringList &allFamilies()
{
    static const QStringList families = {
        QStringLiteral("tram_skoda_15t_yellow"),
        QStringLiteral("tram_skoda_15t_silver"),
        QStringLiteral("tram_skoda_52t"),
        QStringLiteral("tram_skoda_14t"),
        QStringLiteral("tram_tatra_kt8"),
        QStringLiteral("tram_tatra_t3rp"),
        QStringLiteral("tram_tatra_t3plf"),
        QStringLiteral("tram_tatra_t3_classic"),
        QStringLiteral("tram_t3m2_dvc"),
        QStringLiteral("tram_tatra_t6a5"),
        QStringLiteral("tram_historic_tatra_t2r"),
        QStringLiteral("tram_lubricating_5572"),
        QStringLiteral("tram_skoda_13t_brno"),
        QStringLiteral("tram_evo2_brno"),
        QStringLiteral("tram_variolf2r_brno"),
        QStringLiteral("tram_tatra_kt8_brno"),
        QStringLiteral("tram_tatra_t6a5_brno"),
        QStringLiteral("tram_tatra_t3g_brno"),
        QStringLiteral("tram_skoda_03t_brno"),
        QStringLiteral("tram_stadler_nova_ostrava"),
        QStringLiteral("tram_skoda_40t_plzen"),
        QStringLiteral("tram_generic"),
        QStringLiteral("bus_sor_nb12"),
        QStringLiteral("bus_sor_nb18"),
        QStringLiteral("bus_solaris_urbino_89_le"),
        QStringLiteral("bus_solaris_urbino_105"),
        QStringLiteral("bus_sor_bn12"),
        QStringLiteral("bus_sor_icn95"),
        QStringLiteral("bus_sor_icn95_brno"),
        QStringLiteral("bus_sor_ens12"),
        QStringLiteral("bus_skoda_ecity_36bb"),
        QStringLiteral("bus_iveco_urbanway_18_hybrid"),
        QStringLiteral("bus_iveco_streetway_12m"),
        QStringLiteral("bus_iveco_streetway_18m"),
        QStringLiteral("bus_iveco_crossway_le_128"),
        QStringLiteral("bus_iveco_crossway_le_145"),
        QStringLiteral("trolleybus_skoda_32tr"),
        QStringLiteral("trolley_sor_tns18"),
        QStringLiteral("trolley_skoda_solaris_24m"),
        QStringLiteral("train_cd_express#1"),
        QStringLiteral("train_cd_express#2"),
        QStringLiteral("train_cd_express#3"),
        QStringLiteral("train_regiojet#1"),
        QStringLiteral("train_regiojet#2"),
        QStringLiteral("train_regiojet#3"),
        QStringLiteral("train_comfortjet#2"),
        QStringLiteral("train_comfortjet#3"),
        QStringLiteral("train_pendolino#2"),
        QStringLiteral("train_pendolino#3"),
        QStringLiteral("train_pendolino#4"),
        QStringLiteral("train_cityelefant#2"),
        QStringLiteral("train_cityelefant#3"),
        QStringLiteral("train_leoexpress#2"),
        QStringLiteral("train_leoexpress#3"),
        QStringLiteral("train_leoexpress#4"),
        QStringLiteral("train_regiopanter#2"),
        QStringLiteral("train_regiopanter#3"),
        QStringLiteral("metro_m1#2"),
        QStringLiteral("metro_m1#3"),
        QStringLiteral("metro_m1#4"),
        QStringLiteral("metro_m1#5"),
        QStringLiteral("metro_8171m#2"),
        QStringLiteral("metro_8171m#3"),
        QStringLiteral("metro_8171m#4"),
        QStringLiteral("metro_8171m#5"),
    };
    return families;
}

std::optional<QString> cityFamily(QStringView locality)
{
    // Composed form, so that a decomposed "ň" still reads as Plzeň.
    const QString city = locality.trimmed().toString().toLower().normalized(QString::NormalizationForm_C);
    if (city.isEmpty())
        return std::nullopt;

    // The city itself or one of its districts ("Brno-střed", "Ostrava Poruba").
    const auto isCity = [&city](QStringView name) {
        if (!city.startsWith(name))
            return false;
        return city.size() == name.size() || city[name.size()] == u'-' || city[name.size()] == u' ';
    };
    if (isCity(u"brno"))
        return QStringLiteral("tram_skoda_13t_brno");
    if (isCity(u"ostrava"))
        return QStringLiteral("tram_stadler_nova_ostrava");
    if (isCity(u"plzeň") || isCity(u"plzen"))
        return QStringLiteral("tram_skoda_40t_plzen");
    return std::nullopt;
}

bool hasTheme(VehicleTheme, QStringView family)
{
    return model(family).hasLights();
}

} // namespace TramArt

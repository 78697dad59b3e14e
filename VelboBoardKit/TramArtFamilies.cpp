/*
 * Turns a family identifier into a model and answers questions about models. model() tries the
 * table's rules by rank and, for trains, puts the requested car count into a copy of the row's
 * model. The Model methods go the other way, from a model back to its row, and read length, way
 * and light strings there. size() and hasTheme() chain both directions.
 */
#include "TramArt.h"
#include "TramArtFamilyTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace TramArt {

namespace {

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
        // Checks for overflow before multiplying. With the positive limit 9223372036854775807 and
        // 922337203685477580 read so far, a 7 still fits and an 8 does not; the negative limit is
        // one higher and takes the 8.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return static_cast<std::int64_t>(magnitude);
    // The magnitude can be 2^63, which has no positive 64-bit counterpart, so one is taken off
    // before negating and again afterwards. Zero is split off because magnitude - 1 would wrap
    // around.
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

} // namespace

double Model::length() const
{
    const Family &family = familyOf(*this);
    // Train rows leave metres at 0 and compute the length from the model's own count, which is not
    // clamped here.
    if (const Cars *cars = as<Cars>())
        return family.cars.length(cars->count);
    return family.metres;
}

bool Model::isRoadVehicle() const
{
    return familyOf(*this).way == Way::road;
}

double Model::scale() const
{
    return isRoadVehicle() ? roadVehicleScale : 1.0;
}

QSizeF Model::pictureSize() const
{
    const double s = scale();
    // A 12.18 m bus gives (12.18 + 0.7) * 13.2 * 1.18 = 200.6, so 201 points wide, and 82.6 rounds
    // up to 83 points high.
    return {std::ceil((length() + 2 * pad) * ppm * s), std::ceil(imageHeightM * ppm * s)};
}

bool Model::hasLights() const
{
    return familyOf(*this).strings == Strings::lit;
}

Model model(QStringView family)
{
    for (const Family *row : familiesByRank()) {
        if (!row->match.matches(family))
            continue;
        Model found = row->model;
        if (auto *cars = std::get_if<Model::Cars>(&found.value)) {
            const std::int64_t requested = requestedCars(family);
            // Clamping in 64 bits before narrowing lets a huge count end at the maximum:
            // "train_regiojet#12" gives 8 cars and "train_regiojet#0" gives 1.
            cars->count = static_cast<int>(std::clamp<std::int64_t>(requested, row->cars.least, row->cars.most));
        }
        return found;
    }
    return Model{SingleBody::genericTram};
}

QSizeF size(QStringView family)
{
    return model(family).pictureSize();
}

const QStringList &allFamilies()
{
    static const QStringList identifiers = [] {
        QStringList list;
        for (const Family &family : families()) {
            for (QStringView identifier : family.listed) {
                if (!identifier.isEmpty())
                    list.append(identifier.toString());
            }
        }
        return list;
    }();
    return identifiers;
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
        // The size test must come first, as it guarantees a character after the name. "Ostravany"
        // is refused because an "n" follows "ostrava".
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

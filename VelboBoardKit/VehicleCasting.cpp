/*
 * Maps a departure request to the identifier of the picture to draw. Trams, buses and trolleybuses
 * take the service's own family when it is usable and otherwise fall back on a fixed default or,
 * for trams, first on a city lookup or a hash of the seed. Metro and train requests ignore the
 * reported family and search for the longest car count that the caller's callback accepts. Nothing
 * is kept between calls.
 */
#include "VehicleCasting.h"

#include "TramArt.h"

#include <QByteArray>

#include <array>
#include <cstdint>

namespace VehicleCasting {

namespace {

// The guess's weights are its repetitions: two in ten 15T yellow, three T3R.P.
constexpr std::array<QStringView, 10> pragueFleet = {
    u"tram_skoda_15t_yellow", u"tram_skoda_15t_yellow", u"tram_skoda_15t_silver", u"tram_tatra_t3rp",
    u"tram_tatra_t3rp",       u"tram_tatra_t3rp",       u"tram_skoda_14t",        u"tram_tatra_kt8",
    u"tram_skoda_52t",        u"tram_tatra_t3plf",
};

// 64-bit FNV-1a: stable across runs and builds, unlike qHash.
std::uint64_t fnv1a64(const QByteArray &bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char byte : bytes) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 accents, from sign-extending where char
        // is signed, which would flip the upper hash bits as well.
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 0x100000001b3;
    }
    return hash;
}

// The run of letters that starts a train name ("Os" of "Os 2841"); combining
// marks stay with their letter, so "RJ́" is not "RJ".
QStringView leadingLetters(QStringView name)
{
    qsizetype end = 0;
    while (end < name.size()) {
        char32_t scalar = name[end].unicode();
        qsizetype units = 1;
        if (name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(name[end], name[end + 1]);
            units = 2;
        }
        // A mark counts only after a first letter, so a name that starts with a mark or a digit
        // gives an empty prefix. An unpaired surrogate is no letter and ends the run too.
        if (!QChar::isLetter(scalar) && !(end > 0 && QChar::isMark(scalar)))
            break;
        end += units;
    }
    return name.first(end);
}

bool fits(const Request &request, const QString &family)
{
    // Calling an empty std::function throws, so it is tested first.
    return request.fits && request.fits(family);
}

QString withCars(const QString &base, int cars)
{
    return base + u'#' + QString::number(cars);
}

Choice metroChoice(const Request &request)
{
    const QString base = request.line.toUpper() == u"C" ? QStringLiteral("metro_m1") : QStringLiteral("metro_8171m");
    // Longest first, so the first yes wins: if at most four cars fit, 5 is refused and the result
    // ends in "#4".
    for (const int cars : {5, 4, 3}) {
        if (fits(request, withCars(base, cars)))
            return {withCars(base, cars), false};
    }
    // Two cars are the answer whatever fits says; it is asked all the same,
    // so that a caller sees every length considered.
    fits(request, withCars(base, 2));
    return {withCars(base, 2), false};
}

Choice trainChoice(const Request &request)
{
    const QString base = trainFamily(request.trainName, request.line, request.carrier);
    const int smallest = base == u"train_cd_express" || base == u"train_regiojet" ? 1 : 2;
    for (int cars = 7; cars >= smallest; --cars) {
        if (fits(request, withCars(base, cars)))
            return {withCars(base, cars), false};
    }
    // Reached when even the smallest train was refused; it is returned regardless, so the caller
    // still has a family to draw.
    return {withCars(base, smallest), false};
}

} // namespace

Choice choice(const Request &request)
{
    std::optional<QString> known;
    if (request.knownFamily && !request.knownFamily->isEmpty() && !request.knownFamily->contains(u"generic"))
        known = request.knownFamily;

    switch (request.mode) {
    case Mode::tram:
        if (known)
            return {*known, true};
        // Prague's own trams are guessed from its fleet, never a city default.
        if (request.locality != QStringLiteral("Praha")) {
            // A missing locality also differs from "Praha"; the lookup then gets an empty string.
            if (std::optional<QString> city = TramArt::cityFamily(request.locality.value_or(QString())))
                return {*city, false};
        }
        if (request.variesUnknown)
            return {guessedFamily(request.seed), false};
        return {standInFamily.toString(), false};
    case Mode::bus:
        if (known)
            return {*known, true};
        return {QStringLiteral("bus_sor_nb12"), false};
    case Mode::trolleybus:
        if (known)
            return {*known, true};
        return {QStringLiteral("trolleybus_skoda_32tr"), false};
    case Mode::metro:
        return metroChoice(request);
    case Mode::train:
        return trainChoice(request);
    }
    return {standInFamily.toString(), false};
}

QString trainFamily(QStringView name, QStringView routeName, QStringView carrier)
{
    // Prefixes compare exactly: "rj" and "RJ" are different trains.
    const QStringView prefix = leadingLetters(name);
    const QString lowerCarrier = carrier.toString().toLower();

    if (lowerCarrier.contains(u"leo expr") || prefix == u"LE")
        return QStringLiteral("train_leoexpress");
    if (prefix == u"RJ")
        return QStringLiteral("train_regiojet");
    const bool regional = prefix == u"Os" || prefix == u"Sp";
    if (lowerCarrier.contains(u"regiojet"))
        return regional ? QStringLiteral("train_regiopanter") : QStringLiteral("train_regiojet");
    if (prefix == u"SC")
        return QStringLiteral("train_pendolino");
    // The prefix is the whole run of letters, so "RJX 63" gives "RJX" and does not match the "RJ"
    // test above.
    if (prefix == u"rj" || prefix == u"RJX")
        return QStringLiteral("train_comfortjet");
    const QString route = routeName.toString().toUpper();
    // Must stay after the carrier tests and before the regional one: "Os" on route "S7" ends here,
    // but with RegioJet as carrier it has already returned as a RegioPanter. The size test keeps
    // route[1] in range.
    if (route.size() >= 2 && route[0] == u'S' && route[1].isDigit())
        return QStringLiteral("train_cityelefant");
    if (regional)
        return QStringLiteral("train_regiopanter");
    return QStringLiteral("train_cd_express");
}

QString guessedFamily(QStringView seed)
{
    // The remainder picks one of the ten slots, so reordering or resizing the table changes which
    // tram an existing seed gets.
    return pragueFleet[fnv1a64(seed.toUtf8()) % pragueFleet.size()].toString();
}

} // namespace VehicleCasting

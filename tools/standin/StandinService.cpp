/*
 * Answers the three endpoints from data alone: answer picks a handler by path, the handler checks
 * its query items, gathers platforms or departures, orders them and returns compact JSON. Unusable
 * items end in a 400, with the helper's message passed back through problem. Text search compares
 * folded forms on both sides, and searches with a position share one rounded distance. The clock
 * comes in as an argument and nothing is kept between calls.
 */
#include "StandinService.h"

#include "StandinData.h"
#include "StandinJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace StandinService {

namespace {

constexpr double kNearbyRadiusMeters = 25000;
constexpr int kNearbyMaxGroups = 10;

Answer json(const QJsonDocument &document)
{
    return {200, document.toJson(QJsonDocument::Compact)};
}

Answer error(int status, const QString &message)
{
    return {status, QJsonDocument(QJsonObject{{QLatin1String("error"), message}}).toJson(QJsonDocument::Compact)};
}

QString value(const QUrlQuery &query, const char *name)
{
    return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

// A positive whole number, capped at `max`; `fallback` when the item is missing.
std::optional<int> count(const QUrlQuery &query, const char *name, int fallback, int max, QString *problem)
{
    if (!query.hasQueryItem(QLatin1String(name)))
        return fallback;
    bool ok = false;
    const qlonglong n = value(query, name).toLongLong(&ok);
    if (!ok || n < 1) {
        *problem = QStringLiteral("%1 must be a positive whole number").arg(QLatin1String(name));
        return std::nullopt;
    }
    // Caps before narrowing, so a huge number cannot overflow the int. With max 100, 5000 gives
    // 100 rather than an error.
    return int(std::min<qlonglong>(n, max));
}

std::optional<double> degrees(const QUrlQuery &query, const char *name, double limit, QString *problem)
{
    bool ok = false;
    const double d = value(query, name).toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::abs(d) > limit) {
        *problem = QStringLiteral("%1 must be a number of degrees").arg(QLatin1String(name));
        return std::nullopt;
    }
    return d;
}

struct Position
{
    double lat = 0;
    double lon = 0;
};

// Both coordinates or neither; a half or unreadable position is refused.
std::optional<std::optional<Position>> position(const QUrlQuery &query, bool required, QString *problem)
{
    const bool has = query.hasQueryItem(QStringLiteral("lat")) || query.hasQueryItem(QStringLiteral("lon"));
    if (!has && !required)
        return std::optional<Position>();
    const auto lat = degrees(query, "lat", 90, problem);
    const auto lon = lat ? degrees(query, "lon", 180, problem) : std::nullopt;
    if (!lat || !lon)
        return std::nullopt;
    return std::optional<Position>(Position{*lat, *lon});
}

int roundedDistance(const Position &from, const StandinData::Platform &p)
{
    return int(std::lround(distanceMeters(from.lat, from.lon, p.lat, p.lon)));
}

Answer departures(const QUrlQuery &query, const QDateTime &now, bool christmas)
{
    QString problem;
    const auto limit = count(query, "limit", 12, 100, &problem);
    const auto minutesAfter = count(query, "minutes_after", 180, 1440, &problem);
    // Both counts are read before this test, so if both are bad the message names minutes_after.
    if (!limit || !minutesAfter)
        return error(400, problem);

    QJsonArray stops;
    QList<StandinData::Departure> all;
    for (const QString &id : query.allQueryItemValues(QStringLiteral("ids"), QUrl::FullyDecoded)) {
        const StandinData::Platform *p = StandinData::platform(id);
        // Unknown ids are skipped, so a request with no known id still gets a 200 with empty
        // lists.
        if (!p)
            continue;
        stops.append(StandinJson::departuresStop(*p));
        all.append(StandinData::departures(*p, now, *minutesAfter, christmas));
    }
    // Each platform's list is already sorted, but together they are not. Sorting must come before
    // the limit, or the first platform could use it up. Ties keep the order of the ids.
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.expected() < b.expected(); });

    QJsonArray list;
    for (qsizetype i = 0; i < all.size() && i < *limit; ++i)
        list.append(StandinJson::departure(all.at(i)));
    return json(QJsonDocument(QJsonObject{{QLatin1String("stops"), stops}, {QLatin1String("departures"), list}}));
}

// 0 the name starts with the text, 1 a word of it does, 2 it holds the text
// elsewhere, 3 only the locality does; nullopt no match.
std::optional<int> matchRank(const StandinData::Platform &p, const QString &text)
{
    const QString name = folded(p.displayName);
    if (name.startsWith(text))
        return 0;
    if (name.contains(QLatin1Char(' ') + text) || name.contains(QLatin1Char('-') + text))
        return 1;
    if (name.contains(text))
        return 2;
    // Joining locality and name also lets a text run across both: "praha flo" finds Florenc in
    // Praha.
    if (folded(p.locality + QLatin1Char(' ') + p.displayName).contains(text))
        return 3;
    return std::nullopt;
}

Answer search(const QUrlQuery &query)
{
    QString problem;
    const auto limit = count(query, "limit", 20, 100, &problem);
    const auto near = position(query, false, &problem);
    if (!limit || !near)
        return error(400, problem);
    const auto distance = [&](const StandinData::Platform &p) -> std::optional<int> {
        if (!*near)
            return std::nullopt;
        return roundedDistance(**near, p);
    };

    QJsonArray list;
    const QStringList ids = query.allQueryItemValues(QStringLiteral("ids"), QUrl::FullyDecoded);
    // Ids take precedence over query. The results keep the order of the ids, and limit, though
    // checked above, does not shorten them.
    if (!ids.isEmpty()) {
        for (const QString &id : ids) {
            if (const StandinData::Platform *p = StandinData::platform(id))
                list.append(StandinJson::platform(*p, distance(*p)));
        }
        return json(QJsonDocument(list));
    }
    if (!query.hasQueryItem(QStringLiteral("query")))
        return error(400, QStringLiteral("ids or query is required"));

    const QString text = folded(value(query, "query"));
    struct Hit
    {
        int rank;
        int distance;
        const StandinData::Platform *platform;
    };
    std::vector<Hit> hits;
    // A query that folds to nothing, such as blanks alone, gives an empty list.
    if (!text.isEmpty()) {
        for (const StandinData::Platform &p : StandinData::platforms()) {
            if (const auto rank = matchRank(p, text))
                hits.push_back({*rank, distance(p).value_or(0), &p});
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.platform->displayName != b.platform->displayName ? a.platform->displayName < b.platform->displayName
                                                                  : a.platform->id < b.platform->id;
    });
    for (std::size_t i = 0; i < hits.size() && qsizetype(i) < *limit; ++i)
        list.append(StandinJson::platform(*hits[i].platform, distance(*hits[i].platform)));
    return json(QJsonDocument(list));
}

Answer aroundMe(const QUrlQuery &query)
{
    QString problem;
    const auto near = position(query, true, &problem);
    if (!near)
        return error(400, problem);
    // The position was required, so the inner optional is set whenever the outer one is.
    const Position here = **near;

    // Platforms of one station form one group; nearest platforms and groups first.
    struct Near
    {
        int distance;
        const StandinData::Platform *platform;
    };
    std::map<QString, std::vector<Near>> byStation;
    for (const StandinData::Platform &p : StandinData::platforms()) {
        const int d = roundedDistance(here, p);
        // Compares the rounded distance and includes the edge, so 25000.4 metres still counts. A
        // station gets an entry only together with a platform, so no group is empty and front()
        // below is valid.
        if (d <= kNearbyRadiusMeters)
            byStation[p.stationId].push_back({d, &p});
    }
    std::vector<std::vector<Near>> groups;
    for (auto &[station, members] : byStation) {
        // Members are sorted first because the group sort reads front() as the group's nearest
        // platform. Groups at equal distance keep the map's order by station id.
        std::stable_sort(members.begin(), members.end(),
                         [](const Near &a, const Near &b) { return a.distance < b.distance; });
        groups.push_back(members);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return a.front().distance < b.front().distance; });
    // Cutting after the sort keeps the nearest groups.
    if (groups.size() > std::size_t(kNearbyMaxGroups))
        groups.resize(kNearbyMaxGroups);

    QJsonArray list;
    for (const auto &members : groups) {
        QJsonArray platforms;
        for (const Near &n : members)
            platforms.append(StandinJson::platform(*n.platform, n.distance));
        list.append(QJsonObject{{QLatin1String("platforms"), platforms}});
    }
    return json(QJsonDocument(QJsonObject{{QLatin1String("groups"), list}}));
}

} // namespace

QString folded(const QString &text)
{
    // Decomposing splits "é" into "e" and a combining mark, which the loop drops. "Náměstí  Míru"
    // becomes "namesti miru", with the double space reduced to one. Letters that have no
    // decomposition, such as "ł", stay as they are.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    }
    return out.toCaseFolded().simplified();
}

// The haversine formula, with arguments in degrees. It needs no special case at the 180th
// meridian: longitudes 179.9 and -179.9 differ by 359.8 degrees, whose squared half-angle sine
// equals that of 0.2 degrees.
double distanceMeters(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double earthRadius = 6371008.8;
    constexpr double toRadians = std::numbers::pi / 180;
    const double dLat = (lat2 - lat1) * toRadians;
    const double dLon = (lon2 - lon1) * toRadians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * toRadians) * std::cos(lat2 * toRadians) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root just above 1 for opposite points, where asin would return NaN.
    return 2 * earthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

Answer answer(const QString &path, const QUrlQuery &query, const QDateTime &now, bool christmas)
{
    if (path == QLatin1String("/departures"))
        return departures(query, now, christmas);
    if (path == QLatin1String("/stops/search"))
        return search(query);
    if (path == QLatin1String("/around-me"))
        return aroundMe(query);
    // The endpoints return 200 or 400, so a 404 means an unknown path. StandinServer relies on
    // this to leave such answers out of its status and malformed switches.
    return error(404, QStringLiteral("no such endpoint"));
}

} // namespace StandinService

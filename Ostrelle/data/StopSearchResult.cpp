/*
 * Moves a platform between JSON and StopSearchResult, and derives its badge and hash. One decode()
 * serves both sources: service answers reach it under the snake-case rule, stored settings under
 * exact names, which is why storedForm() must write the very names that decode() asks for. Fields
 * are listed by hand in decode(), storedForm() and qHash(), while equality is defaulted and takes
 * in a new field by itself; one left out of storedForm() would be lost on saving.
 */
#include "StopSearchResult.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

using JsonDecoder::Node;

namespace {

// Matched exactly, case included, against both the platform's type and a line's type.
const QString metro = QStringLiteral("metro");

// User-perceived characters, so that a code such as "1Á" written with a
// combining accent counts as two.
QStringList graphemes(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at 0, so each step ends one character and the text's end closes the last
    // one. A "1Á" with a combining accent has three units and splits at 1 and 3, giving two
    // entries.
    while (finder.toNextBoundary() != -1) {
        out.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return out;
}

template<typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    // Presence is hashed first, so that an absent value and a present but empty one, which compare
    // unequal, also feed the hash differently.
    seed = qHash(value.has_value(), seed);
    return value ? qHash(*value, seed) : seed;
}

template<typename T>
size_t hashList(const std::optional<QList<T>> &list, size_t seed)
{
    seed = qHash(list.has_value(), seed);
    if (!list)
        return seed;
    // The size goes in ahead of the elements to mark where this list ends before further fields
    // are hashed; the elements follow in order, as list equality depends on order too.
    seed = qHash(list->size(), seed);
    for (const T &element : *list)
        seed = qHash(element, seed);
    return seed;
}

} // namespace

std::optional<QString> StopSearchResult::badge() const
{
    // An absent platform type compares unequal, so such a platform takes the non-metro path.
    const bool isMetro = platformType == metro;
    if (isMetro && lines) {
        for (const Line &line : *lines)
            if (line.type == metro)
                return line.name;
    }
    // Reached by a metro platform too when it has no line typed metro. The test for an empty code
    // also guarantees that last() below has an element.
    if (platformCode && !platformCode->isEmpty()) {
        const QStringList characters = graphemes(*platformCode);
        // Outside the metro a code of one or two characters is shown whole, a longer one by its
        // last: "12" stays "12" and "123" gives "3". A metro code is always reduced, so "12" gives
        // "2".
        if (!isMetro && characters.size() < 3)
            return *platformCode;
        return characters.last();
    }
    return std::nullopt;
}

StopSearchResult::Line StopSearchResult::Line::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    Line line;
    line.name = o.required(u"name", &Node::text);
    line.direction = o.optional(u"direction", &Node::text);
    line.type = o.optional(u"type", &Node::text);
    return line;
}

StopSearchResult::NextStop StopSearchResult::NextStop::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    NextStop stop;
    stop.displayName = o.required(u"displayName", &Node::text);
    return stop;
}

// Only id and displayName are required; the rest may be absent. Both lists decode element by
// element through the nested types' own functions.
StopSearchResult StopSearchResult::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    StopSearchResult platform;
    platform.id = o.required(u"id", &Node::text);
    platform.displayName = o.required(u"displayName", &Node::text);
    platform.locality = o.optional(u"locality", &Node::text);
    platform.platformCode = o.optional(u"platformCode", &Node::text);
    platform.platformType = o.optional(u"platformType", &Node::text);
    platform.lines = o.optional(u"lines", JsonDecoder::listOf(&Line::decode));
    platform.nextStops = o.optional(u"nextStops", JsonDecoder::listOf(&NextStop::decode));
    platform.stationId = o.optional(u"stationId", &Node::text);
    platform.distanceMeters = o.optional(u"distanceMeters", &Node::integer);
    platform.lat = o.optional(u"lat", &Node::number);
    platform.lon = o.optional(u"lon", &Node::number);
    return platform;
}

QJsonObject StopSearchResult::storedForm() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("displayName"), displayName);
    // Leaves an absent field out rather than writing a null, so that it reads back as absent.
    const auto put = [&o](const QString &name, const auto &field) {
        if (field)
            o.insert(name, *field);
    };
    put(QStringLiteral("locality"), locality);
    put(QStringLiteral("platformCode"), platformCode);
    put(QStringLiteral("platformType"), platformType);
    // A list that is present but empty is written as an empty array, which keeps it distinct from
    // an absent one after reading back.
    if (lines) {
        QJsonArray array;
        for (const Line &line : *lines) {
            QJsonObject l;
            l.insert(QStringLiteral("name"), line.name);
            if (line.direction)
                l.insert(QStringLiteral("direction"), *line.direction);
            if (line.type)
                l.insert(QStringLiteral("type"), *line.type);
            array.append(l);
        }
        o.insert(QStringLiteral("lines"), array);
    }
    if (nextStops) {
        QJsonArray array;
        for (const NextStop &stop : *nextStops)
            array.append(QJsonObject{{QStringLiteral("displayName"), stop.displayName}});
        o.insert(QStringLiteral("nextStops"), array);
    }
    put(QStringLiteral("stationId"), stationId);
    put(QStringLiteral("distanceMeters"), distanceMeters);
    put(QStringLiteral("lat"), lat);
    put(QStringLiteral("lon"), lon);
    return o;
}

QByteArray StopSearchResult::storedList(const QList<StopSearchResult> &platforms)
{
    QJsonArray array;
    for (const StopSearchResult &platform : platforms)
        array.append(platform.storedForm());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

JsonDecoder::Decoded<StopSearchResult> StopSearchResult::fromStoredForm(QByteArrayView json)
{
    return JsonDecoder::decode(json, JsonDecoder::Names::exact, &StopSearchResult::decode);
}

JsonDecoder::Decoded<QList<StopSearchResult>> StopSearchResult::fromStoredList(QByteArrayView json)
{
    return JsonDecoder::decode(json, JsonDecoder::Names::exact, JsonDecoder::listOf(&StopSearchResult::decode));
}

size_t qHash(const StopSearchResult::Line &line, size_t seed)
{
    seed = qHash(line.name, seed);
    seed = hashOptional(line.direction, seed);
    return hashOptional(line.type, seed);
}

size_t qHash(const StopSearchResult::NextStop &stop, size_t seed)
{
    return qHash(stop.displayName, seed);
}

// Chains every field through the seed. Equal records must hash alike, so nothing that equality
// ignores may be added here.
size_t qHash(const StopSearchResult &platform, size_t seed)
{
    seed = qHash(platform.id, seed);
    seed = qHash(platform.displayName, seed);
    seed = hashOptional(platform.locality, seed);
    seed = hashOptional(platform.platformCode, seed);
    seed = hashOptional(platform.platformType, seed);
    seed = hashList(platform.lines, seed);
    seed = hashList(platform.nextStops, seed);
    seed = hashOptional(platform.stationId, seed);
    seed = hashOptional(platform.distanceMeters, seed);
    seed = hashOptional(platform.lat, seed);
    return hashOptional(platform.lon, seed);
}

/*
 * Turns timetable platforms and departures into the JSON objects that the endpoint answers are
 * built from. The functions take plain values, return new objects and keep no state.
 * departuresStop builds the naming members that platform then extends, while departure nests
 * times, delay, route, trip and vehicle in one object. Texts that go through putIfSet leave no
 * member behind when they are empty.
 */
#include "StandinJson.h"

#include <QJsonArray>

namespace StandinJson {

namespace {

// These words serve the line list of a platform; departure sends the routeType number itself. A
// number without a case, such as 2, becomes "train".
QString lineType(int routeType)
{
    switch (routeType) {
    case 0:
        return QStringLiteral("tram");
    case 1:
        return QStringLiteral("metro");
    case 3:
        return QStringLiteral("bus");
    case 11:
        return QStringLiteral("trolleybus");
    default:
        return QStringLiteral("train");
    }
}

void putIfSet(QJsonObject &object, const char *name, const QString &value)
{
    if (!value.isEmpty())
        object.insert(QLatin1String(name), value);
}

QJsonObject vehicle(const StandinData::Vehicle &v)
{
    QJsonObject o;
    putIfSet(o, "vehicle_visual_family", v.family);
    putIfSet(o, "vehicle_registration_number", v.registrationNumber);
    putIfSet(o, "vehicle_id", v.id);
    putIfSet(o, "theme", v.theme);
    // The model sits one level deeper than the other members, so an empty one drops the whole
    // vehicle_profile object.
    if (!v.model.isEmpty())
        o.insert(QLatin1String("vehicle_profile"), QJsonObject{{QLatin1String("vehicle_model"), v.model}});
    return o;
}

} // namespace

QString instant(const QDateTime &at)
{
    // With an offset of +01:00, 12:00:30.500 becomes 11:00:30.500Z, while 12:00:30 keeps its own
    // offset.
    if (at.time().msec() != 0)
        return at.toUTC().toString(Qt::ISODateWithMs);
    return at.toString(Qt::ISODate);
}

QJsonObject platform(const StandinData::Platform &p, std::optional<int> distanceMeters)
{
    QJsonObject o = departuresStop(p);
    o.insert(QLatin1String("id"), p.id);
    o.insert(QLatin1String("station_id"), p.stationId);
    o.insert(QLatin1String("lat"), p.lat);
    o.insert(QLatin1String("lon"), p.lon);
    // Tests for presence, not value: a distance of 0 is still sent.
    if (distanceMeters)
        o.insert(QLatin1String("distance_meters"), *distanceMeters);

    QJsonArray lines;
    QStringList seen;
    for (const StandinData::Service &s : p.services) {
        // The first service of a line supplies its direction and type. Two services of one line
        // with headsigns A and B give a single entry with direction A.
        if (seen.contains(s.line))
            continue;
        seen.append(s.line);
        lines.append(QJsonObject{{QLatin1String("name"), s.line},
                                 {QLatin1String("direction"), s.headsign},
                                 {QLatin1String("type"), lineType(s.routeType)}});
    }
    o.insert(QLatin1String("lines"), lines);

    QJsonArray next;
    for (const QString &name : p.nextStops)
        next.append(QJsonObject{{QLatin1String("display_name"), name}});
    o.insert(QLatin1String("next_stops"), next);
    return o;
}

QJsonObject departuresStop(const StandinData::Platform &p)
{
    QJsonObject o{{QLatin1String("display_name"), p.displayName}};
    putIfSet(o, "locality", p.locality);
    putIfSet(o, "platform_code", p.platformCode);
    putIfSet(o, "platform_type", p.platformType);
    return o;
}

QJsonObject departure(const StandinData::Departure &d)
{
    QJsonObject timestamp{{QLatin1String("scheduled"), instant(d.scheduled)}};
    if (d.predicted)
        timestamp.insert(QLatin1String("predicted"), instant(*d.predicted));

    // Real time wins over delayAsNull. Without it, the delay stays null when delayAsNull is set
    // and otherwise becomes an object saying it is unavailable.
    QJsonValue delay = QJsonValue::Null;
    if (d.realTime)
        delay = QJsonObject{{QLatin1String("is_available"), true}, {QLatin1String("minutes"), d.delayMinutes}};
    else if (!d.delayAsNull)
        delay = QJsonObject{{QLatin1String("is_available"), false}};

    QJsonObject trip{{QLatin1String("id"), d.tripId},
                     {QLatin1String("headsign"), d.headsign},
                     {QLatin1String("is_canceled"), d.canceled}};
    putIfSet(trip, "short_name", d.tripShortName);
    putIfSet(trip, "train_name", d.trainName);
    if (!d.carrier.isEmpty())
        trip.insert(QLatin1String("carrier"), QJsonObject{{QLatin1String("name"), d.carrier}});
    // A vehicle that is present wins over vehicleAsNull; with neither, the member is left out.
    if (d.vehicle)
        trip.insert(QLatin1String("vehicle"), vehicle(*d.vehicle));
    else if (d.vehicleAsNull)
        trip.insert(QLatin1String("vehicle"), QJsonValue::Null);

    return QJsonObject{
        {QLatin1String("id"), d.id},
        {QLatin1String("departure_timestamp"), timestamp},
        {QLatin1String("delay"), delay},
        {QLatin1String("route"),
         QJsonObject{{QLatin1String("short_name"), d.line}, {QLatin1String("type"), d.routeType}}},
        {QLatin1String("trip"), trip},
        {QLatin1String("stop"), QJsonObject{{QLatin1String("display_timezone"), d.timeZone}}},
    };
}

} // namespace StandinJson

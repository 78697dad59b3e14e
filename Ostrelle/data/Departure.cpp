/*
 * Builds a Departure from a JSON node by walking down its nested objects. Each decode takes its
 * node as an object and reads the fields by key, handing over either a Node accessor or the decode
 * of a nested type. The id, timestamp, route and trip of the departure are asked for as required
 * and all other fields as optional. No decode here checks for errors itself; that is left to
 * JsonDecoder.
 */
#include "Departure.h"

#include "JsonDecoder.h"

using JsonDecoder::Node;

// Both times may be absent although the timestamp object is required; Departure::time() then has
// nothing to return.
Departure::Timestamp Departure::Timestamp::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    Timestamp timestamp;
    timestamp.predicted = o.optional(u"predicted", &Node::instant);
    timestamp.scheduled = o.optional(u"scheduled", &Node::instant);
    return timestamp;
}

// The flag and the minutes are read independently, so one may be present without the other.
Departure::Delay Departure::Delay::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    Delay delay;
    delay.isAvailable = o.optional(u"isAvailable", &Node::flag);
    delay.minutes = o.optional(u"minutes", &Node::integer);
    return delay;
}

Departure::Route Departure::Route::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    Route route;
    route.shortName = o.optional(u"shortName", &Node::text);
    route.type = o.optional(u"type", &Node::integer);
    return route;
}

Departure::Trip::Carrier Departure::Trip::Carrier::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    Carrier carrier;
    carrier.name = o.optional(u"name", &Node::text);
    return carrier;
}

Departure::Trip Departure::Trip::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    Trip trip;
    trip.id = o.optional(u"id", &Node::text);
    trip.shortName = o.optional(u"shortName", &Node::text);
    trip.trainName = o.optional(u"trainName", &Node::text);
    // A nested decode has the same shape as a Node accessor, so it is passed in the same way.
    trip.carrier = o.optional(u"carrier", &Carrier::decode);
    trip.headsign = o.optional(u"headsign", &Node::text);
    trip.isCanceled = o.optional(u"isCanceled", &Node::flag);
    trip.vehicle = o.optional(u"vehicle", &VehicleInfo::decode);
    return trip;
}

Departure::Stop Departure::Stop::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    Stop stop;
    stop.displayTimezone = o.optional(u"displayTimezone", &Node::text);
    return stop;
}

Departure Departure::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    Departure departure;
    departure.id = o.required(u"id", &Node::text);
    departure.departureTimestamp = o.required(u"departureTimestamp", &Timestamp::decode);
    departure.delay = o.optional(u"delay", &Delay::decode);
    departure.route = o.required(u"route", &Route::decode);
    departure.trip = o.required(u"trip", &Trip::decode);
    departure.stop = o.optional(u"stop", &Stop::decode);
    return departure;
}

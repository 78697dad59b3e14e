/*
 * Builds the response from a JSON node, going from the top object into its two lists and through
 * Stop::decode into each stop.
 */
#include "DeparturesResponse.h"

#include "JsonDecoder.h"

using JsonDecoder::Node;

DeparturesResponse::Stop DeparturesResponse::Stop::decode(const Node &node)
{
    // Throws when the node is not an object, so no half-filled stop is returned.
    const JsonDecoder::Object o = node.object();
    Stop stop;
    stop.displayName = o.required(u"displayName", &Node::text);
    stop.platformCode = o.optional(u"platformCode", &Node::text);
    stop.platformType = o.optional(u"platformType", &Node::text);
    stop.locality = o.optional(u"locality", &Node::text);
    return stop;
}

DeparturesResponse DeparturesResponse::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    DeparturesResponse response;
    response.stops = o.required(u"stops", JsonDecoder::listOf(&Stop::decode));
    response.departures = o.required(u"departures", JsonDecoder::listOf(&Departure::decode));
    return response;
}

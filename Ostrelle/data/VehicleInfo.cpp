/*
 * Reads a vehicle in which each field is optional, so an object with few or none of them still
 * yields a record.
 */
#include "VehicleInfo.h"

#include "JsonDecoder.h"

using JsonDecoder::Node;

VehicleInfo::Profile VehicleInfo::Profile::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    Profile profile;
    profile.vehicleModel = o.optional(u"vehicleModel", &Node::text);
    return profile;
}

VehicleInfo VehicleInfo::decode(const Node &node)
{
    const JsonDecoder::Object o = node.object();
    VehicleInfo info;
    info.vehicleVisualFamily = o.optional(u"vehicleVisualFamily", &Node::text);
    info.vehicleRegistrationNumber = o.optional(u"vehicleRegistrationNumber", &Node::text);
    // The profile is an object of its own, so an absent profile stays distinct from one that names
    // no model.
    info.vehicleProfile = o.optional(u"vehicleProfile", &Profile::decode);
    info.vehicleId = o.optional(u"vehicleId", &Node::text);
    info.theme = o.optional(u"theme", &Node::text);
    return info;
}

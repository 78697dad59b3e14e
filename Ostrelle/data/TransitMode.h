#pragma once

#include <QtGlobal>

#include <optional>

// The kind of vehicle of a departure, from its route type. The first five
// follow VehicleCasting::Mode in order; `other` names none of them.
enum class TransitMode { tram, metro, bus, trolleybus, train, other };

// GTFS basic and extended route types; an absent type is `other`.
TransitMode transitModeForRouteType(std::optional<qint64> routeType);

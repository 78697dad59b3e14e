/*
 * Maps basic and extended codes to one mode; the tests do not overlap, so their order is free. 3
 * and 715 give bus, 800 trolleybus, 401 metro, but 400 gives other.
 */
#include "TransitMode.h"

TransitMode transitModeForRouteType(std::optional<qint64> routeType)
{
    if (!routeType)
        return TransitMode::other;
    const qint64 type = *routeType;
    if (type == 0 || type == 900)
        return TransitMode::tram;
    if (type == 1 || type == 401 || type == 402)
        return TransitMode::metro;
    if (type == 2 || (type >= 100 && type <= 199))
        return TransitMode::train;
    if (type == 3 || (type >= 700 && type <= 799))
        return TransitMode::bus;
    if (type == 11 || type == 800)
        return TransitMode::trolleybus;
    return TransitMode::other;
}

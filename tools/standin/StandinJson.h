#pragma once

#include "StandinData.h"

#include <QJsonObject>

#include <optional>

// The service's wire form: snake-case members, ISO 8601 instants with a zone,
// optional members left out.
namespace StandinJson {

// A platform as stop search and the nearby search list it.
QJsonObject platform(const StandinData::Platform &platform, std::optional<int> distanceMeters);
// The short form of a platform at the head of a departures answer.
QJsonObject departuresStop(const StandinData::Platform &platform);
QJsonObject departure(const StandinData::Departure &departure);
// Whole seconds in the stop's own offset; with milliseconds, in UTC with a "Z".
QString instant(const QDateTime &at);

} // namespace StandinJson

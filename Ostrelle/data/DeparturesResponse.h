/*
 * Holds the stops and departures of one answer, with the functions that decode them from JSON.
 */
#pragma once

#include "Departure.h"

#include <QList>
#include <QString>

#include <optional>

// The answer of a departures request.
struct DeparturesResponse
{
    struct Stop
    {
        QString displayName;
        std::optional<QString> platformCode;
        std::optional<QString> platformType;
        std::optional<QString> locality;

        static Stop decode(const JsonDecoder::Node &node);
    };

    QList<Stop> stops;
    // May include cancelled entries; DepartureStore filters and sorts them.
    QList<Departure> departures;

    static DeparturesResponse decode(const JsonDecoder::Node &node);
};

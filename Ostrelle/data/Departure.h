#pragma once

#include "TransitMode.h"
#include "VehicleInfo.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One departure of one platform, as the service reports it.
struct Departure
{
    struct Timestamp
    {
        std::optional<QDateTime> predicted; // the real-time estimate
        std::optional<QDateTime> scheduled; // the timetable time

        static Timestamp decode(const JsonDecoder::Node &node);
    };

    struct Delay
    {
        std::optional<bool> isAvailable;
        std::optional<qint64> minutes; // whole minutes, as reported

        static Delay decode(const JsonDecoder::Node &node);
    };

    struct Route
    {
        std::optional<QString> shortName; // the line label
        std::optional<qint64> type;       // GTFS route type

        static Route decode(const JsonDecoder::Node &node);
    };

    struct Trip
    {
        struct Carrier
        {
            std::optional<QString> name;

            static Carrier decode(const JsonDecoder::Node &node);
        };

        std::optional<QString> id;
        std::optional<QString> shortName;
        std::optional<QString> trainName; // name or category prefix of a train
        std::optional<Carrier> carrier;
        std::optional<QString> headsign; // the destination on the board
        std::optional<bool> isCanceled;
        std::optional<VehicleInfo> vehicle;

        static Trip decode(const JsonDecoder::Node &node);
    };

    struct Stop
    {
        std::optional<QString> displayTimezone; // IANA zone name

        static Stop decode(const JsonDecoder::Node &node);
    };

    QString id;
    Timestamp departureTimestamp;
    std::optional<Delay> delay;
    Route route;
    Trip trip;
    std::optional<Stop> stop;

    TransitMode mode() const { return transitModeForRouteType(route.type); }

    // The expected time: predicted when known, else scheduled; absent when
    // the service gave neither.
    std::optional<QDateTime> time() const
    {
        return departureTimestamp.predicted ? departureTimestamp.predicted : departureTimestamp.scheduled;
    }

    static Departure decode(const JsonDecoder::Node &node);
};

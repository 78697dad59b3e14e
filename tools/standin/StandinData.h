#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The stand-in's stops and the timetables it generates departures from.
namespace StandinData {

// One line's runs from a platform, every `headwayMinutes` around the clock.
struct Service
{
    QString line;      // route short name
    int routeType = 0; // GTFS route type
    QString headsign;
    int headwayMinutes = 10;
    int offsetMinutes = 0;   // runs leave when (epoch minute - offset) is a multiple of the headway
    QStringList families;    // reported vehicle families, picked per trip; "" reports no vehicle
    QString christmasFamily; // in December every second run is this decorated vehicle
    // Trains: category prefix, first train number, optional train name, operator.
    QString category;
    int firstNumber = 0;
    QString trainTitle;
    QString carrier;
};

struct Platform
{
    QString id;
    QString displayName;
    QString locality;
    QString platformCode; // empty: none
    QString platformType; // empty: none
    QString stationId;
    QString timeZone; // IANA name
    double lat = 0;
    double lon = 0;
    QStringList nextStops;
    QList<Service> services;
};

struct Vehicle
{
    QString family; // empty: not reported
    QString registrationNumber;
    QString model;
    QString id;
    QString theme; // empty: none
};

struct Departure
{
    QString id;
    QDateTime scheduled;
    std::optional<QDateTime> predicted;
    bool realTime = false;    // false: the delay is reported as unavailable
    bool delayAsNull = false; // without real time, some answers carry "delay": null instead
    int delayMinutes = 0;
    QString line;
    int routeType = 0;
    QString tripId;
    QString tripShortName;
    QString trainName;
    QString carrier;
    QString headsign;
    bool canceled = false;
    std::optional<Vehicle> vehicle;
    bool vehicleAsNull = false; // without a vehicle, some answers carry "vehicle": null
    QString timeZone;

    QDateTime expected() const { return predicted.value_or(scheduled); }
};

const QList<Platform> &platforms();
const Platform *platform(const QString &id);

// Departures of `platform` expected after `now` and at most `minutesAfter` minutes
// later, earliest first. A pure function of the timetable and the arguments, so
// repeated requests agree.
QList<Departure> departures(const Platform &platform, const QDateTime &now, int minutesAfter, bool forceChristmas);

// FNV-1a, 64-bit: stable across runs and platforms, unlike qHash.
quint64 stableHash(const QByteArray &bytes);

} // namespace StandinData

#pragma once

#include "Departure.h"
#include "VehicleCasting.h"
#include "VehicleMotion.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Which departures get a vehicle along the dock, which vehicle, and what is
// painted on it and shown over it. Pure decisions: no pictures, no clock.
namespace RunPlan {

// Route types that have a drawn vehicle.
bool isDrawable(std::optional<qint64> routeType);

// The timeline's view of the store's upcoming departures: those of drawable
// route types with an expected time, with the reported delay.
QList<VehicleMotion::Departure> motionDepartures(const QList<Departure> &upcoming);

// Everything a vehicle's pictures and its hover label need.
struct Plan
{
    QString family; // with "#" and a car count for metro and trains
    bool isKnown = false;
    QString line; // painted line
    QString headsign;
    std::optional<QString> fleet; // painted only for a known family
    std::optional<QString> model;
    bool christmasLights = false; // draw the light strings
    bool passesThrough = false;   // the works tram crosses without stopping
    QString title;                // hover label: line, two spaces, headsign
    QString detail;               // model and fleet joined with " · "

    friend bool operator==(const Plan &, const Plan &) = default;
};

// Whether a family's picture, `scale` times its size at scale 1, fits into
// `room` points.
VehicleCasting::Fits fitsRoom(double room, double scale);

// The plan for a departure at a stop in `locality`; `fits` answers whether a
// family's picture fits the room left at this vehicle scale.
Plan forDeparture(const Departure &departure, const std::optional<QString> &locality, const VehicleCasting::Fits &fits);

// title and detail as the hover label shows them; detail leaves out absent
// and empty texts.
QString title(const QString &line, const QString &headsign);
QString detail(const std::optional<QString> &model, const std::optional<QString> &fleet);

// Test vehicles: the rotation, the painted fleet numbers and label models.
const QStringList &parade();
std::optional<QString> testFleet(const QString &family);
std::optional<QString> testModel(const QString &family);
// A metro family gets its car count through the metro rule (line "C" for
// "metro_m1", "A" otherwise); a train family the longest count from 7 down
// that fits, at least 1 for "train_cd_express" and "train_regiojet", else 2.
QString resolveTestFamily(const QString &family, const VehicleCasting::Fits &fits);

// December, 29 and 30 November, and 1 to 6 January.
bool isChristmasSeason(QDate date);

} // namespace RunPlan

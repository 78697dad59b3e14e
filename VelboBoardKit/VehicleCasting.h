#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Decides which drawn vehicle family stands in for a departure: the service's
// own family when it names one, else a choice from the kind of vehicle, the
// line, the city, the train's name and carrier, and for trams nothing reveals
// a stable pick out of the Prague fleet. Metro and train families get a car
// count, the longest the caller says fits. Stateless; every result depends
// only on the arguments and the caller's fits answers.
namespace VehicleCasting {

enum class Mode { tram, metro, bus, trolleybus, train };

struct Choice
{
    // The family identifier to draw, with "#" and a car count for metro and train.
    QString family;
    // True only when the service's own family was taken.
    bool isKnown = false;

    friend bool operator==(const Choice &, const Choice &) = default;
};

// The tram drawn when nothing is known and no variety is wanted.
inline constexpr QStringView standInFamily = u"tram_skoda_15t_yellow";

// Answers whether the picture of a family identifier (with its car count) fits
// where the vehicle will run. An empty callback fits nothing.
using Fits = std::function<bool(const QString &family)>;

// Every field has a default, so that a caller names only what it knows:
// choice({.mode = Mode::bus, .knownFamily = family}).
struct Request
{
    Mode mode = Mode::tram;
    // The family the service reports; empty or containing "generic" is none.
    std::optional<QString> knownFamily = {};
    // The line's short name, also the train's route name.
    QString line = {};
    // The stop's city.
    std::optional<QString> locality = {};
    // Keeps a guessed tram stable: the same seed always gives the same family.
    QString seed = {};
    // Guess a varied tram instead of always the stand-in.
    bool variesUnknown = false;
    QString trainName = {};
    QString carrier = {};
    Fits fits = {};
};

Choice choice(const Request &request);

// The train family, without car count, for a train name, route name and
// carrier; each may be empty.
QString trainFamily(QStringView name, QStringView routeName, QStringView carrier);

// The Prague-fleet tram for a seed text.
QString guessedFamily(QStringView seed);

} // namespace VehicleCasting

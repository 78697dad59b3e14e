#pragma once

#include "TramArt.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <span>
#include <vector>

struct Kit;

// The family table itself: one row per drawn model, holding everything the
// identifiers, the sizes and the pictures need to know of it. Adding a vehicle
// is adding a row (and, for a model without a livery or car count, its
// SingleBody value).
namespace TramArt {

// What a drawing paints besides the body.
struct Texts
{
    const QString &line;
    const QString &headsign;
    const std::optional<QString> &fleet;
    double doors = 0;
};

// How an identifier is recognised: it starts with prefix, contains each of
// allOf and, when anyOf names any text, at least one of those. Empty texts
// take no part, so an empty match takes any identifier.
struct Match
{
    QStringView prefix;
    std::array<QStringView, 2> allOf{};
    std::array<QStringView, 2> anyOf{};

    bool matches(QStringView family) const;
};

// The car counts a train or metro unit is built with and its length in metres
// for a count. A model that is no train has none.
struct CarRule
{
    int least = 0;
    int most = 0;
    double (*length)(int cars) = nullptr;
};

enum class Way : bool { rail, road };
enum class Strings : bool { none, lit };

struct Family
{
    // The model; for a train the car count is the identifier's, clamped by cars.
    Model model;
    // Its identifiers in allFamilies, in that order.
    std::array<QStringView, 4> listed{};
    // Rules are tried by ascending rank; the first that matches decides.
    int rank = 0;
    Match match;
    // Metres from the rear end to the nose; trains take cars.length instead.
    double metres = 0;
    CarRule cars;
    Way way = Way::rail;
    Strings strings = Strings::none;
    void (*draw)(const Kit &kit, const Model &model, const Texts &texts) = nullptr;
};

// The rows in the order allFamilies lists them.
std::span<const Family> families();

// The rows in the order their rules are tried.
const std::vector<const Family *> &familiesByRank();

// The row of a model; for a train, of its train whatever the car count.
const Family &familyOf(const Model &model);

} // namespace TramArt

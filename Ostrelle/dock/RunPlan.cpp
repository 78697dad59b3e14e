/*
 * Turns a departure into the vehicle drawn for it, with the texts painted on it and shown over it.
 * motionDepartures reduces the upcoming list to the entries the timeline can place. forDeparture
 * gives mode, line, place and train name to VehicleCasting::choice, then builds a Plan around the
 * family that comes back. Test vehicles take another path: they start from a bare family name,
 * which resolveTestFamily completes and a fixed table labels. The functions share only constant
 * tables, so no order of calls is needed.
 */
#include "RunPlan.h"

#include "TramArt.h"

#include <algorithm>
#include <array>
#include <limits>

namespace RunPlan {
namespace {

using VehicleCasting::Mode;

// Painted numbers and label models of the test vehicles that have them.
struct TestVehicle
{
    QStringView family;
    QStringView fleet;
    QStringView model;
};

// Rows are found by exact family name. A family from parade() without a row, such as "metro_m1",
// simply has no test number or model.
constexpr std::array<TestVehicle, 7> testVehicles{{
    {u"tram_skoda_15t_yellow", u"9372", u"15T4"},
    {u"tram_skoda_52t", u"9503", u"52T"},
    {u"tram_tatra_t3rp", u"8538", u"T3R.P"},
    {u"tram_tatra_kt8", u"9067", u"KT8D5.RN2P"},
    {u"tram_skoda_14t", u"9135", u"14T"},
    {u"tram_skoda_15t_silver", u"9243", u"15T"},
    {u"tram_tatra_t3plf", u"8271", u"T3R.PLF"},
}};

// The pointer leads into the constant table and stays valid for the whole run; it is null for an
// unlisted family.
const TestVehicle *testVehicle(const QString &family)
{
    const auto found = std::find_if(testVehicles.begin(), testVehicles.end(),
                                    [&](const TestVehicle &v) { return v.family == family; });
    return found == testVehicles.end() ? nullptr : &*found;
}

// Kinds without a drawing of their own run as trams.
Mode castingMode(TransitMode mode)
{
    // Without a default label, a compiler that checks enum switches can point here when
    // TransitMode gains a value.
    switch (mode) {
    case TransitMode::metro:
        return Mode::metro;
    case TransitMode::bus:
        return Mode::bus;
    case TransitMode::trolleybus:
        return Mode::trolleybus;
    case TransitMode::train:
        return Mode::train;
    case TransitMode::tram:
    case TransitMode::other:
        break;
    }
    return Mode::tram;
}

// Two trains are short enough to run as a single car; the rest need two.
int smallestCarCount(const QString &trainFamily)
{
    // Expects the bare family: the names are compared whole, so a "#" and count at the end would
    // turn 1 into 2.
    return trainFamily == u"train_cd_express" || trainFamily == u"train_regiojet" ? 1 : 2;
}

} // namespace

bool isDrawable(std::optional<qint64> routeType)
{
    // An absent type counts as not drawable, so such a departure never reaches the timeline. Both
    // ranges include their ends: 100 and 199 pass, 200 does not.
    if (!routeType)
        return false;
    const qint64 t = *routeType;
    return t == 0 || t == 1 || t == 2 || t == 3 || t == 11 || (t >= 100 && t <= 199) || t == 401 || t == 402
        || (t >= 700 && t <= 799) || t == 800 || t == 900;
}

QList<VehicleMotion::Departure> motionDepartures(const QList<Departure> &upcoming)
{
    QList<VehicleMotion::Departure> list;
    for (const Departure &d : upcoming) {
        const std::optional<QDateTime> time = d.time();
        if (!isDrawable(d.route.type) || !time || !time->isValid())
            continue;
        VehicleMotion::Departure m{d.id, *time, std::nullopt};
        // Without reported minutes delayMinutes stays empty, which keeps an unknown delay apart
        // from a delay of 0. The 64-bit value is clamped before the cast, so 3000000000 becomes
        // 2147483647 instead of wrapping round to a negative number.
        if (d.delay && d.delay->minutes)
            m.delayMinutes = int(std::clamp<qint64>(*d.delay->minutes, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
        list.append(m);
    }
    return list;
}

VehicleCasting::Fits fitsRoom(double room, double scale)
{
    // Room and scale are captured by value, so the returned function may outlive this call. An
    // exact fit counts: at scale 0.5 a picture 600 wide fits into 300.
    return [room, scale](const QString &family) { return room >= TramArt::size(family).width() * scale; };
}

Plan forDeparture(const Departure &departure, const std::optional<QString> &locality, const VehicleCasting::Fits &fits)
{
    const QString line = departure.route.shortName.value_or(QString());
    const Mode mode = castingMode(departure.mode());
    // Metro and trains are drawn from the line and the train alone; what the
    // service says of their vehicle names no drawing.
    const bool railed = mode == Mode::metro || mode == Mode::train;
    const std::optional<VehicleInfo> vehicle = railed ? std::nullopt : departure.trip.vehicle;
    // Only an absent name falls back to the line; one that is present but empty is kept.
    const QString trainName = departure.trip.shortName.value_or(line);
    const QString carrier = departure.trip.carrier ? departure.trip.carrier->name.value_or(QString()) : QString();

    // The departure's id is the seed, so planning the same departure again gives the casting the
    // same seed. For metro and trains knownFamily is always empty here, because vehicle was
    // dropped above.
    const VehicleCasting::Choice choice = VehicleCasting::choice({
        .mode = mode,
        .knownFamily = vehicle ? vehicle->vehicleVisualFamily : std::nullopt,
        .line = line,
        .locality = locality,
        .seed = departure.id,
        .variesUnknown = true,
        .trainName = trainName,
        .carrier = carrier,
        .fits = fits,
    });

    Plan plan;
    plan.family = choice.family;
    plan.isKnown = choice.isKnown;
    plan.headsign = departure.trip.headsign.value_or(QString());
    plan.line = line;
    switch (mode) {
    case Mode::train:
        plan.line = trainName;
        plan.model = departure.trip.trainName;
        break;
    case Mode::metro:
        // Only Prague's two metro types are known by name. The line is
        // compared as the casting compares it, so the label names the
        // picture drawn.
        if (locality == QStringLiteral("Praha"))
            plan.model = line.toUpper() == u"C" ? QStringLiteral("M1") : QStringLiteral("81-71M");
        break;
    case Mode::tram:
    case Mode::bus:
    case Mode::trolleybus:
        // A guessed family is not this vehicle: its number and model would lie.
        if (choice.isKnown && vehicle) {
            // The registration number comes first and the vehicle id stands in only when it is
            // absent. Both may be absent, and then nothing is given to paint.
            plan.fleet = vehicle->vehicleRegistrationNumber ? vehicle->vehicleRegistrationNumber : vehicle->vehicleId;
            plan.model = vehicle->vehicleProfile ? vehicle->vehicleProfile->vehicleModel : std::nullopt;
            plan.christmasLights = vehicle->theme == rawValue(VehicleTheme::christmas);
        }
        break;
    }
    // Tested on the family the casting chose, not on the reported vehicle, so a match anywhere in
    // the name is enough, as in "tram_lubricating_5572".
    plan.passesThrough = plan.family.contains(u"lubricating");
    // Both texts must be made after the switch: it replaces the line of a train by its name and
    // fills in model and fleet.
    plan.title = title(plan.line, plan.headsign);
    plan.detail = detail(plan.model, plan.fleet);
    return plan;
}

QString title(const QString &line, const QString &headsign)
{
    return line.isEmpty() ? headsign : line + QStringLiteral("  ") + headsign;
}

QString detail(const std::optional<QString> &model, const std::optional<QString> &fleet)
{
    // An empty text would only leave a dangling separator.
    QStringList parts;
    // The order here is the order shown: "15T4" and "9372" give "15T4 · 9372", and a single text
    // stands without a separator.
    for (const std::optional<QString> &part : {model, fleet}) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    return parts.join(QStringLiteral(" · "));
}

const QStringList &parade()
{
    // Built on the first call and then shared, so the returned reference stays valid. Metro and
    // train families stand here without a car count; resolveTestFamily adds it.
    static const QStringList families{
        QStringLiteral("tram_skoda_15t_yellow"), QStringLiteral("tram_skoda_52t"),
        QStringLiteral("tram_tatra_t3rp"),       QStringLiteral("metro_m1"),
        QStringLiteral("tram_tatra_kt8"),        QStringLiteral("bus_sor_nb12"),
        QStringLiteral("tram_skoda_14t"),        QStringLiteral("tram_skoda_13t_brno"),
        QStringLiteral("tram_skoda_15t_silver"), QStringLiteral("metro_8171m"),
        QStringLiteral("tram_tatra_t6a5"),       QStringLiteral("tram_stadler_nova_ostrava"),
        QStringLiteral("trolleybus_skoda_32tr"), QStringLiteral("tram_tatra_t3plf"),
        QStringLiteral("tram_skoda_40t_plzen"),  QStringLiteral("tram_historic_tatra_t2r"),
        QStringLiteral("tram_t3m2_dvc"),         QStringLiteral("tram_lubricating_5572"),
        QStringLiteral("train_pendolino"),       QStringLiteral("train_cityelefant"),
        QStringLiteral("train_regiojet"),        QStringLiteral("train_cd_express"),
        QStringLiteral("train_comfortjet"),      QStringLiteral("train_leoexpress"),
        QStringLiteral("train_regiopanter"),
    };
    return families;
}

std::optional<QString> testFleet(const QString &family)
{
    if (const TestVehicle *v = testVehicle(family))
        return v->fleet.toString();
    return std::nullopt;
}

std::optional<QString> testModel(const QString &family)
{
    if (const TestVehicle *v = testVehicle(family))
        return v->model.toString();
    return std::nullopt;
}

QString resolveTestFamily(const QString &family, const VehicleCasting::Fits &fits)
{
    if (family.startsWith(u"metro")) {
        // Goes through the same casting as a real departure, with a line chosen to lead to the
        // wanted type, so the car count follows the metro rule without a second copy of it here.
        return VehicleCasting::choice({
                                          .mode = Mode::metro,
                                          .line = family == u"metro_m1" ? QStringLiteral("C") : QStringLiteral("A"),
                                          .variesUnknown = true,
                                          .fits = fits,
                                      })
            .family;
    }
    if (family.startsWith(u"train")) {
        const int smallest = smallestCarCount(family);
        // Counts down, so the first hit is the longest train. If 7 and 6 cars are too wide and 5
        // fit, "train_pendolino" becomes "train_pendolino#5". With an empty fits no count is
        // accepted and the loop runs out.
        for (int count = 7; count >= smallest; --count) {
            const QString counted = family + u'#' + QString::number(count);
            if (fits && fits(counted))
                return counted;
        }
        // The shortest train is returned even though it did not fit, so the caller still gets a
        // family with a count.
        return family + u'#' + QString::number(smallest);
    }
    // Other families carry no car count and are returned unchanged, whether they fit or not.
    return family;
}

bool isChristmasSeason(QDate date)
{
    // An invalid date has no month to judge, so it is out of season.
    if (!date.isValid())
        return false;
    switch (date.month()) {
    case 12:
        return true;
    case 11:
        return date.day() >= 29;
    case 1:
        return date.day() <= 6;
    default:
        return false;
    }
}

} // namespace RunPlan

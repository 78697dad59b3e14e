/*
 * Holds one row per drawn model and lets callers find a row from either side. For an identifier,
 * the rows are walked by rank and each is asked whether its match fits; for a model, familyOf()
 * searches for the row with the same case. A row's draw pointer leads to a small adapter that
 * takes the common arguments and passes on those its drawing needs. The rows are constant and live
 * as long as the program, so the pointers and references handed out stay valid. A new row's rank
 * matters as much as its rule, since a broader rule tried earlier would take its identifiers.
 */
#include "TramArtFamilyTable.h"

#include "Kit.h"
#include "art/GenericTram.h"
#include "art/rail/ComfortJet.h"
#include "art/rail/Metro8171M.h"
#include "art/rail/MetroM1.h"
#include "art/rail/TrainCDExpress.h"
#include "art/rail/TrainCityElefant.h"
#include "art/rail/TrainLeoExpress.h"
#include "art/rail/TrainPendolino.h"
#include "art/rail/TrainRegioJet.h"
#include "art/rail/TrainRegioPanter.h"
#include "art/road/BusIvecoCrosswayLE128.h"
#include "art/road/BusIvecoCrosswayLE145.h"
#include "art/road/BusIvecoStreetway12.h"
#include "art/road/BusIvecoStreetway18.h"
#include "art/road/BusIvecoUrbanway18.h"
#include "art/road/BusSkoda36BB.h"
#include "art/road/BusSolarisUrbino105.h"
#include "art/road/BusSolarisUrbino89.h"
#include "art/road/BusSorBN12.h"
#include "art/road/BusSorENS12.h"
#include "art/road/BusSorICN95.h"
#include "art/road/BusSorNB12.h"
#include "art/road/BusSorNB18.h"
#include "art/road/Skoda32Tr.h"
#include "art/road/TrolleySkodaSolaris24.h"
#include "art/road/TrolleySorTNS18.h"
#include "art/trams/Evo2Brno.h"
#include "art/trams/LubricatorTram.h"
#include "art/trams/Skoda03TBrno.h"
#include "art/trams/Skoda13T.h"
#include "art/trams/Skoda14T.h"
#include "art/trams/Skoda15T.h"
#include "art/trams/Skoda40T.h"
#include "art/trams/Skoda52T.h"
#include "art/trams/StadlerNova.h"
#include "art/trams/TatraKT8.h"
#include "art/trams/TatraT2R.h"
#include "art/trams/TatraT3.h"
#include "art/trams/TatraT6A5.h"
#include "art/trams/VarioLF2Brno.h"

#include <algorithm>

namespace TramArt {

// The prefix, allOf and anyOf tests run in that order, and a failed one ends the check. Comparison
// is case-sensitive, and the position of a contained text does not matter: "tram_brno_kt8"
// satisfies the rule for "kt8" and "brno" just as "tram_tatra_kt8_brno" does.
bool Match::matches(QStringView family) const
{
    if (!prefix.isEmpty() && !family.startsWith(prefix))
        return false;
    for (QStringView part : allOf) {
        // Unused array slots hold empty views and must be skipped, so that a rule may give one
        // text, two or none.
        if (!part.isEmpty() && !family.contains(part))
            return false;
    }
    // Tells a rule without alternatives from one whose alternatives all failed. Both leave the
    // loop without a hit, but only the first counts as a match.
    bool anyGiven = false;
    for (QStringView part : anyOf) {
        if (part.isEmpty())
            continue;
        if (family.contains(part))
            return true;
        anyGiven = true;
    }
    return !anyGiven;
}

namespace {

// ---- Drawings: how each kind of model is handed to its drawing.

// A model drawn by the common entry point draw(kit, line, headsign, fleet, doorsOpen).
template<auto draw>
void plain(const Kit &kit, const Model &, const Texts &texts)
{
    // The drawing is a template argument, so each one gets its own adapter with the signature of
    // Family::draw. That is how drawings with different parameters fit the same function pointer
    // column.
    draw(kit, texts.line, texts.headsign, texts.fleet, texts.doors);
}

// A model with a livery or variant of type L, drawn by draw(kit, livery, line, headsign, fleet, doorsOpen).
template<typename L, auto draw>
void liveried(const Kit &kit, const Model &model, const Texts &texts)
{
    // The model must hold an L, because as() returns null for any other case and the result is
    // dereferenced unchecked. Each row that uses this adapter names the same livery type in its
    // model, so a row found through familyOf() meets the condition. One drawing thus serves
    // several rows, such as the five T3 variants.
    draw(kit, *model.as<L>(), texts.line, texts.headsign, texts.fleet, texts.doors);
}

// A train or metro unit, drawn by draw(kit, cars, line, headsign, doorsOpen).
template<auto draw>
void train(const Kit &kit, const Model &model, const Texts &texts)
{
    // The count comes from the model passed in, not from the table row, whose own count is 0. The
    // model must hold Cars, and the fleet number is not passed on.
    draw(kit, model.as<Model::Cars>()->count, texts.line, texts.headsign, texts.doors);
}

void comfortJetTrain(const Kit &kit, const Model &model, const Texts &texts)
{
    // This drawing takes only the car count and the doors; line, headsign and fleet are left out,
    // so the train adapter does not fit it.
    comfortJet(kit, model.as<Model::Cars>()->count, texts.doors);
}

// The works tram shows only its number, its own when none is given.
void lubricator(const Kit &kit, const Model &, const Texts &texts)
{
    // The test is whether the optional holds a value, not whether the text is empty: a given but
    // empty fleet is passed on as it is and does not become "5572".
    LubricatorTram::draw(kit, texts.fleet ? texts.fleet : QStringLiteral("5572"));
}

// Both Crossway LE lengths share one body drawing; door2 and door1 are the
// doors' rear edges.
void crosswayLE145(const Kit &kit, const Model &, const Texts &texts)
{
    namespace M = BusIvecoCrosswayLE145;
    // The function comes from the LE128 namespace, while M supplies the measurements and panes of
    // the LE145. A change to drawBody therefore affects both buses.
    BusIvecoCrosswayLE128::drawBody(kit, M::length, M::axles, M::door2, M::door1, M::panes, M::reds, texts.line,
                                    texts.headsign, texts.fleet, texts.doors);
}

void crosswayLE128(const Kit &kit, const Model &, const Texts &texts)
{
    namespace M = BusIvecoCrosswayLE128;
    BusIvecoCrosswayLE128::drawBody(kit, M::length, M::axles, M::door2, M::door1, M::panes, M::reds, texts.line,
                                    texts.headsign, texts.fleet, texts.doors);
}

// ---- Lengths of the models built from cars.

// A Tatra T3 consist of 14 m cars coupled 1.1 m apart.
constexpr double tatraT3(double cars)
{
    // There is one coupling fewer than there are cars: two cars give 14 * 2 + 1.1 = 29.1 m, and a
    // single car gives 14 m.
    return 14 * cars + 1.1 * (cars - 1);
}

// Units built only as two or three cars.
constexpr CarRule twoOrThree(double (*length)(int))
{
    // Counts outside the range are pulled in by model(), so "#1" becomes 2 and "#6" becomes 3. An
    // identifier without a count asks for 3, which is also allowed here.
    return CarRule{2, 3, length};
}

// ---- Rows.

using enum SingleBody;
using L15T = Skoda15T::Livery;
using LKT8 = TatraKT8::Livery;
using VT3 = TatraT3::Variant;
using LT6A5 = TatraT6A5::Livery;
using LICN = BusSorICN95::Livery;
using T = Model::Train;
// The way column decides whether a vehicle is drawn at the larger road scale, and the strings
// column is what hasLights() and hasTheme() report.
constexpr Way rail = Way::rail;
constexpr Way road = Way::road;
constexpr Strings unlit = Strings::none;
constexpr Strings lit = Strings::lit;

// The second text may stand anywhere in the identifier. With "bus" and "18", "bus_sor_nb18" fits,
// while "bus_sor_nb12" fails here and falls to the plain "bus" rule at rank 330. Left out, the
// second text is empty and takes no part.
constexpr Match prefix(QStringView text, QStringView also = {})
{
    return Match{text, {also, {}}, {}};
}
// Both texts are required when two are given, in either order. These rules do not ask for "tram"
// at the start, so they rely on the train, trolleybus, bus and metro prefixes being tried first.
constexpr Match contains(QStringView text, QStringView also = {})
{
    return Match{{}, {text, also}, {}};
}
// One of the two texts is enough: "tram_5572" finds the works tram without the word "lubricating".
constexpr Match eitherOf(QStringView a, QStringView b)
{
    return Match{{}, {}, {a, b}};
}
// The count 0 is only a placeholder. model() overwrites it in its copy, and familyOf() ignores it
// when looking up a train.
constexpr Model unit(T which)
{
    return Model{Model::Cars{which, 0}};
}

// Listing order is allFamilies' order: trams, buses, trolleybuses, trains,
// metro. Ranks order the identifier rules: trains, trolleybuses, buses,
// metro, then the tram substrings, the generic tram last taking anything.
// Where one rule's text is part of another's, the longer one ranks first.
// clang-format off
const Family table[] = {
    // Columns: model, listed identifiers, rank, recognised by, metres, car rule, rail or road, light strings, drawing.
    {Model{L15T::yellow}, {u"tram_skoda_15t_yellow"}, 580, contains(u"15t"), 31.4, {}, rail, lit, liveried<L15T, Skoda15T::draw>},
    {Model{L15T::silver}, {u"tram_skoda_15t_silver"}, 570, contains(u"15t", u"silver"), 31.4, {}, rail, lit, liveried<L15T, Skoda15T::draw>},
    {Model{skoda52T}, {u"tram_skoda_52t"}, 560, contains(u"52t"), 32.0, {}, rail, unlit, plain<Skoda52T::draw>},
    {Model{skoda14T}, {u"tram_skoda_14t"}, 590, contains(u"14t"), 30.25, {}, rail, lit, plain<Skoda14T::draw>},
    {Model{LKT8::standard}, {u"tram_tatra_kt8"}, 610, contains(u"kt8"), 30.3, {}, rail, unlit, liveried<LKT8, TatraKT8::draw>},
    {Model{VT3::rp}, {u"tram_tatra_t3rp"}, 700, contains(u"t3"), tatraT3(2), {}, rail, lit, liveried<VT3, TatraT3::draw>},
    {Model{VT3::plf}, {u"tram_tatra_t3plf"}, 680, contains(u"t3plf"), tatraT3(2), {}, rail, lit, liveried<VT3, TatraT3::draw>},
    {Model{VT3::classic}, {u"tram_tatra_t3_classic"}, 690, contains(u"t3_classic"), tatraT3(1), {}, rail, lit, liveried<VT3, TatraT3::draw>},
    {Model{VT3::dvc}, {u"tram_t3m2_dvc"}, 670, eitherOf(u"t3m2", u"dvc"), tatraT3(2), {}, rail, lit, liveried<VT3, TatraT3::draw>},
    {Model{LT6A5::standard}, {u"tram_tatra_t6a5"}, 630, contains(u"t6a5"), 30.34, {}, rail, unlit, liveried<LT6A5, TatraT6A5::draw>},
    {Model{tatraT2R}, {u"tram_historic_tatra_t2r"}, 640, contains(u"t2r"), 14.0, {}, rail, unlit, plain<TatraT2R::draw>},
    {Model{lubricatorTram}, {u"tram_lubricating_5572"}, 650, eitherOf(u"lubricating", u"5572"), 14.0, {}, rail, lit, lubricator},
    {Model{skoda13T}, {u"tram_skoda_13t_brno"}, 530, contains(u"13t"), 30.25, {}, rail, unlit, plain<Skoda13T::draw>},
    {Model{evo2Brno}, {u"tram_evo2_brno"}, 500, contains(u"evo2"), 21.65, {}, rail, unlit, plain<Evo2Brno::draw>},
    {Model{varioLF2Brno}, {u"tram_variolf2r_brno"}, 510, contains(u"variolf2"), 22.6, {}, rail, unlit, plain<VarioLF2Brno::draw>},
    {Model{LKT8::brno}, {u"tram_tatra_kt8_brno"}, 600, contains(u"kt8", u"brno"), 30.3, {}, rail, unlit, liveried<LKT8, TatraKT8::draw>},
    {Model{LT6A5::brno}, {u"tram_tatra_t6a5_brno"}, 620, contains(u"t6a5", u"brno"), 30.34, {}, rail, unlit, liveried<LT6A5, TatraT6A5::draw>},
    {Model{VT3::brno}, {u"tram_tatra_t3g_brno"}, 660, contains(u"t3", u"brno"), tatraT3(2), {}, rail, unlit, liveried<VT3, TatraT3::draw>},
    {Model{skoda03TBrno}, {u"tram_skoda_03t_brno"}, 520, contains(u"03t"), 20.09, {}, rail, unlit, plain<Skoda03TBrno::draw>},
    {Model{stadlerNova}, {u"tram_stadler_nova_ostrava"}, 550, contains(u"nova"), 24.9, {}, rail, unlit, plain<StadlerNova::draw>},
    {Model{skoda40T}, {u"tram_skoda_40t_plzen"}, 540, contains(u"40t"), 29.0, {}, rail, unlit, plain<Skoda40T::draw>},
    {Model{genericTram}, {u"tram_generic"}, 999, Match{}, 30.0, {}, rail, unlit, plain<GenericTram::draw>},

    {Model{busSorNB12}, {u"bus_sor_nb12"}, 330, prefix(u"bus"), 12.18, {}, road, lit, plain<BusSorNB12::draw>},
    {Model{busSorNB18}, {u"bus_sor_nb18"}, 320, prefix(u"bus", u"18"), 18.75, {}, road, lit, plain<BusSorNB18::draw>},
    {Model{busSolarisUrbino89}, {u"bus_solaris_urbino_89_le"}, 200, prefix(u"bus_solaris_urbino_89"), 8.95, {}, road, unlit, plain<BusSolarisUrbino89::draw>},
    {Model{busSolarisUrbino105}, {u"bus_solaris_urbino_105"}, 210, prefix(u"bus_solaris_urbino_105"), 10.55, {}, road, unlit, plain<BusSolarisUrbino105::draw>},
    {Model{busSorBN12}, {u"bus_sor_bn12"}, 220, prefix(u"bus_sor_bn12"), 11.79, {}, road, unlit, plain<BusSorBN12::draw>},
    {Model{LICN::standard}, {u"bus_sor_icn95"}, 240, prefix(u"bus_sor_icn95"), 9.55, {}, road, unlit, liveried<LICN, BusSorICN95::draw>},
    {Model{LICN::brno}, {u"bus_sor_icn95_brno"}, 230, prefix(u"bus_sor_icn95", u"brno"), 9.55, {}, road, unlit, liveried<LICN, BusSorICN95::draw>},
    {Model{busSorENS12}, {u"bus_sor_ens12"}, 250, prefix(u"bus_sor_ens12"), 12.0, {}, road, unlit, plain<BusSorENS12::draw>},
    {Model{busSkoda36BB}, {u"bus_skoda_ecity_36bb"}, 260, prefix(u"bus_skoda_ecity_36bb"), 12.02, {}, road, unlit, plain<BusSkoda36BB::draw>},
    {Model{busIvecoUrbanway18}, {u"bus_iveco_urbanway_18_hybrid"}, 270, prefix(u"bus_iveco_urbanway_18"), 18.0, {}, road, unlit, plain<BusIvecoUrbanway18::draw>},
    {Model{busIvecoStreetway12}, {u"bus_iveco_streetway_12m"}, 290, prefix(u"bus_iveco_streetway"), 12.0, {}, road, unlit, plain<BusIvecoStreetway12::draw>},
    {Model{busIvecoStreetway18}, {u"bus_iveco_streetway_18m"}, 280, prefix(u"bus_iveco_streetway_18"), 18.75, {}, road, unlit, plain<BusIvecoStreetway18::draw>},
    {Model{busIvecoCrosswayLE128}, {u"bus_iveco_crossway_le_128"}, 310, prefix(u"bus_iveco_crossway_le"), 12.76, {}, road, unlit, crosswayLE128},
    {Model{busIvecoCrosswayLE145}, {u"bus_iveco_crossway_le_145"}, 300, prefix(u"bus_iveco_crossway_le_145"), 14.495, {}, road, unlit, crosswayLE145},
    {Model{skoda32Tr}, {u"trolleybus_skoda_32tr"}, 120, prefix(u"trolley"), 12.0, {}, road, unlit, plain<Skoda32Tr::draw>},
    {Model{trolleySorTNS18}, {u"trolley_sor_tns18"}, 110, prefix(u"trolley_sor_tns18"), 18.75, {}, road, unlit, plain<TrolleySorTNS18::draw>},
    {Model{trolleySkodaSolaris24}, {u"trolley_skoda_solaris_24m"}, 100, prefix(u"trolley_skoda_solaris_24m"), 24.7, {}, road, lit, plain<TrolleySkodaSolaris24::draw>},

    {unit(T::cdExpress), {u"train_cd_express#1", u"train_cd_express#2", u"train_cd_express#3"}, 70, prefix(u"train_"), 0,
     {1, 7, [](int n) { return 26.4 * n + 16.74; }}, rail, unlit, train<TrainCDExpress::draw>},
    {unit(T::regioJet), {u"train_regiojet#1", u"train_regiojet#2", u"train_regiojet#3"}, 50, prefix(u"train_regiojet"), 0,
     {1, 8, [](int n) { return 26.4 * n + 18.9; }}, rail, unlit, train<TrainRegioJet::draw>},
    {unit(T::comfortJet), {u"train_comfortjet#2", u"train_comfortjet#3"}, 60, prefix(u"train_comfortjet"), 0,
     {1, 9, [](int n) { return 26.85 + 26.5 * (std::max(n, 1) - 1) + 18.98; }}, rail, unlit, comfortJetTrain},
    {unit(T::pendolino), {u"train_pendolino#2", u"train_pendolino#3", u"train_pendolino#4"}, 10, prefix(u"train_pendolino"), 0,
     {2, 7, [](int n) { const int m = std::max(n, 2); return 54.7 + 25.3 * (m - 2) + 0.6 * (m - 1); }}, rail, unlit,
     train<TrainPendolino::draw>},
    {unit(T::cityElefant), {u"train_cityelefant#2", u"train_cityelefant#3"}, 20, prefix(u"train_cityelefant"), 0,
     twoOrThree([](int n) { return n < 3 ? 52.4 : 78.8; }), rail, unlit, train<TrainCityElefant::draw>},
    {unit(T::leoExpress), {u"train_leoexpress#2", u"train_leoexpress#3", u"train_leoexpress#4"}, 30, prefix(u"train_leoexpress"), 0,
     {2, 5, [](int n) { return 38 + 17.4 * (std::min(std::max(n, 2), 5) - 2); }}, rail, unlit, train<TrainLeoExpress::draw>},
    {unit(T::regioPanter), {u"train_regiopanter#2", u"train_regiopanter#3"}, 40, prefix(u"train_regiopanter"), 0,
     twoOrThree([](int n) { return n < 3 ? 52.9 : 79.4; }), rail, unlit, train<TrainRegioPanter::draw>},
    {unit(T::metroM1), {u"metro_m1#2", u"metro_m1#3", u"metro_m1#4", u"metro_m1#5"}, 410, prefix(u"metro"), 0,
     {2, 5, [](int n) { return 18.76 * n + 0.446 * (n - 1) + 0.63; }}, rail, unlit, train<MetroM1::draw>},
    {unit(T::metro8171M), {u"metro_8171m#2", u"metro_8171m#3", u"metro_8171m#4", u"metro_8171m#5"}, 400,
     prefix(u"metro_8171m"), 0, {2, 5, [](int n) { return 18.81 * n + 0.4 * (n - 1) + 0.38; }}, rail, unlit,
     train<Metro8171M::draw>},
};
// clang-format on

} // namespace

std::span<const Family> families()
{
    // The span takes its length from the array, so an added row is listed without a count to
    // update.
    return table;
}

// The order settles overlaps. "tram_tatra_t3plf" contains "t3" as well, but rank 680 is tried
// before the plain "t3" rule at 700. Broad prefix rules come late in their group and act as its
// fallback: an unknown "bus_" identifier becomes the SOR NB12, or the NB18 if it contains "18", an
// unknown "metro" one the M1 and an unknown "train_" one the CD Express. The generic tram is left
// for what no other rule takes.
const std::vector<const Family *> &familiesByRank()
{
    // Sorted once, on the first call. The entries point into the constant table, so no row is
    // copied and the addresses stay good.
    static const std::vector<const Family *> ranked = [] {
        std::vector<const Family *> rows;
        for (const Family &family : table)
            rows.push_back(&family);
        // Sorts by ascending rank. Rows that shared a rank would keep their listing order, but the
        // ranks in the table are all different, so the order does not depend on where a row is
        // written.
        std::ranges::stable_sort(rows, {}, &Family::rank);
        return rows;
    }();
    return ranked;
}

// Searches the table from the top on each call. The result is a reference to the table's own row,
// so for a train its model does not carry the caller's car count; that has to be read from the
// model passed in.
const Family &familyOf(const Model &model)
{
    const Model::Cars *cars = model.as<Model::Cars>();
    for (const Family &family : table) {
        const Model::Cars *rowCars = family.model.as<Model::Cars>();
        // Trains are compared by train alone, because the row's count is 0 and a full comparison
        // with, say, a three-car unit would fail. Other models are compared whole, so the case and
        // its livery or variant must both agree: the yellow and silver 15T find different rows.
        if (cars ? rowCars && rowCars->train == cars->train : family.model == model)
            return family;
    }
    // Every model has its row; the generic tram stands in should one be missing.
    return *std::ranges::find(table, Model{SingleBody::genericTram}, &Family::model);
}

} // namespace TramArt

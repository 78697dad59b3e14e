#include "ArtTestSupport.h"
#include "FamilyExpectations.h"
#include "TramArt.h"
#include "art/GenericTram.h"
#include "art/road/BusIvecoCrosswayLE128.h"
#include "art/road/BusIvecoCrosswayLE145.h"
#include "art/road/BusIvecoStreetway12.h"
#include "art/road/BusIvecoStreetway18.h"
#include "art/road/BusIvecoUrbanway18.h"
#include "art/road/BusSkoda36BB.h"
#include "art/road/BusSolarisUrbino105.h"
#include "art/road/BusSolarisUrbino89.h"
#include "art/road/BusSorBN12.h"
#include "art/road/BusSorICN95.h"
#include "art/road/BusSorNB12.h"
#include "art/road/BusSorNB18.h"
#include "art/road/Skoda32Tr.h"
#include "art/road/TrolleySkodaSolaris24.h"
#include "art/road/TrolleySorTNS18.h"
#include "art/trams/Evo2Brno.h"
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
#include "canvas/Fonts.h"

#include <QTest>

#include <array>
#include <optional>
#include <span>
#include <vector>

// Doors change a picture only within their reach, and every door that opens
// does change it: one table over the families of the trams, buses and
// trolleybuses, each with the areas its doors may touch.

Q_DECLARE_METATYPE(std::vector<QRectF>)

namespace {

using ArtTest::metres;
using Areas = std::vector<QRectF>;

// What one family's doors may touch, how far they are opened for the check,
// and how many pixels of each area must change at least.
struct DoorReach
{
    Areas areas;
    std::vector<double> openings{0.5, 1.0};
    int least = 1;
};

// Full height, x0...x1.
QRectF stretch(double x0, double x1)
{
    return metres(x0, x1, 0, TramArt::imageHeightM);
}

// Double doors by their centres: each leaf at full travel either side.
template<typename Centres>
void doubleDoors(Areas &areas, const Centres &centres, double leaf, double travel)
{
    for (const double c : centres)
        areas.push_back(stretch(c - leaf - travel, c + leaf + travel));
}

// Bus doors by their spans or their rear edges, from the kerb to the roof.
template<typename Spans>
Areas busSpans(const Spans &spans)
{
    Areas areas;
    for (const auto &[a, b] : spans)
        areas.push_back(metres(a - 0.04, b + 0.04, -0.05, 2.75));
    return areas;
}

template<typename Starts>
Areas busStarts(const Starts &starts, double width)
{
    Areas areas;
    for (const double x : starts)
        areas.push_back(metres(x - 0.04, x + width + 0.04, -0.05, 2.75));
    return areas;
}

Areas operator+(Areas a, const Areas &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Articulated trolleybuses: a leaf folds 84 % of its width beyond the
// door's half, from the threshold to the portal's top.
template<typename Spans>
DoorReach trolley(const Spans &doors)
{
    DoorReach reach;
    for (const auto &door : doors) {
        const double w = door.end - door.start;
        const double centre = (door.start + door.end) / 2;
        const double half = w / 2 + 0.84 * w / 2;
        reach.areas.push_back(metres(centre - half, centre + half, 0.28, 2.47));
    }
    // Every door changes more than a hundred pixels.
    reach.openings = {1.0};
    reach.least = 101;
    return reach;
}

// The SOR NB buses' leaves stay inside their door's span.
DoorReach sorNB(std::span<const double> doors)
{
    DoorReach reach;
    for (const double x : doors)
        reach.areas.push_back(metres(x, x + BusSorNB12::doorWidth, 0.33, 2.44));
    reach.openings = {1.0};
    return reach;
}

// Tatra consists: each door span plus 2 cm either side (its clip).
DoorReach tatra(const std::vector<std::pair<double, double>> &spans)
{
    DoorReach reach;
    for (const auto &[a, b] : spans)
        reach.areas.push_back(metres(a - 0.02, b + 0.02, 0, 3));
    reach.openings = {0.25, 1.0};
    return reach;
}

// A T3 consist's doors, each car's spans from its own front end.
DoorReach tatraT3(TatraT3::Variant variant)
{
    std::vector<std::pair<double, double>> spans;
    const QList<TatraT3::Variant> cars = TatraT3::cars(variant);
    for (qsizetype i = 0; i < cars.size(); ++i) {
        const double x1 = TatraT3::carPitch * double(i) + TatraT3::carLength;
        for (const TatraT3::Span &s : TatraT3::doors(cars[i]))
            spans.emplace_back(x1 - s.b, x1 - s.a);
    }
    return tatra(spans);
}

DoorReach tatraT6A5()
{
    std::vector<std::pair<double, double>> spans;
    for (const double x0 : {0.0, TatraT6A5::frontCarX0}) {
        const double x1 = x0 + TatraT6A5::carLength;
        for (const TatraT6A5::Span &s : TatraT6A5::doors)
            spans.emplace_back(x1 - s.b, x1 - s.a);
    }
    return tatra(spans);
}

DoorReach tatraKT8()
{
    std::vector<std::pair<double, double>> spans;
    for (const TatraKT8::Door &d : TatraKT8::doors)
        spans.emplace_back(d.start, d.end);
    return tatra(spans);
}

DoorReach tatraT2R()
{
    std::vector<std::pair<double, double>> spans;
    for (const TatraT2R::Span &s : TatraT2R::doors)
        spans.emplace_back(14 - s.q, 14 - s.p);
    return tatra(spans);
}

DoorReach buses(Areas areas)
{
    DoorReach reach;
    reach.areas = std::move(areas);
    reach.openings = {0.25, 1.0};
    return reach;
}

// The Škoda 13T and 14T: double doors and single ones that slide by their
// own travel; the 14T's front single door is part of its cab and never opens.
DoorReach skoda13T14T(bool withFrontDoor)
{
    DoorReach reach;
    doubleDoors(reach.areas, Skoda13T::doors, Skoda13T14TBody::leafWidth, Skoda13T14TBody::doorTravel);
    const double u = Skoda13T14TBody::singleDoorTravel;
    reach.areas.push_back(metres(1.8 - 0.07, 2.65 + u, 0, 3));
    if (withFrontDoor)
        reach.areas.push_back(metres(27.5 - u, 28.35 + 0.07, 0, 3));
    return reach;
}

DoorReach skoda03T()
{
    DoorReach reach;
    doubleDoors(reach.areas, Skoda03TBrno::doors, Skoda03TBrno::leafWidth, Skoda03TBrno::leafTravel);
    const double u = Skoda03TBrno::singleDoorTravel;
    reach.areas.push_back(metres(2.08 - 0.04, 2.93 + u, 0, 3));
    reach.areas.push_back(metres(17.16 - u, 18.01 + 0.04, 0, 3));
    return reach;
}

DoorReach varioLF2()
{
    DoorReach reach;
    for (const auto &[a, b] : VarioLF2Brno::doors)
        reach.areas.push_back(stretch(a - 0.02, b + 0.02));
    return reach;
}

DoorReach evo2()
{
    DoorReach reach;
    doubleDoors(reach.areas, Evo2Brno::doors, Evo2Brno::leafWidth, Evo2Brno::doorTravel);
    const auto [a, b] = Evo2Brno::singleDoorSpan;
    reach.areas.push_back(stretch(a - 0.03, b + Evo2Brno::singleDoorTravel));
    return reach;
}

DoorReach stadlerNova()
{
    DoorReach reach;
    doubleDoors(reach.areas, StadlerNova::doors, StadlerNova::leafWidth, StadlerNova::doorTravel);
    return reach;
}

// Doors by their centres, each reaching a leaf and its travel either side,
// opened fully.
template<typename Centres>
DoorReach fullyOpened(const Centres &centres, double leaf, double travel)
{
    DoorReach reach;
    doubleDoors(reach.areas, centres, leaf, travel);
    reach.openings = {1.0};
    return reach;
}

// The reach of each family this table covers; none for the others (the
// trains and the 32Tr, whose suites check their doors door by door).
std::optional<DoorReach> doorReach(const QString &family)
{
    using V = TatraT3::Variant;
    const auto is = [&family](const char *id) { return family == QLatin1String(id); };
    if (is("trolley_skoda_solaris_24m"))
        return trolley(TrolleySkodaSolaris24::doors);
    if (is("trolley_sor_tns18"))
        return trolley(TrolleySorTNS18::doors);
    if (is("bus_sor_nb12"))
        return sorNB(BusSorNB12::doors);
    if (is("bus_sor_nb18"))
        return sorNB(BusSorNB18::doors);
    if (is("bus_iveco_streetway_12m"))
        return buses(busStarts(BusIvecoStreetway12::doors, 1.38));
    if (is("bus_iveco_streetway_18m"))
        return buses(busStarts(BusIvecoStreetway18::doors, 1.38));
    if (is("bus_iveco_urbanway_18_hybrid"))
        return buses(busStarts(BusIvecoUrbanway18::doors, 1.40));
    if (is("bus_iveco_crossway_le_128")) {
        return buses(busStarts(std::array{BusIvecoCrosswayLE128::door2}, 1.36)
                     + busStarts(std::array{BusIvecoCrosswayLE128::door1}, 0.96));
    }
    if (is("bus_iveco_crossway_le_145")) {
        return buses(busStarts(std::array{BusIvecoCrosswayLE145::door2}, 1.36)
                     + busStarts(std::array{BusIvecoCrosswayLE145::door1}, 0.96));
    }
    if (is("bus_skoda_ecity_36bb"))
        return buses(busSpans(BusSkoda36BB::doors));
    if (is("bus_sor_ens12"))
        return buses(busSpans(Skoda32Tr::doors));
    if (is("bus_sor_icn95") || is("bus_sor_icn95_brno"))
        return buses(busSpans(std::array{BusSorICN95::doubleDoor, BusSorICN95::frontDoor}));
    if (is("bus_sor_bn12"))
        return buses(busSpans(BusSorBN12::doors));
    if (is("bus_solaris_urbino_89_le"))
        return buses(busSpans(BusSolarisUrbino89::doors));
    if (is("bus_solaris_urbino_105"))
        return buses(busSpans(BusSolarisUrbino105::doors));
    if (is("tram_generic"))
        return fullyOpened(GenericTram::doors, GenericTram::leafWidth, GenericTram::doorTravel);
    if (is("tram_skoda_15t_yellow") || is("tram_skoda_15t_silver"))
        return fullyOpened(Skoda15T::doors, Skoda15T::leafWidth, Skoda15T::leafTravel);
    if (is("tram_variolf2r_brno"))
        return varioLF2();
    if (is("tram_evo2_brno"))
        return evo2();
    if (is("tram_stadler_nova_ostrava"))
        return stadlerNova();
    if (is("tram_skoda_13t_brno"))
        return skoda13T14T(true);
    if (is("tram_skoda_14t"))
        return skoda13T14T(false);
    if (is("tram_skoda_40t_plzen")) {
        DoorReach reach;
        doubleDoors(reach.areas, Skoda40T::doors, Skoda40T::leafWidth, Skoda40T::leafTravel);
        return reach;
    }
    if (is("tram_skoda_52t")) {
        DoorReach reach;
        doubleDoors(reach.areas, Skoda52T::doors, Skoda52T::leafWidth, Skoda52T::leafTravel);
        return reach;
    }
    if (is("tram_skoda_03t_brno"))
        return skoda03T();
    if (is("tram_tatra_kt8") || is("tram_tatra_kt8_brno"))
        return tatraKT8();
    if (is("tram_tatra_t3rp"))
        return tatraT3(V::rp);
    if (is("tram_tatra_t3plf"))
        return tatraT3(V::plf);
    if (is("tram_tatra_t3_classic"))
        return tatraT3(V::classic);
    if (is("tram_t3m2_dvc"))
        return tatraT3(V::dvc);
    if (is("tram_tatra_t3g_brno"))
        return tatraT3(V::brno);
    if (is("tram_tatra_t6a5") || is("tram_tatra_t6a5_brno"))
        return tatraT6A5();
    if (is("tram_historic_tatra_t2r"))
        return tatraT2R();
    // Its door never opens: nothing may change.
    if (is("tram_lubricating_5572"))
        return tatra({});
    return std::nullopt;
}

} // namespace

class TestDoorReach : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void doorsChangeOnlyWithinTheirReach_data();
    void doorsChangeOnlyWithinTheirReach();
};

void TestDoorReach::initTestCase()
{
    QVERIFY(Canvas::Fonts::ensureRegistered());
}

void TestDoorReach::doorsChangeOnlyWithinTheirReach_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("doors");
    QTest::addColumn<std::vector<QRectF>>("reach");
    QTest::addColumn<int>("least");
    for (const ArtTest::FamilyExpectation &expected : ArtTest::familyExpectations) {
        const QString family = QString::fromLatin1(expected.family);
        const std::optional<DoorReach> reach = doorReach(family);
        if (!reach)
            continue;
        for (const double doors : reach->openings) {
            QTest::addRow("%s, doors %g", expected.family, doors)
                << family << doors << reach->areas << (reach->areas.empty() ? 0 : reach->least);
        }
    }
}

void TestDoorReach::doorsChangeOnlyWithinTheirReach()
{
    QFETCH(QString, family);
    QFETCH(double, doors);
    QFETCH(std::vector<QRectF>, reach);
    QFETCH(int, least);
    const ArtTest::PictureArgs closedArgs;
    ArtTest::PictureArgs openArgs;
    openArgs.doors = doors;
    const QImage closed = ArtTest::picture(family, closedArgs);
    QVERIFY(!closed.isNull());
    // The doors' leaves, glass and what they uncover, with 2 pixels of
    // antialiasing around them.
    const std::vector<QRect> areas = ArtTest::pixelsOf(family, reach, closed, closedArgs.scale, 2);
    const QString wrong = ArtTest::changesOnlyWithin(closed, ArtTest::picture(family, openArgs), areas, least);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_MAIN(TestDoorReach)
#include "tst_doorreach.moc"

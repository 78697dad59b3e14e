// Which departures get a vehicle along the dock, which family it is drawn as,
// what is painted on it and what its hover label says; the test vehicles.
// The casting and the picture sizes are the real ones.

#include "RunPlan.h"
#include "TramArt.h"

#include <QTest>

#include <limits>

// Runs the planning functions of RunPlan over tables of departures and compares every field of the
// result that the dock paints or puts in a label. Small builders at the top make departures and
// vehicles, the _data slots store them as rows, and the test slot of the same name fetches each
// row and checks it. Departures go through motionDepartures, which filters and times them, and
// through forDeparture, which picks family, texts, lights and pass-through. The room for a picture
// is passed in as a predicate from fitsRoom, so the tests can make it ample or tight. The types
// declared here must be known to the meta-type system, because test columns store their values by
// type.
Q_DECLARE_METATYPE(Departure)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Every built departure is scheduled for this moment. It is given in UTC, so the results don't
// depend on the time zone of the machine.
const QDateTime nine(QDate(2024, 5, 14), QTime(9, 0), Qt::UTC);
// Typed on purpose: a test row checks that a streamed value has exactly the column's type, so a
// bare std::nullopt would not match an optional column.
const std::optional<QString> none;

// Gives the optional type that the columns need, so that expected texts can be streamed into a row
// directly.
std::optional<QString> text(const char *s)
{
    return QString::fromUtf8(s);
}

// A null line or headsign leaves that field unset, which is not the same as an empty string. The
// departure always gets a scheduled time, so a test for a missing time has to clear it afterwards.
Departure departure(const char *id, std::optional<qint64> routeType, const char *line = "10",
                    const char *headsign = "Sídliště Řepy")
{
    Departure d;
    d.id = QString::fromUtf8(id);
    d.route.type = routeType;
    if (line)
        d.route.shortName = QString::fromUtf8(line);
    if (headsign)
        d.trip.headsign = QString::fromUtf8(headsign);
    d.departureTimestamp.scheduled = nine;
    return d;
}

// Each null argument leaves its field unset, so a row can show what happens when the service
// reports only part of a vehicle.
VehicleInfo vehicle(const char *family, const char *registration = nullptr, const char *id = nullptr,
                    const char *model = nullptr, const char *theme = nullptr)
{
    VehicleInfo v;
    if (family)
        v.vehicleVisualFamily = QString::fromUtf8(family);
    if (registration)
        v.vehicleRegistrationNumber = QString::fromUtf8(registration);
    if (id)
        v.vehicleId = QString::fromUtf8(id);
    if (model)
        v.vehicleProfile = VehicleInfo::Profile{QString::fromUtf8(model)};
    if (theme)
        v.theme = QString::fromUtf8(theme);
    return v;
}

// Takes the departure by value and returns the changed copy, so it can wrap a builder call inside
// a row.
Departure withVehicle(Departure d, const VehicleInfo &v)
{
    d.trip.vehicle = v;
    return d;
}

// Route type 2 with a fixed id and headsign. The line goes to the route while the short name goes
// to the trip, which lets the rows tell which of the two gets painted.
Departure train(const char *line, const char *shortName, const char *trainName, const char *carrier)
{
    Departure d = departure("t1", 2, line, "Praha hl.n.");
    if (shortName)
        d.trip.shortName = QString::fromUtf8(shortName);
    if (trainName)
        d.trip.trainName = QString::fromUtf8(trainName);
    if (carrier)
        d.trip.carrier = Departure::Trip::Carrier{QString::fromUtf8(carrier)};
    return d;
}

// Room for the longest train the table draws.
const VehicleCasting::Fits everythingFits = RunPlan::fitsRoom(10000, 1);

// The width at scale 1 from the real picture sizes. The family may carry a car count after the
// hash, as in metro_m1#3.
double widthOf(const char *family)
{
    return TramArt::size(QString::fromUtf8(family)).width();
}

} // namespace

// Qt Test calls the private slots in the order of declaration and runs the slot with the _data
// suffix first to fill the table for its partner. A renamed test therefore needs its data slot
// renamed as well.
class TestRunPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawable_data();
    void drawable();
    void motionDeparture_data();
    void motionDeparture();
    void motionDeparturesKeepOrder();
    void texts_data();
    void texts();
    void lights_data();
    void lights();
    void passesThrough_data();
    void passesThrough();
    void fitsAtScale_data();
    void fitsAtScale();
    void rotation();
    void testTable_data();
    void testTable();
    void resolveTestFamily_data();
    void resolveTestFamily();
    void christmasSeason_data();
    void christmasSeason();
};

void TestRunPlan::drawable_data()
{
    QTest::addColumn<std::optional<qint64>>("type");
    QTest::addColumn<bool>("drawable");

    // The parameter type turns plain numbers and std::nullopt into the optional that the column
    // expects.
    const auto row = [](const char *name, std::optional<qint64> type, bool drawable) {
        QTest::newRow(name) << type << drawable;
    };
    row("tram", 0, true);
    row("metro", 1, true);
    row("rail", 2, true);
    row("bus", 3, true);
    row("trolleybus", 11, true);
    // Ranges are checked at both ends and just outside: 100 and 199 are drawn, 99 and 200 are not.
    // For trolleybus and tram services only 800 and 900 themselves are accepted here, while 899
    // and 901 are refused.
    row("railway service, first", 100, true);
    row("railway service, last", 199, true);
    row("metro service", 401, true);
    row("underground service", 402, true);
    row("bus service, first", 700, true);
    row("bus service, last", 799, true);
    row("trolleybus service", 800, true);
    row("tram service", 900, true);
    row("ferry", 4, false);
    row("cable car", 5, false);
    row("gondola", 6, false);
    row("funicular", 7, false);
    row("monorail", 12, false);
    row("below railway services", 99, false);
    row("above railway services", 200, false);
    row("urban railway service", 400, false);
    row("above underground", 403, false);
    row("below bus services", 699, false);
    row("above bus services", 899, false);
    row("above tram service", 901, false);
    row("negative", -1, false);
    row("absent", std::nullopt, false);
}

void TestRunPlan::drawable()
{
    QFETCH(std::optional<qint64>, type);
    QFETCH(bool, drawable);

    QCOMPARE(RunPlan::isDrawable(type), drawable);
    Departure d = departure("d1", type);
    // The same answer must come out of the list filter. The departure has a valid time, so only
    // its route type can get it dropped.
    QCOMPARE(RunPlan::motionDepartures({d}).size(), drawable ? 1 : 0);
}

void TestRunPlan::motionDeparture_data()
{
    QTest::addColumn<Departure>("departure");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<std::optional<int>>("delay");

    const QDateTime later = nine.addSecs(150);
    // The same variable is changed from row to row. Streaming stores a copy, so rows already added
    // keep their state, but each later row inherits whatever was not reset.
    Departure d = departure("a", 0);
    QTest::newRow("scheduled only") << d << true << nine << std::optional<int>();

    // The scheduled time stays set, so this row proves that the prediction 150 seconds later takes
    // precedence over it.
    d.departureTimestamp.predicted = later;
    QTest::newRow("predicted wins") << d << true << later << std::optional<int>();

    d = departure("a", 3);
    d.departureTimestamp = {};
    QTest::newRow("no time") << d << false << QDateTime() << std::optional<int>();

    // A timestamp that is present but invalid counts as no time, so the departure is dropped just
    // like the one above.
    d.departureTimestamp.predicted = QDateTime();
    QTest::newRow("invalid time") << d << false << QDateTime() << std::optional<int>();

    d = departure("a", 5);
    QTest::newRow("cable car with a time") << d << false << QDateTime() << std::optional<int>();

    d = departure("a", 0);
    d.delay = Departure::Delay{true, 4};
    QTest::newRow("delay reported") << d << true << nine << std::optional<int>(4);

    // A delay without minutes must stay absent. Turning it into 0 would make it look the same as
    // the on-time row below.
    d.delay = Departure::Delay{true, std::nullopt};
    QTest::newRow("delay without minutes") << d << true << nine << std::optional<int>();

    d.delay = Departure::Delay{true, 0};
    QTest::newRow("on time") << d << true << nine << std::optional<int>(0);

    // The minutes are 64-bit in the departure but int in the motion list. The value has to be
    // clamped to 2147483647; plain narrowing would keep the low 32 bits and give -1.
    d.delay = Departure::Delay{true, std::numeric_limits<qint64>::max()};
    QTest::newRow("huge delay saturates") << d << true << nine << std::optional<int>(std::numeric_limits<int>::max());

    // The lower end clamps to the smallest int, where plain narrowing would give 0, the same as on
    // time.
    d.delay = Departure::Delay{true, std::numeric_limits<qint64>::min()};
    QTest::newRow("huge negative delay saturates")
        << d << true << nine << std::optional<int>(std::numeric_limits<int>::min());
}

void TestRunPlan::motionDeparture()
{
    QFETCH(Departure, departure);
    QFETCH(bool, kept);
    QFETCH(QDateTime, time);
    QFETCH(std::optional<int>, delay);

    const QList<VehicleMotion::Departure> list = RunPlan::motionDepartures({departure});
    // For dropped departures the time and delay columns are only fillers, so the test ends before
    // they are compared.
    if (!kept) {
        QVERIFY(list.isEmpty());
        return;
    }
    QCOMPARE(list, (QList<VehicleMotion::Departure>{{departure.id, time, delay}}));
}

void TestRunPlan::motionDeparturesKeepOrder()
{
    Departure cableCar = departure("cable", 5);
    Departure untimed = departure("untimed", 0);
    untimed.departureTimestamp = {};
    // The ids are out of alphabetical order and the kept departures share one time. The input c,
    // cable, a, untimed, b must give c, a, b, so sorting by id would fail here, as would keeping
    // either dropped entry.
    const QList<VehicleMotion::Departure> list =
        RunPlan::motionDepartures({departure("c", 3), cableCar, departure("a", 0), untimed, departure("b", 2)});

    QStringList ids;
    for (const VehicleMotion::Departure &d : list)
        ids.append(d.id);
    QCOMPARE(ids, (QStringList{"c", "a", "b"}));
}

// The expected car counts such as #5 and #7 hold because the test passes a predicate with room for
// everything; a tighter one could give shorter trains.
void TestRunPlan::texts_data()
{
    QTest::addColumn<Departure>("departure");
    QTest::addColumn<std::optional<QString>>("locality");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::optional<QString>>("model");
    QTest::addColumn<std::optional<QString>>("fleet");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");

    const std::optional<QString> praha = text("Praha");
    // Metro and trains take nothing from the service's vehicle.
    const VehicleInfo knownBus = vehicle("bus_sor_nb18", "4210", "v-4210", "NB 18 City", "christmas");

    // The departure carries a complete bus, yet the plan is not marked as known and has no fleet
    // number: the line decides the metro picture.
    QTest::newRow("metro C in Prague") << withVehicle(departure("m1", 1, "C", "Háje"), knownBus) << praha
                                       << "metro_m1#5" << false << "C" << text("M1") << none << "C  Háje"
                                       << "M1";
    QTest::newRow("metro A in Prague") << departure("m2", 1, "A", "Depo Hostivař") << praha << "metro_8171m#5" << false
                                       << "A" << text("81-71M") << none << "A  Depo Hostivař"
                                       << "81-71M";
    // The line still picks the picture outside Prague, but the model is withheld. Only the drawing
    // is borrowed, so the label must not claim that this type runs there.
    QTest::newRow("metro elsewhere") << departure("m3", 401, "C", "Háje") << text("Brno") << "metro_m1#5" << false
                                     << "C" << none << none << "C  Háje"
                                     << "";
    // A missing locality is treated like another city: the picture is kept and no model is named.
    QTest::newRow("metro, no locality") << departure("m4", 1, "B", "Zličín") << none << "metro_8171m#5" << false << "B"
                                        << none << none << "B  Zličín"
                                        << "";
    // Letter case is ignored when the picture and model are chosen, but the painted line and the
    // title keep the text as it was received.
    QTest::newRow("metro c in lower case names the M1 it draws")
        << departure("m5", 1, "c", "Háje") << praha << "metro_m1#5" << false << "c" << text("M1") << none << "c  Háje"
        << "M1";

    // The short name replaces the line both on the train and in the title, so R8 appears nowhere.
    // The vehicle is ignored as for the metro.
    QTest::newRow("train: short name painted, train name in the label")
        << withVehicle(train("R8", "RJ 1013", "RegioJet", "RegioJet a.s."), knownBus) << praha << "train_regiojet#7"
        << false << "RJ 1013" << text("RegioJet") << none << "RJ 1013  Praha hl.n."
        << "RegioJet";
    QTest::newRow("train without short name paints the line")
        << train("S9", nullptr, nullptr, nullptr) << praha << "train_cityelefant#7" << false << "S9" << none << none
        << "S9  Praha hl.n."
        << "";

    // Both numbers are given, and the registration number wins over the vehicle id. Model and
    // number are joined with a middle dot in the detail.
    QTest::newRow("known bus: registration number")
        << withVehicle(departure("b1", 3, "136", "Sídliště Čakovice"),
                       vehicle("bus_sor_nb18", "4210", "v-7", "NB 18 City"))
        << praha << "bus_sor_nb18" << true << "136" << text("NB 18 City") << text("4210") << "136  Sídliště Čakovice"
        << "NB 18 City · 4210";
    // The vehicle id is only the fallback, used when there is no registration number.
    QTest::newRow("known bus: vehicle id without registration")
        << withVehicle(departure("b2", 3, "136", "Sídliště Čakovice"),
                       vehicle("bus_sor_nb18", nullptr, "v-7", "NB 18 City"))
        << praha << "bus_sor_nb18" << true << "136" << text("NB 18 City") << text("v-7") << "136  Sídliště Čakovice"
        << "NB 18 City · v-7";
    // With just one of the two parts present, the detail is that part alone, without a separator.
    QTest::newRow("known trolleybus without a model")
        << withVehicle(departure("y1", 11, "58", "Palmovka"), vehicle("trolleybus_skoda_32tr", "3601")) << praha
        << "trolleybus_skoda_32tr" << true << "58" << none << text("3601") << "58  Palmovka"
        << "3601";
    QTest::newRow("known tram without number or model")
        << withVehicle(departure("k1", 0, "22", "Bílá Hora"), vehicle("tram_tatra_t3rp")) << praha << "tram_tatra_t3rp"
        << true << "22" << none << none << "22  Bílá Hora"
        << "";
    // The absent route type would be dropped by motionDepartures, but forDeparture does not
    // filter. It accepts the tram that the vehicle names and treats it as known.
    QTest::newRow("other route type runs as a tram")
        << withVehicle(departure("o1", std::nullopt, "X", "Smíchov"), vehicle("tram_skoda_14t", "9135")) << praha
        << "tram_skoda_14t" << true << "X" << none << text("9135") << "X  Smíchov"
        << "9135";

    // Must equal the departure id in the next row, because the guess is derived from that id. The
    // expected family is computed with the same function, so the row checks the seed and not one
    // particular result.
    const QString seed = QStringLiteral("g1");
    QTest::newRow("generic family: guessed, nothing of the vehicle")
        << withVehicle(departure("g1", 0, "9", "Spojovací"), vehicle("tram_generic", "8000", "v", "T3")) << praha
        << VehicleCasting::guessedFamily(seed) << false << "9" << none << none << "9  Spojovací"
        << "";
    QTest::newRow("unknown bus: stand-in, nothing of the vehicle")
        << withVehicle(departure("u1", 3, "136", "Sídliště Čakovice"), vehicle(nullptr, "4210", "v-7", "NB 18"))
        << praha << "bus_sor_nb12" << false << "136" << none << none << "136  Sídliště Čakovice"
        << "";
    // The city's family is dereferenced directly, so this row relies on the art table having an
    // entry for Brno.
    QTest::newRow("unknown tram in Brno: the city's tram")
        << departure("u2", 0, "1", "Ečerova") << text("Brno") << *TramArt::cityFamily(u"Brno") << false << "1" << none
        << none << "1  Ečerova"
        << "";
    // With no line the title has no leading gap: the two spaces appear only between a line and a
    // headsign.
    QTest::newRow("no line: headsign alone")
        << withVehicle(departure("n1", 0, nullptr, "Vozovna"), vehicle("tram_tatra_t3rp", "8538")) << praha
        << "tram_tatra_t3rp" << true << "" << none << text("8538") << "Vozovna"
        << "8538";
}

void TestRunPlan::texts()
{
    QFETCH(Departure, departure);
    QFETCH(std::optional<QString>, locality);
    QFETCH(QString, family);
    QFETCH(bool, known);
    QFETCH(QString, line);
    QFETCH(std::optional<QString>, model);
    QFETCH(std::optional<QString>, fleet);
    QFETCH(QString, title);
    QFETCH(QString, detail);

    const RunPlan::Plan plan = RunPlan::forDeparture(departure, locality, everythingFits);
    QCOMPARE(plan.family, family);
    QCOMPARE(plan.isKnown, known);
    QCOMPARE(plan.line, line);
    // The headsign needs no column of its own, since it must pass through unchanged, with an
    // absent one becoming an empty string.
    QCOMPARE(plan.headsign, departure.trip.headsign.value_or(QString()));
    QCOMPARE(plan.model, model);
    QCOMPARE(plan.fleet, fleet);
    QCOMPARE(plan.title, title);
    QCOMPARE(plan.detail, detail);
}

void TestRunPlan::lights_data()
{
    QTest::addColumn<Departure>("departure");
    QTest::addColumn<bool>("lights");

    // Sets a registration number as well, so that in the rows without lights the reason is the
    // family, the route type or the theme.
    const auto themed = [](const char *family, const char *theme) {
        return vehicle(family, "1", nullptr, nullptr, theme);
    };
    QTest::newRow("known tram, christmas")
        << withVehicle(departure("a", 0), themed("tram_skoda_15t_yellow", "christmas")) << true;
    QTest::newRow("known bus, christmas")
        << withVehicle(departure("a", 3), themed("bus_sor_nb12", "christmas")) << true;
    QTest::newRow("known trolleybus, christmas")
        << withVehicle(departure("a", 800), themed("trolleybus_skoda_32tr", "christmas")) << true;
    QTest::newRow("known tram, no theme")
        << withVehicle(departure("a", 0), themed("tram_skoda_15t_yellow", nullptr)) << false;
    QTest::newRow("known tram, other theme")
        << withVehicle(departure("a", 0), themed("tram_skoda_15t_yellow", "easter")) << false;
    // The theme is compared with its letter case, unlike the metro line, so a capital C is enough
    // to leave the lights off.
    QTest::newRow("theme in other letter case")
        << withVehicle(departure("a", 0), themed("tram_skoda_15t_yellow", "Christmas")) << false;
    // The family only has to contain the generic part to count as unknown; it need not end there.
    // No lights are put on a guessed vehicle.
    QTest::newRow("generic family, christmas")
        << withVehicle(departure("a", 0), themed("tram_generic_x", "christmas")) << false;
    QTest::newRow("no family, christmas") << withVehicle(departure("a", 3), themed(nullptr, "christmas")) << false;
    // Metro and trains ignore the vehicle altogether, so its theme has no effect even when its
    // family fits the route type.
    QTest::newRow("metro, christmas") << withVehicle(departure("a", 1, "C"), themed("metro_m1", "christmas")) << false;
    QTest::newRow("train, christmas") << withVehicle(departure("a", 2, "S9"), themed("train_regiojet", "christmas"))
                                      << false;
}

void TestRunPlan::lights()
{
    QFETCH(Departure, departure);
    QFETCH(bool, lights);

    QCOMPARE(RunPlan::forDeparture(departure, text("Praha"), everythingFits).christmasLights, lights);
}

void TestRunPlan::passesThrough_data()
{
    QTest::addColumn<Departure>("departure");
    QTest::addColumn<bool>("passes");

    QTest::newRow("works tram") << withVehicle(departure("a", 0), vehicle("tram_lubricating_5572")) << true;
    // The lubricating part of the name is not enough: a generic family is not accepted as the real
    // vehicle, so this departure stops like any other.
    QTest::newRow("works tram, generic stand-in")
        << withVehicle(departure("a", 0), vehicle("tram_lubricating_generic")) << false;
    QTest::newRow("ordinary tram") << withVehicle(departure("a", 0), vehicle("tram_skoda_52t")) << false;
    QTest::newRow("unknown tram") << departure("a", 0) << false;
}

void TestRunPlan::passesThrough()
{
    QFETCH(Departure, departure);
    QFETCH(bool, passes);

    QCOMPARE(RunPlan::forDeparture(departure, text("Praha"), everythingFits).passesThrough, passes);
}

void TestRunPlan::fitsAtScale_data()
{
    QTest::addColumn<double>("room");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("fits");

    // Taken from the picture table instead of a fixed number, so the limits below stay right when
    // a picture is resized.
    const double tram = widthOf("tram_skoda_14t");
    // The limit is inclusive: a room exactly as wide as the picture is enough.
    QTest::newRow("exactly the width") << tram << 1.0 << true;
    QTest::newRow("a little less") << tram - 0.01 << 1.0 << false;
    // The scale enlarges the picture but not the room, so a width that was just enough at 1.0 is
    // too small at 1.7.
    QTest::newRow("full-screen scale needs more room") << tram << 1.7 << false;
    QTest::newRow("full-screen scale, room enough") << tram * 1.7 << 1.7 << true;
    QTest::newRow("negative room") << -1.0 << 1.0 << false;
    // Comparisons with NaN are false, so the check has to be written as "the width is within the
    // room". The negated form, "not wider than the room", would let the picture fit.
    QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << 1.0 << false;
}

void TestRunPlan::fitsAtScale()
{
    QFETCH(double, room);
    QFETCH(double, scale);
    QFETCH(bool, fits);

    // fitsRoom returns a predicate bound to the room and scale; the family is passed only in this
    // second call.
    QCOMPARE(RunPlan::fitsRoom(room, scale)(QStringLiteral("tram_skoda_14t")), fits);
}

void TestRunPlan::rotation()
{
    const QStringList &parade = RunPlan::parade();
    QCOMPARE(parade.first(), QStringLiteral("tram_skoda_15t_yellow"));
    QCOMPARE(parade.last(), QStringLiteral("train_regiopanter"));
    // The 26th rotation vehicle is the first again.
    QCOMPARE(parade.at(25 % parade.size()), parade.first());
    // With 25 entries, 24 % 25 is 24, the last one, and 25 % 25 wraps to 0. One more entry would
    // give 25 % 26 = 25 and break both checks, so adding a vehicle to the rotation means changing
    // these numbers.
    QCOMPARE(parade.at(24 % parade.size()), QStringLiteral("train_regiopanter"));

    // Every family of the rotation is drawn by the family table.
    for (const QString &family : parade) {
        const QString resolved = RunPlan::resolveTestFamily(family, everythingFits);
        // Resolving may append a car count, so only the part before the hash is compared. The
        // table need not list the same count that was resolved here.
        const QString base = resolved.section(u'#', 0, 0);
        const bool inTable = std::any_of(TramArt::allFamilies().begin(), TramArt::allFamilies().end(),
                                         [&](const QString &f) { return f.section(u'#', 0, 0) == base; });
        // Names the failing family in the message, since the loop covers the whole rotation in a
        // single test.
        QVERIFY2(inTable, qPrintable(family));
    }
}

void TestRunPlan::testTable_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<std::optional<QString>>("fleet");
    QTest::addColumn<std::optional<QString>>("model");

    // The family serves as the row name too, so a failure shows directly which entry is wrong.
    const auto row = [](const char *family, std::optional<QString> fleet, std::optional<QString> model) {
        QTest::newRow(family) << QString::fromUtf8(family) << fleet << model;
    };
    row("tram_skoda_15t_yellow", text("9372"), text("15T4"));
    row("tram_skoda_52t", text("9503"), text("52T"));
    row("tram_tatra_t3rp", text("8538"), text("T3R.P"));
    row("tram_tatra_kt8", text("9067"), text("KT8D5.RN2P"));
    row("tram_skoda_14t", text("9135"), text("14T"));
    row("tram_skoda_15t_silver", text("9243"), text("15T"));
    row("tram_tatra_t3plf", text("8271"), text("T3R.PLF"));
    // Families without an entry give absent values, not empty texts. That holds for buses, works
    // trams and families with a car count alike.
    row("bus_sor_nb12", none, none);
    row("tram_lubricating_5572", none, none);
    row("metro_m1#5", none, none);
    row("train_regiojet#1", none, none);
    row("", none, none);
}

void TestRunPlan::testTable()
{
    QFETCH(QString, family);
    QFETCH(std::optional<QString>, fleet);
    QFETCH(std::optional<QString>, model);

    QCOMPARE(RunPlan::testFleet(family), fleet);
    QCOMPARE(RunPlan::testModel(family), model);
}

void TestRunPlan::resolveTestFamily_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("room");
    QTest::addColumn<QString>("resolved");

    // One unit less than a single RegioJet car needs, so that even the shortest version fails to
    // fit.
    const double narrow = widthOf("train_regiojet#1") - 1;
    QTest::newRow("metro_m1 takes line C") << "metro_m1" << 10000.0 << "metro_m1#5";
    QTest::newRow("metro_8171m takes line A") << "metro_8171m" << 10000.0 << "metro_8171m#5";
    // The room is exactly three cars wide, so five are too many and the count drops to the longest
    // train that still fits.
    QTest::newRow("metro_m1, three cars fit") << "metro_m1" << widthOf("metro_m1#3") << "metro_m1#3";
    // A result is returned even with no room at all: the metro stops shrinking at two cars. The
    // caller gets a family to draw but no promise that it fits.
    QTest::newRow("metro, nothing fits") << "metro_8171m" << 0.0 << "metro_8171m#2";
    QTest::newRow("regiojet, everything fits") << "train_regiojet" << 10000.0 << "train_regiojet#7";
    QTest::newRow("regiojet, three cars fit") << "train_regiojet" << widthOf("train_regiojet#3") << "train_regiojet#3";
    // The RegioJet goes down to a single car, so its smallest count differs from that of the metro
    // and the Pendolino.
    QTest::newRow("regiojet, not even one car fits") << "train_regiojet" << narrow << "train_regiojet#1";
    QTest::newRow("cd express, nothing fits") << "train_cd_express" << 0.0 << "train_cd_express#1";
    QTest::newRow("pendolino, nothing fits") << "train_pendolino" << narrow << "train_pendolino#2";
    // Room for exactly one car still gives two, because the lower limit of the Pendolino outranks
    // the room.
    QTest::newRow("pendolino, one car's room")
        << "train_pendolino" << widthOf("train_pendolino#1") << "train_pendolino#2";
    QTest::newRow("pendolino, everything fits") << "train_pendolino" << 10000.0 << "train_pendolino#7";
    // A family without a car count has nothing to shorten, so it comes back unchanged even when
    // the room is 0.
    QTest::newRow("tram stays as it is") << "tram_skoda_14t" << 0.0 << "tram_skoda_14t";
    QTest::newRow("bus stays as it is") << "bus_sor_nb12" << 10000.0 << "bus_sor_nb12";
}

void TestRunPlan::resolveTestFamily()
{
    QFETCH(QString, family);
    QFETCH(double, room);
    QFETCH(QString, resolved);

    QCOMPARE(RunPlan::resolveTestFamily(family, RunPlan::fitsRoom(room, 1)), resolved);
}

// The season runs from 29 November to 6 January, both included. It crosses the turn of the year,
// so the rows check each end and both sides of New Year.
void TestRunPlan::christmasSeason_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("season");

    QTest::newRow("28 November") << QDate(2024, 11, 28) << false;
    QTest::newRow("29 November") << QDate(2024, 11, 29) << true;
    QTest::newRow("30 November") << QDate(2024, 11, 30) << true;
    QTest::newRow("1 December") << QDate(2024, 12, 1) << true;
    QTest::newRow("15 December") << QDate(2024, 12, 15) << true;
    QTest::newRow("31 December") << QDate(2024, 12, 31) << true;
    QTest::newRow("1 January") << QDate(2025, 1, 1) << true;
    QTest::newRow("6 January") << QDate(2025, 1, 6) << true;
    QTest::newRow("7 January") << QDate(2025, 1, 7) << false;
    // Late days of January and October are tested because a check of the day number alone, 29 or
    // later, would wrongly accept them.
    QTest::newRow("31 January") << QDate(2025, 1, 31) << false;
    QTest::newRow("a summer day") << QDate(2024, 7, 15) << false;
    QTest::newRow("29 October") << QDate(2024, 10, 29) << false;
    // A default QDate is invalid and must be answered with false.
    QTest::newRow("no date") << QDate() << false;
}

void TestRunPlan::christmasSeason()
{
    QFETCH(QDate, date);
    QFETCH(bool, season);

    QCOMPARE(RunPlan::isChristmasSeason(date), season);
}

// Starts the tests with a QCoreApplication and no GUI, so nothing called here may need a window
// system. The moc file is included below because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestRunPlan)
#include "tst_runplan.moc"

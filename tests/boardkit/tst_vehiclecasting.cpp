#include "VehicleCasting.h"

#include <QStringList>
#include <QTest>

#include <optional>

using VehicleCasting::Mode;

// Qt Test carries column values in QVariant, so a type of one's own needs this declaration before
// addColumn and QFETCH can use it. It has to stand at global scope.
Q_DECLARE_METATYPE(VehicleCasting::Mode)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Differs from 0: with 0 a callback exists and refuses every length from one car up, with -1 there
// is no callback to ask.
constexpr int noCallback = -1;

// A fits answer that takes every identifier whose asked car count is at most
// maxCars, recording what it was asked. noCallback leaves the callback empty.
VehicleCasting::Fits fitsUpTo(int maxCars, QStringList *asked = nullptr)
{
    if (maxCars == noCallback)
        return {};
    // The pointer is captured, not the list, so the caller's list must outlive the returned
    // callback.
    return [maxCars, asked](const QString &family) {
        if (asked)
            asked->append(family);
        // The count is what follows the first "#": "metro_m1#4" gives 4, which fits maxCars 4 but
        // not 3. An identifier without "#" gives an empty section, which toInt() turns into 0, so
        // it would fit any maxCars from 0 up.
        return family.section(u'#', 1).toInt() <= maxCars;
    };
}

const std::optional<QString> none;

// text("") is a present but empty string, which is not the same input as none; the rows use both.
std::optional<QString> text(const char *value)
{
    return QString::fromUtf8(value);
}

} // namespace

// Qt Test pairs a slot with its table by name: choice() runs once per row of choice_data(), and so
// on. Renaming one without the other would leave the test without its columns.
class TestVehicleCasting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
    void lengthsAreAskedLongestFirst_data();
    void lengthsAreAskedLongestFirst();
    void trainFamily_data();
    void trainFamily();
    void guessedFamily_data();
    void guessedFamily();
};

// The columns must be declared in the order and with the types that the row lambda below streams,
// since Qt Test matches the values to them by position.
void TestVehicleCasting::choice_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<std::optional<QString>>("known");
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::optional<QString>>("locality");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<bool>("varies");
    QTest::addColumn<QString>("trainName");
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<int>("maxCars");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("isKnown");

    // Takes plain literals and decodes them as UTF-8, so carriers such as "České dráhy" arrive
    // intact. Only known and locality are optionals, because there absent and empty can be told
    // apart.
    const auto row = [](const char *name, Mode mode, std::optional<QString> known, const char *line,
                        std::optional<QString> locality, const char *seed, bool varies, const char *trainName,
                        const char *carrier, int maxCars, const char *family, bool isKnown) {
        QTest::newRow(name) << mode << known << QString::fromUtf8(line) << locality << QString::fromUtf8(seed) << varies
                            << QString::fromUtf8(trainName) << QString::fromUtf8(carrier) << maxCars
                            << QString::fromUtf8(family) << isKnown;
    };

    // Trams: the service's family, then a city default outside Prague, then a guess.
    row("tram known", Mode::tram, text("tram_tatra_kt8"), "22", text("Praha"), "a", true, "", "", 9, "tram_tatra_kt8",
        true);
    row("tram known, not in the table, kept unchanged", Mode::tram, text("tram_unheard_of"), "22", none, "a", false, "",
        "", 9, "tram_unheard_of", true);
    row("tram known beats the city default", Mode::tram, text("tram_tatra_t3rp"), "1", text("Brno"), "", false, "", "",
        9, "tram_tatra_t3rp", true);
    // A generic family counts as no answer: the choice goes on to the guess and isKnown turns
    // false. The next row shows that "generic" counts anywhere in the identifier, not just at its
    // end.
    row("tram known generic is none", Mode::tram, text("tram_generic"), "22", none, "", false, "", "", 9,
        "tram_skoda_15t_yellow", false);
    row("tram known containing generic is none", Mode::tram, text("x_generic_brno"), "4", text("Brno"), "", true, "",
        "", 9, "tram_skoda_13t_brno", false);
    row("tram known empty is none", Mode::tram, text(""), "22", none, "", false, "", "", 9, "tram_skoda_15t_yellow",
        false);
    // The seed "0" would guess tram_tatra_t3plf, so this row also shows that the city default
    // comes before the guess.
    row("tram Brno default", Mode::tram, none, "4", text("Brno"), "0", true, "", "", 9, "tram_skoda_13t_brno", false);
    // A district written after the city's name still gets the city's default. "Brněnec" below is
    // the counterpart: it resembles Brno but gets no default.
    row("tram Ostrava district default", Mode::tram, none, "4", text("Ostrava-Poruba"), "0", false, "", "", 9,
        "tram_stadler_nova_ostrava", false);
    row("tram Plzeň default", Mode::tram, none, "4", text("Plzeň"), "0", true, "", "", 9, "tram_skoda_40t_plzen",
        false);
    // Seed "1" falls on place 8 of the fleet, tram_skoda_52t. The next row keeps the seed and
    // turns variety off, which gives tram_skoda_15t_yellow whatever the seed.
    row("tram Praha is guessed", Mode::tram, none, "22", text("Praha"), "1", true, "", "", 9, "tram_skoda_52t", false);
    row("tram Praha without variety", Mode::tram, none, "22", text("Praha"), "1", false, "", "", 9,
        "tram_skoda_15t_yellow", false);
    row("tram without locality, empty seed", Mode::tram, none, "22", none, "", true, "", "", 9, "tram_tatra_kt8",
        false);
    row("tram in a city without default", Mode::tram, none, "3", text("Brněnec"), "0", false, "", "", 9,
        "tram_skoda_15t_yellow", false);

    row("bus known", Mode::bus, text("bus_sor_nb18"), "136", none, "", true, "", "", 9, "bus_sor_nb18", true);
    // Unlike trams, an unknown bus takes one fixed family: neither the locality Brno, nor the
    // seed, nor variety changes it.
    row("bus unknown", Mode::bus, none, "136", text("Brno"), "x", true, "", "", 9, "bus_sor_nb12", false);
    row("bus known generic", Mode::bus, text("bus_generic"), "136", none, "", true, "", "", 9, "bus_sor_nb12", false);
    row("trolleybus known", Mode::trolleybus, text("trolley_sor_tns18"), "58", none, "", true, "", "", 9,
        "trolley_sor_tns18", true);
    row("trolleybus unknown", Mode::trolleybus, text(""), "58", none, "", true, "", "", 9, "trolleybus_skoda_32tr",
        false);

    // Metro and trains ignore the service's family and take the longest that fits.
    row("metro C, everything fits", Mode::metro, none, "C", none, "", true, "", "", 9, "metro_m1#5", false);
    row("metro c lower case", Mode::metro, none, "c", none, "", true, "", "", 4, "metro_m1#4", false);
    row("metro A", Mode::metro, none, "A", none, "", true, "", "", 3, "metro_8171m#3", false);
    // When every length is refused the shortest one is still returned, here two cars, so the
    // caller gets a family even if it does not fit.
    row("metro nothing fits", Mode::metro, none, "B", none, "", true, "", "", 0, "metro_8171m#2", false);
    // Without a callback nothing can be shown to fit, so the result is the shortest length and not
    // the longest.
    row("metro without callback", Mode::metro, none, "C", none, "", true, "", "", noCallback, "metro_m1#2", false);
    row("metro known family ignored", Mode::metro, text("metro_8171m#5"), "C", none, "", true, "", "", 9, "metro_m1#5",
        false);
    row("metro CC is not C", Mode::metro, none, "CC", none, "", true, "", "", 9, "metro_8171m#5", false);

    row("train regiojet, everything fits", Mode::train, none, "R8", none, "", true, "RJ 1013", "RegioJet", 99,
        "train_regiojet#7", false);
    row("train regiojet, three fit", Mode::train, none, "R8", none, "", true, "RJ 1013", "RegioJet", 3,
        "train_regiojet#3", false);
    // The shortest length depends on the family: one car for train_regiojet and train_cd_express,
    // two for train_pendolino and train_leoexpress in the rows below.
    row("train regiojet, nothing fits", Mode::train, none, "R8", none, "", true, "RJ 1013", "RegioJet", 0,
        "train_regiojet#1", false);
    row("train cd express, nothing fits", Mode::train, none, "R10", none, "", true, "Ex 571", "České dráhy", 0,
        "train_cd_express#1", false);
    row("train pendolino, nothing fits", Mode::train, none, "", none, "", true, "SC 512", "České dráhy", 0,
        "train_pendolino#2", false);
    row("train without callback", Mode::train, none, "", none, "", true, "LE 1354", "", noCallback,
        "train_leoexpress#2", false);
    row("train regional regiojet", Mode::train, none, "R23", none, "", true, "Os 2841", "RegioJet a.s.", 2,
        "train_regiopanter#2", false);
    row("train on an S route", Mode::train, none, "S7", none, "", true, "Os 9312", "České dráhy", 3,
        "train_cityelefant#3", false);
    // With name, route and carrier all empty the family falls back to train_cd_express, and
    // maxCars 5 sets the length. Neither the family nor the count of the known "train_pendolino#3"
    // survives.
    row("train known family ignored", Mode::train, text("train_pendolino#3"), "", none, "", true, "", "", 5,
        "train_cd_express#5", false);
}

void TestVehicleCasting::choice()
{
    QFETCH(Mode, mode);
    QFETCH(std::optional<QString>, known);
    QFETCH(QString, line);
    QFETCH(std::optional<QString>, locality);
    QFETCH(QString, seed);
    QFETCH(bool, varies);
    QFETCH(QString, trainName);
    QFETCH(QString, carrier);
    QFETCH(int, maxCars);
    QFETCH(QString, family);
    QFETCH(bool, isKnown);

    // Designated initialisers must follow the order in which the members are declared, so
    // reordering the fields of the struct breaks this call.
    const VehicleCasting::Choice result = VehicleCasting::choice({
        .mode = mode,
        .knownFamily = known,
        .line = line,
        .locality = locality,
        .seed = seed,
        .variesUnknown = varies,
        .trainName = trainName,
        .carrier = carrier,
        .fits = fitsUpTo(maxCars),
    });
    QCOMPARE(result.family, family);
    QCOMPARE(result.isKnown, isKnown);
}

// The asked column holds the complete sequence of questions, so a skipped, repeated or extra
// question fails as much as a wrong order.
void TestVehicleCasting::lengthsAreAskedLongestFirst_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("trainName");
    QTest::addColumn<int>("maxCars");
    QTest::addColumn<QStringList>("asked");

    // Five cars are refused and four accepted, and the search must end there: three and two are
    // not asked about.
    QTest::newRow("metro stops at the first fit") << Mode::metro << "C"
                                                  << "" << 4 << QStringList{"metro_m1#5", "metro_m1#4"};
    // Two cars would be the answer even when refused, yet the callback is still asked about them.
    QTest::newRow("metro asks about two as well")
        << Mode::metro << "A"
        << "" << 0 << QStringList{"metro_8171m#5", "metro_8171m#4", "metro_8171m#3", "metro_8171m#2"};
    QTest::newRow("regiojet down to one")
        << Mode::train << ""
        << "RJ 1" << 0 << QStringList{"train_regiojet#7", "train_regiojet#6", "train_regiojet#5", "train_regiojet#4",
                                      "train_regiojet#3", "train_regiojet#2", "train_regiojet#1"};
    QTest::newRow("pendolino down to two")
        << Mode::train << ""
        << "SC 1" << 0 << QStringList{"train_pendolino#7", "train_pendolino#6", "train_pendolino#5",
                                      "train_pendolino#4", "train_pendolino#3", "train_pendolino#2"};
}

void TestVehicleCasting::lengthsAreAskedLongestFirst()
{
    QFETCH(Mode, mode);
    QFETCH(QString, line);
    QFETCH(QString, trainName);
    QFETCH(int, maxCars);
    QFETCH(QStringList, asked);

    QStringList seen;
    // The returned choice is dropped, as only the recorded questions matter here. The callback
    // writes into seen during the call.
    VehicleCasting::choice({.mode = mode, .line = line, .trainName = trainName, .fits = fitsUpTo(maxCars, &seen)});
    QCOMPARE(seen, asked);
}

// Many rows set two rules against each other, so together they fix the order in which the rules
// apply. The expected families have no "#" and count, which choice() adds.
void TestVehicleCasting::trainFamily_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("family");

    const auto row = [](const char *tag, const char *name, const char *route, const char *carrier, const char *family) {
        QTest::newRow(tag) << QString::fromUtf8(name) << QString::fromUtf8(route) << QString::fromUtf8(carrier)
                           << QString::fromUtf8(family);
    };

    row("LE prefix", "LE 1354", "", "", "train_leoexpress");
    row("Leo Express carrier", "Ex 1", "", "Leo Express s.r.o.", "train_leoexpress");
    // Leo Express comes first, even against an RJ name; the next row shows RJ holding against
    // another carrier.
    row("Leo Express carrier beats RJ", "RJ 1013", "", "LEO EXPRESS", "train_leoexpress");
    row("RJ whatever the carrier", "RJ 1013", "", "České dráhy", "train_regiojet");
    row("RJ without space", "RJ1013", "", "", "train_regiojet");
    // The RegioJet carrier splits by kind of train: Os and Sp become train_regiopanter, while
    // others such as R, SC or rj become train_regiojet.
    row("Os with RegioJet in any case", "Os 2841", "", "REGIOJET", "train_regiopanter");
    row("Sp with RegioJet", "Sp 1840", "", "regiojet a.s.", "train_regiopanter");
    row("fast train with RegioJet", "R 1", "", "RegioJet", "train_regiojet");
    row("RegioJet beats SC", "SC 512", "", "RegioJet", "train_regiojet");
    row("SC", "SC 512", "", "", "train_pendolino");
    // The letters of the name are case-sensitive, so "sc" falls through to the default and "rj" is
    // a different kind from "RJ". Carriers are matched in any case.
    row("sc is not SC", "sc 512", "", "", "train_cd_express");
    row("lower-case rj", "rj 72", "", "ÖBB", "train_comfortjet");
    row("lower-case rj with RegioJet", "rj 72", "", "RegioJet", "train_regiojet");
    row("lower-case rj with Leo Express", "rj 72", "", "Leo Express", "train_leoexpress");
    row("RJX", "RJX 1", "", "", "train_comfortjet");
    row("S route beats regional", "Os 9312", "S7", "České dráhy", "train_cityelefant");
    row("s route upper-cased", "", "s49", "", "train_cityelefant");
    // An S route needs a digit after the S: "S7" and "s49" count, while "S" and "SX1" do not.
    row("S alone", "", "S", "", "train_cd_express");
    row("S then a letter", "", "SX1", "", "train_cd_express");
    row("regional", "Os 2841", "R10", "", "train_regiopanter");
    row("regional without space", "Sp1840", "", "", "train_regiopanter");
    // The whole run of leading letters is compared, here "Osobní", so a name that merely begins
    // with "Os" is not regional.
    row("longer letter run is not Os", "Osobní 1", "", "", "train_cd_express");
    row("name starting with a digit", "123 RJ", "", "", "train_cd_express");
    // U+0301 is a combining accent that belongs to the J before it, so the name does not begin
    // with a plain "RJ".
    row("mark on a letter is not RJ", "RJ\u0301 1", "", "", "train_cd_express");
    row("nothing known", "", "", "", "train_cd_express");
}

void TestVehicleCasting::trainFamily()
{
    QFETCH(QString, name);
    QFETCH(QString, route);
    QFETCH(QString, carrier);
    QFETCH(QString, family);

    QCOMPARE(VehicleCasting::trainFamily(name, route, carrier), family);
}

// The ten places hold seven families, some more than once: tram_tatra_t3rp has three places and
// tram_skoda_15t_yellow two. Changing the order or length of the fleet moves seeds to other
// vehicles and also upsets the guessed trams in choice_data().
void TestVehicleCasting::guessedFamily_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("family");

    // One seed per place in the Prague fleet: FNV-1a 64 of the seed, modulo 10.
    QTest::newRow("0: 3") << "3"
                          << "tram_skoda_15t_yellow";
    QTest::newRow("1: 2") << "2"
                          << "tram_skoda_15t_yellow";
    QTest::newRow("2: 14") << "14"
                           << "tram_skoda_15t_silver";
    QTest::newRow("3: 15") << "15"
                           << "tram_tatra_t3rp";
    QTest::newRow("4: 5") << "5"
                          << "tram_tatra_t3rp";
    QTest::newRow("5: 4") << "4"
                          << "tram_tatra_t3rp";
    QTest::newRow("6: 7") << "7"
                          << "tram_skoda_14t";
    // With no bytes to hash, the result is the FNV offset basis itself, 14695981039346656037,
    // whose last digit gives place 7.
    QTest::newRow("7: empty") << ""
                              << "tram_tatra_kt8";
    QTest::newRow("8: 1") << "1"
                          << "tram_skoda_52t";
    QTest::newRow("9: 0") << "0"
                          << "tram_tatra_t3plf";
    // Hashed as UTF-8: UTF-16 code units would give place 2, Latin-1 place 4.
    QTest::newRow("non-ASCII seed") << QString::fromUtf8("Řepy") << "tram_skoda_52t";
}

void TestVehicleCasting::guessedFamily()
{
    QFETCH(QString, seed);
    QFETCH(QString, family);

    QCOMPARE(VehicleCasting::guessedFamily(seed), family);
}

// Runs the tests without creating an application object; they handle strings and need no event
// loop. The moc file is included below because a class with Q_OBJECT is defined in this source
// file.
QTEST_APPLESS_MAIN(TestVehicleCasting)

#include "tst_vehiclecasting.moc"

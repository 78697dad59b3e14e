/*
 * Checks how family identifiers turn into models, and what length, size, road or rail kind and
 * theme support follow from them. The listed families are compared with the shared table in
 * ArtTest::familyExpectations, while identifiers outside the list have their expected values
 * written in the rows here. Most tests go from a string through TramArt::model(), and one
 * continues through familyOf() back to the row of the family table. Separate tests cover the
 * choice of a family from a locality name and the raw value of the theme. Nothing is drawn.
 */
#include "TramArt.h"
#include "TramArtFamilyTable.h"
#include "FamilyExpectations.h"

#include <QSet>
#include <QTest>

#include <array>
#include <optional>
#include <type_traits>

using TramArt::Model;
using TramArt::SingleBody;

// Test columns store their values through Qt's meta-type system, which needs these types declared.
// The macro specialises a global template, so it has to stay outside any namespace and before the
// first use of the types as a column.
Q_DECLARE_METATYPE(TramArt::Model)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace TramArt {

// Found by QCOMPARE through argument-dependent lookup: names the case on a mismatch.
char *toString(const Model &model)
{
    // Cars and single bodies get readable names. The remaining cases are livery and variant enums,
    // shown by their position in the variant and their numeric value, because equal numbers in
    // different enums mean different models.
    QString text;
    if (const Model::Cars *cars = model.as<Model::Cars>())
        text = QStringLiteral("cars(train %1, count %2)").arg(int(cars->train)).arg(cars->count);
    else if (const SingleBody *body = model.as<SingleBody>())
        text = QStringLiteral("single(%1)").arg(int(*body));
    else
        text = QStringLiteral("case %1 (value %2)")
                   .arg(model.value.index())
                   .arg(std::visit(
                       [](auto value) {
                           // The lambda is compiled for every case of the variant, including the
                           // Cars struct, which cannot be cast to int. if constexpr drops the cast
                           // for such a type, and -1 keeps the return type the same.
                           if constexpr (std::is_enum_v<decltype(value)>)
                               return int(value);
                           else
                               return -1;
                       },
                       model.value));
    // Qt Test frees the returned string with delete[], so it must be a copy made by qstrdup and
    // not a pointer into the temporary byte array.
    return qstrdup(text.toUtf8().constData());
}

} // namespace TramArt

namespace {

// The count is stored as given, without the limits that parsing applies, so an expected value has
// to be the count after clamping.
Model cars(Model::Train train, int count)
{
    return Model{Model::Cars{train, count}};
}

} // namespace

class TestTramArtFamilies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allFamiliesInOrder();
    void everyFamilyIsItsOwnModel();
    void listedIdentifiersReachTheirRow();
    void familyTable_data();
    void familyTable();
    void lengthsBeyondTheList_data();
    void lengthsBeyondTheList();
    void model_data();
    void model();
    void carCount_data();
    void carCount();
    void cityFamily_data();
    void cityFamily();
    void themeRawValue();
};

void TestTramArtFamilies::allFamiliesInOrder()
{
    QStringList expected;
    for (const ArtTest::FamilyExpectation &f : ArtTest::familyExpectations)
        expected.append(QString::fromLatin1(f.family));
    // Comparing whole lists catches a missing, extra or moved family. A new family therefore has
    // to be added to the expectations at the same position.
    QCOMPARE(TramArt::allFamilies(), expected);
}

void TestTramArtFamilies::everyFamilyIsItsOwnModel()
{
    const QStringList &all = TramArt::allFamilies();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Starting at i + 1 compares each pair once and never a family with itself. Clamped counts
        // can collide too: "train_cityelefant#7" parses to three cars, so it could not be listed
        // beside "train_cityelefant#3".
        for (qsizetype j = i + 1; j < all.size(); ++j) {
            if (TramArt::model(all[i]) == TramArt::model(all[j]))
                QFAIL(qPrintable(QStringLiteral("%1 and %2 parse to the same model").arg(all[i], all[j])));
        }
    }
}

// A row whose identifiers an earlier-ranked rule claims, or two rows tried in
// no defined order, would draw some other vehicle for a listed family.
void TestTramArtFamilies::listedIdentifiersReachTheirRow()
{
    QSet<int> ranks;
    // The row must be taken by reference, since its address is compared below and a copy would
    // never match.
    for (const TramArt::Family &row : TramArt::families()) {
        QVERIFY2(!ranks.contains(row.rank), qPrintable(QStringLiteral("rank %1 twice").arg(row.rank)));
        ranks.insert(row.rank);
        QVERIFY(row.draw);
        // The list of identifiers has a fixed number of places, and unused ones are empty and
        // skipped in the loop. The first must be filled, or a row could pass with no identifier
        // tested.
        QVERIFY(!row.listed[0].isEmpty());
        for (QStringView identifier : row.listed) {
            if (identifier.isEmpty())
                continue;
            // The identifier is parsed to a model and the model looked up again. Comparing
            // addresses proves that the lookup ends at this very row and not at another one with
            // similar contents.
            QVERIFY2(&TramArt::familyOf(TramArt::model(identifier)) == &row, qPrintable(identifier.toString()));
        }
    }
}

void TestTramArtFamilies::familyTable_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("length");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<bool>("lights");

    // The family's name labels the row too, so a failure names the family at once.
    for (const ArtTest::FamilyExpectation &f : ArtTest::familyExpectations) {
        QTest::newRow(f.family) << QString::fromLatin1(f.family) << f.length << QSizeF(f.width, f.height) << f.lights;
    }
}

void TestTramArtFamilies::familyTable()
{
    QFETCH(QString, family);
    QFETCH(double, length);
    QFETCH(QSizeF, size);
    QFETCH(bool, lights);

    const Model model = TramArt::model(family);
    QCOMPARE(model.length(), length);
    // The height doubles as the expected kind of vehicle: road vehicles are 83 high, and any other
    // height must belong to a rail vehicle.
    QCOMPARE(model.isRoadVehicle(), size.height() == 83);
    QCOMPARE(TramArt::size(family), size);
    QCOMPARE(TramArt::hasTheme(VehicleTheme::christmas, family), lights);
}

void TestTramArtFamilies::lengthsBeyondTheList_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("length");
    QTest::addColumn<QSizeF>("size");

    // Lengths the casting may ask about that the list does not hold.
    QTest::newRow("regiojet 8") << "train_regiojet#8" << 230.1 << QSizeF(3047, 70);
    QTest::newRow("comfortjet 1") << "train_comfortjet#1" << 45.83 << QSizeF(615, 70);
    // Nine cars are 212 m longer than the single car above, which comes to 26.5 m for each car
    // added.
    QTest::newRow("comfortjet 9") << "train_comfortjet#9" << 257.83 << QSizeF(3413, 70);
    QTest::newRow("cd express 7") << "train_cd_express#7" << 201.54 << QSizeF(2670, 70);
    QTest::newRow("pendolino 7") << "train_pendolino#7" << 184.8 << QSizeF(2449, 70);
    QTest::newRow("leoexpress 5") << "train_leoexpress#5" << 90.2 << QSizeF(1200, 70);
    // The count is limited before the length is computed, so seven cars give the length and size
    // of three.
    QTest::newRow("cityelefant 7 is 3") << "train_cityelefant#7" << 78.8 << QSizeF(1050, 70);
    // An absent or unknown identifier still yields a usable model, the generic tram of 30 m, so
    // callers get a size and not an error.
    QTest::newRow("no identifier") << QString() << 30.0 << QSizeF(406, 70);
    QTest::newRow("unrecognised") << "ferry_x" << 30.0 << QSizeF(406, 70);
}

void TestTramArtFamilies::lengthsBeyondTheList()
{
    QFETCH(QString, family);
    QFETCH(double, length);
    QFETCH(QSizeF, size);

    // Lengths that are sums of cars and gaps can miss the decimal value in the last bits, so the
    // comparison is relative. That would not work for an expected length of zero, and no row has
    // one.
    QVERIFY(qFuzzyCompare(TramArt::model(family).length(), length));
    QCOMPARE(TramArt::size(family), size);
}

void TestTramArtFamilies::model_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<Model>("model");

    const Model generic{SingleBody::genericTram};
    QTest::newRow("no identifier") << QString() << generic;
    QTest::newRow("empty") << "" << generic;
    QTest::newRow("unrecognised") << "ferry_x" << generic;
    // Matching is case-sensitive: the same identifier in lower case is recognised further down.
    QTest::newRow("upper case is not recognised") << "TRAM_SKODA_15T_YELLOW" << generic;

    // The prefix alone decides that this is a train, and the count is still read although the type
    // is unknown.
    QTest::newRow("unknown train is cd express") << "train_x#4" << cars(Model::Train::cdExpress, 4);
    QTest::newRow("comfortjet") << "train_comfortjet#2" << cars(Model::Train::comfortJet, 2);
    // Without a "#" the count falls back to 3.
    QTest::newRow("metro without 8171m is M1") << "metro_x" << cars(Model::Train::metroM1, 3);
    QTest::newRow("metro 8171m") << "metro_8171m#3" << cars(Model::Train::metro8171M, 3);

    QTest::newRow("trolleybus 32Tr") << "trolleybus_skoda_32tr" << Model{SingleBody::skoda32Tr};
    QTest::newRow("any other trolley") << "trolley_x" << Model{SingleBody::skoda32Tr};
    QTest::newRow("solaris 24") << "trolley_skoda_solaris_24m" << Model{SingleBody::trolleySkodaSolaris24};
    QTest::newRow("tns18") << "trolley_sor_tns18" << Model{SingleBody::trolleySorTNS18};

    // A bus is taken as the long model when "18" occurs anywhere in its identifier, as the next
    // row shows with an otherwise unknown name. Rules for particular buses therefore have to be
    // tried first.
    QTest::newRow("nb18 by its 18") << "bus_sor_nb18" << Model{SingleBody::busSorNB18};
    QTest::newRow("any bus with 18") << "bus_x18" << Model{SingleBody::busSorNB18};
    QTest::newRow("any other bus") << "bus_abc" << Model{SingleBody::busSorNB12};
    QTest::newRow("icn95") << "bus_sor_icn95" << Model{BusSorICN95::Livery::standard};
    QTest::newRow("icn95 brno") << "bus_sor_icn95_brno" << Model{BusSorICN95::Livery::brno};
    // This identifier contains "18" as well, so testing for the number first would turn it into
    // the wrong bus. The same holds for the streetway row after it.
    QTest::newRow("urbanway 18 before the 18 test")
        << "bus_iveco_urbanway_18_hybrid" << Model{SingleBody::busIvecoUrbanway18};
    QTest::newRow("streetway 18") << "bus_iveco_streetway_18m" << Model{SingleBody::busIvecoStreetway18};
    QTest::newRow("streetway 12") << "bus_iveco_streetway_12m" << Model{SingleBody::busIvecoStreetway12};
    QTest::newRow("crossway 14.5") << "bus_iveco_crossway_le_145" << Model{SingleBody::busIvecoCrosswayLE145};
    QTest::newRow("crossway 12.8") << "bus_iveco_crossway_le_128" << Model{SingleBody::busIvecoCrosswayLE128};

    QTest::newRow("13t is never 03t") << "tram_skoda_13t_brno" << Model{SingleBody::skoda13T};
    QTest::newRow("03t") << "tram_skoda_03t_brno" << Model{SingleBody::skoda03TBrno};
    // Both "evo2" and "15t" occur here, and "evo2" must win.
    QTest::newRow("evo2 before the rest") << "tram_evo2_15t" << Model{SingleBody::evo2Brno};
    QTest::newRow("15t yellow") << "tram_skoda_15t_yellow" << Model{Skoda15T::Livery::yellow};
    QTest::newRow("15t silver") << "tram_skoda_15t_silver" << Model{Skoda15T::Livery::silver};
    QTest::newRow("kt8 brno") << "tram_tatra_kt8_brno" << Model{TatraKT8::Livery::brno};
    QTest::newRow("t6a5") << "tram_tatra_t6a5" << Model{TatraT6A5::Livery::standard};
    // The number is enough, even without a "tram" prefix.
    QTest::newRow("lubricating by its number") << "x_5572" << Model{SingleBody::lubricatorTram};
    QTest::newRow("t3g brno") << "tram_tatra_t3g_brno" << Model{TatraT3::Variant::brno};
    QTest::newRow("t3m2 dvc") << "tram_t3m2_dvc" << Model{TatraT3::Variant::dvc};
    QTest::newRow("t3plf") << "tram_tatra_t3plf" << Model{TatraT3::Variant::plf};
    QTest::newRow("t3 classic") << "tram_tatra_t3_classic" << Model{TatraT3::Variant::classic};
    // This is the fallback for the group, so the named variants above have to be recognised before
    // it.
    QTest::newRow("any other t3") << "tram_t3" << Model{TatraT3::Variant::rp};
}

void TestTramArtFamilies::model()
{
    QFETCH(QString, family);
    QFETCH(Model, model);

    // Equality covers both the case of the variant and its value. On a mismatch, toString above
    // describes the two models.
    QCOMPARE(TramArt::model(family), model);
}

void TestTramArtFamilies::carCount_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("cars");

    // The count after "#" is an optionally signed run of ASCII digits and
    // nothing else; anything else reads as 3, before the model's clamp.
    QTest::newRow("no #") << "train_pendolino" << 3;
    QTest::newRow("# with nothing after") << "train_regiojet#" << 3;
    QTest::newRow("only a sign") << "train_regiojet#+" << 3;
    QTest::newRow("only a minus") << "train_regiojet#-" << 3;
    QTest::newRow("garbage") << "train_regiojet#x" << 3;
    QTest::newRow("trailing letter") << "train_regiojet#4x" << 3;
    QTest::newRow("hexadecimal") << "train_regiojet#0x4" << 3;
    QTest::newRow("leading space") << "train_regiojet# 4" << 3;
    QTest::newRow("trailing space") << "train_regiojet#4 " << 3;
    QTest::newRow("decimal point") << "train_regiojet#4.0" << 3;
    // This digit and the fullwidth one below count as digits in Unicode, so a check with
    // QChar::isDigit would accept them. They are written as UTF-8 because they lie outside ASCII.
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("train_regiojet#\u0664") << 3;
    QTest::newRow("fullwidth digit") << QString::fromUtf8("train_regiojet#\uFF14") << 3;
    // A number too large for 64 bits is unreadable, not merely large, so it gives 3 and not the
    // upper limit of 8. The largest value that still fits is read and then clamped, as two rows
    // further down.
    QTest::newRow("beyond 64 bits") << "train_regiojet#99999999999999999999" << 3;
    QTest::newRow("below 64 bits") << "train_regiojet#-9223372036854775809" << 3;
    QTest::newRow("largest 64-bit clamps") << "train_regiojet#9223372036854775807" << 8;
    QTest::newRow("smallest 64-bit clamps") << "train_regiojet#-9223372036854775808" << 1;
    QTest::newRow("plus sign") << "train_regiojet#+4" << 4;
    QTest::newRow("leading zeros") << "train_regiojet#007" << 7;
    // Empty pieces between "#" signs are skipped, so the count is the first piece with content
    // after the name. In the next row that makes it 4, and the 9 is ignored.
    QTest::newRow("empty pieces dropped") << "train_regiojet##4" << 4;
    QTest::newRow("only the first count") << "train_regiojet#4#9" << 4;
    // From here on the rows test each model's own limits. A count outside them moves to the
    // nearest limit, so 0 becomes 1 here while 1 becomes 2 for a pendolino, which has no shorter
    // form.
    QTest::newRow("regiojet 0 to 1") << "train_regiojet#0" << 1;
    QTest::newRow("regiojet 9 to 8") << "train_regiojet#9" << 8;
    QTest::newRow("pendolino 9 to 7") << "train_pendolino#9" << 7;
    QTest::newRow("pendolino 1 to 2") << "train_pendolino#1" << 2;
    QTest::newRow("pendolino -4 to 2") << "train_pendolino#-4" << 2;
    QTest::newRow("cityelefant 7 to 3") << "train_cityelefant#7" << 3;
    QTest::newRow("cityelefant -1 to 2") << "train_cityelefant#-1" << 2;
    // The fallback of 3 passes through the same limits, and here it lies within them.
    QTest::newRow("regiopanter garbage to 3") << "train_regiopanter#x" << 3;
    QTest::newRow("leoexpress 9 to 5") << "train_leoexpress#9" << 5;
    QTest::newRow("comfortjet 12 to 9") << "train_comfortjet#12" << 9;
    QTest::newRow("cd express 8 to 7") << "train_cd_express#8" << 7;
    QTest::newRow("cd express -0 to 1") << "train_cd_express#-0" << 1;
    QTest::newRow("metro no #") << "metro_m1" << 3;
    QTest::newRow("metro 9 to 5") << "metro_m1#9" << 5;
    QTest::newRow("metro 1 to 2") << "metro_m1#1" << 2;
    QTest::newRow("metro garbage") << "metro_8171m#x" << 3;
    QTest::newRow("metro empty pieces dropped") << "metro_8171m##5" << 5;
}

void TestTramArtFamilies::carCount()
{
    QFETCH(QString, family);
    QFETCH(int, cars);

    const Model model = TramArt::model(family);
    // The pointer refers into model, so the model is kept in a variable of its own. Calling as()
    // on a temporary would leave it dangling.
    const Model::Cars *parsed = model.as<Model::Cars>();
    // Identifiers that parse to a single body give null here, and the test stops before the count
    // is read.
    QVERIFY(parsed);
    QCOMPARE(parsed->count, cars);
}

void TestTramArtFamilies::cityFamily_data()
{
    QTest::addColumn<QString>("locality");
    QTest::addColumn<std::optional<QString>>("family");

    // An empty optional means that the locality has no family of its own, which is different from
    // an optional holding an empty string.
    const std::optional<QString> none;
    const std::optional<QString> brno = QStringLiteral("tram_skoda_13t_brno");
    const std::optional<QString> ostrava = QStringLiteral("tram_stadler_nova_ostrava");
    const std::optional<QString> plzen = QStringLiteral("tram_skoda_40t_plzen");

    QTest::newRow("no locality") << QString() << none;
    QTest::newRow("only white space") << " \t\n" << none;
    QTest::newRow("Brno") << "Brno" << brno;
    QTest::newRow("BRNO") << "BRNO" << brno;
    // Surrounding white space is ignored, and the city's name may be followed by a hyphen or a
    // space and a district.
    QTest::newRow("district, padded") << QString::fromUtf8("  Brno-střed \n") << brno;
    QTest::newRow("district after a space") << QString::fromUtf8("Brno Židenice") << brno;
    QTest::newRow("Brněnec") << QString::fromUtf8("Brněnec") << none;
    // The name must end where the city's name ends. Here a letter follows directly, so a plain
    // prefix test would wrongly accept it, as it would "Plzeňsko" below.
    QTest::newRow("Brnox") << "Brnox" << none;
    QTest::newRow("Ostrava") << "Ostrava" << ostrava;
    QTest::newRow("Ostrava-Poruba") << "Ostrava-Poruba" << ostrava;
    QTest::newRow("Ostravice") << "Ostravice" << none;
    QTest::newRow("Plzeň") << QString::fromUtf8("Plzeň") << plzen;
    // The accent is a separate combining character here. It must match like the composed letter
    // above, and the next row shows that the accent may be missing altogether.
    QTest::newRow("Plzeň decomposed") << QString::fromUtf8("Plzen\u030C") << plzen;
    QTest::newRow("plzen 3") << "plzen 3" << plzen;
    QTest::newRow("Plzeňsko") << QString::fromUtf8("Plzeňsko") << none;
    QTest::newRow("Praha") << "Praha" << none;
}

void TestTramArtFamilies::cityFamily()
{
    QFETCH(QString, locality);
    QFETCH(std::optional<QString>, family);

    QCOMPARE(TramArt::cityFamily(locality), family);
}

void TestTramArtFamilies::themeRawValue()
{
    // This and the next line check both directions, so a theme written out as text can be read
    // back.
    QCOMPARE(vehicleThemeFromRawValue(u"christmas"), std::optional(VehicleTheme::christmas));
    QCOMPARE(rawValue(VehicleTheme::christmas), QStringLiteral("christmas"));
    // The match is exact: a capital letter, a trailing space, an empty string and an unknown name
    // must all give no theme.
    for (const QStringView other : {u"Christmas", u"christmas ", u"", u"easter"})
        QVERIFY2(!vehicleThemeFromRawValue(other), qPrintable(other.toString()));
}

// These tests only parse and compare values, so they run without an application object. A test
// that draws text would need QTEST_MAIN instead.
QTEST_APPLESS_MAIN(TestTramArtFamilies)

#include "tst_tramartfamilies.moc"

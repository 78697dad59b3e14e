#include "StandinData.h"

#include <QTimeZone>

#include <algorithm>

namespace StandinData {

namespace {

const QString kPragueZone = QStringLiteral("Europe/Prague");

const QStringList kPragueTrams = {
    QStringLiteral("tram_skoda_15t_yellow"),
    QStringLiteral("tram_skoda_15t_silver"),
    QStringLiteral("tram_tatra_t3rp"),
    QStringLiteral("tram_tatra_t3plf"),
    QStringLiteral("tram_skoda_14t"),
    QStringLiteral("tram_tatra_kt8"),
    QStringLiteral("tram_skoda_52t"),
    QStringLiteral("tram_generic"),
    QString(),
    QString(),
};
const QStringList kBrnoTrams = {
    QStringLiteral("tram_skoda_13t_brno"),  QStringLiteral("tram_evo2_brno"),
    QStringLiteral("tram_variolf2r_brno"),  QStringLiteral("tram_tatra_kt8_brno"),
    QStringLiteral("tram_tatra_t6a5_brno"), QStringLiteral("tram_tatra_t3g_brno"),
    QStringLiteral("tram_skoda_03t_brno"),  QString(),
};
const QStringList kPragueBuses = {
    QStringLiteral("bus_sor_nb12"),           QStringLiteral("bus_sor_nb18"),
    QStringLiteral("bus_solaris_urbino_105"), QStringLiteral("bus_iveco_urbanway_18_hybrid"),
    QStringLiteral("bus_skoda_ecity_36bb"),   QStringLiteral("bus_iveco_streetway_12m"),
    QStringLiteral("bus_sor_ens12"),          QString(),
};

Service service(int routeType, const QString &line, const QString &headsign, int headway, int offset,
                const QStringList &families, const QString &christmasFamily = {})
{
    Service s;
    s.line = line;
    s.routeType = routeType;
    s.headsign = headsign;
    s.headwayMinutes = headway;
    s.offsetMinutes = offset;
    s.families = families;
    s.christmasFamily = christmasFamily;
    return s;
}

Service train(const QString &route, int routeType, const QString &headsign, int headway, int offset,
              const QString &category, int firstNumber, const QString &carrier, const QStringList &families = {},
              const QString &title = {})
{
    Service s = service(routeType, route, headsign, headway, offset, families);
    s.category = category;
    s.firstNumber = firstNumber;
    s.carrier = carrier;
    s.trainTitle = title;
    return s;
}

QList<Platform> buildPlatforms()
{
    const QString cd = QStringLiteral("České dráhy");
    const QString regioJet = QStringLiteral("RegioJet");
    const QString xmas = QStringLiteral("tram_tatra_t3_classic");

    QList<Platform> all;

    all.append({QStringLiteral("cz_road:czbp_3dc10ec66314568285f8"),
                QStringLiteral("Šumavská"),
                QStringLiteral("Praha"),
                QStringLiteral("A"),
                QStringLiteral("tram"),
                QStringLiteral("cz_station:czst_6b0d15e2a9c7"),
                kPragueZone,
                50.07532,
                14.44408,
                {QStringLiteral("Vinohradská vodárna"), QStringLiteral("Jiřího z Poděbrad")},
                {service(0, QStringLiteral("10"), QStringLiteral("Sídliště Řepy"), 8, 1, kPragueTrams),
                 service(0, QStringLiteral("11"), QStringLiteral("Spořilov"), 8, 3, kPragueTrams),
                 service(0, QStringLiteral("13"), QStringLiteral("Čechovo náměstí"), 10, 6, kPragueTrams),
                 service(0, QStringLiteral("16"), QStringLiteral("Kotlářka"), 8, 5, kPragueTrams, xmas)}});

    all.append({QStringLiteral("cz_road:czbp_8a41c2d07e5b93f16c2e"),
                QStringLiteral("Šumavská"),
                QStringLiteral("Praha"),
                QStringLiteral("B"),
                QStringLiteral("tram"),
                QStringLiteral("cz_station:czst_6b0d15e2a9c7"),
                kPragueZone,
                50.07518,
                14.44467,
                {QStringLiteral("Flora"), QStringLiteral("Olšanské hřbitovy")},
                {service(0, QStringLiteral("10"), QStringLiteral("Sídliště Ďáblice"), 8, 4, kPragueTrams),
                 service(0, QStringLiteral("11"), QStringLiteral("Strašnická"), 8, 6, kPragueTrams),
                 service(0, QStringLiteral("13"), QStringLiteral("Olšanské hřbitovy"), 10, 2, kPragueTrams),
                 service(0, QStringLiteral("16"), QStringLiteral("Lehovec"), 8, 0, kPragueTrams, xmas),
                 service(0, QStringLiteral("41"), QStringLiteral("Vozovna Střešovice"), 60, 17,
                         {QStringLiteral("tram_historic_tatra_t2r")})}});

    all.append({QStringLiteral("cz_metro:czmp_51b7e09a3c4d2f8e6a10"),
                QStringLiteral("Anděl"),
                QStringLiteral("Praha"),
                QStringLiteral("2"),
                QStringLiteral("metro"),
                QStringLiteral("cz_station:czst_0e93c4a1b27f"),
                kPragueZone,
                50.07117,
                14.40361,
                {QStringLiteral("Karlovo náměstí"), QStringLiteral("Národní třída")},
                {service(1, QStringLiteral("B"), QStringLiteral("Černý Most"), 4, 1,
                         {QStringLiteral("metro_8171m#5"), QString()})}});

    all.append({QStringLiteral("cz_road:czbp_c4e2917f0ab35d6e8b42"),
                QStringLiteral("Palmovka"),
                QStringLiteral("Praha"),
                QStringLiteral("C"),
                QStringLiteral("bus"),
                QStringLiteral("cz_station:czst_47a2d90c3e15"),
                kPragueZone,
                50.10395,
                14.47472,
                {QStringLiteral("Balabenka"), QStringLiteral("Poliklinika Vysočany")},
                {service(3, QStringLiteral("140"), QStringLiteral("Miškovice"), 15, 2, kPragueBuses,
                         QStringLiteral("bus_sor_nb12")),
                 service(3, QStringLiteral("151"), QStringLiteral("Poliklinika Mazurská"), 10, 7, kPragueBuses),
                 service(11, QStringLiteral("58"), QStringLiteral("Letňany"), 10, 4,
                         {QStringLiteral("trolley_skoda_solaris_24m"), QString()})}});

    // The station of the train check: its trains cover every naming and carrier rule
    // of the train casting (leading letters, carrier texts, suburban S lines).
    all.append(
        {QStringLiteral("cz_rail:czsp_2f1446fa75074b09978d"),
         QStringLiteral("Praha hlavní nádraží"),
         QStringLiteral("Praha"),
         QString(),
         QStringLiteral("train"),
         QStringLiteral("cz_station:czst_a815f36d04b2"),
         kPragueZone,
         50.08308,
         14.43543,
         {QStringLiteral("Praha-Libeň"), QStringLiteral("Praha-Vršovice")},
         {train(QStringLiteral("RJ"), 102, QStringLiteral("Ostrava hl.n."), 120, 7, QStringLiteral("RJ"), 1003,
                regioJet, {QStringLiteral("train_regiojet#7"), QString()}),
          train(QStringLiteral("LE"), 102, QStringLiteral("Košice"), 120, 52, QStringLiteral("LE"), 1351,
                QStringLiteral("Leo Express"), {QStringLiteral("train_leoexpress#5"), QString()}),
          train(QStringLiteral("SC"), 101, QStringLiteral("Ostrava hl.n."), 120, 33, QStringLiteral("SC"), 241, cd,
                {QStringLiteral("train_pendolino#7")}, QStringLiteral("Pendolino")),
          train(QStringLiteral("rj"), 102, QStringLiteral("Graz Hbf"), 120, 25, QStringLiteral("rj"), 71, cd,
                {QStringLiteral("train_comfortjet#9"), QString()}, QStringLiteral("Smetana")),
          train(QStringLiteral("RJX"), 102, QStringLiteral("Wien Hbf"), 240, 95, QStringLiteral("RJX"), 1231,
                QStringLiteral("ÖBB")),
          train(QStringLiteral("S1"), 109, QStringLiteral("Kolín"), 30, 4, QStringLiteral("Os"), 9201, cd,
                {QStringLiteral("train_cityelefant#3"), QString()}),
          train(QStringLiteral("R21"), 106, QStringLiteral("Mladá Boleslav hl.n."), 60, 41, QStringLiteral("Sp"), 1831,
                cd),
          train(QStringLiteral("R23"), 106, QStringLiteral("Ústí nad Labem hl.n."), 120, 58, QStringLiteral("Os"), 6811,
                regioJet),
          train(QStringLiteral("R8"), 103, QStringLiteral("Brno hl.n."), 120, 71, QStringLiteral("R"), 1281, regioJet),
          train(QStringLiteral("Ex3"), 102, QStringLiteral("Košice"), 120, 101, QStringLiteral("Ex"), 141, cd, {},
                QStringLiteral("Košičan")),
          train(QStringLiteral("EC"), 2, QStringLiteral("Berlin Hbf"), 120, 89, QStringLiteral("EC"), 171, cd, {},
                QStringLiteral("Berliner")),
          train(QStringLiteral("R41"), 106, QStringLiteral("Kralupy nad Vltavou"), 120, 14, QStringLiteral("Os"), 2651,
                QStringLiteral("Leo Express Tenders"))}});

    all.append({QStringLiteral("cz_road:czbp_7e9d3a15b0c64f2a8d71"),
                QStringLiteral("Hlavní nádraží"),
                QStringLiteral("Brno"),
                QStringLiteral("3"),
                QStringLiteral("tram"),
                QStringLiteral("cz_station:czst_d3f8a2c71e04"),
                kPragueZone,
                49.19060,
                16.61278,
                {QStringLiteral("Malinovského náměstí"), QStringLiteral("Hlavní nádraží")},
                {service(0, QStringLiteral("1"), QStringLiteral("Ečerova"), 8, 2, kBrnoTrams),
                 service(0, QStringLiteral("2"), QStringLiteral("Modřice"), 10, 5, kBrnoTrams),
                 service(0, QStringLiteral("4"), QStringLiteral("Obřany"), 10, 8, kBrnoTrams),
                 service(0, QStringLiteral("8"), QStringLiteral("Líšeň"), 8, 6, kBrnoTrams),
                 service(0, QStringLiteral("12"), QStringLiteral("Komárov"), 10, 1, kBrnoTrams)}});

    all.append(
        {QStringLiteral("cz_road:czbp_19f6b2c84d0e7a3b5c96"),
         QStringLiteral("Karolina"),
         QStringLiteral("Ostrava"),
         QStringLiteral("1"),
         QStringLiteral("tram"),
         QStringLiteral("cz_station:czst_5c71e0b98a3d"),
         kPragueZone,
         49.83258,
         18.28198,
         {QStringLiteral("Elektra"), QStringLiteral("Náměstí Republiky")},
         {service(0, QStringLiteral("1"), QStringLiteral("Dubina"), 10, 3,
                  {QStringLiteral("tram_stadler_nova_ostrava"), QStringLiteral("tram_tatra_t3_classic"), QString()}),
          service(0, QStringLiteral("2"), QStringLiteral("Hlavní nádraží"), 10, 8,
                  {QStringLiteral("tram_stadler_nova_ostrava"), QStringLiteral("tram_generic"), QString()}),
          service(0, QStringLiteral("8"), QStringLiteral("Výškovice"), 12, 0,
                  {QStringLiteral("tram_stadler_nova_ostrava"), QString()})}});

    all.append({QStringLiteral("cz_road:czbp_e05a8c3d71f29b4e6a83"),
                QStringLiteral("Sady Pětatřicátníků"),
                QStringLiteral("Plzeň"),
                QStringLiteral("B"),
                QStringLiteral("tram"),
                QStringLiteral("cz_station:czst_92be4f07d6a1"),
                kPragueZone,
                49.74701,
                13.37402,
                {QStringLiteral("Palackého náměstí"), QStringLiteral("Mrakodrap")},
                {service(0, QStringLiteral("1"), QStringLiteral("Bolevec"), 8, 2,
                         {QStringLiteral("tram_skoda_40t_plzen"), QStringLiteral("tram_tatra_t3rp"), QString()}),
                 service(0, QStringLiteral("2"), QStringLiteral("Světovar"), 10, 7,
                         {QStringLiteral("tram_skoda_40t_plzen"), QString()}),
                 service(11, QStringLiteral("13"), QStringLiteral("Univerzita"), 12, 5,
                         {QStringLiteral("trolley_sor_tns18"), QString()}),
                 service(3, QStringLiteral("30"), QStringLiteral("Bory"), 15, 9,
                         {QStringLiteral("bus_sor_icn95"), QStringLiteral("bus_iveco_crossway_le_128"),
                          QStringLiteral("bus_iveco_crossway_le_145"), QString()})}});

    // A busy subway platform in another time zone.
    all.append({QStringLiteral("nyc:sub-127N"),
                QStringLiteral("Times Sq-42 St"),
                QStringLiteral("New York"),
                QString(),
                QStringLiteral("metro"),
                QStringLiteral("nyc:sub-127"),
                QStringLiteral("America/New_York"),
                40.75529,
                -73.98720,
                {QStringLiteral("72 St"), QStringLiteral("96 St")},
                {service(1, QStringLiteral("1"), QStringLiteral("Van Cortlandt Park-242 St"), 5, 1, {}),
                 service(1, QStringLiteral("2"), QStringLiteral("Wakefield-241 St"), 8, 3, {}),
                 service(1, QStringLiteral("3"), QStringLiteral("Harlem-148 St"), 8, 7, {})}});
    return all;
}

struct VehicleFacts
{
    const char *familyPrefix;
    const char *model;
    int firstNumber;
    int count;
};

// Models and fleet numbers, so that reported vehicles look like real ones.
constexpr VehicleFacts kFleet[] = {
    {"tram_skoda_15t", "Škoda 15T ForCity Alfa", 9201, 250}, {"tram_skoda_14t", "Škoda 14T", 9111, 60},
    {"tram_skoda_52t", "Škoda 52T ForCity Plus", 9501, 40},  {"tram_tatra_t3rp", "Tatra T3R.P", 8211, 240},
    {"tram_tatra_t3plf", "Tatra T3R.PLF", 8251, 33},         {"tram_tatra_t3_classic", "Tatra T3", 6102, 1},
    {"tram_tatra_kt8", "Tatra KT8D5R.N2P", 9071, 48},        {"tram_historic_tatra_t2r", "Tatra T2R", 6002, 1},
    {"tram_skoda_13t_brno", "Škoda 13T", 1901, 40},          {"tram_evo2_brno", "EVO2", 1951, 30},
    {"tram_stadler_nova_ostrava", "Stadler nOVA", 1801, 40}, {"tram_skoda_40t_plzen", "Škoda 40T", 401, 20},
    {"bus_sor_nb12", "SOR NB 12 City", 3401, 300},           {"bus_sor_nb18", "SOR NB 18 City", 6401, 200},
    {"trolley_skoda_solaris_24m", "Škoda 36Tr", 3601, 20},   {"metro_8171m", "81-71M", 3101, 40},
};

Vehicle vehicleFor(const QString &family, quint64 hash)
{
    Vehicle v;
    v.family = family;
    for (const VehicleFacts &f : kFleet) {
        if (!family.startsWith(QLatin1String(f.familyPrefix)))
            continue;
        const int number = f.firstNumber + int((hash >> 44) % quint64(f.count));
        v.model = QString::fromUtf8(f.model);
        v.registrationNumber = QString::number(number);
        v.id = QStringLiteral("veh_%1").arg(number);
        break;
    }
    return v;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int bits(quint64 hash, int shift, int modulo)
{
    return int((hash >> shift) % quint64(modulo));
}

bool isChristmasSeason(const QDateTime &now, const QTimeZone &zone)
{
    return now.toTimeZone(zone).date().month() == 12;
}

} // namespace

quint64 stableHash(const QByteArray &bytes)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (char c : bytes) {
        h ^= quint8(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

const QList<Platform> &platforms()
{
    static const QList<Platform> all = buildPlatforms();
    return all;
}

const Platform *platform(const QString &id)
{
    const auto &all = platforms();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Platform &p) { return p.id == id; });
    return it == all.end() ? nullptr : &*it;
}

QList<Departure> departures(const Platform &platform, const QDateTime &now, int minutesAfter, bool forceChristmas)
{
    const QTimeZone zone(platform.timeZone.toUtf8());
    const bool christmas = forceChristmas || isChristmasSeason(now, zone);
    const QDateTime until = now.addSecs(qint64(minutesAfter) * 60);
    const qint64 nowMinute = floorDiv(now.toSecsSinceEpoch(), 60);
    // Runs that left up to half an hour ago may still be ahead when they are late.
    const qint64 from = nowMinute - 30;
    const qint64 to = nowMinute + minutesAfter;

    QList<Departure> out;
    for (const Service &s : platform.services) {
        const qint64 headway = s.headwayMinutes;
        qint64 minute = from + ((s.offsetMinutes - from) % headway + headway) % headway;
        for (; minute <= to; minute += headway) {
            const qint64 run = floorDiv(minute - s.offsetMinutes, headway);
            const QByteArray key =
                QStringLiteral("%1|%2|%3|%4").arg(platform.id, s.line, s.headsign).arg(minute).toUtf8();
            const quint64 h = stableHash(key);

            Departure d;
            d.id = QStringLiteral("dep_%1").arg(h, 16, 16, QLatin1Char('0'));
            d.tripId = QStringLiteral("trip_%1_%2").arg(s.line).arg(run);
            d.scheduled = QDateTime::fromSecsSinceEpoch(minute * 60, zone);
            d.realTime = bits(h, 0, 10) != 0;
            if (d.realTime) {
                const int band = bits(h, 4, 100);
                const int delaySeconds = band < 45 ? bits(h, 12, 60)
                    : band < 80                    ? 60 + bits(h, 12, 180)
                    : band < 95                    ? 240 + bits(h, 12, 360)
                                                   : 600 + bits(h, 12, 900);
                const int millis = bits(h, 24, 4) == 0 ? 250 * bits(h, 26, 4) : 0;
                d.predicted = d.scheduled.addMSecs(qint64(delaySeconds) * 1000 + millis);
                d.delayMinutes = delaySeconds / 60;
            } else {
                d.delayAsNull = bits(h, 30, 2) == 0;
            }
            d.line = s.line;
            d.routeType = s.routeType;
            d.headsign = s.headsign;
            d.canceled = bits(h, 32, 13) == 0;
            d.timeZone = platform.timeZone;
            if (!s.category.isEmpty()) {
                const int runsPerDay = std::max(1, 1440 / s.headwayMinutes);
                const int number = s.firstNumber + 2 * int(((run % runsPerDay) + runsPerDay) % runsPerDay);
                d.tripShortName = QStringLiteral("%1 %2").arg(s.category).arg(number);
                d.trainName =
                    s.trainTitle.isEmpty() ? d.tripShortName : d.tripShortName + QLatin1Char(' ') + s.trainTitle;
                d.carrier = s.carrier;
            }
            if (christmas && !s.christmasFamily.isEmpty() && run % 2 == 0) {
                d.vehicle = vehicleFor(s.christmasFamily, h);
                d.vehicle->theme = QStringLiteral("christmas");
                d.canceled = false;
            } else if (!s.families.isEmpty()) {
                const QString family = s.families.at(bits(h, 36, int(s.families.size())));
                if (!family.isEmpty())
                    d.vehicle = vehicleFor(family, h);
            }
            d.vehicleAsNull = !d.vehicle && bits(h, 40, 2) == 0;

            const QDateTime expected = d.expected();
            if (expected > now && expected <= until)
                out.append(d);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Departure &a, const Departure &b) {
        return a.expected() != b.expected() ? a.expected() < b.expected() : a.id < b.id;
    });
    return out;
}

} // namespace StandinData

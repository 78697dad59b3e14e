// The stand-in departures service, run as its own process and asked over real HTTP.
#include "StandinProcess.h"
#include "WorkProgress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace {

// Platform ids the service's data is expected to hold. An unknown id is skipped by the service
// instead of refused, so an id that vanished from the data shows up here as an empty list or a
// wrong size, not as an HTTP error. The two Šumavská ids are platforms of one station, which the
// around-me rows rely on.
const QString kSumavskaA = QStringLiteral("cz_road:czbp_3dc10ec66314568285f8");
const QString kSumavskaB = QStringLiteral("cz_road:czbp_8a41c2d07e5b93f16c2e");
const QString kAndelMetro = QStringLiteral("cz_metro:czmp_51b7e09a3c4d2f8e6a10");
const QString kRail = QStringLiteral("cz_rail:czsp_2f1446fa75074b09978d");
const QString kBrno = QStringLiteral("cz_road:czbp_7e9d3a15b0c64f2a8d71");
const QString kOstrava = QStringLiteral("cz_road:czbp_19f6b2c84d0e7a3b5c96");
const QString kPlzen = QStringLiteral("cz_road:czbp_e05a8c3d71f29b4e6a83");
const QString kNewYork = QStringLiteral("nyc:sub-127N");

// Upper bound in milliseconds for a single wait. The waits return as soon as their event comes, so
// a generous bound costs time only when something hangs.
constexpr int kWaitMs = WorkProgress::hungMs;

// The parts of an answer the tests look at, copied out so that they outlive the QNetworkReply.
struct Reply
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when no HTTP status line arrived, as with a request that was cut off.
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

using Items = QList<std::pair<QString, QString>>;

// True for a JSON number without a fraction. toInteger() falls back to 0 for a number it can't
// represent exactly, so 7 compares 7 with 7 and passes, 2.5 compares 2.5 with 0 and fails, and 0
// still passes.
bool isWhole(const QJsonValue &v)
{
    return v.isDouble() && v.toDouble() == double(v.toInteger());
}

// The two instant forms the client reads: whole or fractional seconds, with a zone.
QDateTime instant(const QJsonValue &v)
{
    // Qt alone would also take a text without a zone and read it as local time, so the form is
    // checked first. 2025-03-01T08:15:00.250+01:00 matches; the same text without +01:00 doesn't.
    // The pattern is static so that it is compiled once.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?(Z|[+-]\\d\\d:\\d\\d)$"));
    // The null QDateTime is the failure signal; callers test isValid(). A text of the right form
    // with an impossible date, such as month 13, gets past this line and comes out invalid from
    // the parser.
    if (!v.isString() || !form.match(v.toString()).hasMatch())
        return {};
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}

// The leading letters of a train name, as the train casting reads them.
QString leadingLetters(const QString &name)
{
    // Stops at the first character that isn't a letter and keeps the case: "RJX 1021" gives "RJX",
    // "rj 75" gives "rj", and a name that starts with a digit gives an empty string.
    qsizetype n = 0;
    while (n < name.size() && name.at(n).isLetter())
        ++n;
    return name.left(n);
}

} // namespace

// Most tests share one service process, started in initTestCase and dropped in cleanupTestCase;
// tests that need a command-line switch, or that end the process, start their own. Requests go
// through get(), which blocks until the answer is in; getJson() and the departures() helper build
// on it and turn a failure into an empty value. A test using them therefore has to check a size or
// a type, or it could pass on no data.
class TestStandin : public QObject
{
    Q_OBJECT

private:
    // Makes the asynchronous request synchronous by running an event loop inside the spy until the
    // reply finishes. A timeout of 0 sets no transfer timeout on the request, leaving only the
    // bound of the wait below.
    Reply get(const QUrl &url, int transferTimeoutMs = 0)
    {
        QNetworkRequest request(url);
        if (transferTimeoutMs > 0)
            request.setTransferTimeout(transferTimeoutMs);
        // The caller of QNetworkAccessManager::get() owns the reply, so the unique_ptr frees it on
        // return. The spy is declared after it and goes first.
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // wait() looks for a new emission, so calling it on a reply that has already finished
        // would sit out the whole bound. No event loop runs between making the spy and this check,
        // so the signal can't slip through in between.
        if (!reply->isFinished())
            finished.wait(kWaitMs + 5000);
        Reply out;
        out.error = reply->error();
        // The attribute is an invalid variant when no status came, and toInt() makes that 0.
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        // An aborted reply may already be closed, and reading a closed device gives only a warning
        // from Qt. The body stays empty then.
        if (reply->isOpen())
            out.body = reply->readAll();
        return out;
    }

    // Gives a null document for a status other than 200, another content type or a body that
    // doesn't parse. object() and array() of a null document are empty, so callers can chain
    // lookups without checks in between, while isArray() still tells a failure from an empty list.
    QJsonDocument getJson(const QUrl &url)
    {
        const Reply reply = get(url);
        // Compared as a prefix, so that a parameter such as a charset after the type is accepted.
        if (reply.status != 200 || !reply.contentType.startsWith("application/json"))
            return {};
        return QJsonDocument::fromJson(reply.body);
    }

    // Asks for several platforms at once and returns just the departures, without the stops of the
    // same answer. The limit covers the whole answer, not a single platform.
    QJsonArray departures(const StandinProcess &standin, const QStringList &ids, int limit, int minutesAfter)
    {
        Items items;
        // The key is repeated for each platform, as in ids=a&ids=b, instead of joining the ids in
        // one value.
        for (const QString &id : ids)
            items.append({QStringLiteral("ids"), id});
        items.append({QStringLiteral("limit"), QString::number(limit)});
        items.append({QStringLiteral("minutes_after"), QString::number(minutesAfter)});
        return getJson(standin.url(QStringLiteral("departures"), items))
            .object()
            .value(QLatin1String("departures"))
            .toArray();
    }

    // Collects a day (1440 minutes) of departures across the known platforms.
    QJsonArray allDepartures(const StandinProcess &standin)
    {
        QJsonArray all;
        // One request per platform gives each its own limit of 100. In a joint request the busy
        // platforms could use up the limit and crowd out the others.
        for (const QString &id : {kSumavskaA, kSumavskaB, kAndelMetro, kRail, kBrno, kOstrava, kPlzen, kNewYork}) {
            for (const QJsonValue &d : departures(standin, {id}, 100, 1440))
                all.append(d);
        }
        return all;
    }

    // Checks one platform record. A failing QVERIFY marks the running test as failed but returns
    // from this function only; the caller's loop goes on with the next record.
    static void checkPlatform(const QJsonValue &value)
    {
        const QJsonObject p = value.toObject();
        QVERIFY(p.value(QLatin1String("id")).isString());
        // toString() gives an empty string for a missing key and for a value of another type, so
        // this one check covers both as well as an empty name.
        QVERIFY(!p.value(QLatin1String("display_name")).toString().isEmpty());
        QVERIFY(p.value(QLatin1String("locality")).isString());
        QVERIFY(p.value(QLatin1String("station_id")).isString());
        // JSON has a single number type, so a whole number passes isDouble() too.
        QVERIFY(p.value(QLatin1String("lat")).isDouble());
        QVERIFY(p.value(QLatin1String("lon")).isDouble());
        const QJsonArray lines = p.value(QLatin1String("lines")).toArray();
        QVERIFY(!lines.isEmpty());
        for (const QJsonValue &line : lines) {
            QVERIFY(!line.toObject().value(QLatin1String("name")).toString().isEmpty());
            QVERIFY(line.toObject().value(QLatin1String("type")).isString());
        }
        // The stops are optional: a missing key gives an empty array and the loop doesn't run.
        for (const QJsonValue &next : p.value(QLatin1String("next_stops")).toArray())
            QVERIFY(next.toObject().value(QLatin1String("display_name")).isString());
        // The distance is there only when the request carried a position. Whether it may or must
        // be there is for the calling test to decide.
        if (p.contains(QLatin1String("distance_meters")))
            QVERIFY(isWhole(p.value(QLatin1String("distance_meters"))));
    }

    // One departure in the wire form; its expected time is returned through `expected`.
    static void checkDeparture(const QJsonValue &value, const QString &zone, QDateTime *expected)
    {
        // Anything but an object becomes an empty object here, and the id check right below then
        // fails.
        const QJsonObject d = value.toObject();
        QVERIFY(!d.value(QLatin1String("id")).toString().isEmpty());

        const QJsonObject timestamp = d.value(QLatin1String("departure_timestamp")).toObject();
        const QDateTime scheduled = instant(timestamp.value(QLatin1String("scheduled")));
        QVERIFY2(scheduled.isValid(), qPrintable(timestamp.value(QLatin1String("scheduled")).toString()));
        *expected = scheduled;
        // A prediction replaces the scheduled time as the expected one. With 08:15 scheduled and
        // 08:18 predicted, the caller gets 08:18. The key has to be left out when there is no
        // prediction: a null under it counts as present and fails the check.
        if (timestamp.contains(QLatin1String("predicted"))) {
            *expected = instant(timestamp.value(QLatin1String("predicted")));
            QVERIFY2(expected->isValid(), qPrintable(timestamp.value(QLatin1String("predicted")).toString()));
        }

        // Null, absent and an object are all valid forms. Inside the object the minutes may be
        // absent, but a null there fails, since it is neither undefined nor a whole number.
        const QJsonValue delay = d.value(QLatin1String("delay"));
        QVERIFY(delay.isNull() || delay.isUndefined() || delay.isObject());
        if (delay.isObject()) {
            QVERIFY(delay.toObject().value(QLatin1String("is_available")).isBool());
            const QJsonValue minutes = delay.toObject().value(QLatin1String("minutes"));
            QVERIFY(minutes.isUndefined() || isWhole(minutes));
        }

        const QJsonObject route = d.value(QLatin1String("route")).toObject();
        QVERIFY(!route.value(QLatin1String("short_name")).toString().isEmpty());
        QVERIFY(isWhole(route.value(QLatin1String("type"))));

        QVERIFY(d.value(QLatin1String("trip")).isObject());
        const QJsonObject trip = d.value(QLatin1String("trip")).toObject();
        QVERIFY(!trip.value(QLatin1String("headsign")).toString().isEmpty());
        QVERIFY(trip.value(QLatin1String("is_canceled")).isBool());
        // A vehicle can be unknown in two ways, by a missing key or by null; both are accepted, as
        // the data test further down expects to see both.
        const QJsonValue vehicle = trip.value(QLatin1String("vehicle"));
        QVERIFY(vehicle.isUndefined() || vehicle.isNull() || vehicle.isObject());
        if (vehicle.isObject()) {
            // Lower-case letters, digits and underscores, then optionally # and a single digit:
            // "tram_t3#2" matches, "tram_t3#12" doesn't. A missing family reads as an empty string
            // and fails, because at least one character is required.
            static const QRegularExpression family(QStringLiteral("^[a-z0-9_]+(#\\d)?$"));
            QVERIFY(
                family.match(vehicle.toObject().value(QLatin1String("vehicle_visual_family")).toString()).hasMatch());
            const QJsonValue theme = vehicle.toObject().value(QLatin1String("theme"));
            // A vehicle without a theme leaves the key out. A null or an empty theme would fail
            // here.
            QVERIFY(theme.isUndefined() || theme.toString() == QLatin1String("christmas"));
        }

        // The zone belongs to the stop, so it is compared with the zone the data row gives for the
        // asked platforms.
        QCOMPARE(d.value(QLatin1String("stop")).toObject().value(QLatin1String("display_timezone")).toString(), zone);
    }

    QNetworkAccessManager m_network;
    // Has to be running for the tests in between, which borrow it by reference; portInUse also
    // relies on it still holding its port.
    std::unique_ptr<StandinProcess> m_standin;

private Q_SLOTS:
    void initTestCase()
    {
        // A proxy from the system settings must not get between the tests and a server on this
        // machine.
        m_network.setProxy(QNetworkProxy::NoProxy);
        m_standin = std::make_unique<StandinProcess>();
        VELBO_REQUIRE_STANDIN(*m_standin);
    }

    void cleanupTestCase() { m_standin.reset(); }

    // The name, code and locality describe the first known stop of the answer. An empty code means
    // that the answer must not have the key at all. Values go in with << in the order of the
    // columns.
    void departures_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("locality");

        const QString prague = QStringLiteral("Europe/Prague");
        QTest::newRow("default stop") << QStringList{kSumavskaA} << 12 << prague << "Šumavská"
                                      << "A"
                                      << "Praha";
        QTest::newRow("metro") << QStringList{kAndelMetro} << 12 << prague << "Anděl"
                               << "2"
                               << "Praha";
        QTest::newRow("rail") << QStringList{kRail} << 12 << prague << "Praha hlavní nádraží"
                              << ""
                              << "Praha";
        QTest::newRow("Brno") << QStringList{kBrno} << 12 << prague << "Hlavní nádraží"
                              << "3"
                              << "Brno";
        QTest::newRow("Ostrava") << QStringList{kOstrava} << 12 << prague << "Karolina"
                                 << "1"
                                 << "Ostrava";
        QTest::newRow("Plzeň") << QStringList{kPlzen} << 12 << prague << "Sady Pětatřicátníků"
                               << "B"
                               << "Plzeň";
        // The one row outside the Prague zone; it shows that the zone comes from the stop and
        // isn't a fixed value.
        QTest::newRow("New York") << QStringList{kNewYork} << 12 << "America/New_York"
                                  << "Times Sq-42 St"
                                  << ""
                                  << "New York";
        // The unknown id sits between two known ones, so three ids must give two stops, and the 20
        // departures are merged from both.
        QTest::newRow("two platforms, unknown skipped")
            << QStringList{kSumavskaA, QStringLiteral("cz_road:nowhere"), kSumavskaB} << 20 << prague << "Šumavská"
            << "A"
            << "Praha";
    }

    // Shares its name with the helper above, but only this overload stands under the slots and is
    // run as a test. It builds its own request because it needs the stops as well as the
    // departures.
    void departures()
    {
        QFETCH(QStringList, ids);
        QFETCH(int, limit);
        QFETCH(QString, zone);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, locality);

        Items items;
        for (const QString &id : ids)
            items.append({QStringLiteral("ids"), id});
        items.append({QStringLiteral("limit"), QString::number(limit)});
        items.append({QStringLiteral("minutes_after"), QStringLiteral("180")});
        // The service reads its own clock at some moment between these two readings, so they
        // bracket it. If they are 12:00:00 and 12:00:01 UTC, expected times from 12:00:00 to
        // 15:00:01 are accepted for the 180 minutes asked.
        const QDateTime asked = QDateTime::currentDateTimeUtc();
        const QJsonObject answer = getJson(m_standin->url(QStringLiteral("departures"), items)).object();
        const QDateTime answered = QDateTime::currentDateTimeUtc();

        const QJsonArray stops = answer.value(QLatin1String("stops")).toArray();
        // One less when the row contains the unknown id, since skipped ids leave no placeholder
        // among the stops.
        QCOMPARE(stops.size(), ids.contains(QLatin1String("cz_road:nowhere")) ? ids.size() - 1 : ids.size());
        const QJsonObject stop = stops.first().toObject();
        QCOMPARE(stop.value(QLatin1String("display_name")).toString(), name);
        QCOMPARE(stop.value(QLatin1String("platform_code")).toString(), code);
        // The comparison above can't tell a missing key from an empty string, as both read as
        // empty. This one demands that a platform without a code leaves the key out.
        QCOMPARE(stop.value(QLatin1String("platform_code")).isUndefined(), code.isEmpty());
        QCOMPARE(stop.value(QLatin1String("locality")).toString(), locality);
        QVERIFY(stop.value(QLatin1String("platform_type")).isString());

        const QJsonArray list = answer.value(QLatin1String("departures")).toArray();
        // Expects the full limit, so the data has to be dense enough to fill it within three hours
        // for each row.
        QCOMPARE(list.size(), limit);
        // Starting from the moment of asking also rules out a first departure that has already
        // left. After that the times may repeat but not go back, and the order is by expected
        // time, not by scheduled time.
        QDateTime previous = asked;
        for (const QJsonValue &d : list) {
            QDateTime expected;
            checkDeparture(d, zone, &expected);
            // A failed check inside checkDeparture returns only from there, and the expected time
            // may then be unset or invalid. Leaving here avoids comparing with it.
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(expected >= previous, qPrintable(expected.toString(Qt::ISODateWithMs)));
            QVERIFY(expected <= answered.addSecs(180 * 60));
            previous = expected;
        }
    }

    // Two requests in a row must tell the same story: a departure that is in both answers has to
    // be equal in every field, so delays and vehicles can't be drawn anew for each request.
    void departuresAgreeAcrossRequests()
    {
        // Picks the expected time by the same rule as checkDeparture, the prediction first and the
        // schedule otherwise.
        const auto expectedOf = [](const QJsonValue &d) {
            const QJsonObject t = d.toObject().value(QLatin1String("departure_timestamp")).toObject();
            return instant(t.contains(QLatin1String("predicted")) ? t.value(QLatin1String("predicted"))
                                                                  : t.value(QLatin1String("scheduled")));
        };
        const QJsonArray first = departures(*m_standin, {kSumavskaA}, 12, 180);
        const QJsonArray second = departures(*m_standin, {kSumavskaA}, 12, 180);
        QCOMPARE(first.size(), 12);
        // Keyed by departure id, since the position in the list shifts when a departure leaves
        // between the requests.
        QHash<QString, QJsonObject> earlier;
        for (const QJsonValue &d : first)
            earlier.insert(d.toObject().value(QLatin1String("id")).toString(), d.toObject());
        int shared = 0;
        for (const QJsonValue &d : second) {
            const QString id = d.toObject().value(QLatin1String("id")).toString();
            if (earlier.contains(id)) {
                QCOMPARE(d.toObject(), earlier.value(id));
                ++shared;
            } else {
                // Only departures that left in between make room for later ones.
                QVERIFY(expectedOf(d) >= expectedOf(first.last()));
            }
        }
        // Allows for at most two of the twelve leaving in between. It also catches an empty second
        // answer, for which the loop would have checked nothing.
        QVERIFY(shared >= 10);
    }

    void departuresWithoutPlatformsOrWithBadCounts()
    {
        // Asking for no platform is a valid request with an empty result, not an error.
        const QJsonObject none =
            getJson(m_standin->url(QStringLiteral("departures"), {{QStringLiteral("limit"), QStringLiteral("12")}}))
                .object();
        QCOMPARE(none.value(QLatin1String("stops")).toArray().size(), 0);
        // A missing key would also give an array of size 0, so the type is checked separately.
        QVERIFY(none.value(QLatin1String("departures")).isArray());
        QCOMPARE(none.value(QLatin1String("departures")).toArray().size(), 0);

        // Text, zero and a negative number, one per request, so that a 400 can be put down to that
        // value alone.
        for (const Items &bad : {Items{{QStringLiteral("limit"), QStringLiteral("abc")}},
                                 Items{{QStringLiteral("limit"), QStringLiteral("0")}},
                                 Items{{QStringLiteral("minutes_after"), QStringLiteral("-5")}}})
            QCOMPARE(get(m_standin->url(QStringLiteral("departures"), bad)).status, 400);
    }

    // The train check's station: between them its trains reach every rule of the
    // train casting, and name and short name agree on the leading letters.
    void trainsCoverEveryCastingRule()
    {
        // A whole day with a high limit, because the rarer kinds of train may not run within a few
        // hours.
        const QJsonArray list = departures(*m_standin, {kRail}, 100, 1440);
        QVERIFY(list.size() > 30);
        QSet<QString> rules;
        for (const QJsonValue &value : list) {
            const QJsonObject trip = value.toObject().value(QLatin1String("trip")).toObject();
            const QJsonObject route = value.toObject().value(QLatin1String("route")).toObject();
            const int type = route.value(QLatin1String("type")).toInt();
            // Takes the single code 2 or a code from 100 to 199, both ends included.
            QVERIFY(type == 2 || (type >= 100 && type <= 199));
            const QString prefix = leadingLetters(trip.value(QLatin1String("train_name")).toString());
            QCOMPARE(leadingLetters(trip.value(QLatin1String("short_name")).toString()), prefix);
            // Lowered here, and the route name raised below, so that those comparisons ignore
            // case. The prefix keeps its case, because RJ and rj are different rules.
            const QString carrier =
                trip.value(QLatin1String("carrier")).toObject().value(QLatin1String("name")).toString().toLower();
            QVERIFY(!carrier.isEmpty());
            const QString routeName = route.value(QLatin1String("short_name")).toString().toUpper();
            const bool regional = prefix == QLatin1String("Os") || prefix == QLatin1String("Sp");

            // The order of the branches decides when several fit. The carrier goes before the
            // prefix here, but the prefix RJ goes before the other carrier: an RJ train counts as
            // "RJ" whoever runs it, unless this first branch takes it. An Os train on route S9
            // with neither carrier counts as "S line", not "regional", because the route is looked
            // at first.
            if (carrier.contains(QLatin1String("leo expr")))
                rules.insert(prefix == QLatin1String("LE") ? QStringLiteral("LE") : QStringLiteral("leo carrier"));
            else if (prefix == QLatin1String("RJ"))
                rules.insert(QStringLiteral("RJ"));
            else if (carrier.contains(QLatin1String("regiojet")))
                rules.insert(regional ? QStringLiteral("regiojet regional") : QStringLiteral("regiojet other"));
            else if (prefix == QLatin1String("SC") || prefix == QLatin1String("rj") || prefix == QLatin1String("RJX"))
                rules.insert(prefix);
            else if (routeName.size() > 1 && routeName.startsWith(QLatin1Char('S')) && routeName.at(1).isDigit())
                rules.insert(QStringLiteral("S line"));
            else
                rules.insert(regional ? QStringLiteral("regional") : QStringLiteral("express"));
        }
        const QSet<QString> every{QStringLiteral("LE"),
                                  QStringLiteral("leo carrier"),
                                  QStringLiteral("RJ"),
                                  QStringLiteral("regiojet regional"),
                                  QStringLiteral("regiojet other"),
                                  QStringLiteral("SC"),
                                  QStringLiteral("rj"),
                                  QStringLiteral("RJX"),
                                  QStringLiteral("S line"),
                                  QStringLiteral("regional"),
                                  QStringLiteral("express")};
        // Comparing whole sets makes one missing rule enough to fail, and the failure doesn't
        // depend on the order of the trains.
        QCOMPARE(rules, every);
    }

    // Notes which kinds of data turn up in a day and then asks for each of them, so that the
    // variants a client has to cope with are really there to be met.
    void dataMixesVehiclesDelaysAndCancellations()
    {
        const QJsonArray all = allDepartures(*m_standin);
        QSet<QString> seen;
        for (const QJsonValue &value : all) {
            const QJsonObject d = value.toObject();
            const QJsonObject trip = d.value(QLatin1String("trip")).toObject();
            if (trip.value(QLatin1String("is_canceled")).toBool())
                seen.insert(QStringLiteral("canceled"));
            const QJsonValue vehicle = trip.value(QLatin1String("vehicle"));
            // Null and a missing key are kept apart here, since a client may treat them
            // differently.
            seen.insert(vehicle.isObject()     ? QStringLiteral("vehicle")
                            : vehicle.isNull() ? QStringLiteral("null vehicle")
                                               : QStringLiteral("no vehicle"));
            if (vehicle.toObject()
                    .value(QLatin1String("vehicle_visual_family"))
                    .toString()
                    .contains(QLatin1String("generic")))
                seen.insert(QStringLiteral("generic"));
            const QJsonValue delay = d.value(QLatin1String("delay"));
            if (delay.toObject().value(QLatin1String("minutes")).toInt() > 0)
                seen.insert(QStringLiteral("late"));
            // An absent delay doesn't count: its is_available is undefined, which isn't equal to
            // false. Only an explicit null or an explicit false does.
            if (delay.isNull() || delay.toObject().value(QLatin1String("is_available")) == QJsonValue(false))
                seen.insert(QStringLiteral("no real time"));
            const QString predicted =
                d.value(QLatin1String("departure_timestamp")).toObject().value(QLatin1String("predicted")).toString();
            // Nothing else in the instant form has a dot, so a dot means fractional seconds.
            if (predicted.contains(QLatin1Char('.')))
                seen.insert(QStringLiteral("fractional seconds"));
        }
        // The kind is passed as the message too, so a failure names the one that is missing.
        for (const char *kind : {"canceled", "vehicle", "null vehicle", "no vehicle", "generic", "late", "no real time",
                                 "fractional seconds"})
            QVERIFY2(seen.contains(QLatin1String(kind)), kind);
    }

    void christmasVehicles()
    {
        // Counts themed vehicles that also name a family; a theme without a family isn't counted.
        // The service is a parameter so that the same count can be taken with and without the
        // switch.
        const auto themed = [this](const StandinProcess &standin) {
            int count = 0;
            for (const QJsonValue &d : departures(standin, {kSumavskaA, kSumavskaB}, 100, 180)) {
                const QJsonObject vehicle =
                    d.toObject().value(QLatin1String("trip")).toObject().value(QLatin1String("vehicle")).toObject();
                if (vehicle.value(QLatin1String("theme")).toString() == QLatin1String("christmas")
                    && !vehicle.value(QLatin1String("vehicle_visual_family")).toString().isEmpty())
                    ++count;
            }
            return count;
        };
        StandinProcess season({QStringLiteral("--christmas")});
        VELBO_REQUIRE_STANDIN(season);
        QVERIFY(themed(season) > 0);

        // The month is taken in Prague, not in UTC: at 23:30 UTC on 30 November it is already
        // 00:30 on 1 December there.
        const bool december =
            QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Prague")).date().month() == 12;
        // Holds in both directions: without the switch there must be themed vehicles in December
        // and none in the other months.
        QCOMPARE(themed(*m_standin) > 0, december);
    }

    // The expected ids are in the order of the request. Unknown ids drop out, and a request with
    // nothing but an unknown id gives an empty list, not an error.
    void searchByIds_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("default stop") << QStringList{kSumavskaA} << QStringList{kSumavskaA};
        QTest::newRow("order kept") << QStringList{kNewYork, kRail} << QStringList{kNewYork, kRail};
        QTest::newRow("unknown skipped") << QStringList{QStringLiteral("cz_road:nowhere"), kBrno} << QStringList{kBrno};
        QTest::newRow("unknown") << QStringList{QStringLiteral("cz_road:nowhere")} << QStringList{};
    }

    void searchByIds()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, expected);
        Items items;
        for (const QString &id : ids)
            items.append({QStringLiteral("ids"), id});
        const QJsonDocument answer = getJson(m_standin->url(QStringLiteral("stops/search"), items));
        // Without this, a failed request would look like the empty result that the unknown row
        // expects.
        QVERIFY(answer.isArray());
        QStringList got;
        for (const QJsonValue &p : answer.array()) {
            checkPlatform(p);
            got.append(p.toObject().value(QLatin1String("id")).toString());
        }
        QCOMPARE(got, expected);
    }

    void defaultStopRecord()
    {
        const QJsonObject p =
            getJson(m_standin->url(QStringLiteral("stops/search"), {{QStringLiteral("ids"), kSumavskaA}}))
                .array()
                .first()
                .toObject();
        QCOMPARE(p.value(QLatin1String("display_name")).toString(), QStringLiteral("Šumavská"));
        QCOMPARE(p.value(QLatin1String("platform_code")).toString(), QStringLiteral("A"));
        QCOMPARE(p.value(QLatin1String("locality")).toString(), QStringLiteral("Praha"));
        // The metro platform pins down the type and the line, which the bus stop above leaves
        // open.
        const QJsonObject metro =
            getJson(m_standin->url(QStringLiteral("stops/search"), {{QStringLiteral("ids"), kAndelMetro}}))
                .array()
                .first()
                .toObject();
        QCOMPARE(metro.value(QLatin1String("platform_type")).toString(), QStringLiteral("metro"));
        const QJsonObject line = metro.value(QLatin1String("lines")).toArray().first().toObject();
        QCOMPARE(line.value(QLatin1String("name")).toString(), QStringLiteral("B"));
        QCOMPARE(line.value(QLatin1String("type")).toString(), QStringLiteral("metro"));
    }

    // The second column is the id that must come first, not the full result; an empty string means
    // no match at all.
    void searchByQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("first");
        QTest::newRow("as written") << "Šumavská" << kSumavskaA;
        QTest::newRow("without diacritics") << "sumavska" << kSumavskaA;
        QTest::newRow("capital prefix") << "ŠUMAV" << kSumavskaA;
        QTest::newRow("inner text") << "mavsk" << kSumavskaA;
        QTest::newRow("Anděl") << "anděl" << kAndelMetro;
        QTest::newRow("Andel") << "ANDEL" << kAndelMetro;
        // Two stops contain the word. Brno's name begins with it, while the Prague station has it
        // as a second word, so the match at the start of the name has to rank higher.
        QTest::newRow("name prefix before inner word") << "hlavni" << kBrno;
        // Matches by town: the name of that stop doesn't contain the query.
        QTest::newRow("locality") << "plzen" << kPlzen;
        QTest::newRow("New York") << "times sq" << kNewYork;
        QTest::newRow("no match") << "zzzz"
                                  << "";
        // An empty query is answered with an empty list, unlike a request without any query, which
        // searchLimitAndPosition expects to be refused with 400.
        QTest::newRow("empty") << ""
                               << "";
        // Characters with a meaning of their own in a URL, and one outside ASCII. They must arrive
        // as text and not split the request into other parameters.
        QTest::newRow("query characters") << "A&B=C+D/ě#"
                                          << "";
    }

    void searchByQuery()
    {
        QFETCH(QString, query);
        QFETCH(QString, first);
        const QJsonDocument answer = getJson(
            m_standin->url(QStringLiteral("stops/search"),
                           {{QStringLiteral("query"), query}, {QStringLiteral("limit"), QStringLiteral("40")}}));
        QVERIFY(answer.isArray());
        const QJsonArray list = answer.array();
        QCOMPARE(list.isEmpty(), first.isEmpty());
        if (!first.isEmpty())
            QCOMPARE(list.first().toObject().value(QLatin1String("id")).toString(), first);
        for (const QJsonValue &p : list) {
            checkPlatform(p);
            // No position was sent, so there is nothing to measure a distance from.
            QVERIFY(!p.toObject().contains(QLatin1String("distance_meters")));
        }
    }

    void searchLimitAndPosition()
    {
        const QJsonArray limited = getJson(m_standin->url(QStringLiteral("stops/search"),
                                                          {{QStringLiteral("query"), QStringLiteral("a")},
                                                           {QStringLiteral("limit"), QStringLiteral("2")}}))
                                       .array();
        // The query has to match more than two stops for this to show that the limit cuts the
        // list.
        QCOMPARE(limited.size(), 2);

        const QJsonArray near = getJson(m_standin->url(QStringLiteral("stops/search"),
                                                       {{QStringLiteral("query"), QStringLiteral("Šumavská")},
                                                        {QStringLiteral("limit"), QStringLiteral("40")},
                                                        {QStringLiteral("lat"), QStringLiteral("50.08")},
                                                        {QStringLiteral("lon"), QStringLiteral("14.44")}}))
                                    .array();
        // Exactly the two platforms of the stop, so the limit of 40 plays no part here.
        QCOMPARE(near.size(), 2);
        for (const QJsonValue &p : near) {
            // Checked before the bound below, because toInt() gives 0 for a missing or fractional
            // distance and 0 would pass as near.
            QVERIFY(isWhole(p.toObject().value(QLatin1String("distance_meters"))));
            QVERIFY(p.toObject().value(QLatin1String("distance_meters")).toInt() < 1500);
        }

        // A limit alone doesn't say what to look for: neither ids nor a query is given.
        QCOMPARE(get(m_standin->url(QStringLiteral("stops/search"), {{QStringLiteral("limit"), QStringLiteral("5")}}))
                     .status,
                 400);
        // Half a position is refused, not ignored, even though the query alone would be valid.
        QCOMPARE(get(m_standin->url(QStringLiteral("stops/search"),
                                    {{QStringLiteral("query"), QStringLiteral("a")},
                                     {QStringLiteral("lat"), QStringLiteral("50.08")}}))
                     .status,
                 400);
    }

    // The last column lists the platforms of the first group in the order of the answer.
    // Coordinates are kept as text so that they are sent exactly as written.
    void aroundMe_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<QStringList>("nearestGroup");
        QTest::newRow("at Anděl") << "50.07123"
                                  << "14.40360" << QStringList{kAndelMetro};
        QTest::newRow("at Šumavská") << "50.07530"
                                     << "14.44420" << QStringList{kSumavskaA, kSumavskaB};
        QTest::newRow("in Brno") << "49.19500"
                                 << "16.60800" << QStringList{kBrno};
        QTest::newRow("in New York") << "40.75500"
                                     << "-73.98700" << QStringList{kNewYork};
        // Too far from any stop: the answer must still be a valid one, with an empty list of
        // groups.
        QTest::newRow("mid-Atlantic") << "0.00000"
                                      << "-30.00000" << QStringList{};
    }

    void aroundMe()
    {
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(QStringList, nearestGroup);
        const QJsonObject answer =
            getJson(m_standin->url(QStringLiteral("around-me"),
                                   {{QStringLiteral("lat"), lat},
                                    {QStringLiteral("lon"), lon},
                                    {QStringLiteral("include_departures"), QStringLiteral("false")}}))
                .object();
        // A missing key also turns into an empty array, which the mid-Atlantic row would otherwise
        // accept.
        QVERIFY(answer.value(QLatin1String("groups")).isArray());
        const QJsonArray groups = answer.value(QLatin1String("groups")).toArray();
        QCOMPARE(groups.isEmpty(), nearestGroup.isEmpty());

        // Checks two orders at once: platforms by distance within a group, and groups by their
        // nearest platform. Groups with distances 10, 90 and 40, 60 pass, since 10 comes before
        // 40; the 90 is not compared with the next group. Starting from -1 lets a distance of 0
        // through.
        int previousGroup = -1;
        for (const QJsonValue &group : groups) {
            const QJsonArray platforms = group.toObject().value(QLatin1String("platforms")).toArray();
            QVERIFY(!platforms.isEmpty());
            // The first platform sets the station for its group; a platform of another station
            // among the rest fails.
            const QString station = platforms.first().toObject().value(QLatin1String("station_id")).toString();
            int previous = -1;
            for (const QJsonValue &p : platforms) {
                checkPlatform(p);
                QCOMPARE(p.toObject().value(QLatin1String("station_id")).toString(), station);
                const int distance = p.toObject().value(QLatin1String("distance_meters")).toInt(-1);
                QVERIFY(distance >= previous);
                previous = distance;
            }
            const int nearest = platforms.first().toObject().value(QLatin1String("distance_meters")).toInt();
            QVERIFY(nearest >= previousGroup);
            previousGroup = nearest;
        }
        if (!groups.isEmpty()) {
            QStringList first;
            for (const QJsonValue &p : groups.first().toObject().value(QLatin1String("platforms")).toArray())
                first.append(p.toObject().value(QLatin1String("id")).toString());
            // Compares the whole group in order, so a missing, extra or swapped platform fails.
            QCOMPARE(first, nearestGroup);
        }
    }

    void aroundMeNeedsAPosition_data()
    {
        QTest::addColumn<Items>("items");
        QTest::newRow("nothing") << Items{};
        QTest::newRow("latitude only") << Items{{QStringLiteral("lat"), QStringLiteral("50.1")}};
        QTest::newRow("not a number") << Items{{QStringLiteral("lat"), QStringLiteral("north")},
                                               {QStringLiteral("lon"), QStringLiteral("14.4")}};
        // Latitude ends at 90 degrees, so 91 is a number but not a position.
        QTest::newRow("beyond the pole") << Items{{QStringLiteral("lat"), QStringLiteral("91")},
                                                  {QStringLiteral("lon"), QStringLiteral("14.4")}};
        // Number parsers commonly accept this text, and comparisons with the resulting value are
        // false, so a plain range check may not catch it.
        QTest::newRow("not finite") << Items{{QStringLiteral("lat"), QStringLiteral("nan")},
                                             {QStringLiteral("lon"), QStringLiteral("14.4")}};
    }

    void aroundMeNeedsAPosition()
    {
        // The alias is needed here: QFETCH is a macro, and the comma inside the written-out pair
        // type would split its arguments.
        QFETCH(Items, items);
        QCOMPARE(get(m_standin->url(QStringLiteral("around-me"), items)).status, 400);
    }

    // Requests given as raw bytes, since most of them are ones QNetworkAccessManager wouldn't
    // send.
    void unknownPathAndRawRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("unknown path") << QByteArray("GET /v2/departures HTTP/1.1\r\nHost: x\r\n\r\n")
                                      << QByteArray("HTTP/1.1 404 Not Found");
        QTest::newRow("garbage") << QByteArray("BLAH\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("POST") << QByteArray("POST /departures HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
                              << QByteArray("HTTP/1.1 405 Method Not Allowed");
        QTest::newRow("HTTP/2") << QByteArray("GET /departures HTTP/2\r\n\r\n")
                                << QByteArray("HTTP/1.1 505 HTTP Version Not Supported");
        // The head never ends with a blank line, so the server has to answer from the size alone
        // and not wait for the rest.
        QTest::newRow("oversized head") << QByteArray("GET /departures HTTP/1.1\r\nX-Pad: ") + QByteArray(40000, 'a')
                                        << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
        // An old client without a Host header is still served, and the status line of the answer
        // names HTTP/1.1 all the same. The plus stands for a space in the query.
        QTest::newRow("HTTP/1.0, no headers")
            << QByteArray("GET /stops/search?query=Times+Sq HTTP/1.0\r\n\r\n") << QByteArray("HTTP/1.1 200 OK");
    }

    void unknownPathAndRawRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_standin->port());
        QVERIFY(socket.waitForConnected(kWaitMs));
        socket.write(request);
        QByteArray response;
        // Reads until the server closes the connection, which is how the end of the answer is
        // recognised here; no length is parsed. If the connection stayed open, the last wait would
        // run to its bound.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(kWaitMs))
            response += socket.readAll();
        // Bytes that arrived together with the close are still in the buffer after the loop has
        // ended.
        response += socket.readAll();
        QCOMPARE(response.left(response.indexOf("\r\n")), statusLine);

        // The server lives on after any of these.
        QCOMPARE(get(m_standin->url(QStringLiteral("around-me"),
                                    {{QStringLiteral("lat"), QStringLiteral("50")},
                                     {QStringLiteral("lon"), QStringLiteral("14")}}))
                     .status,
                 200);
    }

    // Success codes other than 200 are here beside the errors, because a client has to tell them
    // from a normal answer too.
    void statusSwitch_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("503") << 503;
        QTest::newRow("500") << 500;
        QTest::newRow("204") << 204;
        QTest::newRow("201") << 201;
    }

    void statusSwitch()
    {
        QFETCH(int, status);
        StandinProcess failing({QStringLiteral("--status"), QString::number(status)});
        VELBO_REQUIRE_STANDIN(failing);
        // The switch applies to the whole service, so a request to each of its three paths is
        // made. They are valid requests, which leaves the switch as the only reason for the
        // status.
        for (const QUrl &url :
             {failing.url(QStringLiteral("departures"), {{QStringLiteral("ids"), kSumavskaA}}),
              failing.url(QStringLiteral("stops/search"), {{QStringLiteral("query"), QStringLiteral("a")}}),
              failing.url(
                  QStringLiteral("around-me"),
                  {{QStringLiteral("lat"), QStringLiteral("50")}, {QStringLiteral("lon"), QStringLiteral("14")}})}) {
            const Reply reply = get(url);
            QCOMPARE(reply.status, status);
            // HTTP allows no body with 204; the other codes must carry one.
            QCOMPARE(reply.body.isEmpty(), status == 204);
        }
    }

    void malformedSwitch()
    {
        StandinProcess malformed({QStringLiteral("--malformed")});
        VELBO_REQUIRE_STANDIN(malformed);
        // The search asks for an id that isn't known, so even an answer that would be an empty
        // list has to be broken.
        for (const QUrl &url :
             {malformed.url(QStringLiteral("departures"), {{QStringLiteral("ids"), kSumavskaA}}),
              malformed.url(QStringLiteral("stops/search"), {{QStringLiteral("ids"), QStringLiteral("none")}}),
              malformed.url(
                  QStringLiteral("around-me"),
                  {{QStringLiteral("lat"), QStringLiteral("50")}, {QStringLiteral("lon"), QStringLiteral("14")}})}) {
            const Reply reply = get(url);
            // The status stays 200, so only parsing the body reveals the fault. That is why get()
            // is used here: getJson() would merely return a null document.
            QCOMPARE(reply.status, 200);
            QJsonParseError error{};
            QJsonDocument::fromJson(reply.body, &error);
            QVERIFY2(error.error != QJsonParseError::NoError, reply.body.constData());
        }
    }

    void delaySwitch()
    {
        StandinProcess slow({QStringLiteral("--delay-ms"), QStringLiteral("1500")});
        VELBO_REQUIRE_STANDIN(slow);
        const QUrl url = slow.url(QStringLiteral("departures"), {{QStringLiteral("ids"), kSumavskaA}});
        // The client gives up after 200 ms, well before the 1500 ms delay ends. Qt reports its own
        // transfer timeout as a cancelled operation, and the status is 0 because no header had
        // arrived.
        const Reply impatient = get(url, 200);
        QCOMPARE(impatient.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(impatient.status, 0);
        // The same request without a timeout shows that the answer is late but whole, and that the
        // service outlived the client that hung up.
        const Reply patient = get(url);
        QCOMPARE(patient.status, 200);
        QVERIFY(QJsonDocument::fromJson(patient.body).isObject());
    }

    // Rows about other flags also pass a valid port, so the one bad argument is what the program
    // must complain about. Port 70000 is above the highest possible one, 65535.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no port") << QStringList{};
        QTest::newRow("port without value") << QStringList{QStringLiteral("--port")};
        QTest::newRow("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("http")};
        QTest::newRow("port too large") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")};
        QTest::newRow("status below 200") << QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                         QStringLiteral("--status"), QStringLiteral("99")};
        QTest::newRow("negative delay") << QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                       QStringLiteral("--delay-ms"), QStringLiteral("-1")};
        QTest::newRow("unknown flag") << QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                     QStringLiteral("--all")};
    }

    void badArguments()
    {
        QFETCH(QStringList, arguments);
        // Started directly, because here the program is expected to exit at once instead of
        // serving.
        QProcess process;
        process.start(QStringLiteral(VELBO_STANDIN_PATH), arguments);
        QVERIFY(process.waitForFinished(kWaitMs));
        // The exit code means something only after a normal exit, so this comes first.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        // The complaint belongs on standard error; standard output stays empty when the service
        // doesn't start.
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(process.readAllStandardError().contains("usage: velbo-standin --port PORT"));
    }

    void portInUse()
    {
        QProcess process;
        process.start(QStringLiteral(VELBO_STANDIN_PATH),
                      {QStringLiteral("--port"), QString::number(m_standin->port())});
        QVERIFY(process.waitForFinished(kWaitMs));
        // Differs from the 2 for bad arguments: the command line is right here, but the port is
        // held by the shared service.
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }

    void stopsOnTerminate()
    {
        StandinProcess standin;
        VELBO_REQUIRE_STANDIN(standin);
        standin.process().terminate();
        // Waits for the end of the process before connecting; while it is still shutting down, it
        // might accept one more connection.
        QVERIFY(standin.process().waitForFinished(kWaitMs));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, standin.port());
        // Nothing may listen on the port any more. The bound is short because a failed connection
        // is the expected outcome.
        QVERIFY(!socket.waitForConnected(2000));
    }
};

// Makes a main() with a core application only, so no display is needed. The include that follows
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"

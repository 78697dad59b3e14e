/*
 * Feeds JSON bodies, some from fixture files and some written inline, through ServiceDecoder,
 * JsonReader and JsonDecoder, and compares the decoded value or the path and description of the
 * error. Departures are flattened by summary() into one line, and answerWith() wraps a single
 * departure so that a row holds little beyond what it varies. Table checks come in pairs: the slot
 * ending in _data adds the rows, then its namesake runs once per row and fetches the columns by
 * name. The slots share no changing state, so they can be run singly or in another order.
 */
#include "JsonReader.h"
#include "ServiceDecoder.h"
#include "ServiceText.h"
#include "TestFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <limits>

namespace {

// VELBO_TEST_DATA_DIR is joined to the folder by literal concatenation, so it has to expand to a
// string literal. The name is appended as Latin-1, which suits plain ASCII file names.
QByteArray fixture(const char *name)
{
    return TestFiles::readFixture(QStringLiteral(VELBO_TEST_DATA_DIR "/fixtures/service/") + QLatin1String(name));
}

// Prints an optional as text for summary(). The branches are chosen at compile time, so a type
// with no branch of its own has to be one that QString::number accepts.
template<typename T>
QString show(const std::optional<T> &value)
{
    // An empty text prints as nothing, so absent and empty stay distinct. A text that is itself
    // "-" would look absent.
    if (!value)
        return QStringLiteral("-");
    // A plain if would not compile here, because QString::number has no form for a text or a date.
    // The flag needs its own branch as well, or it would print as 1 or 0. Dates are turned to UTC
    // so that the offset a text came with does not alter the expected line.
    if constexpr (std::is_same_v<T, QString>)
        return *value;
    else if constexpr (std::is_same_v<T, bool>)
        return *value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_same_v<T, QDateTime>)
        return value->toUTC().toString(Qt::ISODateWithMs);
    else
        return QString::number(*value);
}

// Every field of a departure in one line, so that a table row can name the
// whole expected value.
QString summary(const Departure &d)
{
    const Departure::Trip &t = d.trip;
    QString vehicle = QStringLiteral("-");
    // An absent vehicle prints as one "-", while a vehicle with nothing known prints as
    // "-/-/-/-/-". The profile has no such distinction: a missing profile and a profile without a
    // model both give "-".
    if (t.vehicle)
        vehicle =
            QStringLiteral("%1/%2/%3/%4/%5")
                .arg(show(t.vehicle->vehicleVisualFamily), show(t.vehicle->vehicleRegistrationNumber),
                     t.vehicle->vehicleProfile ? show(t.vehicle->vehicleProfile->vehicleModel) : QStringLiteral("-"),
                     show(t.vehicle->vehicleId), show(t.vehicle->theme));
    // The first arg() call fills %1 to %9 and the second fills %10 to %14, so the order of the
    // arguments is the order of the markers. Texts put in by the first call are scanned again by
    // the second: an id containing "%10" would be replaced there.
    return QStringLiteral("%1 p=%2 s=%3 delay=%4 route=%5/%6 trip=%7/%8/%9/%10/%11/%12 vehicle=%13 zone=%14")
        .arg(d.id, show(d.departureTimestamp.predicted), show(d.departureTimestamp.scheduled),
             d.delay ? show(d.delay->isAvailable) + u'/' + show(d.delay->minutes) : QStringLiteral("-"),
             show(d.route.shortName), show(d.route.type), show(t.id), show(t.shortName), show(t.trainName))
        .arg(t.carrier ? show(t.carrier->name) : QStringLiteral("-"), show(t.headsign), show(t.isCanceled), vehicle,
             d.stop ? show(d.stop->displayTimezone) : QStringLiteral("-"));
}

// One departure inside a whole answer, with `fields` spliced into it.
QByteArray answerWith(const QByteArray &departure)
{
    // The text is spliced in unchecked, so a row can also pass null, a broken departure or several
    // departures separated by commas. The stop has the name it needs, which leaves the departures
    // as the place where a row can fail.
    return R"({"stops": [{"display_name": "Šumavská"}], "departures": [)" + departure + "]}";
}

// Has to decode without error: it is the "plain" accepted row, and also the valid first element in
// front of the departure that lacks a trip.
const QByteArray goodDeparture = R"({"id": "d1", "departure_timestamp": {"scheduled": "2025-03-01T08:15:00Z"},
    "route": {"short_name": "22", "type": 0}, "trip": {"headsign": "Bílá Hora"}})";

} // namespace

// QTest finds the checks through the meta-object, so a new one has to be a private slot; an
// ordinary member function would compile and never be run by QTest. A data slot must carry the
// exact name of its check plus _data, or the check runs without its rows.
class TestServiceRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks a full departure, one with nulls and one that is cancelled, in the order they stand
    // in the fixture.
    void departuresFixture()
    {
        const auto decoded = ServiceDecoder::departures(fixture("departures.json"));
        // The message may be built even when the check holds, so it asks ok() again before it
        // touches error(). A failed check returns from the slot, which is why value() can be read
        // right after it.
        QVERIFY2(decoded.ok(), qPrintable(decoded.ok() ? QString() : decoded.error().toString()));
        const DeparturesResponse &r = decoded.value();
        QCOMPARE(r.stops.size(), 1);
        QCOMPARE(r.stops[0].displayName, QStringLiteral("Šumavská"));
        QCOMPARE(r.stops[0].platformCode, QStringLiteral("A"));
        QCOMPARE(r.stops[0].platformType, QStringLiteral("tram"));
        QCOMPARE(r.stops[0].locality, QStringLiteral("Praha"));
        QCOMPARE(r.departures.size(), 3);
        // The prediction is 90 seconds after the schedule and the delay says 1 minute. The minutes
        // are a field of their own: another row has a delay of -2 with no prediction at all.
        QCOMPARE(
            summary(r.departures[0]),
            QStringLiteral("U1040Z1P:22_1234_250301 p=2025-03-01T08:17:30.000Z s=2025-03-01T08:16:00.000Z "
                           "delay=true/1 route=22/0 trip=22_1234_250301/-/-/Dopravní podnik hl. m. Prahy/"
                           "Bílá Hora/false vehicle=tram_skoda_15t_yellow/9215/Škoda 15T/service-22-9215/christmas "
                           "zone=Europe/Prague"));
        // Nulls leave fields absent; "trip": {} is a trip with nothing known.
        QCOMPARE(summary(r.departures[1]),
                 QStringLiteral("U1040Z1P:4_77_250301 p=- s=2025-03-01T08:19:00.250Z delay=- route=4/900 "
                                "trip=-/-/-/-/-/- vehicle=- zone=-"));
        // The trip is cancelled but still has its headsign, and both members of the route are
        // absent.
        QCOMPARE(summary(r.departures[2]),
                 QStringLiteral("U1040Z1P:13_5_250301 p=- s=2025-03-01T08:21:00.500Z delay=- route=-/- "
                                "trip=-/-/-/-/Olšanské hřbitovy/true vehicle=- zone=-"));
        // Departure 0 has route type 0 and departure 2 has no type. Together they show that an
        // absent type becomes other and is not taken for the tram of type 0.
        QCOMPARE(r.departures[0].mode(), TransitMode::tram);
        QCOMPARE(r.departures[2].mode(), TransitMode::other);
        // The expected time is the prediction when there is one.
        QCOMPARE(r.departures[0].time(), r.departures[0].departureTimestamp.predicted);
        // This departure has no prediction, so time() falls back to the schedule.
        QCOMPARE(r.departures[1].time(), r.departures[1].departureTimestamp.scheduled);
    }

    void trainFixture()
    {
        const auto decoded = ServiceDecoder::departures(fixture("train-station.json"));
        QVERIFY(decoded.ok());
        QCOMPARE(decoded.value().departures.size(), 2);
        // The cancelled flag is expected as "-", not as false: what the answer leaves out stays
        // absent and gets no default.
        QCOMPARE(summary(decoded.value().departures[0]),
                 QStringLiteral("t1 p=- s=2025-12-24T16:04:00.000Z delay=- route=R 18/2 trip=-/R 18/Slovan/"
                                "České dráhy/Košice/- vehicle=- zone=-"));
        QCOMPARE(decoded.value().departures[1].mode(), TransitMode::train);
        // The flag is an optional, and an absent optional does not equal false, so this also
        // demands that the flag is present. The delay itself must be present for the arrow to be
        // valid.
        QCOMPARE(decoded.value().departures[1].delay->isAvailable, false);
        QCOMPARE(decoded.value().departures[1].time(), QDateTime(QDate(2025, 12, 24), QTime(16, 11), Qt::UTC));
    }

    // Each row pairs the text of one departure with the full summary() line it must give, so a
    // field filled by mistake fails the row as surely as a missing one.
    void acceptedDeparture_data()
    {
        QTest::addColumn<QByteArray>("departure");
        QTest::addColumn<QString>("expected");
        // The rows share the id d1, this schedule and no prediction, so they spell out their
        // expected text from the delay onwards. A row with another id or time cannot use this
        // beginning.
        const QString base = QStringLiteral("d1 p=- s=2025-03-01T08:15:00.000Z ");
        QTest::newRow("plain") << goodDeparture
                               << base + "delay=- route=22/0 trip=-/-/-/-/Bílá Hora/- vehicle=- zone=-";
        QTest::newRow("camel-case names")
            << QByteArray(R"({"id": "d1", "departureTimestamp": {"scheduled": "2025-03-01T08:15:00Z"},
                  "route": {"shortName": "22"}, "trip": {"isCanceled": true, "trainName": "Slovan"}})")
            << base + "delay=- route=22/- trip=-/-/Slovan/-/-/true vehicle=- zone=-";
        // A null means the same as a missing member wherever the member is optional; compare "trip
        // null" in the rejected rows, where it is required.
        QTest::newRow("nulls for optionals") << QByteArray(
            R"({"id": "d1", "departure_timestamp": {"predicted": null, "scheduled": "2025-03-01T08:15:00Z"},
                  "delay": null, "stop": null, "route": {"short_name": null, "type": null},
                  "trip": {"id": null, "carrier": null, "vehicle": null}})")
                                             << base + "delay=- route=-/- trip=-/-/-/-/-/- vehicle=- zone=-";
        // Members without a field are skipped whole, whether they hold a number, an array or
        // nested objects, and at each level of the departure.
        QTest::newRow("unknown members of any type")
            << QByteArray(R"({"id": "d1", "departure_timestamp": {"scheduled": "2025-03-01T08:15:00Z", "x": [1, {}]},
                  "route": {"type": 3, "colour": {"r": 1.5}}, "trip": {"platform": 5}, "extra": null, "more": "text"})")
            << base + "delay=- route=-/3 trip=-/-/-/-/-/- vehicle=- zone=-";
        // An empty object is present with nothing known: the delay prints "-/-" and the vehicle
        // "-/-/-/-/-", where null would print a single "-". For carrier and stop, summary() prints
        // the same either way.
        QTest::newRow("empty objects") << QByteArray(
            R"({"id": "d1", "departure_timestamp": {"scheduled": "2025-03-01T08:15:00Z"},
                  "delay": {}, "route": {}, "trip": {"carrier": {}, "vehicle": {"vehicle_profile": {}}}, "stop": {}})")
                                       << base + "delay=-/- route=-/- trip=-/-/-/-/-/- vehicle=-/-/-/-/- zone=-";
        // A number counts as an integer by its value, not by its spelling: -2.0 is -2, and 7e2 is
        // 7 times 100, so 700.
        QTest::newRow("integral literals")
            << QByteArray(R"({"id": "d1", "departure_timestamp": {"scheduled": "2025-03-01T08:15:00Z"},
                  "delay": {"minutes": -2.0}, "route": {"type": 7e2}, "trip": {}})")
            << base + "delay=-/-2 route=-/700 trip=-/-/-/-/-/- vehicle=- zone=-";
        // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through one would
        // give 9007199254740992.
        QTest::newRow("integer beyond 2^53 kept exactly")
            << QByteArray(R"({"id": "d1", "departure_timestamp": {"scheduled": "2025-03-01T08:15:00Z"},
                  "delay": {"minutes": 9007199254740993}, "route": {}, "trip": {}})")
            << base + "delay=-/9007199254740993 route=-/- trip=-/-/-/-/-/- vehicle=- zone=-";
        // Both spellings turn into the field shortName. The earlier "22" is kept, and the later
        // "9" is dropped without an error.
        QTest::newRow("first of two spellings wins")
            << QByteArray(R"({"id": "d1", "departure_timestamp": {"scheduled": "2025-03-01T08:15:00Z"},
                  "route": {"short_name": "22", "shortName": "9"}, "trip": {}})")
            << base + "delay=- route=22/- trip=-/-/-/-/-/- vehicle=- zone=-";
        QTest::newRow("escapes") << QByteArray(
            "{\"id\": \"d\\u0031\", \"departure_timestamp\": {\"scheduled\": \"2025-03-01T08:15:00Z\"},"
            " \"route\": {}, \"trip\": {\"headsign\": \"B\\u00edl\\u00e1 \\\"Hora\\\" \\ud83d\\ude8b\"}}")
                                 << base
                + QStringLiteral("delay=- route=-/- trip=-/-/-/-/Bílá \"Hora\" \U0001F68B/- vehicle=- zone=-");
    }

    void acceptedDeparture()
    {
        QFETCH(QByteArray, departure);
        QFETCH(QString, expected);
        const auto decoded = ServiceDecoder::departures(answerWith(departure));
        QVERIFY2(decoded.ok(), qPrintable(decoded.ok() ? QString() : decoded.error().toString()));
        QCOMPARE(decoded.value().departures.size(), 1);
        QCOMPARE(summary(decoded.value().departures[0]), expected);
    }

    void longTextsAreCut()
    {
        // A megabyte destination would be laid out and painted whole; the
        // cut keeps a character whose two halves straddle the limit out.
        const QString emoji = QStringLiteral("\U0001F68B");
        // The emoji takes two UTF-16 units, the first at index maximumLength - 1 and the second at
        // index maximumLength. A plain cut at the limit would therefore keep its first half alone.
        const QString headsign = QString(ServiceText::maximumLength - 1, u'a') + emoji + QString(1024 * 1024, u'b');
        // The empty departure_timestamp is accepted, so neither of the two times is required.
        const QByteArray body =
            answerWith(R"({"id": "d1", "departure_timestamp": {}, "route": {"short_name": "9"}, "trip": {"headsign": ")"
                       + headsign.toUtf8() + R"("}})");
        const auto decoded = ServiceDecoder::departures(body);
        QVERIFY(decoded.ok());
        // The result is one unit shorter than the limit, because the emoji is dropped whole. The
        // arrowless dereference relies on the headsign being present after the cut.
        QCOMPARE(*decoded.value().departures[0].trip.headsign, QString(ServiceText::maximumLength - 1, u'a'));
        QCOMPARE(*decoded.value().departures[0].route.shortName, QStringLiteral("9"));
    }

    void emptyLists()
    {
        // Empty lists are a valid answer, unlike a list that is left out, which the rejected rows
        // cover.
        const auto decoded = ServiceDecoder::departures(R"({"stops": [], "departures": []})");
        QVERIFY(decoded.ok());
        QVERIFY(decoded.value().stops.isEmpty());
        QVERIFY(decoded.value().departures.isEmpty());
        // Spaces inside the array and a line break after it are allowed, so whitespace alone is
        // not trailing text.
        const auto platforms = ServiceDecoder::platforms(" [ ] \n");
        QVERIFY(platforms.ok());
        QVERIFY(platforms.value().isEmpty());
    }

    // Paths name the decoded field and not the spelling in the body: is_canceled is reported as
    // isCanceled. List positions count from 0, and an error at the top of the document has an
    // empty path.
    void rejectedAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("description");
        const QByteArray good = goodDeparture;
        // The first departure is good and the second is not, so the path must say [1]. One bad
        // departure fails the whole answer; the good one is not returned by itself.
        QTest::newRow("departure without trip")
            << answerWith(good + R"(, {"id": "d2", "departure_timestamp": {}, "route": {}})") << "departures[1].trip"
            << "missing required value";
        // For a required member null is treated as missing, with the same message.
        QTest::newRow("trip null") << answerWith(
            R"({"id": "d1", "departure_timestamp": {}, "route": {}, "trip": null})")
                                   << "departures[0].trip"
                                   << "missing required value";
        // Texts are not converted: "3" is refused although it reads as a number.
        QTest::newRow("route type as text")
            << answerWith(R"({"id": "d1", "departure_timestamp": {}, "route": {"type": "3"}, "trip": {}})")
            << "departures[0].route.type"
            << "expected an integer";
        // Optional covers absent and null only. A value of the wrong type is still an error and is
        // not quietly dropped.
        QTest::newRow("optional text of wrong type")
            << answerWith(R"({"id": "d1", "departure_timestamp": {}, "route": {}, "trip": {"headsign": 5}})")
            << "departures[0].trip.headsign"
            << "expected a text";
        QTest::newRow("flag as text") << answerWith(
            R"({"id": "d1", "departure_timestamp": {}, "route": {}, "trip": {"is_canceled": "true"}})")
                                      << "departures[0].trip.isCanceled"
                                      << "expected a flag";
        QTest::newRow("id as number") << answerWith(R"({"id": 1, "departure_timestamp": {}, "route": {}, "trip": {}})")
                                      << "departures[0].id"
                                      << "expected a text";
        // The number has the right JSON type but no integer value, so the message differs from
        // "expected an integer" and quotes the number as it was written.
        QTest::newRow("fraction for an integer") << answerWith(
            R"({"id": "d1", "departure_timestamp": {}, "delay": {"minutes": 1.5}, "route": {}, "trip": {}})")
                                                 << "departures[0].delay.minutes"
                                                 << "number 1.5 is not a 64-bit integer";
        // This is 2^63, one above the largest qint64. It must be refused, not wrapped to a
        // negative value or clamped.
        QTest::newRow("integer above 64 bits") << answerWith(
            R"({"id": "d1", "departure_timestamp": {}, "route": {"type": 9223372036854775808}, "trip": {}})")
                                               << "departures[0].route.type"
                                               << "number 9223372036854775808 is not a 64-bit integer";
        QTest::newRow("integer below 64 bits") << answerWith(
            R"({"id": "d1", "departure_timestamp": {}, "route": {"type": -9223372036854775809}, "trip": {}})")
                                               << "departures[0].route.type"
                                               << "number -9223372036854775809 is not a 64-bit integer";
        QTest::newRow("space instead of T") << answerWith(
            R"({"id": "d1", "departure_timestamp": {"scheduled": "2025-03-01 08:15:00"}, "route": {}, "trip": {}})")
                                            << "departures[0].departureTimestamp.scheduled"
                                            << "Bad date 2025-03-01 08:15:00";
        // A time without a zone is refused, so no local zone is ever assumed for it.
        QTest::newRow("instant without zone") << answerWith(
            R"({"id": "d1", "departure_timestamp": {"predicted": "2025-03-01T08:15:00"}, "route": {}, "trip": {}})")
                                              << "departures[0].departureTimestamp.predicted"
                                              << "Bad date 2025-03-01T08:15:00";
        // A value that is not a text has its own message; "Bad date" is for texts that do not
        // parse.
        QTest::newRow("number for an instant")
            << answerWith(R"({"id": "d1", "departure_timestamp": {"scheduled": 1740816900}, "route": {}, "trip": {}})")
            << "departures[0].departureTimestamp.scheduled"
            << "expected a date text";
        // A quoted value is cut: a 3 MB number would make a 3 MB message.
        const QByteArray longDigits(3 * 1024 * 1024, '9');
        // The quoted value is expected as 80 characters followed by an ellipsis, however long the
        // input was. Both long rows below use it.
        const QString quoted = QString(80, u'9') + QChar(0x2026);
        // 3 * 1024 * 1024 gives 3145728 digits. The row holds down two things: such a literal is
        // refused as an integer, and its message stays short.
        QTest::newRow("3 MB integer") << answerWith(R"({"id": "d1", "departure_timestamp": {}, "route": {"type": )"
                                                    + longDigits + R"(}, "trip": {}})")
                                      << "departures[0].route.type"
                                      << QStringLiteral("number %1 is not a 64-bit integer").arg(quoted);
        QTest::newRow("long bad date") << answerWith(R"({"id": "d1", "departure_timestamp": {"scheduled": ")"
                                                     + QByteArray(5000, '9') + R"("}, "route": {}, "trip": {}})")
                                       << "departures[0].departureTimestamp.scheduled"
                                       << QStringLiteral("Bad date ") + quoted;
        // A null in the list is an error at its position and is not skipped.
        QTest::newRow("null element") << answerWith("null") << "departures[0]"
                                      << "expected an object";
        QTest::newRow("stop without name")
            << QByteArray(R"({"stops": [{"platform_code": "A"}], "departures": []})") << "stops[0].displayName"
            << "missing required value";
        QTest::newRow("departures missing") << QByteArray(R"({"stops": []})") << "departures"
                                            << "missing required value";
        QTest::newRow("departures as object") << QByteArray(R"({"stops": [], "departures": {}})") << "departures"
                                              << "expected an array";
        QTest::newRow("array at top") << QByteArray("[]") << ""
                                      << "expected an object";
        // A bare text is valid JSON, so this has to fail on the type at the top and not with the
        // message that notJson() expects.
        QTest::newRow("text at top") << QByteArray(R"("departures")") << ""
                                     << "expected an object";
    }

    // Path and description are compared in full, so a change to the wording in the decoder means a
    // change to the rows.
    void rejectedAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, path);
        QFETCH(QString, description);
        const auto decoded = ServiceDecoder::departures(body);
        QVERIFY(!decoded.ok());
        QCOMPARE(decoded.error().codingPath, path);
        QCOMPARE(decoded.error().description, description);
    }

    // These bodies break the JSON syntax itself or the limits of the reader. Several would be good
    // answers but for the one slip, so a lenient reader would let them through.
    void notJson_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html") << QByteArray("<html><body>502 Bad Gateway</body></html>");
        // Needs a fixture longer than 700 bytes that is still incomplete at that point; left()
        // returns the whole array when it is shorter, and the row would then decode.
        QTest::newRow("truncated") << fixture("departures.json").left(700);
        // The input must be one document and nothing else. Here and in the next row a complete
        // answer stands first, so stopping at its closing brace would miss the rest.
        QTest::newRow("trailing text") << QByteArray(R"({"stops": [], "departures": []} x)");
        QTest::newRow("two documents") << QByteArray(R"({"stops": [], "departures": []}{})");
        QTest::newRow("trailing comma") << QByteArray(R"({"stops": [], "departures": [],})");
        QTest::newRow("single quotes") << QByteArray(R"({'stops': [], 'departures': []})");
        // The member n has no field and would be skipped, yet its literal must still be well
        // formed. Skipping a value does not excuse it from the syntax.
        QTest::newRow("leading zero") << QByteArray(R"({"stops": [], "departures": [], "n": 01})");
        QTest::newRow("bare fraction") << QByteArray(R"({"stops": [], "departures": [], "n": .5})");
        // The byte C5 opens a two-byte UTF-8 sequence, but the closing quote follows it.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"stops\": [{\"display_name\": \"\xC5\"}], \"departures\": []}");
        // In a raw string the escape reaches the reader as written: the first half of a surrogate
        // pair with no second half after it.
        QTest::newRow("lone surrogate") << QByteArray(R"({"stops": [{"display_name": "\ud83d"}], "departures": []})");
        // This is not a raw string, so \t puts a real tab byte into the text, which JSON allows
        // only as an escape.
        QTest::newRow("raw control character")
            << QByteArray("{\"stops\": [{\"display_name\": \"a\tb\"}], \"departures\": []}");
        // The brackets balance, so the syntax is in order and the depth of 5000 is what gets
        // refused.
        QTest::newRow("nested too deeply") << QByteArray(5000, '[') + QByteArray(5000, ']');
        QTest::newRow("NaN") << QByteArray(R"({"stops": [], "departures": [], "n": NaN})");
    }

    void notJson()
    {
        QFETCH(QByteArray, body);
        const auto decoded = ServiceDecoder::departures(body);
        QVERIFY(!decoded.ok());
        // Only the beginning is compared, which leaves the reader free to add details after it.
        QVERIFY2(decoded.error().description.startsWith(QLatin1String("The data is not valid JSON")),
                 qPrintable(decoded.error().toString()));
    }

    // For literals that must fail, the value column is a filler and is not compared.
    void integerLiterals_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        const qint64 max = std::numeric_limits<qint64>::max(), min = std::numeric_limits<qint64>::min();
        QTest::newRow("zero") << "0" << true << qint64(0);
        // An integer has no negative zero, so the sign is dropped.
        QTest::newRow("minus zero") << "-0" << true << qint64(0);
        QTest::newRow("max") << "9223372036854775807" << true << max;
        // The magnitude of min is one more than max, so it cannot be read as a positive qint64 and
        // negated afterwards.
        QTest::newRow("min") << "-9223372036854775808" << true << min;
        QTest::newRow("max + 1") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("min - 1") << "-9223372036854775809" << false << qint64(0);
        // In 64-bit arithmetic 2^64 wraps to 0, so a check made after the overflow could mistake
        // it for a valid zero.
        QTest::newRow("2^64") << "18446744073709551616" << false << qint64(0);
        QTest::newRow("2^53 + 1") << "9007199254740993" << true << qint64(9007199254740993);
        QTest::newRow("2^53 + 1 with a point") << "9007199254740993.0" << true << qint64(9007199254740993);
        // Moving the point 18 places gives 9223372036854775807 exactly. As a double it would round
        // up to 2^63, so the digits have to be kept. The next row is one higher and must fail.
        QTest::newRow("max in exponent form") << "9.223372036854775807e18" << true << max;
        QTest::newRow("max + 1 in exponent form") << "9.223372036854775808e18" << false << qint64(0);
        QTest::newRow("whole with a point") << "12.000" << true << qint64(12);
        QTest::newRow("exponent") << "2e3" << true << qint64(2000);
        // 1500 divided by 100 is 15, a whole number; 1501 in the next row would give 15.01 and is
        // refused.
        QTest::newRow("negative exponent, whole") << "1500E-2" << true << qint64(15);
        QTest::newRow("negative exponent, fraction") << "1501e-2" << false << qint64(0);
        QTest::newRow("fraction") << "0.5" << false << qint64(0);
        // As a double this would round to exactly 1, so the fraction has to be found in the
        // digits.
        QTest::newRow("tiny fraction") << "1.0000000000000000000001" << false << qint64(0);
        // The exponent is too large to be followed by writing out zeros. Zero is the exception in
        // the next row, since it stays 0 under any power of ten.
        QTest::newRow("huge exponent") << "1e999999999999999999" << false << qint64(0);
        QTest::newRow("zero, huge exponent") << "0e999999999999999999" << true << qint64(0);
        QTest::newRow("1e19") << "1e19" << false << qint64(0);
    }

    void integerLiterals()
    {
        QFETCH(QString, literal);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const std::optional<qint64> read = JsonReader::integerValue(literal);
        QCOMPARE(read.has_value(), valid);
        // The comparison above has already returned if valid and has_value() differ, so read holds
        // a value here.
        if (valid)
            QCOMPARE(*read, value);
    }

    void numberLiterals()
    {
        QCOMPARE(JsonReader::numberValue(u"50.0752"), 50.0752);
        QCOMPARE(JsonReader::numberValue(u"-1.5e2"), -150.0);
        QCOMPARE(JsonReader::numberValue(u"7"), 7.0);
        // A number too small for a double becomes 0 and is accepted, while one too large gives no
        // value. The "latitude out of range" row depends on the second case.
        QCOMPARE(JsonReader::numberValue(u"1e-400"), 0.0);
        QCOMPARE(JsonReader::numberValue(u"1e400"), std::nullopt);
    }

    void instants_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: the text must fail
        const auto utc = [](int h, int m, int s, int ms = 0) {
            return QDateTime(QDate(2025, 3, 1), QTime(h, m, s, ms), Qt::UTC);
        };
        QTest::newRow("Z") << "2025-03-01T08:15:00Z" << utc(8, 15, 0);
        QTest::newRow("offset") << "2025-03-01T09:15:00+01:00" << utc(8, 15, 0);
        // The offset is subtracted: 02:45 minus -05:30 is 08:15 in UTC.
        QTest::newRow("negative offset") << "2025-03-01T02:45:00-05:30" << utc(8, 15, 0);
        QTest::newRow("fraction Z") << "2025-03-01T08:15:00.250Z" << utc(8, 15, 0, 250);
        // The digits are a decimal fraction, so .5 is 500 milliseconds and not 5.
        QTest::newRow("half second, offset") << "2025-03-01T09:15:00.5+01:00" << utc(8, 15, 0, 500);
        // More than three digits are allowed, and .123456 comes out as 123 milliseconds.
        QTest::newRow("microseconds") << "2025-03-01T08:15:00.123456Z" << utc(8, 15, 0, 123);
        // 00:30 minus two hours is 22:30 on the day before, which here also crosses into February.
        QTest::newRow("over midnight") << "2025-03-01T00:30:00+02:00"
                                       << QDateTime(QDate(2025, 2, 28), QTime(22, 30), Qt::UTC);
        QTest::newRow("space") << "2025-03-01 08:15:00" << QDateTime();
        QTest::newRow("no zone") << "2025-03-01T08:15:00" << QDateTime();
        QTest::newRow("date only") << "2025-03-01" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        // The letters must be capitals; the form is matched strictly.
        QTest::newRow("lower-case t and z") << "2025-03-01t08:15:00z" << QDateTime();
        QTest::newRow("offset without colon") << "2025-03-01T09:15:00+0100" << QDateTime();
        QTest::newRow("point without digits") << "2025-03-01T08:15:00.Z" << QDateTime();
        QTest::newRow("no seconds") << "2025-03-01T08:15Z" << QDateTime();
        QTest::newRow("30 February") << "2025-02-30T08:15:00Z" << QDateTime();
        // Hour 24 is not rolled over to the next day, nor second 60 to the next minute.
        QTest::newRow("hour 24") << "2025-03-01T24:00:00Z" << QDateTime();
        QTest::newRow("second 60") << "2025-03-01T08:15:60Z" << QDateTime();
        QTest::newRow("offset minutes 60") << "2025-03-01T08:15:00+01:60" << QDateTime();
        QTest::newRow("trailing space") << "2025-03-01T08:15:00Z " << QDateTime();
        // U+0661 is a digit in Unicode, so a check that accepts every Unicode digit would let it
        // pass. Only 0 to 9 count.
        QTest::newRow("non-ASCII digit") << QStringLiteral("2025-03-01T08:15:0\u0661Z") << QDateTime();
    }

    void instants()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> read = JsonDecoder::parseInstant(text);
        QCOMPARE(read.has_value(), expected.isValid());
        // QDateTime compares instants, so the result may carry its own offset and still equal the
        // UTC value.
        if (read)
            QCOMPARE(*read, expected);
    }

    void halfSecondApart()
    {
        const auto a = JsonDecoder::parseInstant(u"2025-03-01T08:15:00Z");
        const auto b = JsonDecoder::parseInstant(u"2025-03-01T09:15:00.5+01:00");
        // The clock times are an hour and half a second apart, but the offset of +01:00 takes the
        // hour away. The result is positive because b is the later one.
        QCOMPARE(a->msecsTo(*b), 500);
    }

    // An underscore between words is removed and the next word capitalised, while those at either
    // end stay. A name with no underscore between words is left exactly as it is.
    void snakeCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::newRow("two words") << "departure_timestamp"
                                   << "departureTimestamp";
        QTest::newRow("three words") << "vehicle_registration_number"
                                     << "vehicleRegistrationNumber";
        QTest::newRow("camel kept") << "displayName"
                                    << "displayName";
        // With an underscore between words the letters are lowered first, so VEHICLE_ID gives
        // vehicleId. The single word ID in the next row keeps its capitals.
        QTest::newRow("upper case") << "VEHICLE_ID"
                                    << "vehicleId";
        QTest::newRow("one word upper case kept") << "ID"
                                                  << "ID";
        QTest::newRow("leading and trailing kept") << "__display_name_"
                                                   << "__displayName_";
        QTest::newRow("leading, one word") << "_id"
                                           << "_id";
        QTest::newRow("double inner") << "is__canceled"
                                      << "isCanceled";
        QTest::newRow("only underscores") << "___"
                                          << "___";
    }

    void snakeCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        QCOMPARE(JsonDecoder::convertFromSnakeCase(name), field);
    }

    void transitMode_data()
    {
        // QFETCH has to ask for the very type given here, so the rows below wrap each number in an
        // optional.
        QTest::addColumn<std::optional<qint64>>("type");
        QTest::addColumn<TransitMode>("mode");
        // The rows sit at the edges of the ranges: 199 is still train and 200 is not, 799 is bus
        // and 800 trolleybus, and 400 and 403 enclose the two metro values.
        const std::pair<qint64, TransitMode> rows[] = {
            {0, TransitMode::tram},        {900, TransitMode::tram},       {1, TransitMode::metro},
            {401, TransitMode::metro},     {402, TransitMode::metro},      {2, TransitMode::train},
            {100, TransitMode::train},     {199, TransitMode::train},      {200, TransitMode::other},
            {3, TransitMode::bus},         {700, TransitMode::bus},        {799, TransitMode::bus},
            {11, TransitMode::trolleybus}, {800, TransitMode::trolleybus}, {400, TransitMode::other},
            {403, TransitMode::other},     {4, TransitMode::other},        {-1, TransitMode::other},
        };
        // The row name goes through a printf-style format, so the number is cast to the type that
        // %lld expects.
        for (const auto &[type, mode] : rows)
            QTest::addRow("%lld", static_cast<long long>(type)) << std::optional<qint64>(type) << mode;
        QTest::newRow("absent") << std::optional<qint64>() << TransitMode::other;
    }

    void transitMode()
    {
        QFETCH(std::optional<qint64>, type);
        QFETCH(TransitMode, mode);
        QCOMPARE(transitModeForRouteType(type), mode);
    }

    // Builds the whole expected value and compares it in one step, so a field that the decoder
    // fills but this slot leaves unset fails as well.
    void platformsFixture()
    {
        const auto decoded = ServiceDecoder::platforms(fixture("stops-search.json"));
        QVERIFY2(decoded.ok(), qPrintable(decoded.ok() ? QString() : decoded.error().toString()));
        QCOMPARE(decoded.value().size(), 2);
        StopSearchResult expected;
        expected.id = QStringLiteral("U1040Z1P");
        expected.displayName = QStringLiteral("Šumavská");
        expected.locality = QStringLiteral("Praha");
        expected.platformCode = QStringLiteral("A");
        expected.platformType = QStringLiteral("tram");
        // The last two lines leave members absent, as std::nullopt and not as empty texts.
        expected.lines =
            QList<StopSearchResult::Line>{{QStringLiteral("22"), QStringLiteral("Bílá Hora"), QStringLiteral("tram")},
                                          {QStringLiteral("13"), std::nullopt, QStringLiteral("tram")},
                                          {QStringLiteral("4"), std::nullopt, std::nullopt}};
        expected.nextStops = QList<StopSearchResult::NextStop>{{QStringLiteral("Jana Masaryka")}};
        expected.stationId = QStringLiteral("U1040");
        expected.distanceMeters = 120;
        expected.lat = 50.0752;
        expected.lon = 14.4449;
        QCOMPARE(decoded.value()[0], expected);
        QCOMPARE(decoded.value()[1].badge(), QStringLiteral("B"));
    }

    void platformNames()
    {
        // Camel-case names are read like the snake-case ones.
        const auto camel = ServiceDecoder::platforms(R"([{"id": "P", "displayName": "Anděl", "platformCode": "C",
            "nextStops": [{"displayName": "Na Knížecí"}], "distanceMeters": 5}])");
        const auto snake = ServiceDecoder::platforms(R"([{"id": "P", "display_name": "Anděl", "platform_code": "C",
            "next_stops": [{"display_name": "Na Knížecí"}], "distance_meters": 5}])");
        QVERIFY(camel.ok() && snake.ok());
        // Comparing whole values also covers the names inside the nested list of next stops.
        QCOMPARE(camel.value(), snake.value());
    }

    // The top of this answer is an array, so paths begin with an index and not with a name.
    void rejectedPlatforms_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("path");
        QTest::newRow("object at top") << QByteArray(R"({"id": "P", "display_name": "A"})") << "";
        QTest::newRow("second lacks a name")
            << QByteArray(R"([{"id": "P", "display_name": "A"}, {"id": "Q"}])") << "[1].displayName";
        // The stop is complete but its line is not: one incomplete nested item fails the list, and
        // the path leads down to it.
        QTest::newRow("line without a name")
            << QByteArray(R"([{"id": "P", "display_name": "A", "lines": [{"type": "tram"}]}])") << "[0].lines[0].name";
        QTest::newRow("distance as fraction")
            << QByteArray(R"([{"id": "P", "display_name": "A", "distance_meters": 12.5}])") << "[0].distanceMeters";
        QTest::newRow("latitude as text")
            << QByteArray(R"([{"id": "P", "display_name": "A", "lat": "50.1"}])") << "[0].lat";
        // 1e999 is well-formed JSON but has no finite double, so it is refused as a value of lat.
        QTest::newRow("latitude out of range")
            << QByteArray(R"([{"id": "P", "display_name": "A", "lat": 1e999}])") << "[0].lat";
        QTest::newRow("lines as object") << QByteArray(R"([{"id": "P", "display_name": "A", "lines": {}}])")
                                         << "[0].lines";
    }

    void rejectedPlatforms()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, path);
        const auto decoded = ServiceDecoder::platforms(body);
        QVERIFY(!decoded.ok());
        QCOMPARE(decoded.error().codingPath, path);
    }

    void aroundMeFixture()
    {
        const auto decoded = ServiceDecoder::aroundMe(fixture("around-me.json"));
        QVERIFY(decoded.ok());
        QCOMPARE(decoded.value().groups.size(), 2);
        QCOMPARE(decoded.value().groups[0].platforms.size(), 2);
        QCOMPARE(decoded.value().groups[1].platforms.size(), 3);
        QCOMPARE(decoded.value().groups[1].platforms[2].distanceMeters, 610);
        // A group may have an empty list of platforms but must have the list. The first group
        // passes, so the error has to point at index 1.
        const auto bad = ServiceDecoder::aroundMe(R"({"groups": [{"platforms": []}, {"name": "x"}]})");
        QVERIFY(!bad.ok());
        QCOMPARE(bad.error().codingPath, QStringLiteral("groups[1].platforms"));
    }

    // On a metro platform the name of its metro line is the badge, and failing that the last
    // character of the code. Elsewhere a code of up to two characters is shown whole and a longer
    // one by its last character. With no usable text there is no badge.
    void badge_data()
    {
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<std::optional<QString>>("badge");
        // The members are appended directly after display_name, so a non-empty text has to start
        // with a comma.
        const auto row = [](const char *name, const char *members, std::optional<QString> badge) {
            QTest::newRow(name) << QByteArray(R"({"id": "P", "display_name": "S")") + members + "}" << badge;
        };
        row("letter", R"(, "platform_code": "A")", QStringLiteral("A"));
        row("two digits", R"(, "platform_code": "12")", QStringLiteral("12"));
        row("three digits: last", R"(, "platform_code": "105")", QStringLiteral("5"));
        // The tram line stands first and must be passed over; the choice goes by the type of the
        // line, not by its position.
        row("metro line wins", R"(, "platform_code": "1", "platform_type": "metro",
            "lines": [{"name": "22", "type": "tram"}, {"name": "B", "type": "metro"}])",
            QStringLiteral("B"));
        row("metro without metro line: last of code", R"(, "platform_code": "1", "platform_type": "metro",
            "lines": [{"name": "22", "type": "tram"}])",
            QStringLiteral("1"));
        // The same code "12" gives "12" on other platforms. The metro fallback takes the last
        // character even of a short code.
        row("metro without lines", R"(, "platform_code": "12", "platform_type": "metro")", QStringLiteral("2"));
        row("metro line on a tram platform is ignored", R"(, "platform_code": "A", "platform_type": "tram",
            "lines": [{"name": "B", "type": "metro"}])",
            QStringLiteral("A"));
        row("metro type is exact", R"(, "platform_code": "12", "platform_type": "Metro")", QStringLiteral("12"));
        // An empty code gives no badge at all, not an empty one.
        row("empty code", R"(, "platform_code": "")", std::nullopt);
        row("no code", "", std::nullopt);
        row("metro, no code, no metro line", R"(, "platform_type": "metro", "lines": [])", std::nullopt);
        // User-perceived characters, not code units: a decomposed "Č" is one.
        row("combining accent counts once", R"(, "platform_code": "C\u030c1")", QStringLiteral("C\u030c1"));
        // The code has three characters in four UTF-16 units. Taking the last unit alone would
        // leave a bare accent.
        row("last character is a whole cluster", R"(, "platform_code": "12C\u030c")", QStringLiteral("C\u030c"));
        // The flag is two code points and four UTF-16 units, yet it is one character and so is
        // shown whole.
        row("emoji flag is one character", R"(, "platform_code": "\ud83c\udde8\ud83c\uddff")",
            QStringLiteral("\U0001F1E8\U0001F1FF"));
    }

    void badge()
    {
        QFETCH(QByteArray, platform);
        QFETCH(std::optional<QString>, badge);
        const auto decoded = ServiceDecoder::platforms("[" + platform + "]");
        QVERIFY2(decoded.ok(), qPrintable(decoded.ok() ? QString() : decoded.error().toString()));
        QCOMPARE(decoded.value().first().badge(), badge);
    }

    void storedFormMinimal()
    {
        StopSearchResult platform;
        platform.id = QStringLiteral("U1040Z1P");
        platform.displayName = QStringLiteral("Šumavská");
        platform.platformCode = QStringLiteral("A");
        const QJsonObject stored = platform.storedForm();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical. Absent fields
        // have no key at all.
        QCOMPARE(stored.keys(), (QStringList{"displayName", "id", "platformCode"}));
        const auto back = StopSearchResult::fromStoredForm(QJsonDocument(stored).toJson());
        QVERIFY(back.ok());
        QCOMPARE(back.value(), platform);
    }

    void storedFormRoundTrip()
    {
        auto platforms = ServiceDecoder::platforms(fixture("stops-search.json")).value();
        platforms[1].distanceMeters = 9007199254740993; // beyond a double's exact integers
        // Needs a second platform in the fixture that has lines, since the list is reached through
        // the optional.
        platforms[1].lines->append({QStringLiteral("X"), std::nullopt, std::nullopt});
        platforms.append(platforms[0]);
        platforms.last().lines = QList<StopSearchResult::Line>(); // empty, not absent
        platforms.last().lat = -0.1 + 0.2;                        // a double with a long expansion
        const QByteArray stored = StopSearchResult::storedList(platforms);
        const auto back = StopSearchResult::fromStoredList(stored);
        QVERIFY2(back.ok(), qPrintable(back.ok() ? QString() : back.error().toString()));
        // Equality tells an empty list from an absent one, so the stored text must keep that
        // difference too.
        QCOMPARE(back.value(), platforms);
        // No nulls and no snake-case names in the stored form.
        QVERIFY(!stored.contains("null"));
        QVERIFY(!stored.contains("display_name"));
        // Expects plain digits, not an exponent or a rounded double, and the compact form with no
        // space after the colon.
        QVERIFY(stored.contains(R"("distanceMeters":9007199254740993)"));
    }

    void storedFormNamesAreExact()
    {
        // The stored form reads names as written: the service's names are not its own.
        const auto snake = StopSearchResult::fromStoredForm(R"({"id": "P", "display_name": "A"})");
        QVERIFY(!snake.ok());
        QCOMPARE(snake.error().codingPath, QStringLiteral("displayName"));
        // The first entry is valid, so the path must point at the second; one bad entry fails the
        // whole stored list.
        const auto list =
            StopSearchResult::fromStoredList(R"([{"id": "P", "displayName": "A"}, {"id": 5, "displayName": "B"}])");
        QVERIFY(!list.ok());
        QCOMPARE(list.error().codingPath, QStringLiteral("[1].id"));
        QVERIFY(!StopSearchResult::fromStoredList("{}").ok());
        QVERIFY(!StopSearchResult::fromStoredList("").ok());
    }

    void equalityAndHash()
    {
        const StopSearchResult a = ServiceDecoder::platforms(fixture("stops-search.json")).value().first();
        StopSearchResult b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        // Equal values have to hash alike under other seeds too, as QSet and QHash pass a seed of
        // their own.
        QCOMPARE(qHash(a, 7), qHash(b, 7));

        b.distanceMeters = 121;
        QVERIFY(a != b);
        b = a;
        b.lines = QList<StopSearchResult::Line>();
        StopSearchResult c = a;
        c.lines.reset();
        QVERIFY(b != c); // an empty list is not an absent one
        // Unequal values may share a hash in general; this check asks for more, so the hash has to
        // take in whether the list is present.
        QVERIFY(qHash(b) != qHash(c));
        b = a;
        b.lat = std::nullopt;
        QVERIFY(a != b);
        // Zero and minus zero are equal numbers and must hash alike.
        b = a;
        c = a;
        // The two zeros compare equal but differ in their sign bit, so a hash over the raw bytes
        // would tell them apart and a set could hold both.
        b.lon = 0.0;
        c.lon = -0.0;
        QCOMPARE(b, c);
        QCOMPARE(qHash(b), qHash(c));

        // By now b is a copy of a with lon set to 0, so the repeated a merges and two entries
        // remain.
        const QSet<StopSearchResult> set{a, a, b};
        QCOMPARE(set.size(), 2);
    }

    void vehicleEquality()
    {
        VehicleInfo a;
        a.vehicleVisualFamily = QStringLiteral("tram_skoda_15t_yellow");
        a.vehicleProfile = VehicleInfo::Profile{QStringLiteral("Škoda 15T")};
        VehicleInfo b = a;
        QCOMPARE(a, b);
        // A profile can hold a model, be present but empty, or be absent. Both of the latter must
        // differ from a; summary() would print those two alike.
        b.vehicleProfile = VehicleInfo::Profile{};
        QVERIFY(a != b);
        b.vehicleProfile.reset();
        QVERIFY(a != b);
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc output is included
// below because a class with Q_OBJECT declared in a .cpp file needs its meta-object code compiled
// where the class is visible.
QTEST_GUILESS_MAIN(TestServiceRecords)
#include "tst_servicerecords.moc"

/*
 * Runs the VelboAPI client against an HTTP responder in the same process and checks the requests
 * it sends and the outcomes it delivers. initTestCase points the service root at the responder
 * through an environment variable, and init restores setup, handler, logs and switches before each
 * test. A typical test sets m_server.handler, passes a Catch's callback to a call, waits, then
 * looks at the outcome and at m_server.received. The request handle must live until the answer,
 * since dropping it abandons the request. The last tests cover the choice of root and the building
 * of URLs, without any request.
 */
#include "AppInfo.h"
#include "ServiceRoot.h"
#include "TestFiles.h"
#include "VelboAPI.h"
#include "FakeClock.h"
#include "HttpResponder.h"
#include "WorkProgress.h"

#include <QFile>
#include <QLocale>
#include <QTimeZone>
#include <QTest>
#include <QUrlQuery>

#include <clocale>
#include <optional>

Q_DECLARE_METATYPE(VelboAPI::Error::Kind)

namespace {

// Collects the one outcome of a request.
template<typename T>
struct Catch
{
    // Empty until the callback has run, so it may be read only after wait() has returned true.
    std::optional<VelboAPI::Outcome<T>> outcome;
    // Counted apart from the outcome, so that tests can show a callback came not at all or not
    // yet.
    int calls = 0;

    // The callback keeps a pointer to this object, so it must neither move nor die while the
    // request can still answer. Tests declare the Catch before the request handle; the handle is
    // then destroyed first.
    VelboAPI::Callback<T> callback()
    {
        return [this](VelboAPI::Outcome<T> result) {
            ++calls;
            outcome.emplace(std::move(result));
        };
    }
    // Server and client both work in this process: waits for as long as
    // they do, however slowly a loaded machine lets a large body through.
    bool wait()
    {
        return WorkProgress::waitWhileWorking([this] { return outcome.has_value(); }, {QStringLiteral("self")});
    }
    // Valid only for an outcome that has arrived and is not ok().
    const VelboAPI::Error &error() const { return outcome->error(); }
};

const QString installID = QStringLiteral("5f2b7c1e-0d4a-4c59-9b1e-7a3f0e6d2c81");

QByteArray fixture(const char *name)
{
    return TestFiles::readFixture(QStringLiteral(VELBO_TEST_DATA_DIR "/fixtures/service/") + QLatin1String(name));
}

// A valid, empty answer for each endpoint.
HttpResponder::Answer emptyAnswer(const HttpResponder::Received &request)
{
    // The request target starts with the path because the test root has none of its own. Stop
    // lookup and search share an endpoint and take the array at the end.
    if (request.target.startsWith("/departures"))
        return {200, R"({"stops": [], "departures": []})"};
    if (request.target.startsWith("/around-me"))
        return {200, R"({"groups": []})"};
    return {200, "[]"};
}

} // namespace

class TestVelboAPI : public QObject
{
    Q_OBJECT

    HttpResponder m_server;
    // Stamps the request log; no test here reaches the deadline it also times.
    FakeClock m_clock{QDateTime(QDate(2025, 3, 1), QTime(8, 15), Qt::UTC)};
    QList<QByteArray> m_log;
    // Its functions capture this object and its clock is a pointer to m_clock, so a setup must not
    // outlive the test object.
    VelboAPI::Setup m_setup;

    // The default is generous so that a slow machine does not time out. timeOut() passes a short
    // one, and init() brings the default back.
    void configure(std::chrono::milliseconds timeout = std::chrono::seconds(15))
    {
        m_setup = {
            .installID = [] { return installID; },
            .timeout = timeout,
            .clock = &m_clock,
            .printLine = [this](const QByteArray &line) { m_log.append(line); },
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The port is known only once the server listens, so this comes before the override is
        // set.
        QVERIFY(m_server.listen());
        // Tests reach the local responder through the loopback-only override.
        qputenv(ServiceRoot::overrideVariable, "http://127.0.0.1:" + QByteArray::number(m_server.port()));
        // Confirms that the override is in force before any test sends a request.
        QCOMPARE(VelboAPI::base(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port())));
    }

    void init()
    {
        // Also undoes the short timeout of a test that ran before.
        configure();
        // Handlers set by tests capture their local variables by reference, so one left in place
        // would refer to variables that no longer exist.
        m_server.handler = emptyAnswer;
        m_server.received.clear();
        m_log.clear();
        // Some tests return with these still set, and a failed check can end a test before it
        // clears them.
        qunsetenv("VELBO_LOG_REQUESTS");
        qunsetenv("VELBO_NEARBY_TEST");
    }

    void urls_data()
    {
        QTest::addColumn<bool>("czech");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("target");
        // Each case runs twice, the second time with Czech as the default locale; the expected
        // target is the same in both.
        for (const bool czech : {false, true}) {
            const auto row = [czech](const char *name, const char *operation, const QStringList &arguments,
                                     const QByteArray &target) {
                QTest::addRow("%s%s", name, czech ? " (cs)" : "")
                    << czech << QString::fromLatin1(operation) << arguments << target;
            };
            // One platform asks for 12 departures and two ask for 20. No platform at all is
            // treated like one, only without an ids parameter.
            row("one platform", "departures", {"P1"}, "/departures?ids=P1&limit=12&minutes_after=180");
            row("two platforms", "departures", {"P1", "P2"}, "/departures?ids=P1&ids=P2&limit=20&minutes_after=180");
            row("no platform", "departures", {}, "/departures?limit=12&minutes_after=180");
            // Each identifier is encoded on its own: the colon becomes %3A, and a space %20 rather
            // than a plus sign.
            row("identifiers encoded", "departures", {"cz_rail:czsp_2f1446fa75074b09978d", "a b"},
                "/departures?ids=cz_rail%3Aczsp_2f1446fa75074b09978d&ids=a%20b&limit=20&minutes_after=180");
            row("one stop", "stop", {"U1040Z1P"}, "/stops/search?ids=U1040Z1P");
            // A search sends its position with two decimals: 50.0712 becomes 50.07 and 14.4036
            // becomes 14.40, its final zero kept.
            row("search near", "search", {"Anděl", "40", "50.0712", "14.4036"},
                "/stops/search?query=And%C4%9Bl&limit=40&lat=50.07&lon=14.40");
            row("search without position", "search", {"Anděl", "40"}, "/stops/search?query=And%C4%9Bl&limit=40");
            // The value is rounded, not cut: -33.8688 gives -33.87, where cutting would give
            // -33.86.
            row("search, negative position", "search", {"x", "100", "-33.8688", "-151.2093"},
                "/stops/search?query=x&limit=100&lat=-33.87&lon=-151.21");
            // Characters with a meaning in a URL are all escaped, so &, = and # cannot end the
            // value early.
            row("search text stays one value", "search", {"A&B=C+D/ě#", "40"},
                "/stops/search?query=A%26B%3DC%2BD%2F%C4%9B%23&limit=40");
            // Nearby requests use five decimals: 50.0712345 becomes 50.07123, and 14.4036 is
            // filled up to 14.40360.
            row("nearby", "nearby", {"50.0712345", "14.4036"},
                "/around-me?lat=50.07123&lon=14.40360&include_departures=false");
            row("nearby, negative", "nearby", {"-0.5", "-122.000004"},
                "/around-me?lat=-0.50000&lon=-122.00000&include_departures=false");
        }
    }

    void urls()
    {
        QFETCH(bool, czech);
        QFETCH(QString, operation);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, target);
        // Holds the default locale in force now, to be put back after the request.
        const QLocale before;
        if (czech) {
            // Czech writes a decimal comma; the URLs must not.
            QLocale::setDefault(QLocale(QStringLiteral("cs_CZ")));
            // Where this locale is not installed the call changes nothing, and the row then tests
            // only Qt's own locale.
            std::setlocale(LC_ALL, "cs_CZ.UTF-8");
        }
        int done = 0;
        // The parameter is auto because the four operations deliver outcomes of different types.
        const auto count = [&done](auto) { ++done; };
        // Declared outside the branches so that the handle, and with it the request, lives through
        // the wait.
        VelboAPI::Request request;
        if (operation == QLatin1String("departures"))
            request = VelboAPI::departures(m_setup, arguments, count);
        else if (operation == QLatin1String("stop"))
            request = VelboAPI::stop(m_setup, arguments[0], count);
        else if (operation == QLatin1String("search"))
            request = VelboAPI::searchStops(
                m_setup, arguments[0], arguments[1].toLongLong(),
                arguments.size() > 2 ? std::optional(std::pair(arguments[2].toDouble(), arguments[3].toDouble()))
                                     : std::nullopt,
                count);
        else
            request = VelboAPI::nearbyPlatforms(m_setup, arguments[0].toDouble(), arguments[1].toDouble(), count);
        const bool answered = QTest::qWaitFor([&done] { return done == 1; }, WorkProgress::hungMs);
        // Both locales are put back before the first check: a failing QVERIFY returns at once and
        // would leave Czech set for the tests that follow.
        QLocale::setDefault(before);
        std::setlocale(LC_ALL, "C");
        QVERIFY(answered);
        QCOMPARE(m_server.received.size(), 1);
        // Compares the bytes the server received, so a difference in encoding or parameter order
        // fails.
        QCOMPARE(m_server.received.first().target, target);
    }

    void searchTextArrivesAsOneValue()
    {
        const QString text = QStringLiteral("A&B=C+D/ě#");
        Catch<QList<StopSearchResult>> result;
        const auto request = VelboAPI::searchStops(m_setup, text, 40, std::nullopt, result.callback());
        QVERIFY(result.wait());
        // The query is taken still encoded and decoded only after it has been split; decoding
        // first would turn %26 into & and cut the text in two.
        const QUrlQuery query(QUrl::fromEncoded(m_server.received.first().target).query(QUrl::FullyEncoded));
        QCOMPARE(query.queryItems(QUrl::FullyDecoded),
                 (QList<std::pair<QString, QString>>{{"query", text}, {"limit", "40"}}));
    }

    void headers()
    {
        Catch<DeparturesResponse> result;
        const auto request = VelboAPI::departures(m_setup, {"P1"}, result.callback());
        QVERIFY(result.wait());
        QVERIFY(result.outcome->ok());
        const HttpResponder::Received &got = m_server.received.first();
        QCOMPARE(got.header("X-Client-Type"), QByteArray("mac-dock"));
        QCOMPARE(got.header("X-Client-Version"), QByteArray(AppInfo::shortVersion));
        QCOMPARE(got.header("X-Install-ID"), installID.toUtf8());
        // A negative index would satisfy the order check that follows, so presence is checked on
        // its own.
        QVERIFY(got.headerIndex("X-Client-Type") >= 0);
        QVERIFY(got.headerIndex("X-Client-Type") < got.headerIndex("X-Client-Version"));
        QVERIFY(got.headerIndex("X-Client-Version") < got.headerIndex("X-Install-ID"));
    }

    void clientVersion()
    {
        // An empty version, as in a build without one, is reported as dev.
        QCOMPARE(VelboAPI::clientVersionFor(QString()), QStringLiteral("dev"));
        QCOMPARE(VelboAPI::clientVersionFor(QStringLiteral("1.4.2")), QStringLiteral("1.4.2"));
        QCOMPARE(VelboAPI::clientVersion(), QString::fromUtf8(AppInfo::shortVersion));
    }

    void statuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("extraHeaders");
        // Only 200 counts as success: 201 and 204 are refused although they are in the 2xx range.
        QTest::newRow("201") << 201 << QByteArray();
        QTest::newRow("204") << 204 << QByteArray();
        QTest::newRow("304") << 304 << QByteArray();
        QTest::newRow("404") << 404 << QByteArray();
        QTest::newRow("500") << 500 << QByteArray();
        QTest::newRow("503") << 503 << QByteArray();
        // The install identifier is not handed to another origin.
        QTest::newRow("redirect elsewhere") << 302 << QByteArray("Location: http://127.0.0.2:9/departures\r\n");
    }

    void statuses()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, extraHeaders);
        // A body that would decode: only the status decides.
        m_server.handler = [&](const HttpResponder::Received &) {
            // Captured by reference, which works because the test waits for the outcome before its
            // locals go away.
            HttpResponder::Answer answer(status, R"({"stops": [], "departures": []})");
            answer.extraHeaders = extraHeaders;
            return answer;
        };
        Catch<DeparturesResponse> result;
        const auto request = VelboAPI::departures(m_setup, {"P1"}, result.callback());
        QVERIFY(result.wait());
        QVERIFY(!result.outcome->ok());
        QCOMPARE(result.error().kind, VelboAPI::Error::Kind::badServerResponse);
        // For the redirect this is 302 itself, which shows that it was not followed.
        QCOMPARE(result.error().httpStatus, status);
        QVERIFY(!result.error().description.isEmpty());
        // One request only: a bad status leads to no retry.
        QCOMPARE(m_server.received.size(), 1);
    }

    void emptyArrayIsEmptyList()
    {
        Catch<QList<StopSearchResult>> result;
        const auto request = VelboAPI::searchStops(m_setup, QStringLiteral("x"), 40, std::nullopt, result.callback());
        QVERIFY(result.wait());
        QVERIFY(result.outcome->ok());
        // No match is a successful answer with nothing in it, not an error.
        QVERIFY(result.outcome->value().isEmpty());
    }

    void stopLookup()
    {
        Catch<std::optional<StopSearchResult>> none;
        auto request = VelboAPI::stop(m_setup, QStringLiteral("nowhere"), none.callback());
        QVERIFY(none.wait());
        QVERIFY(none.outcome->ok());
        // An unknown stop is an answer too: the outcome is ok and holds an empty optional, so
        // callers must check both levels.
        QCOMPARE(none.outcome->value(), std::nullopt);

        m_server.handler = [](const HttpResponder::Received &) {
            return HttpResponder::Answer{200, fixture("stops-search.json")};
        };
        Catch<std::optional<StopSearchResult>> first;
        // Assigning to request drops the first handle, which is harmless because that request has
        // already been answered.
        request = VelboAPI::stop(m_setup, QStringLiteral("U1040Z1P"), first.callback());
        QVERIFY(first.wait());
        QVERIFY(first.outcome->ok());
        QCOMPARE(first.outcome->value()->id, QStringLiteral("U1040Z1P"));
    }

    void nearbyFlattensGroups()
    {
        m_server.handler = [](const HttpResponder::Received &) {
            return HttpResponder::Answer{200, fixture("around-me.json")};
        };
        Catch<QList<StopSearchResult>> result;
        const auto request = VelboAPI::nearbyPlatforms(m_setup, 50.0752, 14.4449, result.callback());
        QVERIFY(result.wait());
        QVERIFY(result.outcome->ok());
        QStringList ids;
        for (const StopSearchResult &platform : result.outcome->value())
            ids.append(platform.id);
        // The platforms of all groups come out as one list, group after group, in the order of the
        // answer. nearbyTestSwitch() relies on the same fixture giving five.
        QCOMPARE(ids, (QStringList{"U1040Z1P", "U1040Z2P", "U476Z101P", "U476Z102P", "U476Z1P"}));
    }

    void decodingFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("path");
        // The date has neither the T nor a zone. The expected path shows the decoder's names,
        // departureTimestamp for the JSON's departure_timestamp, with the array index in brackets.
        QTest::newRow("bad date") << QByteArray(
            R"({"stops": [], "departures": [{"id": "d", "departure_timestamp": {"scheduled": "2025-03-01 08:15:00"},
                   "route": {}, "trip": {}}]})")
                                  << "Bad date 2025-03-01 08:15:00"
                                  << "departures[0].departureTimestamp.scheduled";
        QTest::newRow("missing departures") << QByteArray(R"({"stops": []})") << "missing required value"
                                            << "departures";
        QTest::newRow("html") << QByteArray("<html>busy</html>") << ""
                              << "";
        QTest::newRow("truncated") << QByteArray(R"({"stops": [], "departures": [)") << ""
                                   << "";
    }

    void decodingFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        QFETCH(QString, path);
        m_server.handler = [&](const HttpResponder::Received &) { return HttpResponder::Answer{200, body}; };
        Catch<DeparturesResponse> result;
        const auto request = VelboAPI::departures(m_setup, {"P1"}, result.callback());
        QVERIFY(result.wait());
        QVERIFY(!result.outcome->ok());
        QCOMPARE(result.error().kind, VelboAPI::Error::Kind::decoding);
        // Bodies that are not valid JSON leave the description column empty, which skips this
        // comparison; for them only the kind and the empty path are checked.
        if (!description.isEmpty())
            QCOMPARE(result.error().description, description);
        QCOMPARE(result.error().codingPath, path);
    }

    void timeOut()
    {
        // Short, so that the test need not sit out the default of 15 seconds. The handler below
        // accepts the request but never answers it, so only the timeout can end it.
        configure(std::chrono::milliseconds(300));
        m_server.handler = [](const HttpResponder::Received &) { return HttpResponder::Answer::held(); };
        Catch<DeparturesResponse> result;
        const auto request = VelboAPI::departures(m_setup, {"P1"}, result.callback());
        QVERIFY(result.wait());
        QVERIFY(!result.outcome->ok());
        QCOMPARE(result.error().kind, VelboAPI::Error::Kind::timedOut);
        // Lets go of the held request, so that it is not carried over into a later test.
        m_server.answerHeld({});
    }

    void connectionRefused()
    {
        // Noted before closing, because the server has to come back on this very port.
        const quint16 port = m_server.port();
        m_server.close();
        Catch<DeparturesResponse> result;
        auto request = VelboAPI::departures(m_setup, {"P1"}, result.callback());
        const bool answered = result.wait();
        // Listens again before any check on the outcome. The override names this port, so a check
        // that failed first would leave the later tests without a server.
        QVERIFY(m_server.listen(port));
        QVERIFY(answered);
        QVERIFY(!result.outcome->ok());
        QCOMPARE(result.error().kind, VelboAPI::Error::Kind::transport);
        QCOMPARE(result.error().networkError, QNetworkReply::ConnectionRefusedError);
    }

    void sizeCap_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<bool>("accepted");
        // The cap itself is still accepted and one byte more is not. Each size goes out with and
        // without a declared length, because without one the client can tell only by counting what
        // arrives.
        QTest::newRow("at the cap") << VelboAPI::maximumBodySize << true << true;
        QTest::newRow("at the cap, no length") << VelboAPI::maximumBodySize << false << true;
        QTest::newRow("over the cap") << VelboAPI::maximumBodySize + 1 << true << false;
        QTest::newRow("over the cap, no length") << VelboAPI::maximumBodySize + 1 << false << false;
        QTest::newRow("far over, no length") << 4 * VelboAPI::maximumBodySize << false << false;
    }

    void sizeCap()
    {
        QFETCH(qint64, size);
        QFETCH(bool, withLength);
        QFETCH(bool, accepted);
        // A valid empty list padded with whitespace to the size.
        const QByteArray body = "[" + QByteArray(size - 2, ' ') + "]";
        m_server.handler = [&](const HttpResponder::Received &) {
            return HttpResponder::Answer{200, body, withLength};
        };
        Catch<QList<StopSearchResult>> result;
        const auto request = VelboAPI::searchStops(m_setup, QStringLiteral("x"), 40, std::nullopt, result.callback());
        QVERIFY(result.wait());
        QCOMPARE(result.outcome->ok(), accepted);
        // An oversized body counts as a bad server response, not as a decoding error.
        if (!accepted)
            QCOMPARE(result.error().kind, VelboAPI::Error::Kind::badServerResponse);
    }

    void requestLog()
    {
        qputenv("VELBO_LOG_REQUESTS", ""); // present, even empty
        Catch<DeparturesResponse> departures;
        auto request = VelboAPI::departures(m_setup, {"P1"}, departures.callback());
        QVERIFY(departures.wait());
        // The time is the fake clock's. The line names the endpoint without its query, so no
        // platform identifiers appear in it.
        QCOMPARE(m_log, (QList<QByteArray>{"2025-03-01T08:15:00Z GET departures (install ID)\n"}));

        // Also for a request that then fails; never the identifier itself.
        m_server.handler = [](const HttpResponder::Received &) { return HttpResponder::Answer{500, {}}; };
        Catch<QList<StopSearchResult>> search;
        request = VelboAPI::searchStops(m_setup, QStringLiteral("x"), 40, std::nullopt, search.callback());
        QVERIFY(search.wait());
        QVERIFY(!search.outcome->ok());
        QCOMPARE(m_log.size(), 2);
        // The search text is left out as well; the endpoint is all the line tells.
        QCOMPARE(m_log.last(), QByteArray("2025-03-01T08:15:00Z GET stops/search (install ID)\n"));
        QVERIFY(!m_log.join().contains(installID.toUtf8()));

        qunsetenv("VELBO_LOG_REQUESTS");
        Catch<DeparturesResponse> quiet;
        request = VelboAPI::departures(m_setup, {"P1"}, quiet.callback());
        QVERIFY(quiet.wait());
        // The count stays at 2 because the variable is looked up again for each request.
        QCOMPARE(m_log.size(), 2);
    }

    void logLineUsesUtc()
    {
        // Prague is one hour ahead of UTC on this date, so 09:15:42.900 becomes 08:15:42; the
        // fraction is cut, not rounded up to 43.
        const QDateTime prague(QDate(2025, 3, 1), QTime(9, 15, 42, 900), QTimeZone("Europe/Prague"));
        QCOMPARE(VelboAPI::logLine(prague, QStringLiteral("around-me")),
                 QStringLiteral("2025-03-01T08:15:42Z GET around-me (install ID)"));
    }

    void nearbyTestSwitch_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("ok");
        // empty and fail answer without sending anything, hence 0 requests. nolocation leaves this
        // call alone, and the upper-case value shows that matching is case-sensitive.
        QTest::newRow("empty") << QByteArray("empty") << 0 << true;
        QTest::newRow("fail") << QByteArray("fail") << 0 << false;
        QTest::newRow("nolocation") << QByteArray("nolocation") << 1 << true;
        QTest::newRow("other value") << QByteArray("EMPTY") << 1 << true;
    }

    void nearbyTestSwitch()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, requests);
        QFETCH(bool, ok);
        qputenv("VELBO_NEARBY_TEST", value);
        // Logging is on so that the log can show that a call answered by the switch writes no
        // line.
        qputenv("VELBO_LOG_REQUESTS", "1");
        m_server.handler = [](const HttpResponder::Received &) {
            return HttpResponder::Answer{200, fixture("around-me.json")};
        };
        Catch<QList<StopSearchResult>> result;
        const auto request = VelboAPI::nearbyPlatforms(m_setup, 50.07, 14.40, result.callback());
        QCOMPARE(result.calls, 0); // never from inside the call
        QVERIFY(result.wait());
        QCOMPARE(m_server.received.size(), requests);
        QCOMPARE(m_log.size(), requests);
        QCOMPARE(result.outcome->ok(), ok);
        // The failure looks like a missing connection. Successes give the fixture's five platforms
        // if a request went out, or none for the empty switch.
        if (!ok)
            QCOMPARE(result.error().kind, VelboAPI::Error::Kind::notConnectedToInternet);
        else
            QCOMPARE(result.outcome->value().size(), requests ? 5 : 0);
        // The switch is read anew on every call.
        qunsetenv("VELBO_NEARBY_TEST");
        Catch<QList<StopSearchResult>> again;
        const auto second = VelboAPI::nearbyPlatforms(m_setup, 50.07, 14.40, again.callback());
        QVERIFY(again.wait());
        // The second call always goes out: after empty the total is 0 + 1, after nolocation 1 + 1.
        QCOMPARE(m_server.received.size(), requests + 1);
    }

    void abandonCancelsRequest()
    {
        m_server.handler = [](const HttpResponder::Received &) { return HttpResponder::Answer::held(); };
        Catch<DeparturesResponse> result;
        // Held in an optional so that the handle can be destroyed in the middle of the test.
        std::optional<VelboAPI::Request> request = VelboAPI::departures(m_setup, {"P1"}, result.callback());
        // Waits until the server has the request; dropping the handle earlier would test only a
        // request not yet sent.
        QTRY_COMPARE(m_server.received.size(), 1);
        QVERIFY(request->isPending());
        request.reset(); // dropping the handle abandons
        // The server sees its connection close, so abandoning stops the transfer and does not
        // merely silence the callback.
        QTRY_VERIFY(m_server.heldClosed());
        m_server.answerHeld({200, R"({"stops": [], "departures": []})"});
        // A later request's answer comes through; the abandoned one never does.
        m_server.handler = emptyAnswer;
        Catch<DeparturesResponse> later;
        const auto next = VelboAPI::departures(m_setup, {"P1"}, later.callback());
        QVERIFY(later.wait());
        // Gives a stray callback one more chance to run before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(result.calls, 0);
    }

    void abandonBeforeAnswerWithoutRequest()
    {
        qputenv("VELBO_NEARBY_TEST", "empty");
        Catch<QList<StopSearchResult>> result;
        auto request = VelboAPI::nearbyPlatforms(m_setup, 50.07, 14.40, result.callback());
        // Abandons through the handle while the answer is still due: answers made without a
        // request are delivered later too, so they can still be stopped.
        request.abandon();
        QVERIFY(!request.isPending());
        Catch<QList<StopSearchResult>> later;
        const auto next = VelboAPI::nearbyPlatforms(m_setup, 50.07, 14.40, later.callback());
        // The second call was made after the abandoned one, so by the time it answers, the first
        // would have had its turn.
        QVERIFY(later.wait());
        QCOMPARE(result.calls, 0);
    }

    void handleDroppedInsideCallback()
    {
        std::optional<VelboAPI::Request> request;
        int calls = 0;
        // The lambda uses request, which is assigned only when departures() returns. This works
        // because the callback does not run inside that call.
        request = VelboAPI::departures(m_setup, {"P1"}, [&](VelboAPI::Outcome<DeparturesResponse> outcome) {
            ++calls;
            QVERIFY(outcome.ok());
            // By the time the callback runs the request already counts as finished. Resetting it
            // next destroys the handle while its own callback is still on the stack.
            QVERIFY(!request->isPending());
            request.reset();
        });
        QTRY_COMPARE(calls, 1);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
    }

    void serviceRoot_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<std::optional<QString>>("override");
        QTest::addColumn<QString>("chosen"); // empty: no usable root
        const QString build = QStringLiteral("https://api.example.net");
        // An empty buildRoot stands for the usual build root, so only the rows that test the build
        // root itself name one.
        const auto row = [&](const char *name, std::optional<QString> override, const QString &chosen,
                             const QString &buildRoot = QString()) {
            QTest::newRow(name) << (buildRoot.isEmpty() ? build : buildRoot) << override << chosen;
        };
        row("no override", std::nullopt, build);
        row("IPv4 loopback", QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("http://127.0.0.1:8080"));
        // The whole 127/8 block counts as loopback, and a path in the override is kept.
        row("anywhere in 127/8", QStringLiteral("http://127.3.4.5:9/v1"), QStringLiteral("http://127.3.4.5:9/v1"));
        row("IPv6 loopback", QStringLiteral("http://[::1]:8080/"), QStringLiteral("http://[::1]:8080/"));
        row("localhost", QStringLiteral("http://localhost:8080"), QStringLiteral("http://localhost:8080"));
        // The host is compared without regard to case; QUrl itself turns it into lower case.
        row("LOCALHOST", QStringLiteral("http://LOCALHOST:8080"), QStringLiteral("http://localhost:8080"));
        row("https loopback", QStringLiteral("https://127.0.0.1"), QStringLiteral("https://127.0.0.1"));
        // From here on an override that is refused does not stop the service: the build's own root
        // is used instead.
        row("remote host", QStringLiteral("https://evil.example.com"), build);
        row("private address", QStringLiteral("http://10.0.0.1:8080"), build);
        row("any address", QStringLiteral("http://0.0.0.0:8080"), build);
        // The host has to be a loopback address or exactly localhost; a name that only begins like
        // one is refused.
        row("loopback-looking name", QStringLiteral("http://127.0.0.1.nip.io"), build);
        row("localhost subdomain", QStringLiteral("http://localhost.example.com"), build);
        row("user info", QStringLiteral("http://x@127.0.0.1:8080"), build);
        row("query", QStringLiteral("http://127.0.0.1:8080/?a=b"), build);
        row("other scheme", QStringLiteral("ftp://127.0.0.1"), build);
        row("no scheme", QStringLiteral("127.0.0.1:8080"), build);
        // Set but empty is still an override, so it is refused with a warning, unlike the first
        // row, where none is set.
        row("empty", QString(), build);
        // The build root must be HTTPS unless it is a loopback address. With no override to fall
        // back from, the result is no root at all.
        row("plain HTTP build root", std::nullopt, QString(), QStringLiteral("http://api.example.net"));
        row("loopback HTTP build root", std::nullopt, QStringLiteral("http://127.0.0.1:7000"),
            QStringLiteral("http://127.0.0.1:7000"));
        row("relative build root", std::nullopt, QString(), QStringLiteral("api.example.net"));
    }

    void serviceRoot()
    {
        QFETCH(QString, build);
        QFETCH(std::optional<QString>, override);
        QFETCH(QString, chosen);
        const ServiceRoot::Choice choice = ServiceRoot::choose(build, override);
        QCOMPARE(choice.url, chosen.isEmpty() ? QUrl() : QUrl(chosen));
        // A warning is due when no root is usable, or when an override was given and the build
        // root was chosen all the same. This works because no row uses an override equal to its
        // build root.
        const bool refused = chosen.isEmpty() || (override && QUrl(chosen) == QUrl(build));
        QCOMPARE(!choice.warning.isEmpty(), refused);
    }

    void requestUrlKeepsRootPath()
    {
        const QList<std::pair<QString, QString>> items{{"limit", "12"}};
        // The root's final slash is not doubled and its path v1 stays in front of the endpoint.
        QCOMPARE(VelboAPI::requestUrl(QUrl("https://api.example.net/v1/"), "departures", items).toEncoded(),
                 QByteArray("https://api.example.net/v1/departures?limit=12"));
        // A root without a final slash gets one, and an empty list of items leaves no question
        // mark behind.
        QCOMPARE(VelboAPI::requestUrl(QUrl("https://api.example.net"), "stops/search", {}).toEncoded(),
                 QByteArray("https://api.example.net/stops/search"));
    }
};

QTEST_GUILESS_MAIN(TestVelboAPI)
#include "tst_velboapi.moc"

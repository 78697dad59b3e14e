// The client against the project's stand-in service over real HTTP: what
// the stand-in serves must decode, and its failure switches must surface as
// the client's typed errors.
#include "ServiceRoot.h"
#include "StandinProcess.h"
#include "VelboAPI.h"
#include "WorkProgress.h"

#include <QTest>

// Needed here as well: this test has a main of its own and is built as a separate program.
Q_DECLARE_METATYPE(VelboAPI::Error::Kind)

namespace {

// Receives the outcome of one request and lets the test wait for it. The callback captures this
// object's address, so it must stay in place, neither moved nor destroyed, until the request is
// over.
template<typename T>
struct Catch
{
    std::optional<VelboAPI::Outcome<T>> outcome;
    VelboAPI::Callback<T> callback()
    {
        return [this](VelboAPI::Outcome<T> result) { outcome.emplace(std::move(result)); };
    }
    // Runs the event loop until the callback has fired or the limit is reached, and returns false
    // in the latter case. The outcome may be dereferenced only after true.
    bool wait()
    {
        return QTest::qWaitFor([this] { return outcome.has_value(); }, WorkProgress::hungMs);
    }
    // Text for a failure's message; empty while there is no outcome and after a success, so it can
    // be called at any time.
    QString why() const { return outcome && !outcome->ok() ? outcome->error().description : QString(); }
};

const QString trainStation = QStringLiteral("cz_rail:czsp_2f1446fa75074b09978d");

} // namespace

class TestVelboAPIStandin : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinProcess> m_standin;
    VelboAPI::Setup m_setup;

private Q_SLOTS:
    void initTestCase()
    {
        // The root is chosen once per process: every test here talks to this instance.
        m_standin = std::make_unique<StandinProcess>();
        VELBO_REQUIRE_STANDIN(*m_standin);
        // Has to be set before the first call of base(), which the next line makes to prove that
        // the override was taken up.
        qputenv(ServiceRoot::overrideVariable, m_standin->root().toUtf8());
        QCOMPARE(VelboAPI::base(), QUrl(m_standin->root()));
        m_setup.installID = [] { return QStringLiteral("5f2b7c1e-0d4a-4c59-9b1e-7a3f0e6d2c81"); };
    }

    void cleanupTestCase() { m_standin.reset(); }

    void departuresDecode()
    {
        Catch<DeparturesResponse> result;
        const auto request = VelboAPI::departures(m_setup, {trainStation}, result.callback());
        QVERIFY(result.wait());
        QVERIFY2(result.outcome->ok(), qPrintable(result.why()));
        QVERIFY(!result.outcome->value().stops.isEmpty());
        // An empty list would let the loop below pass without checking a single departure.
        QVERIFY(!result.outcome->value().departures.isEmpty());
        for (const Departure &departure : result.outcome->value().departures)
            QVERIFY(departure.time().has_value());
    }

    void stopLookup()
    {
        Catch<std::optional<StopSearchResult>> result;
        const auto request = VelboAPI::stop(m_setup, QStringLiteral("nyc:sub-127N"), result.callback());
        QVERIFY(result.wait());
        QVERIFY2(result.outcome->ok(), qPrintable(result.why()));
        // Success alone does not mean a stop was found: the value is itself optional, so it is
        // checked before the id is read.
        QVERIFY(result.outcome->value().has_value());
        QCOMPARE(result.outcome->value()->id, QStringLiteral("nyc:sub-127N"));
    }

    void searchAndNearbyDecode()
    {
        Catch<QList<StopSearchResult>> search;
        // The query has letters outside ASCII, which must survive the encoding into the request.
        auto request = VelboAPI::searchStops(m_setup, QStringLiteral("Šumavská"), 40, std::pair(50.0755, 14.4378),
                                             search.callback());
        QVERIFY(search.wait());
        QVERIFY2(search.outcome->ok(), qPrintable(search.why()));
        QVERIFY(!search.outcome->value().isEmpty());

        Catch<QList<StopSearchResult>> nearby;
        // Replaces the handle of the search, which is already finished, so no running request is
        // dropped. The result may be empty here; the check is that it decodes.
        request = VelboAPI::nearbyPlatforms(m_setup, 50.0755, 14.4378, nearby.callback());
        QVERIFY(nearby.wait());
        QVERIFY2(nearby.outcome->ok(), qPrintable(nearby.why()));
    }

    void failureSwitches_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<VelboAPI::Error::Kind>("kind");
        QTest::newRow("status 503") << QStringList{"--status", "503"} << VelboAPI::Error::Kind::badServerResponse;
        QTest::newRow("malformed body") << QStringList{"--malformed"} << VelboAPI::Error::Kind::decoding;
    }

    // Leaves the switched instance in m_standin. QTest runs the slots in the order of declaration,
    // so a test that needs a working service has to stand above this one.
    void failureSwitches()
    {
        QFETCH(QStringList, switches);
        QFETCH(VelboAPI::Error::Kind, kind);
        // The root is fixed, so the switched instance takes over the same port.
        const quint16 port = m_standin->port();
        // The old process must go before the new one is made. Assigning straight away would start
        // the new one first, while the old still held the port.
        m_standin.reset();
        m_standin = std::make_unique<StandinProcess>(switches, port);
        VELBO_REQUIRE_STANDIN(*m_standin);
        QCOMPARE(QUrl(m_standin->root()), VelboAPI::base());
        Catch<DeparturesResponse> result;
        const auto request = VelboAPI::departures(m_setup, {trainStation}, result.callback());
        QVERIFY(result.wait());
        QVERIFY(!result.outcome->ok());
        QCOMPARE(result.outcome->error().kind, kind);
    }
};

QTEST_GUILESS_MAIN(TestVelboAPIStandin)
#include "tst_velboapi_standin.moc"

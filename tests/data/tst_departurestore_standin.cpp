// The store against the project's stand-in service over real HTTP, with its
// timers on simulated time: it polls, fills the board, backs off while the
// service answers 500, shows "No connection" once nothing is left to show,
// and recovers when the service comes back.
#include "DepartureStore.h"
#include "FakeClock.h"
#include "L.h"
#include "ServiceRoot.h"
#include "StandinProcess.h"
#include "WorkProgress.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

class SilentNetwork final : public NetworkMonitor
{
public:
    void start(std::function<void(bool)> changed) override { m_changed = std::move(changed); }
    void report(bool satisfied) { m_changed(satisfied); }

private:
    std::function<void(bool)> m_changed;
};

constexpr int httpWaitMs = WorkProgress::hungMs;

} // namespace

class TestDepartureStoreStandin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    std::unique_ptr<StandinProcess> m_standin;
    quint16 m_port = 0;
    VelboAPI::Setup m_api;

    // The root is chosen once per process, so the stand-in keeps its port across restarts.
    bool restartStandin(const QStringList &switches)
    {
        m_standin.reset();
        m_standin = std::make_unique<StandinProcess>(switches, m_port);
        return m_standin->isRunning();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        qputenv("XDG_CONFIG_HOME", m_settings.path().toUtf8());
        m_standin = std::make_unique<StandinProcess>();
        VELBO_REQUIRE_STANDIN(*m_standin);
        m_port = m_standin->port();
        qputenv(ServiceRoot::overrideVariable, m_standin->root().toUtf8());
        m_api.installID = [] { return QStringLiteral("5f2b7c1e-0d4a-4c59-9b1e-7a3f0e6d2c81"); };
        L::overrideForTesting(false);
    }

    void cleanupTestCase() { m_standin.reset(); }

    void pollsBacksOffAndRecovers()
    {
        // The stand-in's departures follow the real time; the store's clock starts there.
        FakeClock clock(QDateTime::currentDateTimeUtc());
        auto network = std::make_unique<SilentNetwork>();
        SilentNetwork *networkMonitor = network.get();
        DepartureStore::Services services;
        services.client = DepartureStore::Client::live(m_api);
        services.clock = &clock;
        services.defaults = Defaults(QStringLiteral("velbo-standin-test"));
        services.network = std::move(network);
        services.demoChristmas = false;
        DepartureStore store(std::move(services));
        int changes = 0;
        QObject::connect(&store, &DepartureStore::changed, [&] { ++changes; });

        // Start: the first fetch and the sibling lookup.
        store.start();
        QVERIFY(QTest::qWaitFor([&] { return !store.isStale(); }, httpWaitMs));
        QVERIFY2(!store.lastError(), qPrintable(store.lastError().value_or(QString())));
        QVERIFY(!store.departures().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return store.nextSibling().has_value(); }, httpWaitMs));
        QCOMPARE(store.timeZone().value_or(QTimeZone()).id(), QByteArray("Europe/Prague"));
        BoardContent board = store.boardContent(clock.now());
        QCOMPARE(board.stopName, QStringLiteral("Šumavská"));
        QCOMPARE(board.platformCode, std::optional<QString>(QStringLiteral("A")));
        QCOMPARE(board.rows.size(), 4);
        QVERIFY(!board.rows.first().line.isEmpty());
        QVERIFY(!board.footerRight.isEmpty());
        QCOMPARE(clock.nextTimerIn(), milliseconds(20s));

        // The poll timer brings the next fetch.
        const QDateTime firstSuccess = store.lastSuccess();
        clock.advance(20s);
        QVERIFY(QTest::qWaitFor([&] { return store.lastSuccess() > firstSuccess; }, httpWaitMs));
        QCOMPARE(store.failures(), 0);

        // Outage: every answer is a 500. The board keeps what it has.
        QVERIFY2(restartStandin({QStringLiteral("--status"), QStringLiteral("500")}), qPrintable(m_standin->failure()));
        const QList<milliseconds> backOff{40s, 80s, 160s, 300s};
        for (qsizetype i = 0; i < backOff.size(); ++i) {
            QVERIFY(clock.advanceToNextTimer());
            QVERIFY(QTest::qWaitFor([&] { return store.failures() == i + 1; }, httpWaitMs));
            QCOMPARE(clock.nextTimerIn(), backOff[i]);
        }
        QVERIFY(store.lastError());
        QVERIFY(!store.boardContent(clock.now()).rows.isEmpty());
        QVERIFY(store.boardContent(clock.now()).rows.first().destination != QStringLiteral("No connection"));
        // Once the last known departure has left, the board says so.
        board = store.boardContent(clock.now().addSecs(4 * 3600));
        QCOMPARE(board.rows.size(), 1);
        QCOMPARE(board.rows.first().destination, QStringLiteral("No connection"));

        // The service is back and the network path reports in: a fetch at once.
        QVERIFY2(restartStandin({}), qPrintable(m_standin->failure()));
        const int changesBefore = changes;
        networkMonitor->report(true);
        QVERIFY(QTest::qWaitFor([&] { return changes > changesBefore; }, httpWaitMs));
        QCOMPARE(store.failures(), 0);
        QCOMPARE(store.lastError(), std::nullopt);
        QCOMPARE(clock.nextTimerIn(), milliseconds(20s));
        QCOMPARE(store.boardContent(clock.now()).rows.size(), 4);
    }

    void severalPlatformsOfTheSameStation()
    {
        FakeClock clock(QDateTime::currentDateTimeUtc());
        DepartureStore::Services services;
        services.client = DepartureStore::Client::live(m_api);
        services.clock = &clock;
        services.defaults = Defaults(QStringLiteral("velbo-standin-several"));
        services.network = std::make_unique<SilentNetwork>();
        services.demoChristmas = false;
        DepartureStore store(std::move(services));

        StopSearchResult a;
        a.id = QStringLiteral("cz_road:czbp_3dc10ec66314568285f8");
        a.displayName = QStringLiteral("Šumavská");
        a.platformCode = QStringLiteral("A");
        a.stationId = QStringLiteral("cz_station:czst_6b0d15e2a9c7");
        StopSearchResult b = a;
        b.id = QStringLiteral("cz_road:czbp_8a41c2d07e5b93f16c2e");
        b.platformCode = QStringLiteral("B");
        store.select(a, {b});
        QVERIFY(QTest::qWaitFor([&] { return !store.isStale(); }, httpWaitMs));
        QVERIFY2(!store.lastError(), qPrintable(store.lastError().value_or(QString())));
        const BoardContent board = store.boardContent(clock.now());
        QCOMPARE(board.stopName, QStringLiteral("Šumavská"));
        QCOMPARE(board.platformCode, std::nullopt);
        QCOMPARE(board.rows.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestDepartureStoreStandin)
#include "tst_departurestore_standin.moc"

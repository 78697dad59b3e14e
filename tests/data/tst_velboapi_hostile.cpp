// The client and the store against servers that never stop, send too much,
// or send too slowly: each request fails with the right error, the reply
// buffers stay bounded, and the store goes on polling and shows "No
// connection". The request deadline runs on simulated time.
#include "DepartureStore.h"
#include "FakeClock.h"
#include "HttpResponder.h"
#include "L.h"
#include "ServiceRoot.h"
#include "VelboAPI.h"
#include "WorkProgress.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Lets the error kind be a column in a test's data table, since QTest::addColumn and QFETCH handle
// column types through Qt's meta-type system. The macro has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(VelboAPI::Error::Kind)

namespace {

// A 100 MiB body is exactly 1600 of these pieces, so the countdown in the huge answer lands on 0
// without a partial last piece.
constexpr qint64 piece = 64 * 1024;
// What may be in flight besides the body the client keeps: the sockets'
// kernel buffers on both sides and the transport's bounded read buffer.
constexpr qint64 inFlightAllowance = 16 * 1024 * 1024;
constexpr int waitMs = WorkProgress::hungMs;

enum class Hostile { endless, huge, trickle };

// Builds a reply whose body comes from a generator: a call returns the next piece, and an empty
// one ends the body. The progress is kept inside the lambda, so a fresh call of this function
// starts a fresh body.
HttpResponder::Answer hostileAnswer(Hostile kind)
{
    HttpResponder::Answer answer;
    switch (kind) {
    case Hostile::endless:
        // Valid JSON so far, for ever.
        answer.stream = [opened = false]() mutable {
            // The first piece is "[" and 65536 spaces, later ones just the spaces. White space is
            // legal after the bracket, so a parser has no syntax error to stop at and the size has
            // to end the transfer.
            const QByteArray out = (opened ? QByteArray() : QByteArray("[")) + QByteArray(piece, ' ');
            opened = true;
            return out;
        };
        break;
    case Hostile::huge:
        // The qint64 factor makes the whole product 64-bit. The count is taken down before a piece
        // is returned, so the 1601st call finds 0 and returns the empty end piece.
        answer.stream = [left = qint64(100) * 1024 * 1024]() mutable {
            if (left <= 0)
                return QByteArray();
            left -= piece;
            return QByteArray(piece, ' ');
        };
        break;
    case Hostile::trickle:
        answer.stream = [] { return QByteArray(" "); };
        answer.every = milliseconds(10);
        break;
    }
    return answer;
}

} // namespace

class TestVelboAPIHostile : public QObject
{
    Q_OBJECT

    HttpResponder m_server;
    QTemporaryDir m_settings;
    std::unique_ptr<FakeClock> m_clock;
    // Holds a plain pointer to the clock that m_clock owns, so it has to be rebuilt whenever the
    // clock is replaced.
    VelboAPI::Setup m_setup;

    VelboAPI::Setup setup() const
    {
        VelboAPI::Setup setup;
        setup.installID = [] { return QStringLiteral("id"); };
        setup.clock = m_clock.get();
        return setup;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Listening comes first because the port put into the service root below is known only
        // afterwards. Both variables must be set before a test sends a request or opens settings.
        QVERIFY(m_server.listen());
        QVERIFY(m_settings.isValid());
        qputenv("XDG_CONFIG_HOME", m_settings.path().toUtf8());
        qputenv(ServiceRoot::overrideVariable, "http://127.0.0.1:" + QByteArray::number(m_server.port()));
        L::overrideForTesting(false);
    }

    void init()
    {
        // A new clock per test and data row drops timers and elapsed time left by the one before.
        // The setup must follow it, or it would point to the destroyed clock.
        m_clock = std::make_unique<FakeClock>();
        m_setup = setup();
        m_server.received.clear();
        m_server.streamed = 0;
    }

    void hostileServerFails_data()
    {
        QTest::addColumn<Hostile>("kind");
        QTest::addColumn<VelboAPI::Error::Kind>("error");
        QTest::newRow("endless chunked body") << Hostile::endless << VelboAPI::Error::Kind::badServerResponse;
        QTest::newRow("100 MB chunked body") << Hostile::huge << VelboAPI::Error::Kind::badServerResponse;
        QTest::newRow("one byte at a time") << Hostile::trickle << VelboAPI::Error::Kind::timedOut;
    }

    void hostileServerFails()
    {
        QFETCH(Hostile, kind);
        QFETCH(VelboAPI::Error::Kind, error);
        m_server.handler = [kind](const HttpResponder::Received &) { return hostileAnswer(kind); };
        std::optional<VelboAPI::Outcome<QList<StopSearchResult>>> outcome;
        // Declared after the outcome, so it is destroyed first and the variable its callback
        // writes to outlives it.
        const auto request = VelboAPI::searchStops(m_setup, QStringLiteral("x"), 40, std::nullopt,
                                                   [&](auto result) { outcome.emplace(std::move(result)); });
        if (kind == Hostile::trickle) {
            // Never silent for long, so only the deadline ends it.
            QTRY_VERIFY_WITH_TIMEOUT(m_server.streamed >= 3, waitMs);
            // The two steps pin the deadline to the millisecond: no outcome 1 ms before it, then
            // the last millisecond ends the request. The default deadline applies because setup()
            // leaves that field alone.
            m_clock->advance(VelboAPI::Setup().deadline - 1ms);
            QVERIFY(!outcome);
            m_clock->advance(1ms);
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), waitMs);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->error().kind, error);
        // The client stopped taking data at the cap instead of buffering what came.
        QVERIFY2(m_server.streamed <= VelboAPI::maximumBodySize + inFlightAllowance,
                 qPrintable(QString::number(m_server.streamed)));
    }

    void deadlineCountsFromTheStart()
    {
        // An answer held back, well inside the silence time-out, ends at the
        // deadline all the same.
        VelboAPI::Setup slowSilence = setup();
        slowSilence.timeout = 1h;
        slowSilence.deadline = 5s;
        m_setup = slowSilence;
        m_server.handler = [](const HttpResponder::Received &) { return HttpResponder::Answer::held(); };
        std::optional<VelboAPI::Outcome<DeparturesResponse>> outcome;
        const auto request =
            VelboAPI::departures(m_setup, {"P1"}, [&](auto result) { outcome.emplace(std::move(result)); });
        // The clock may move only once the server has the request; otherwise the test could end a
        // request that was still connecting.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.received.size(), 1, waitMs);
        m_clock->advance(5s);
        // Checked without a waiting macro: the callback has to run inside advance() itself. The
        // closed connection below does need a wait, since it has to travel through the sockets.
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome->error().kind, VelboAPI::Error::Kind::timedOut);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.heldClosed(), waitMs);
    }

    void answeredRequestLeavesNoDeadline()
    {
        m_server.handler = [](const HttpResponder::Received &) {
            return HttpResponder::Answer{200, R"({"stops": [], "departures": []})"};
        };
        std::optional<VelboAPI::Outcome<DeparturesResponse>> outcome;
        const auto request =
            VelboAPI::departures(m_setup, {"P1"}, [&](auto result) { outcome.emplace(std::move(result)); });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), waitMs);
        QVERIFY(outcome->ok());
        // A deadline timer left behind would still count here, although the request has long
        // succeeded.
        QCOMPARE(m_clock->pendingTimers(), 0);
    }

    void storePollsOnAndShowsNoConnection_data()
    {
        QTest::addColumn<Hostile>("kind");
        QTest::newRow("endless chunked body") << Hostile::endless;
        QTest::newRow("one byte at a time") << Hostile::trickle;
    }

    void storePollsOnAndShowsNoConnection()
    {
        QFETCH(Hostile, kind);
        // Requests other than departures are held open unanswered, so the bytes waited for below
        // belong to a departures reply.
        m_server.handler = [kind](const HttpResponder::Received &request) {
            if (!request.target.startsWith("/departures"))
                return HttpResponder::Answer::held();
            return hostileAnswer(kind);
        };
        DepartureStore::Services services;
        services.client = DepartureStore::Client::live(m_setup);
        // The store shares the clock with the client's setup, so one advance() moves both the
        // request deadline and the poll timer.
        services.clock = m_clock.get();
        // The kind's number gives the rows separate settings, "hostile-0" and "hostile-2", so
        // nothing stored by one reaches the other.
        services.defaults = Defaults(QStringLiteral("hostile-%1").arg(int(kind)));
        services.demoChristmas = false;
        DepartureStore store(std::move(services));
        int changes = 0;
        QObject::connect(&store, &DepartureStore::changed, [&] { ++changes; });

        store.refresh();
        if (kind == Hostile::trickle) {
            QTRY_VERIFY_WITH_TIMEOUT(m_server.streamed >= 3, waitMs);
            m_clock->advance(VelboAPI::Setup().deadline);
        }
        QTRY_COMPARE_WITH_TIMEOUT(store.failures(), 1, waitMs);
        // One failed refresh must be announced once, not once per piece received or per internal
        // step.
        QCOMPARE(changes, 1);
        QVERIFY(store.lastError().has_value());
        QCOMPARE(store.boardContent(m_clock->now()).rows.first().destination, QStringLiteral("No connection"));

        // The poll goes on after the back-off.
        QCOMPARE(m_clock->nextTimerIn(), std::optional<milliseconds>(40s));
        // Counted just before the clock moves, so earlier requests do not matter and exactly one
        // new one has to follow.
        const qsizetype before = m_server.received.size();
        m_clock->advance(40s);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.received.size(), before + 1, waitMs);
    }
};

QTEST_GUILESS_MAIN(TestVelboAPIHostile)
#include "tst_velboapi_hostile.moc"

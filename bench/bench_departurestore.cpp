// The departure store: the board content it builds once a second, and its
// memory over a simulated day of polling the stand-in service.
#include "DepartureStore.h"
#include "FakeClock.h"
#include "ServiceRoot.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

class QuietNetwork final : public NetworkMonitor
{
public:
    // The callback is dropped, so the store never hears of a connection change through this
    // monitor.
    void start(std::function<void(bool)>) override {}
};

// The clock is only borrowed and must outlive the store that gets these services, so callers
// declare it first.
DepartureStore::Services services(FakeClock &clock, const QString &domain)
{
    DepartureStore::Services s;
    s.clock = &clock;
    s.defaults = Defaults(domain);
    s.network = std::make_unique<QuietNetwork>();
    s.demoChristmas = false;
    return s;
}

// Every departure is predicted 30 s after its scheduled time; i sets the id and a line number that
// runs from 1 to 30 and then repeats.
Departure departure(int i, const QDateTime &at)
{
    Departure d;
    d.id = QStringLiteral("departure-%1").arg(i);
    d.departureTimestamp.scheduled = at;
    d.departureTimestamp.predicted = at.addSecs(30);
    d.route.shortName = QString::number(1 + i % 30);
    d.route.type = 0;
    d.trip.headsign = QStringLiteral("Sídliště Spořilov");
    VehicleInfo vehicle;
    vehicle.vehicleVisualFamily = QStringLiteral("tram_skoda_15t_yellow");
    d.trip.vehicle = vehicle;
    Departure::Stop stop;
    stop.displayTimezone = QStringLiteral("Europe/Prague");
    d.stop = stop;
    return d;
}

// The overlay's once-a-second call, with 20 departures fetched, a minute
// apart (spacing 1) or a quarter of an hour apart (spacing 15, so that most
// rows show clock times).
void BM_BoardContent(benchmark::State &state)
{
    const int spacingMinutes = int(state.range(0));
    const int rows = int(state.range(1));
    FakeClock clock;
    VelboAPI::Callback<DeparturesResponse> answer;
    DepartureStore::Services s = services(clock, QStringLiteral("bench-board"));
    DepartureStore::Client client;
    // Instead of asking a service, the client keeps the store's callback, so the benchmark can
    // deliver the response itself.
    client.departures = [&answer](const QStringList &, VelboAPI::Callback<DeparturesResponse> done) {
        answer = std::move(done);
        return VelboAPI::Request();
    };
    s.client = client;
    DepartureStore store(std::move(s));
    store.setRowCount(rows);

    DeparturesResponse response;
    // Spacing 1 puts the departures 1 to 20 minutes ahead, spacing 15 from a quarter of an hour to
    // five hours ahead.
    for (int i = 0; i < 20; ++i)
        response.departures.append(departure(i, clock.now().addSecs(60 * spacingMinutes * (i + 1))));
    // The refresh must come first, as it is what fills in the callback called next.
    store.refresh();
    answer(response);

    QDateTime now = clock.now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.boardContent(now));
        now = now.addSecs(1);
        // Time runs at most ten minutes ahead and then starts over, so the departures never run
        // out: at spacing 1, ten of the 20 are still to come at the end.
        if (now > clock.now().addSecs(600))
            now = clock.now();
    }
}
BENCHMARK(BM_BoardContent)->Args({1, 4})->Args({15, 4})->Args({15, 8})->Unit(benchmark::kMicrosecond);

// The resident memory in KiB from the kernel's status file, or 0 if it cannot be read. A line
// "VmRSS:   5120 kB" loses its label and padding, and the first word left gives 5120.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

#ifdef VELBO_STANDIN_PATH
// A day of polls every 20 s against the stand-in over HTTP, the timers on
// simulated time: the resident size after the first simulated hour and at
// the end of the day should match.
void BM_PollingForADay(benchmark::State &state)
{
    QProcess standin;
    standin.setStandardErrorFile(QProcess::nullDevice());
    // Port 0 lets the system pick a free port, so the real one has to be read from the output.
    standin.start(QStringLiteral(VELBO_STANDIN_PATH), {QStringLiteral("--port"), QStringLiteral("0")});
    QByteArray line;
    // Output can arrive in parts, so it is collected until a line is complete. A failed start or
    // 10 s of silence ends the loop, and the match below then fails.
    while (standin.waitForStarted(10000) && !line.contains('\n') && standin.waitForReadyRead(10000))
        line += standin.readAllStandardOutput();
    const auto match =
        QRegularExpression(QStringLiteral("(http://127\\.0\\.0\\.1:\\d+)/")).match(QString::fromUtf8(line));
    if (!match.hasMatch()) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    // The captured address leaves out the closing slash. It is set before the live client is made.
    qputenv(ServiceRoot::overrideVariable, match.captured(1).toUtf8());
    VelboAPI::Setup api;
    api.installID = [] { return QStringLiteral("5f2b7c1e-0d4a-4c59-9b1e-7a3f0e6d2c81"); };

    // One poll every 20 s makes 3600 / 20 = 180 an hour, 4320 in the day.
    constexpr int pollsPerHour = 180;
    constexpr int hours = 24;
    for (auto _ : state) {
        FakeClock clock(QDateTime::currentDateTimeUtc());
        DepartureStore::Services live = services(clock, QStringLiteral("bench-polling"));
        live.client = DepartureStore::Client::live(api);
        DepartureStore store(std::move(live));
        int fetches = 0;
        QObject::connect(&store, &DepartureStore::changed, [&fetches] { ++fetches; });
        long afterFirstHour = 0;
        long peak = 0;
        store.refresh();
        for (int poll = 1; poll <= pollsPerHour * hours; ++poll) {
            // Waits in real time with the event loop running, so the HTTP reply can arrive; the
            // simulated clock moves only after the poll is counted.
            if (!QTest::qWaitFor([&] { return fetches >= poll; }, 20000)) {
                state.SkipWithError("a poll did not complete");
                break;
            }
            benchmark::DoNotOptimize(store.boardContent(clock.now()));
            // Sampled after an hour, when start-up allocations are already included, to compare
            // with the end of the day.
            if (poll == pollsPerHour)
                afterFirstHour = residentKiB();
            peak = std::max(peak, residentKiB());
            clock.advanceToNextTimer();
        }
        state.counters["polls"] = fetches;
        state.counters["failures"] = double(store.failures());
        state.counters["rss_1h_KiB"] = double(afterFirstHour);
        state.counters["rss_24h_KiB"] = double(residentKiB());
        state.counters["rss_peak_KiB"] = double(peak);
    }
    // Asks the process to stop and kills it if it is still running after 5 s.
    standin.terminate();
    if (!standin.waitForFinished(5000))
        standin.kill();
}
// One iteration is already a whole day; without the fixed count the library could choose to repeat
// it.
BENCHMARK(BM_PollingForADay)->Iterations(1)->Unit(benchmark::kSecond);
#endif

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A temporary settings folder keeps the user's own settings out of the results. It lives until
    // main returns, after the last benchmark.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows, so whatever is left is a mistyped one and ends the
    // run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

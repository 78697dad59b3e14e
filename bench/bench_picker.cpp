// The stop picker: what one keystroke in the search field costs, and a
// 200-row list rebuilt when results arrive (rows reused by platform, or all new).
#include "FakeClock.h"
#include "FakePositionSource.h"
#include "PickerRowList.h"
#include "StopPickerView.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

// Takes the place of the stop service so that the benchmark itself decides when an answer arrives.
// The lambdas keep a pointer to this object, so it must outlive every model or view built from
// service().
struct Service
{
    // The callback of the latest search, replaced by each new one. It is unset until searchStops
    // has run once, so nothing may call it earlier.
    StopPickerService::Done pending;

    StopPickerService service()
    {
        StopPickerService s;
        s.searchStops = [this](const QString &, qint64, std::optional<std::pair<double, double>>,
                               StopPickerService::Done done) {
            pending = std::move(done);
            return VelboAPI::Request();
        };
        // The callback is dropped here, so a nearby lookup never gets an answer and cannot change
        // the list during a measurement.
        s.nearbyPlatforms = [](double, double, StopPickerService::Done) { return VelboAPI::Request(); };
        return s;
    }
};

StopPickerModel::Services services(Clock *clock, Service &service)
{
    StopPickerModel::Services s;
    s.clock = clock;
    LocationProvider::Setup setup;
    setup.source = std::make_unique<FakePositionSource>();
    setup.switches = LocationProvider::Switches{};
    setup.log = [](const QString &) {};
    s.location = std::make_unique<LocationProvider>(std::move(setup));
    s.service = service.service();
    return s;
}

// The ids run from firstId upwards: platforms(200, 0) gives 0 to 199 and platforms(200, 1000)
// gives 1000 to 1199. The two lists share no platform, which is what the case without reuse needs.
QList<StopSearchResult> platforms(int count, int firstId)
{
    QList<StopSearchResult> list;
    for (int i = 0; i < count; ++i) {
        StopSearchResult r;
        r.id = QStringLiteral("cz_road:%1").arg(firstId + i);
        r.displayName = QStringLiteral("Zastávka %1").arg(firstId + i);
        r.locality = QStringLiteral("Praha");
        r.platformCode = QStringLiteral("A");
        r.lines = QList<StopSearchResult::Line>{{QStringLiteral("9"), QStringLiteral("Spojovací"), {}},
                                                {QStringLiteral("22"), QStringLiteral("Bílá Hora"), {}}};
        r.nextStops = QList<StopSearchResult::NextStop>{{QStringLiteral("Národní divadlo")}};
        list.append(r);
    }
    return list;
}

// One keystroke on the real clock: trimming, counting and restarting the delay.
void BM_Keystroke(benchmark::State &state)
{
    Service service;
    StopPickerModel model({}, services(nullptr, service));
    // The texts differ only in the trailing space, so each call passes a changed text whose
    // trimmed form stays the same.
    const QString texts[] = {QStringLiteral("Náměstí Míru"), QStringLiteral("Náměstí Míru ")};
    int i = 0;
    for (auto _ : state)
        model.setQuery(texts[i++ & 1]);
}
BENCHMARK(BM_Keystroke);

// Results arriving for a list of 200 rows; `reuse` alternates two orders of
// the same platforms, otherwise every platform is new; `paint` adds the
// layout and painting of the next frame.
void BM_Rebuild200(benchmark::State &state)
{
    const bool reuse = state.range(0) != 0;
    const bool paint = state.range(1) != 0;
    FakeClock clock;
    Service service;
    StopPickerView view({}, services(&clock, service));
    // Shown and settled before the loop, so that the window's first layout and painting are not
    // timed.
    view.show();
    QApplication::processEvents();
    const QList<StopSearchResult> first = platforms(200, 0);
    QList<StopSearchResult> second = reuse ? first : platforms(200, 1000);
    // Same ids in the opposite order: nearly every row changes its place, yet each platform is
    // already in the list.
    if (reuse)
        std::reverse(second.begin(), second.end());
    int i = 0;
    for (auto _ : state) {
        // The order matters: the changed query starts the delay, advancing the fake clock by
        // searchDelay lets the search go out, and that search stores the callback called next.
        // Even rounds deliver `first`, odd rounds `second`, so the list differs from the one
        // before each time.
        view.model().setQuery(i & 1 ? QStringLiteral("zastávka") : QStringLiteral("zastávk"));
        clock.advance(StopPickerModel::searchDelay);
        service.pending(i & 1 ? second : first);
        if (paint)
            QApplication::processEvents();
        ++i;
        benchmark::DoNotOptimize(view.list().rows().size());
    }
}
BENCHMARK(BM_Rebuild200)->ArgNames({"reuse", "paint"})->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set only when the environment names no platform, so the same program can also be run against
    // a real display. It has to happen before QApplication is constructed, which picks the
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "TramArt.h"
#include "canvas/Context.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

const QString line = QStringLiteral("10");
const QString headsign = QStringLiteral("Sídliště Řepy");
const std::optional<QString> fleet = QStringLiteral("9372");

// The five door pictures of a vehicle run (doors 0, 0.25, 0.5, 0.75, 1),
// as spawning a vehicle draws them.
void fivePictures(const QString &family, double scale)
{
    for (int k = 0; k < TramArt::doorFrames; ++k) {
        QImage image = TramArt::image(family, line, headsign, fleet, k * 0.25, true, scale, std::nullopt);
        benchmark::DoNotOptimize(image);
    }
}

enum class Start {
    Warm, // shapes kept from earlier runs of the same vehicle
    Cold, // the drawing layer's caches emptied first: a vehicle's first run
};

void doorPictures(benchmark::State &state, const QString &family, double scale, Start start)
{
    if (TramArt::image(family, line, headsign, fleet, 0, true, scale, std::nullopt).isNull()) {
        state.SkipWithError("no drawing for this family yet");
        return;
    }
    for (auto _ : state) {
        if (start == Start::Cold) {
            state.PauseTiming();
            Canvas::Context::clearCaches();
            state.ResumeTiming();
        }
        fivePictures(family, scale);
    }
}

const QString skoda15T = QStringLiteral("tram_skoda_15t_yellow");
const QString sorNB18 = QStringLiteral("bus_sor_nb18");

} // namespace

// Wall time per run of five pictures.
BENCHMARK_CAPTURE(doorPictures, skoda15T_scale2_warm, skoda15T, 2.0, Start::Warm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(doorPictures, skoda15T_scale2_cold, skoda15T, 2.0, Start::Cold)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(doorPictures, sorNB18_scale2_warm, sorNB18, 2.0, Start::Warm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(doorPictures, sorNB18_scale2_cold, sorNB18, 2.0, Start::Cold)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    // Painted texts need a GUI application; pictures need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

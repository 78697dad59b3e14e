/*
 * Times the drawing of vehicle pictures for a few families at fixed scales. Four parameterised
 * functions cover a single picture, the set of door pictures, the set of light frames and the
 * decorated picture; the captures further down bind each to a family and a scale. All but the
 * light frames share the same line, headsign and fleet number, so their results differ by family,
 * scale and theme and not by the texts. main sets up an offscreen GUI application before any
 * benchmark runs.
 */
#include "TramArt.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

const QString line = QStringLiteral("10");
const QString headsign = QStringLiteral("Sídliště Řepy");
const std::optional<QString> fleet = QStringLiteral("9372");

// One picture, as the onboarding rail or the art tools draw it.
void picture(benchmark::State &state, const QString &family, double scale)
{
    // A family without a drawing yields a null image and is reported as skipped, since timing it
    // would give a meaninglessly small number. This first drawing is outside the timed loop.
    if (TramArt::image(family, line, headsign, fleet, 0, true, scale, std::nullopt).isNull()) {
        state.SkipWithError("no drawing for this family yet");
        return;
    }
    for (auto _ : state) {
        QImage image = TramArt::image(family, line, headsign, fleet, 0, true, scale, std::nullopt);
        benchmark::DoNotOptimize(image);
    }
}

// What spawning a run costs: the five door pictures, closed to open.
void doorPictures(benchmark::State &state, const QString &family, double scale)
{
    if (TramArt::image(family, line, headsign, fleet, 0, true, scale, std::nullopt).isNull()) {
        state.SkipWithError("no drawing for this family yet");
        return;
    }
    for (auto _ : state) {
        for (int k = 0; k < TramArt::doorFrames; ++k) {
            // k * 0.25 turns the frame number into the door position: with five frames, k = 0 to 4
            // gives 0, 0.25, 0.5, 0.75 and 1. The step depends on that count, so the two must
            // change together.
            QImage image = TramArt::image(family, line, headsign, fleet, k * 0.25, true, scale, std::nullopt);
            benchmark::DoNotOptimize(image);
        }
    }
}

// The light frames of a decorated vehicle, drawn at spawn with its door pictures.
void lightFrames(benchmark::State &state, const QString &family, double scale)
{
    for (auto _ : state) {
        // One iteration draws the whole set, so the reported time is per vehicle and not per
        // frame.
        for (int frame = 0; frame < TramArt::twinkleFrames; ++frame) {
            QImage image = TramArt::lights(family, VehicleTheme::christmas, frame, true, scale);
            benchmark::DoNotOptimize(image);
        }
    }
}

// The steady decorated picture: night wash and strings over the vehicle.
void decoratedPicture(benchmark::State &state, const QString &family, double scale)
{
    for (auto _ : state) {
        // The same call as in `picture` except for the theme, so the gap between the two results
        // for one family and scale is the price of the decoration.
        QImage image = TramArt::image(family, line, headsign, fleet, 0, true, scale, VehicleTheme::christmas);
        benchmark::DoNotOptimize(image);
    }
}

const QString skoda15T = QStringLiteral("tram_skoda_15t_yellow");
const QString sorNB18 = QStringLiteral("bus_sor_nb18");
const QString generic = QStringLiteral("tram_generic");

BENCHMARK_CAPTURE(picture, skoda15T_scale2, skoda15T, 2.0)->Unit(benchmark::kMillisecond);
// 3.4 is a backing scale of 2 times a vehicle scale of 1.7. It has (3.4 / 2)² = 2.89 times the
// pixels of the scale 2 case.
BENCHMARK_CAPTURE(picture, skoda15T_scale3_4, skoda15T, 3.4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(picture, sorNB18_scale2, sorNB18, 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(picture, sorNB18_scale3_4, sorNB18, 3.4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(picture, generic_scale2, generic, 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(doorPictures, skoda15T_scale2, skoda15T, 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(doorPictures, sorNB18_scale2, sorNB18, 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(doorPictures, generic_scale2, generic, 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lightFrames, skoda15T_scale2, skoda15T, 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lightFrames, tatraT3_scale2, QStringLiteral("tram_tatra_t3rp"), 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decoratedPicture, skoda15T_scale2, skoda15T, 2.0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Painted texts need a GUI application; pictures need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Qt and the benchmark library have each removed their own arguments by now, so whatever is
    // left is a typing mistake and ends the program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

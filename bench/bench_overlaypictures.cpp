// The overlay's small pictures: greying a sent-back vehicle's pictures (on
// the main thread, once per run), a delay sign, and a frame of glints.
#include "GlintEmitter.h"
#include "LEDSign.h"
#include "OverlayPictures.h"
#include "VehicleGreying.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// A vehicle-like picture: a coloured body with transparency around it and
// soft edges, at the size of a long vehicle at scale 2.
QImage vehiclePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, width, height);
    body.setColorAt(0, QColor(200, 30, 40));
    body.setColorAt(1, QColor(240, 220, 60));
    painter.setBrush(body);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(4, height * 0.1, width - 8, height * 0.85), 20, 20);
    return image;
}

void greying(benchmark::State &state)
{
    const QImage picture = vehiclePicture(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(VehicleGreying::greyed(picture));
    const double pixels = double(picture.width()) * picture.height();
    state.counters["Mpx/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void delaySign(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            OverlayPictures::sign(QStringLiteral("Delay +12 min"), OverlayPictures::delayRed(), QString(), 2));
}

void hoverLabel(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            OverlayPictures::sign(QStringLiteral("22  Bílá Hora"), LEDSign::amber(), QStringLiteral("T3R.P 8401"), 2));
}

// One animation frame of the works tram's glints: step and draw.
void glintFrame(benchmark::State &state)
{
    GlintEmitter emitter(1);
    emitter.setPosition({400, 40});
    emitter.setBirthRate(1);
    for (int i = 0; i < 180; ++i)
        emitter.advance(1.0 / 60);
    for (auto _ : state) {
        emitter.advance(1.0 / 60);
        benchmark::DoNotOptimize(emitter.render(2));
    }
}

} // namespace

BENCHMARK(greying)->Args({3000, 300})->Args({1000, 170})->Unit(benchmark::kMillisecond);
BENCHMARK(delaySign)->Unit(benchmark::kMicrosecond);
BENCHMARK(hoverLabel)->Unit(benchmark::kMicrosecond);
BENCHMARK(glintFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

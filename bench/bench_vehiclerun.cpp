// The largest vehicle run: the longest train that fits beside a full-screen
// board on a 1440-point screen at backing scale 2 (vehicle scale 1.7). What
// its pictures cost to draw at spawn, what greying them costs when it is
// sent back, and how much memory the run holds ("bytes" counter).
#include "ShadowPicture.h"
#include "TramArt.h"
#include "VehicleGreying.h"
#include "VehicleCasting.h"
#include "canvas/Context.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr double screenWidth = 1440;
constexpr double vehicleScale = 1.7;
constexpr double backing = 2;
// Vehicles stop at max(W/2 − 353.6, 40) in full screen; 24 points are kept free.
const double room = screenWidth - std::max(screenWidth / 2 - 353.6, 40.0) - 24;

QString longestTrain()
{
    QString best;
    double width = 0;
    for (const QString &listed : TramArt::allFamilies()) {
        const QString base = listed.section(QLatin1Char('#'), 0, 0);
        if (!base.startsWith(QLatin1String("train_")) && !base.startsWith(QLatin1String("metro_")))
            continue;
        for (int cars = 1; cars <= 7; ++cars) {
            const QString family = base + QLatin1Char('#') + QString::number(cars);
            const double w = TramArt::size(family).width() * vehicleScale;
            if (w <= room && w > width) {
                width = w;
                best = family;
            }
        }
    }
    return best;
}

QList<QImage> pictures(const QString &family)
{
    QList<QImage> frames;
    for (int i = 0; i < 5; ++i)
        frames.append(TramArt::image(family, QStringLiteral("R 9"), QStringLiteral("Praha hl.n."), std::nullopt,
                                     i * 0.25, true, backing * vehicleScale, std::nullopt));
    return frames;
}

void largestRunSpawn(benchmark::State &state)
{
    const QString family = longestTrain();
    qint64 bytes = 0;
    for (auto _ : state) {
        Canvas::Context::clearCaches();
        const QList<QImage> frames = pictures(family);
        const OverlayScene::Shadow shadow =
            ShadowPicture::make(frames.first(), 2.5 * vehicleScale, QPointF(0, -1.5 * vehicleScale), 0.3);
        bytes = shadow.image.sizeInBytes();
        for (const QImage &f : frames)
            bytes += f.sizeInBytes();
    }
    state.SetLabel(family.toStdString());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(largestRunSpawn)->Unit(benchmark::kMillisecond);

void largestRunGreying(benchmark::State &state)
{
    const QList<QImage> frames = pictures(longestTrain());
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const QImage &f : frames)
            bytes += VehicleGreying::greyed(f).sizeInBytes();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(largestRunGreying)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The onboarding's moving parts: one frame of the rail while a tram rolls
// in, and one frame of the phone video (decode, convert, paint), both painted
// at two pixels per point straight into the surface, as the window's
// backing store is painted.
#include "FakeClock.h"
#include "LoopDecoder.h"
#include "LoopingVideo.h"
#include "WelcomeRail.h"
#include "WelcomeRailDirector.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace std::chrono_literals;

namespace {

// Joined at compile time from the source directory, so the video is read from the source tree
// whatever the working directory is.
const QString video = QStringLiteral(VELBO_SOURCE_DIR "/Resources/welcome-phone.mp4");

// Twice the points in pixels, with the ratio set so that painters still work in points: 240 × 320
// points become 480 × 640 pixels. The pixels start out uninitialised.
QImage surface(QSize points)
{
    QImage image(points * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    return image;
}

void BM_RailFrame(benchmark::State &state)
{
    FakeClock clock;
    WelcomeRail rail(0, true, clock);
    rail.resize(760, rail.height());
    rail.director().appear(0);
    // The animation runs on the fake clock, so this jump puts the first measured frame in the
    // middle of the movement without waiting.
    clock.advance(1500ms); // rolling in
    QImage image = surface(rail.size());
    for (auto _ : state) {
        // Each round moves the animation by about one frame at 60 Hz, however long the painting
        // took.
        clock.advance(16ms);
        QPainter painter(&image);
        // An empty region means the whole widget. With DrawChildren alone, render() does not fill
        // in the window background first.
        rail.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}
// Rounds are counted by wall time, while the CPU column covers all threads of the process, so work
// done on helper threads shows up too.
BENCHMARK(BM_RailFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_VideoDecode(benchmark::State &state)
{
    LoopDecoder decoder;
    // The decoded size equals the pixels of the 240 × 320 point player in BM_VideoFrame, so both
    // benchmarks handle the same amount of picture.
    if (!decoder.open(video, QSize(480, 640))) {
        state.SkipWithError("no video");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.nextFrame().constBits());
}
BENCHMARK(BM_VideoDecode)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_VideoFrame(benchmark::State &state)
{
    LoopingVideo player(video, QSize(480, 640));
    if (!player.isPlayable()) {
        state.SkipWithError("no video");
        return;
    }
    player.resize(240, 320);
    QImage image = surface(player.size());
    for (auto _ : state) {
        player.advance();
        QPainter painter(&image);
        player.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        // constBits() does not detach, whereas bits() could copy the image and add that to the
        // time.
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_VideoFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The link video: drawing its frames and encoding them, apart and together.
#include "ArtPreview.h"
#include "LinkBoard.h"
#include "LinkVideo.h"
#include "VideoEncoder.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Every frame of the video from the pictures made once (made outside the timing).
void drawFrames(benchmark::State &state)
{
    const LinkVideo::Frames frames;
    for (auto _ : state) {
        for (int n = 0; n < LinkVideo::frameCount; ++n) {
            QImage frame = frames.frame(n);
            benchmark::DoNotOptimize(frame);
        }
    }
    state.SetItemsProcessed(state.iterations() * LinkVideo::frameCount);
}

// The board and the five door pictures with their shadows.
void makePictures(benchmark::State &state)
{
    for (auto _ : state) {
        LinkVideo::Frames frames;
        benchmark::DoNotOptimize(frames);
    }
}

// Only the encoder: frames are drawn with the timer paused.
void encodeFrames(benchmark::State &state)
{
    const LinkVideo::Frames frames;
    QTemporaryDir dir;
    for (auto _ : state) {
        VideoEncoder encoder;
        if (!encoder.open(dir.filePath(QStringLiteral("video.mp4")), {LinkBoard::pictureSize})) {
            state.SkipWithError(encoder.errorString().toUtf8().constData());
            return;
        }
        for (int n = 0; n < LinkVideo::frameCount; ++n) {
            state.PauseTiming();
            const QImage frame = frames.frame(n);
            state.ResumeTiming();
            encoder.addFrame(frame);
        }
        encoder.finish();
    }
    state.SetItemsProcessed(state.iterations() * LinkVideo::frameCount);
}

// The whole tool, as `velbo --link-video` runs it.
void wholeVideo(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        ArtPreview::linkVideo(dir.filePath(QStringLiteral("video.mp4")));
    state.SetItemsProcessed(state.iterations() * LinkVideo::frameCount);
}

} // namespace

BENCHMARK(makePictures)->Unit(benchmark::kMillisecond);
BENCHMARK(drawFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeFrames)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(wholeVideo)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // painted text needs the font database
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

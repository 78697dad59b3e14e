/*
 * Times three kinds of drawing into a fresh bitmap: a tram of clipped layers, a string of glowing
 * discs and a grid of dots. Each timed pass allocates its bitmap, draws through a Context whose
 * inner block ends before the image is handed on, and discards the result. The argument is the
 * scale in pixels per point; the tram and the discs multiply it by 13.2 points per metre, so their
 * coordinates are metres.
 */
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"
#include "canvas/Gradient.h"
#include "canvas/Path.h"
#include "canvas/TextPainter.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Canvas::Context;
using Canvas::Path;
using Canvas::RadiusRule;

// One glazed pane: fill, then a sheen clipped to it, as the vehicle kit does.
void pane(Context &ctx, double x, double y, double w, double h)
{
    const Path p = Path::roundedRect(QRectF(x, y, w, h), 0.04, RadiusRule::PerAxis);
    ctx.setFillColor(Canvas::rgb255(29, 37, 48));
    ctx.fillPath(p);
    ctx.save();
    ctx.clip(p);
    // The sheen fades out on its way down from the top edge: a pane at y 1.28 and 1.18 high has
    // alpha 0.3 at 2.46 and 0 at 1.693.
    ctx.drawLinearGradient(
        Canvas::Gradient{{0, Canvas::srgb(0.62, 0.74, 0.86, 0.3)}, {1, Canvas::srgb(0.62, 0.74, 0.86, 0)}}, {0, y + h},
        {0, y + 0.35 * h});
    // A slanted band, 12 % of the width wide, leaning right towards the top. The corners go round
    // in order; swapping the last two would cross its sides.
    const QPointF glint[] = {{x + 0.18 * w, y}, {x + 0.3 * w, y}, {x + 0.62 * w, y + h}, {x + 0.5 * w, y + h}};
    ctx.setFillColor(Canvas::white(1, 0.07));
    ctx.fillPath(Path::polygon(glint));
    ctx.restore();
}

// A stand-in for a 31.4 m three-section tram drawn the way the vehicle art
// draws: clipped sections, bands, shading, panes, texts and a glowing lamp.
void drawTram(Context &ctx)
{
    const double sections[][2] = {{0, 10.38}, {11.4, 20.0}, {21.0, 31.4}};
    for (const auto &s : sections) {
        const double a = s[0], b = s[1], w = b - a;
        Path outline;
        outline.moveTo(a, 0.33);
        outline.lineTo(a, 3.34);
        outline.quadTo({a, 3.4}, {a + 0.06, 3.4});
        outline.lineTo(b - 0.06, 3.4);
        outline.quadTo({b, 3.4}, {b, 3.34});
        outline.lineTo(b, 0.33);
        outline.close();
        ctx.save();
        // The fills below are plain rectangles reaching from 0 to 3.5, past the body's 0.33 to
        // 3.4, so this clip is what gives them the rounded outline.
        ctx.clip(outline);
        ctx.setFillColor(Canvas::rgb255(216, 18, 31));
        ctx.fillRect(QRectF(a, 0, w, 3.5));
        ctx.setFillColor(Canvas::rgb255(240, 240, 238));
        ctx.fillRect(QRectF(a, 0.78, w, 0.46));
        ctx.setFillColor(Canvas::rgb255(16, 18, 22));
        ctx.fillRect(QRectF(a, 1.24, w, 1.86));
        for (const double top : {1.24, 3.4}) {
            ctx.save();
            ctx.clipToRect(QRectF(a, top - 0.9, w, 0.9));
            ctx.drawLinearGradient(Canvas::Gradient::panelShading(), {0, top}, {0, top - 0.9});
            ctx.restore();
        }
        for (double x = a + 0.9; x < b - 0.5; x += 1.33) {
            ctx.setFillColor(Canvas::white(0, 0.13));
            ctx.fillRect(QRectF(x, 0.78, 0.012, 0.44));
        }
        // A pane is added only if it ends before the section does: the first section gets six,
        // from 0.5 to 8.5, the last ending at 9.7.
        for (double x = a + 0.5; x + 1.2 < b; x += 1.6)
            pane(ctx, x, 1.28, 1.2, 1.18);
        // The section's clip has to go before the outline is stroked, or it would cut off the
        // outer half of the line.
        ctx.restore();
        ctx.setStrokeColor(Canvas::white(0, 0.55));
        ctx.setLineWidth(0.025);
        ctx.strokePath(outline);
        // At 0.0085 m per point, a text wider than about 141 points (1.2 / 0.0085) is shrunk to
        // fit.
        Canvas::paintCentredText(ctx, QStringLiteral("22  Sídliště Řepy"), Canvas::FontWeight::Heavy,
                                 Canvas::rgb255(255, 138, 31), {a + w / 2, 2.34}, 0.0085, 1.2, false);
    }
    ctx.save();
    ctx.setShadow({0, 0}, 5, Canvas::srgb(1.0, 0.93, 0.6, 0.95));
    ctx.setFillColor(Canvas::rgb255(255, 246, 207));
    ctx.fillPath(Path::roundedRect(QRectF(31.32, 0.86, 0.09, 0.24), 0.03, RadiusRule::Uniform));
    ctx.restore();
}

void tramPicture(benchmark::State &state)
{
    const double scale = double(state.range(0));
    const double k = 13.2;
    for (auto _ : state) {
        QImage image = *Canvas::Bitmap::forPoints(QSizeF((31.4 + 0.7) * k, 70), scale);
        {
            Context ctx(image, scale * k);
            // The bitmap is 0.7 m longer than the tram; this shift leaves half of that free at
            // each end.
            ctx.translate(0.35, 0);
            drawTram(ctx);
        }
        benchmark::DoNotOptimize(image);
    }
}

// The light strings' glow: many small discs in one layer with one shadow.
void glowLayer(benchmark::State &state)
{
    const double scale = double(state.range(0));
    const double k = 13.2;
    for (auto _ : state) {
        QImage image = *Canvas::Bitmap::forPoints(QSizeF((31.4 + 0.7) * k, 70), scale);
        {
            Context ctx(image, scale * k);
            // The blur grows with the picture: 0.17 m at scale 2 is 0.17 * 2 * 13.2 = 4.488.
            ctx.setShadow({0, 0}, 0.17 * scale * k, Canvas::rgb255(255, 184, 74));
            // The shadow is applied to the finished layer once, not to each of the 727 overlapping
            // discs.
            ctx.beginTransparencyLayer();
            ctx.setFillColor(Canvas::rgb255(255, 247, 220));
            for (double x = 0.5; x < 31; x += 0.042)
                ctx.fillEllipse(QRectF(x - 0.027, 3.0, 0.054, 0.054));
            ctx.endTransparencyLayer();
        }
        benchmark::DoNotOptimize(image);
    }
}

void boardDots(benchmark::State &state)
{
    const double scale = double(state.range(0));
    std::vector<QRectF> dots;
    for (int r = 0; r < 71; ++r)
        for (int c = 0; c < 150; ++c)
            dots.emplace_back(8.1404 + 1.56 * c, 8.1404 + 1.56 * r, 1.2792, 1.2792);
    for (auto _ : state) {
        QImage image = *Canvas::Bitmap::forPoints(QSizeF(250, 126.76), scale);
        {
            Context ctx(image, scale);
            ctx.setFillColor(Canvas::white(0.115));
            ctx.fillRects(dots);
        }
        benchmark::DoNotOptimize(image);
    }
}

} // namespace

// Pixels per point.
BENCHMARK(tramPicture)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(glowLayer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(boardDots)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // A platform chosen by the caller is kept. This must come before the application object, which
    // reads the variable when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // painted text needs the font database
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// One repaint of the board in its window: the picture rendered at scale 2
// and painted into the window where it stands, as after a change of content.
#include "BoardRenderer.h"
#include "FakeWindowShaper.h"
#include "OverlayWindow.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

BoardContent board(int rows, const QString &clock)
{
    QList<BoardContent::Row> list;
    const QStringList destinations{QStringLiteral("Sídliště Řepy"), QStringLiteral("Kotlářka"),
                                   QStringLiteral("Nádraží Strašnice"), QStringLiteral("Spořilov")};
    for (int i = 0; i < rows; ++i)
        list.append(
            {QString::number(10 + i), destinations[i % destinations.size()], QString::number(2 * i + 1), false});
    return BoardContent(QStringLiteral("Šumavská"), QStringLiteral("A"), list, QStringLiteral("středa 16.12.2026"),
                        clock, rows);
}

// The content changes every iteration (the clock), as once a minute in use.
void boardRepaint(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const double scale = 2;
    const BoardContent contents[2] = {board(rows, QStringLiteral("10:52")), board(rows, QStringLiteral("10:53"))};
    OverlayWindow window(std::make_unique<FakeWindowShaper>());
    window.setScreenFrame(QRect(0, 0, 1440, 900));
    window.setBoardRect(QRectF(404, 51, 250, BoardRenderer::size(rows).height()));
    window.setBoardPicture(BoardRenderer::image(contents[0], scale));
    QImage screen(window.size() * scale, QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(scale);
    const QRegion dirty(window.paintedBoardRect().adjusted(-16, -16, 16, 16));
    int i = 0;
    for (auto _ : state) {
        window.setBoardPicture(BoardRenderer::image(contents[++i % 2], scale));
        QPainter p(&screen);
        window.render(&p, dirty.boundingRect().topLeft(), dirty, QWidget::RenderFlags());
    }
}

} // namespace

BENCHMARK(boardRepaint)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

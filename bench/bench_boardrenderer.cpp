/*
 * Times the drawing of a whole departure board into a new image, at four or eight rows and at
 * scale 2 or 4. The content is made once per run, before the timed loop, so building its texts is
 * not counted.
 */
#include "BoardRenderer.h"

#include <benchmark/benchmark.h>

namespace {

BoardContent sampleBoard(int rowCount)
{
    QList<BoardContent::Row> rows;
    const QStringList destinations{QStringLiteral("Sídliště Řepy"), QStringLiteral("Kotlářka"),
                                   QStringLiteral("Nákladové nádraží Žižkov"), QStringLiteral("Bílá Hora")};
    // Destinations repeat after four rows, and only row 0 is marked.
    for (int i = 0; i < rowCount; ++i)
        rows.append({QString::number(10 + i), destinations[i % destinations.size()], QString::number(2 * i), i == 0});
    return BoardContent(QStringLiteral("Nádraží Praha-Holešovice"), QStringLiteral("A"), rows,
                        QStringLiteral("čtvrtek 19.11.2026"), QStringLiteral("15:35"), rowCount);
}

void boardImage(benchmark::State &state)
{
    const BoardContent content = sampleBoard(static_cast<int>(state.range(0)));
    const double scale = static_cast<double>(state.range(1));
    for (auto _ : state) {
        QImage picture = BoardRenderer::image(content, scale);
        // Keeps the compiler from dropping a picture nothing reads.
        benchmark::DoNotOptimize(picture);
    }
}

} // namespace

// Rows, scale.
BENCHMARK(boardImage)->Args({4, 2})->Args({8, 2})->Args({4, 4})->Args({8, 4})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

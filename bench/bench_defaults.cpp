// Reading settings from a large settings file: the file is parsed once per
// change of it, so a read costs the same whatever the file holds, and only a
// change (here a write) costs a parse.
#include "Defaults.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

struct LargeSettings
{
    QTemporaryDir home;
    QString domain = QStringLiteral("large");

    explicit LargeSettings(qint64 keys)
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        QFile file(home.filePath(domain + QStringLiteral(".conf")));
        if (!file.open(QIODevice::WriteOnly))
            return;
        QByteArray text = "[General]\nboardRows=4\n";
        for (qint64 i = 0; i < keys; ++i)
            text += "key" + QByteArray::number(i) + '=' + QByteArray::number(i) + '\n';
        file.write(text);
    }
};

// One read of a key, with the file holding state.range(0) keys.
void BM_ReadFromLargeFile(benchmark::State &state)
{
    LargeSettings settings(state.range(0));
    const Defaults defaults(settings.domain);
    benchmark::DoNotOptimize(defaults.integer(QStringLiteral("boardRows"))); // the one parse
    for (auto _ : state)
        benchmark::DoNotOptimize(defaults.integer(QStringLiteral("boardRows")));
}
BENCHMARK(BM_ReadFromLargeFile)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A fresh Defaults per read, as callers make them: the same one parse.
void BM_FreshDefaultsPerRead(benchmark::State &state)
{
    LargeSettings settings(state.range(0));
    benchmark::DoNotOptimize(Defaults(settings.domain).integer(QStringLiteral("boardRows")));
    for (auto _ : state)
        benchmark::DoNotOptimize(Defaults(settings.domain).integer(QStringLiteral("boardRows")));
}
BENCHMARK(BM_FreshDefaultsPerRead)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

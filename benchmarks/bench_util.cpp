// Hexadecimal text and CRC over 1 MiB.

#include "BinUtils.h"
#include "untCRC.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

// Builds the 1 MiB input once, on the first call, from a generator with a fixed seed, so every run
// and every benchmark sees the same bytes; later calls return the cached array.
QByteArray Data()
{
    static const QByteArray data = [] {
        QByteArray d(1 << 20, Qt::Uninitialized);
        QRandomGenerator generator(12345);
        for (char &c : d)
            c = char(generator.bounded(256));
        return d;
    }();
    return data;
}

void BM_StrToHex(benchmark::State &state)
{
    const QByteArray data = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(StrToHex(data));
    // Counts the bytes of the raw input rather than of the hex text, so the throughput of the
    // three benchmarks compares directly.
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_StrToHex)->Unit(benchmark::kMillisecond);

void BM_HexToStr(benchmark::State &state)
{
    const QByteArray data = Data();
    // The hex text is made once, outside the timed loop, so only decoding is measured.
    const QString text = StrToHex(data);
    for (auto _ : state)
        benchmark::DoNotOptimize(HexToStr(text));
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_HexToStr)->Unit(benchmark::kMillisecond);

void BM_CRCCITT16(benchmark::State &state)
{
    const QByteArray data = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(CRCCITT16(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_CRCCITT16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

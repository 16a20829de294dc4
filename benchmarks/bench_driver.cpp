// The cost of reaching the emulated cash register through TDriver: a property
// set, a property get, a status call, and a table read as a page does it.

#include "EmuWorld.h"
#include "untDriver.h"

#include <benchmark/benchmark.h>

namespace {

// A driver over a fresh in-memory emulated device.
struct Bench {
    std::shared_ptr<TEmuWorld> world = TEmuWorld::CreateInMemory();
    TDriver driver{CreateEmuBackend(world)};
};

void BM_PropertySet(benchmark::State &state)
{
    Bench bench;
    int value = 0;
    for (auto _ : state)
        bench.driver.setTableNumber(++value & 0xFF);
}
BENCHMARK(BM_PropertySet);

void BM_PropertyGet(benchmark::State &state)
{
    Bench bench;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.driver.ResultCode());
}
BENCHMARK(BM_PropertyGet);

void BM_ShortStatusCall(benchmark::State &state)
{
    Bench bench;
    if (const int result = bench.driver.GetShortECRStatus(); result != 0) {
        state.SkipWithError(qPrintable(QStringLiteral("GetShortECRStatus: %1").arg(result)));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.driver.GetShortECRStatus());
}
BENCHMARK(BM_ShortStatusCall);

// A whole operation: the operation lock, then row, table, field, ReadTable,
// Check and the value.
void BM_ReadTableOperation(benchmark::State &state)
{
    Bench bench;
    if (bench.driver.ReadTableDef(1, 1, 1, -1) == -1) {
        state.SkipWithError("ReadTable 1.1.1 failed");
        return;
    }
    for (auto _ : state) {
        std::lock_guard<std::recursive_mutex> lock(bench.driver.OperationLock());
        benchmark::DoNotOptimize(bench.driver.ReadTableInt(1, 1, 1));
    }
}
BENCHMARK(BM_ReadTableOperation);

} // namespace

BENCHMARK_MAIN();

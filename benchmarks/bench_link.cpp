// The cost of one step of the connection polling worker: a driver operation
// around one status call, per status method; the same step on a persistent
// world whose device holds a large archive; and a table read on the GUI
// thread while a worker polls.
//
// Compare BM_PollingStep with BM_ShortStatusCall (bench_driver), the
// persistent cases with each other, and BM_ReadTableWhilePolling with
// BM_ReadTableAlone.

#include "EmuWorld.h"
#include "untDriver.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

constexpr Method kStatusMethods[] = {Method::GetShortECRStatus, Method::GetDeviceMetrics, Method::FNGetStatus};

int Step(TDriver &driver, Method method)
{
    TDriverOperation step(driver);
    return driver.Backend()->Call(method);
}

void RunSteps(benchmark::State &state, TDriver &driver, Method method)
{
    if (const int result = Step(driver, method); result != 0) {
        state.SkipWithError(qPrintable(QStringLiteral("%1: %2").arg(MethodName(method)).arg(result)));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Step(driver, method));
    state.SetLabel(qPrintable(MethodName(method)));
}

void BM_PollingStep(benchmark::State &state)
{
    auto world = TEmuWorld::CreateInMemory();
    world->Device()->ApplyPreset(TEmuPreset::Registered);
    TDriver driver(CreateEmuBackend(world));
    RunSteps(state, driver, kStatusMethods[state.range(0)]);
}
BENCHMARK(BM_PollingStep)->DenseRange(0, 2);

// Fills the device's archive with closed documents of one shift each.
void AddDocuments(TEmuDevice &device, int count)
{
    device.Modify([count](TEmuState &s) {
        const int first = s.fs.archive.size() + 1;
        for (int i = 0; i < count; ++i) {
            TEmuFsDocument doc;
            doc.number = first + i;
            doc.type = 3;
            doc.time = 1767225600000LL + qint64(i) * 60000;
            doc.session = 1 + i / 100;
            doc.fiscalSign = quint32(0x10000 + i);
            doc.data.insert(QStringLiteral("OperationType"), 1);
            doc.data.insert(QStringLiteral("Summ1"), 10000 + i);
            doc.ticket = true;
            s.fs.archive.append(doc);
        }
    });
}

// A short status step on a persistent world: a fresh device (range 0), or
// one with the number of archived documents given.
void BM_PollingStepPersistent(benchmark::State &state)
{
    QTemporaryDir dir;
    auto world = TEmuWorld::CreatePersistent(dir.filePath(QStringLiteral("emulator-state.dat")));
    world->Device()->ApplyPreset(TEmuPreset::Registered);
    AddDocuments(*world->Device(), int(state.range(0)));
    TDriver driver(CreateEmuBackend(world));
    RunSteps(state, driver, Method::GetShortECRStatus);
}
BENCHMARK(BM_PollingStepPersistent)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole table read operation as a page does it.
int ReadTableOperation(TDriver &driver)
{
    TDriverOperation operation(driver);
    return driver.ReadTableInt(1, 1, 1);
}

void BM_ReadTableAlone(benchmark::State &state)
{
    auto world = TEmuWorld::CreateInMemory();
    TDriver driver(CreateEmuBackend(world));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadTableOperation(driver));
}
BENCHMARK(BM_ReadTableAlone);

// The same read while a worker polls the same driver without pause.
void BM_ReadTableWhilePolling(benchmark::State &state)
{
    auto world = TEmuWorld::CreateInMemory();
    auto driver = std::make_shared<TDriver>(CreateEmuBackend(world));
    std::atomic<bool> stop{false};
    std::atomic<long> steps{0};
    std::thread worker([driver, &stop, &steps] {
        while (!stop) {
            Step(*driver, Method::GetShortECRStatus);
            ++steps;
        }
    });
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadTableOperation(*driver));
    stop = true;
    worker.join();
    state.counters["worker_steps"] = double(steps.load());
}
BENCHMARK(BM_ReadTableWhilePolling)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

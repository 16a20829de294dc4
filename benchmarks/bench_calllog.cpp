// The cost of the call log: a status call through TDriver with the log off
// and on (the view polls nothing here), and the memory the ring holds once it
// is full of real calls, then past full (bounded: it stays).

#include "CallLogRing.h"
#include "EmuWorld.h"
#include "untDriver.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// Heap memory in use, in kilobytes (what earlier runs freed is not counted,
// unlike the resident size).
double HeapKb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1024.0;
}

void StatusCall(benchmark::State &state, bool logged)
{
    const auto world = TEmuWorld::CreateInMemory();
    const auto ring = std::make_shared<TCallLogRing>();
    std::shared_ptr<IZentorBackend> backend = CreateEmuBackend(world);
    if (logged)
        backend = std::make_shared<TCallLogBackend>(std::move(backend), ring);
    TDriver driver(std::move(backend));
    if (const int result = driver.GetShortECRStatus(); result != 0) {
        state.SkipWithError("GetShortECRStatus failed");
        return;
    }
    for (auto _ : state) {
        // A page sets a property or two before its call.
        driver.setPassword(30);
        benchmark::DoNotOptimize(driver.GetShortECRStatus());
    }
}

void BM_StatusCallLogOff(benchmark::State &state) { StatusCall(state, false); }
BENCHMARK(BM_StatusCallLogOff);

void BM_StatusCallLogOn(benchmark::State &state) { StatusCall(state, true); }
BENCHMARK(BM_StatusCallLogOn);

// Fills a ring of 100 000 entries with real status calls, then twice as many:
// the memory it holds is printed for each step and stays bounded.
void BM_RingMemory(benchmark::State &state)
{
    for (auto _ : state) {
        const auto world = TEmuWorld::CreateInMemory();
        const auto ring = std::make_shared<TCallLogRing>(TCallLogRing::kDefaultCapacity);
        TDriver driver(std::make_shared<TCallLogBackend>(CreateEmuBackend(world), ring));
        const double before = HeapKb();
        for (int i = 0; i < TCallLogRing::kDefaultCapacity; ++i) {
            driver.setPassword(30);
            driver.GetShortECRStatus();
        }
        const double full = HeapKb();
        for (int i = 0; i < TCallLogRing::kDefaultCapacity; ++i) {
            driver.setPassword(30);
            driver.GetShortECRStatus();
        }
        const double twice = HeapKb();
        state.counters["entries"] = double(ring->Size());
        state.counters["full_MB"] = (full - before) / 1024.0;
        state.counters["twice_MB"] = (twice - before) / 1024.0;
        state.counters["bytes_per_entry"] = (full - before) * 1024.0 / TCallLogRing::kDefaultCapacity;
    }
}
BENCHMARK(BM_RingMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

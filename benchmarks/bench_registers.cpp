// The extended money register list as the page runs it: for each of the 427
// registers a call of the emulated driver, the line formatted, appended to
// the memo and the pending events processed. The counters compare the cost
// of the first 100 registers with that of the last 100: appends to the memo
// must not grow with its length (ratio at most 1.5).

#include "EmuWorld.h"
#include "Zentor.h"
#include "untMemoLines.h"
#include "untRegisterLines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

static void BM_ExtendedRegisterList(benchmark::State &state)
{
    auto world = TEmuWorld::CreateInMemory();
    TZentor ecr(CreateEmuBackend(world));
    double first = 0, last = 0;
    for (auto _ : state) {
        QPlainTextEdit memo;
        TMemoLines lines(&memo, {});
        QElapsedTimer timer;
        for (int number = 4096; number <= 4522; ++number) {
            timer.start();
            ecr.setRegisterNumber(number);
            ecr.GetCashRegEx();
            lines.Add(RegisterLine(number, ecr.NameCashRegEx(), QString::number(ecr.ContentsOfCashRegister().raw), 56));
            QCoreApplication::processEvents();
            const double ns = double(timer.nsecsElapsed());
            if (number < 4096 + 100)
                first += ns;
            else if (number > 4522 - 100)
                last += ns;
        }
    }
    state.counters["first100_us"] = benchmark::Counter(first / 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["last100_us"] = benchmark::Counter(last / 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["last_to_first"] = first > 0 ? last / first : 0;
}
BENCHMARK(BM_ExtendedRegisterList)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

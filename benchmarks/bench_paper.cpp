// The emulated paper: printing one line through the driver, taking it from the
// device as the "Лента" view does and rendering it, on an empty tape and on a
// tape of 10 000 lines. The second should cost at most twice the first.

#include "EmuPaperRender.h"
#include "EmuWorld.h"
#include "Zentor.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_PrintAndRenderLine(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const auto world = TEmuWorld::CreateInMemory();
    const auto device = world->Device();
    TZentor ecr(CreateEmuBackend(world));
    for (int i = 0; i < lines; ++i) {
        ecr.setStringForPrinting(QStringLiteral("СТРОКА %1 ПРЕДВАРИТЕЛЬНОЙ ЛЕНТЫ").arg(i));
        ecr.PrintString();
    }
    ecr.setStringForPrinting(QStringLiteral("ИТОГ                         =180.90"));
    qint64 last = device->PaperSince(0).items.isEmpty() ? 0 : device->PaperSince(0).items.last().sequence;
    for (auto _ : state) {
        ecr.PrintString();
        const TEmuPaperSlice slice = device->PaperSince(last);
        last = slice.items.last().sequence;
        benchmark::DoNotOptimize(EmuRenderPaper(slice.items, slice.printWidth));
        // Both cases pause alike; only the empty tape is cleared meanwhile.
        state.PauseTiming();
        if (lines == 0)
            device->ClearPaper();
        state.ResumeTiming();
    }
    state.counters["tape"] = double(device->PaperItems().size());
}
BENCHMARK(BM_PrintAndRenderLine)->Arg(0)->Arg(10000);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

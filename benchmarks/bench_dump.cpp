// The dump dialog: making it with a dump, showing it and painting it once,
// for 16 KiB and for 16 MiB. The second should cost at most twice the first:
// cells are made from the bytes when shown, never for the whole dump.

#include "fmuDump.h"

#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

void BM_OpenDump(benchmark::State &state)
{
    QByteArray dump(qsizetype(state.range(0)), '\0');
    for (qsizetype i = 0; i < dump.size(); ++i)
        dump[i] = char(i * 7);
    for (auto _ : state) {
        TfmDump dialog;
        dialog.SetDump(dump, {6, QStringLiteral("Память программ")});
        dialog.show();
        benchmark::DoNotOptimize(dialog.grab());
    }
}
BENCHMARK(BM_OpenDump)->Arg(16 * 1024)->Arg(16 * 1024 * 1024)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

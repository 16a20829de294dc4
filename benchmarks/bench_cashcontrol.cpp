// The "CashControl" memo under a long data stream: 10 000 packets appended
// one by one; the time of the last thousand is compared with the first
// thousand (counter "lastToFirst", expected at most 2: appending does not
// grow with the text already shown).

#include "fmuCashControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPackets = 10000;
constexpr int kBlock = 1000;

void BM_CashControlAppend(benchmark::State &state)
{
    for (auto _ : state) {
        TfmCashControl page;
        page.resize(700, 400);
        page.show();
        QElapsedTimer timer;
        qint64 first = 0, last = 0;
        for (int i = 0; i < kPackets; ++i) {
            if (i == 0 || i == kPackets - kBlock)
                timer.start();
            page.ServerData(QStringLiteral("PACKET %1 ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789\r\n").arg(i, 5));
            QCoreApplication::processEvents();
            if (i == kBlock - 1)
                first = timer.nsecsElapsed();
            if (i == kPackets - 1)
                last = timer.nsecsElapsed();
        }
        state.counters["firstMs"] = double(first) / 1e6;
        state.counters["lastMs"] = double(last) / 1e6;
        state.counters["lastToFirst"] = first > 0 ? double(last) / double(first) : 0.0;
        if (page.Memo->blockCount() < kPackets)
            state.SkipWithError("packets lost");
    }
}
BENCHMARK(BM_CashControlAppend)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Receipts per second of a multi-receipt run of "Тестовые чеки" on a
// persistent emulated world: 100 receipts on a fresh world against 100
// receipts made after the 10,000th. A run of hours must not slow down as the
// archive grows: the ratio printed at the end should be at least 0.5. The
// same on the in-memory world tells the device model's share from the store's.

#include "DriverClock.h"
#include "EmuWorld.h"
#include "fmuTestMultiReceipt.h"
#include "untDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

constexpr int kArchived = 10000;
constexpr int kMeasured = 100;

QTemporaryDir &Templates()
{
    static QTemporaryDir dir;
    return dir;
}

QString TemplateFile(int receipts)
{
    return Templates().filePath(QStringLiteral("world-%1/emulator.dat").arg(receipts));
}

// Runs the page for Receipts receipts on the world; the seconds it took, or
// -1 when the run stopped short.
double RunReceipts(const std::shared_ptr<TEmuWorld> &world, int receipts)
{
    InstallEmulator(world);
    double seconds = -1;
    {
        TfmTestMultiReceipt page;
        page.seReceiptCount->setValue(receipts);
        // The device's first call reads its archive in: a cost of opening
        // the world, not of the run.
        Driver().FNGetStatus();
        QElapsedTimer timer;
        timer.start();
        page.btnStart->click();
        if (page.State().RecCount == receipts)
            seconds = double(timer.nsecsElapsed()) / 1e9;
        else
            std::fprintf(stderr, "the run stopped after %d receipts: (%d) %s\n", page.State().RecCount,
                         Driver().ResultCode(), qPrintable(Driver().ResultCodeDescription()));
    }
    FreeDriver();
    // Lets the world go: a persistent one is closed, its journal written back.
    InstallEmulator(TEmuWorld::CreateInMemory());
    return seconds;
}

// The operator confirms what it has received: a status call once its delay
// has passed. A long run meets an archive confirmed but for its last seconds,
// not a backlog of thousands.
bool ConfirmAll(const std::shared_ptr<TEmuWorld> &world)
{
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    SetDriverClock([later] { return later; });
    TZentor ecr(CreateEmuBackend(world));
    const int code = ecr.FNGetStatus();
    SetDriverClock({});
    return code == 0;
}

// A persistent world with a shift open and so many receipts made by the page.
bool MakeTemplate(int receipts)
{
    const QString file = TemplateFile(receipts);
    if (QFileInfo::exists(TEmuWorld::DatabaseFileFor(file)))
        return true;
    auto world = TEmuWorld::CreatePersistent(file);
    world->Device()->ApplyPreset(TEmuPreset::ShiftOpen);
    return receipts == 0 || (RunReceipts(world, receipts) > 0 && ConfirmAll(world));
}

QString CopyOf(int receipts, const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("emulator.dat"));
    QFile::copy(TEmuWorld::DatabaseFileFor(TemplateFile(receipts)), TEmuWorld::DatabaseFileFor(file));
    return file;
}

std::map<int, double> &Rates()
{
    static std::map<int, double> rates;   // receipts per second by archive size
    return rates;
}

void BM_MultiReceiptRun(benchmark::State &state)
{
    const int archived = int(state.range(0));
    if (!MakeTemplate(archived)) {
        state.SkipWithError("the template world could not be made");
        return;
    }
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const double seconds = RunReceipts(TEmuWorld::CreatePersistent(CopyOf(archived, dir)), kMeasured);
        if (seconds <= 0) {
            state.SkipWithError("the run stopped short");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    const double rate = total > 0 ? kMeasured * runs / total : 0;
    state.counters["receipts_per_s"] = rate;
    Rates()[archived] = rate;
}
BENCHMARK(BM_MultiReceiptRun)->Arg(0)->Arg(kArchived)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same on the in-memory world: what the device model itself adds as its
// archive grows, without the store.
void BM_MultiReceiptRunInMemory(benchmark::State &state)
{
    const int archived = int(state.range(0));
    auto world = TEmuWorld::CreateInMemory();
    world->Device()->ApplyPreset(TEmuPreset::ShiftOpen);
    if (archived > 0 && (RunReceipts(world, archived) <= 0 || !ConfirmAll(world))) {
        state.SkipWithError("the archive could not be made");
        return;
    }
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double seconds = RunReceipts(world, kMeasured);
        if (seconds <= 0) {
            state.SkipWithError("the run stopped short");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    const double rate = total > 0 ? kMeasured * runs / total : 0;
    state.counters["receipts_per_s"] = rate;
    Rates()[-1 - archived] = rate;
}
BENCHMARK(BM_MultiReceiptRunInMemory)->Arg(0)->Arg(kArchived)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto ratio = [](const char *what, int fresh, int grown) {
        const auto a = Rates().find(fresh), b = Rates().find(grown);
        if (a == Rates().end() || b == Rates().end() || a->second <= 0)
            return;
        const double r = b->second / a->second;
        std::printf("receipts per second after %d receipts / fresh, %s: %.2f (target at least 0.5) %s\n", kArchived,
                    what, r, r >= 0.5 ? "ok" : "UNDER");
    };
    std::printf("\n");
    ratio("persistent world", 0, kArchived);
    ratio("in memory", -1, -1 - kArchived);
    return 0;
}

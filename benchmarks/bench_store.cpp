// The cost of the persistent emulated world: a status call and a two-item
// sale receipt on a fresh persistent world, on one with 10,000 archived
// documents and (the status call) on the in-memory world; and the start-up
// of TravonTst on a fresh world and on the 10,000-document one. Prints the
// ratios at the end.

#include "EmuStoreKit.h"
#include "EmuWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

#include <benchmark/benchmark.h>

namespace {

constexpr int kArchived = 10000;

// The state file names of the two template worlds (their databases beside).
QTemporaryDir &Templates()
{
    static QTemporaryDir dir;
    return dir;
}

QString TemplateFile(int receipts)
{
    return Templates().filePath(QStringLiteral("world-%1/emulator.dat").arg(receipts));
}

// A persistent world with a shift open and so many receipts made.
bool MakeTemplate(int receipts)
{
    const QString file = TemplateFile(receipts);
    if (QFileInfo::exists(TEmuWorld::DatabaseFileFor(file)))
        return true;
    auto world = TEmuWorld::CreatePersistent(file);
    world->Device()->ApplyPreset(TEmuPreset::ShiftOpen);
    TZentor ecr(CreateEmuBackend(world));
    for (int i = 0; i < receipts; ++i)
        if (SellTwoItems(ecr) != 0)
            return false;
    return true;
}

// A copy of a template world in a folder of its own; its state file name.
QString CopyOf(int receipts, const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("emulator.dat"));
    QFile::copy(TEmuWorld::DatabaseFileFor(TemplateFile(receipts)), TEmuWorld::DatabaseFileFor(file));
    return file;
}

void StatusCall(benchmark::State &state, std::shared_ptr<TEmuWorld> world)
{
    TZentor ecr(CreateEmuBackend(world));
    if (ecr.GetECRStatus() != 0) {
        state.SkipWithError("GetECRStatus failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ecr.GetECRStatus());
}

void BM_StatusInMemory(benchmark::State &state)
{
    auto world = TEmuWorld::CreateInMemory();
    world->Device()->ApplyPreset(TEmuPreset::ShiftOpen);
    StatusCall(state, world);
}
BENCHMARK(BM_StatusInMemory);

void BM_StatusPersistent(benchmark::State &state)
{
    const int receipts = int(state.range(0));
    if (!MakeTemplate(receipts)) {
        state.SkipWithError("the template world could not be made");
        return;
    }
    QTemporaryDir dir;
    StatusCall(state, TEmuWorld::CreatePersistent(CopyOf(receipts, dir)));
}
BENCHMARK(BM_StatusPersistent)->Arg(0)->Arg(kArchived);

void BM_ReceiptPersistent(benchmark::State &state)
{
    const int receipts = int(state.range(0));
    if (!MakeTemplate(receipts)) {
        state.SkipWithError("the template world could not be made");
        return;
    }
    QTemporaryDir dir;
    auto world = TEmuWorld::CreatePersistent(CopyOf(receipts, dir));
    TZentor ecr(CreateEmuBackend(world));
    for (auto _ : state)
        if (SellTwoItems(ecr) != 0) {
            state.SkipWithError("the receipt failed");
            return;
        }
}
BENCHMARK(BM_ReceiptPersistent)->Arg(0)->Arg(kArchived)->Unit(benchmark::kMicrosecond);

// TravonTst from its start to its main window shown, on a copy of the world.
void BM_StartupWithWorld(benchmark::State &state)
{
    const int receipts = int(state.range(0));
    if (!MakeTemplate(receipts)) {
        state.SkipWithError("the template world could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString file = CopyOf(receipts, dir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("ZENTOR_SETTINGS_FILE"), dir.filePath(QStringLiteral("settings.dat")));
        env.insert(QStringLiteral("ZENTOR_EMULATOR_STATE"), file);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        state.ResumeTiming();
        process.start(QStringLiteral(TRAVONTST_PATH), {QStringLiteral("--close-when-shown")});
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            state.SkipWithError(qPrintable(QStringLiteral("TravonTst failed (%1, exit code %2): %3")
                                               .arg(process.errorString())
                                               .arg(process.exitCode())
                                               .arg(QString::fromLocal8Bit(process.readAll()))));
            return;
        }
    }
}
BENCHMARK(BM_StartupWithWorld)->Arg(0)->Arg(kArchived)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Keeps each run's time per iteration for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (!run.error_occurred && run.iterations > 0)
                // The calls by their processor time (the machine may be
                // shared); the start-up of another program by the clock.
                times[run.benchmark_name()] = (run.benchmark_name().find("real_time") != std::string::npos
                                                   ? run.GetAdjustedRealTime()
                                                   : run.GetAdjustedCPUTime())
                                              * Factor(run.time_unit);
    }
    void Ratio(const char *what, const std::string &a, const std::string &b, double limit) const
    {
        const auto x = times.find(a), y = times.find(b);
        if (x == times.end() || y == times.end() || y->second <= 0)
            return;
        const double ratio = x->second / y->second;
        std::printf("%-60s %6.2fx (limit %.1fx) %s\n", what, ratio, limit, ratio <= limit ? "ok" : "OVER");
    }
    std::map<std::string, double> times;   // seconds per iteration

private:
    static double Factor(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-9;
        case benchmark::kMicrosecond: return 1e-6;
        case benchmark::kMillisecond: return 1e-3;
        default: return 1.0;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string n = "/" + std::to_string(kArchived);
    std::printf("\n");
    reporter.Ratio("status call, 10,000 documents / fresh persistent world", "BM_StatusPersistent" + n,
                   "BM_StatusPersistent/0", 1.5);
    reporter.Ratio("two-item receipt, 10,000 documents / fresh persistent world", "BM_ReceiptPersistent" + n,
                   "BM_ReceiptPersistent/0", 1.5);
    reporter.Ratio("status call, fresh persistent world / in memory", "BM_StatusPersistent/0",
                   "BM_StatusInMemory", 3.0);
    reporter.Ratio("TravonTst start-up, 10,000 documents / fresh world",
                   "BM_StartupWithWorld" + n + "/iterations:10/real_time",
                   "BM_StartupWithWorld/0/iterations:10/real_time", 1.2);
    benchmark::Shutdown();
    return 0;
}

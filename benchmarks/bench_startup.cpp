// Start-up time of TravonTst: from starting the program to its main window
// shown with the settings restored (the program closes itself then), run
// offscreen with its settings and emulator state in a temporary folder; and
// beside it an empty window with 100 tabs started the same way. The ratio of
// the two is printed at the end.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

namespace {

// Wall time of the timed runs, per benchmark: total milliseconds and count.
std::map<std::string, std::pair<double, int>> &Timings()
{
    static std::map<std::string, std::pair<double, int>> timings;
    return timings;
}

// Runs a program once with its files under Dir; false when it failed.
bool RunProgram(const QString &program, const QTemporaryDir &dir, QString &error, const char *timing = nullptr)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("ZENTOR_SETTINGS_FILE"), dir.filePath(QStringLiteral("settings.dat")));
    env.insert(QStringLiteral("ZENTOR_EMULATOR_STATE"), dir.filePath(QStringLiteral("emulator.dat")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);  // shown only on failure
    QElapsedTimer timer;
    timer.start();
    process.start(program, {QStringLiteral("--close-when-shown")});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        error = program + QStringLiteral(" did not close: ") + process.errorString();
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = program + QStringLiteral(" failed with exit code %1: %2")
                              .arg(process.exitCode())
                              .arg(QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    if (timing) {
        auto &[total, count] = Timings()[timing];
        total += timer.nsecsElapsed() / 1e6;
        ++count;
    }
    return true;
}

bool RunOnce(const QTemporaryDir &dir, QString &error, const char *timing = nullptr)
{
    return RunProgram(QStringLiteral(TRAVONTST_PATH), dir, error, timing);
}

// Every start a first one: no settings, a new emulated device.
void BM_FirstStart(benchmark::State &state)
{
    QString error;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        if (!RunOnce(dir, error, "first start")) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A start with the settings and the device state of the previous run.
void BM_Restart(benchmark::State &state)
{
    QTemporaryDir dir;
    QString error;
    if (!RunOnce(dir, error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        if (!RunOnce(dir, error, "restart")) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}
BENCHMARK(BM_Restart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The yardstick: an empty window with 100 tabs.
void BM_EmptyWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    QString error;
    for (auto _ : state) {
        if (!RunProgram(QStringLiteral(EMPTYWINDOW_PATH), dir, error, "empty window")) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}
BENCHMARK(BM_EmptyWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// TravonTst's start-up against the empty window's (target: at most 2).
void PrintRatios()
{
    const auto mean = [](const char *name) {
        const auto it = Timings().find(name);
        return it == Timings().end() || it->second.second == 0 ? 0.0 : it->second.first / it->second.second;
    };
    const double empty = mean("empty window");
    if (empty <= 0)
        return;
    for (const char *name : {"first start", "restart"})
        if (const double ms = mean(name); ms > 0)
            std::printf("TravonTst %s: %.1f ms, empty window with 100 tabs: %.1f ms, ratio %.2f\n", name, ms, empty,
                        ms / empty);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintRatios();
    benchmark::Shutdown();
    return 0;
}

// Start-up time of TravonTst: from starting the program to its main window
// shown with the settings restored (the program closes itself then), run
// offscreen with its settings and emulator state in a temporary folder; and
// beside it an empty window with 100 tabs started the same way. The ratio of
// the two is printed at the end, from rounds that start each of the three
// once in turn, so that a slow spell of the machine weighs on all of them
// alike, and their medians, which one stalled start does not move.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Runs a program once with its files under Dir; false when it failed.
// Milliseconds, when given, gets its wall time.
bool RunProgram(const QString &program, const QTemporaryDir &dir, QString &error, double *milliseconds = nullptr)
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
    if (milliseconds)
        *milliseconds = timer.nsecsElapsed() / 1e6;
    return true;
}

bool RunOnce(const QTemporaryDir &dir, QString &error, double *milliseconds = nullptr)
{
    return RunProgram(QStringLiteral(TRAVONTST_PATH), dir, error, milliseconds);
}

// Every start a first one: no settings, a new emulated device.
void BM_FirstStart(benchmark::State &state)
{
    QString error;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        if (!RunOnce(dir, error)) {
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
        if (!RunOnce(dir, error)) {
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
        if (!RunProgram(QStringLiteral(EMPTYWINDOW_PATH), dir, error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}
BENCHMARK(BM_EmptyWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// TravonTst's start-up against the empty window's (target: at most 2).
void PrintRatios(int rounds)
{
    QTemporaryDir kept;
    QString error;
    std::vector<double> first, restart, empty;
    if (!RunOnce(kept, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return;
    }
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir fresh;
        double ms[3] = {};
        if (!RunOnce(fresh, error, &ms[0]) || !RunOnce(kept, error, &ms[1])
            || !RunProgram(QStringLiteral(EMPTYWINDOW_PATH), kept, error, &ms[2])) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
        first.push_back(ms[0]);
        restart.push_back(ms[1]);
        empty.push_back(ms[2]);
    }
    const double emptyMs = Median(empty);
    for (const auto &[name, times] : {std::pair{"first start", &first}, std::pair{"restart", &restart}})
        std::printf("TravonTst %s: %.1f ms, empty window with 100 tabs: %.1f ms, ratio %.2f (medians of %d rounds)\n",
                    name, Median(*times), emptyMs, Median(*times) / emptyMs, rounds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintRatios(21);
    benchmark::Shutdown();
    return 0;
}

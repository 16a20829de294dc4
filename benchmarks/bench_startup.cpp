// Start-up time of TravonTst: from starting the program to its main window
// shown with the settings restored (the program closes itself then), run
// offscreen with its settings and emulator state in a temporary folder.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Runs TravonTst once with its files under Dir; false when it failed.
bool RunOnce(const QTemporaryDir &dir, QString &error)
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
    process.start(QStringLiteral(TRAVONTST_PATH), {QStringLiteral("--close-when-shown")});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        error = QStringLiteral("TravonTst did not close: ") + process.errorString();
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("TravonTst failed with exit code %1: %2")
                    .arg(process.exitCode())
                    .arg(QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

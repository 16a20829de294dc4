// The command line of both programs, run as built.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstCommandLine : public QObject {
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void closeWhenShown_data();
    void closeWhenShown();

private:
    struct TRun {
        int exitCode = -1;
        QString out, err;
    };
    static TRun Run(const QString &program, const QStringList &args, const QTemporaryDir &home);
};

// Starts one program in a child process and waits for it to finish, so every call blocks its test
// row. The environment is the system one with the display variables removed, and with data,
// config, settings and emulator state moved into the temporary home. A run therefore neither reads
// nor writes the user's own files.
TstCommandLine::TRun TstCommandLine::Run(const QString &program, const QStringList &args, const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Help and version need no display: none is given.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // options() checks home's settings.dat after the run, so this redirected path is how the test
    // sees whether a program wrote its settings.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("ZENTOR_SETTINGS_FILE"), home.filePath(QStringLiteral("settings.dat")));
    env.insert(QStringLiteral("ZENTOR_EMULATOR_STATE"), home.filePath(QStringLiteral("emulator.dat")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    TRun run;
    // Waits 60000 ms at most. On a timeout the child is killed and waited for once more before the
    // QProcess goes out of scope, and the run returns with exitCode still -1 and err set to "did
    // not end".
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not end");
        return run;
    }
    // A crash is reported as -1, so it can never match the expected 0 or 1 of a row.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the process has ended, and are decoded with the local 8-bit
    // encoding.
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

void TstCommandLine::options_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("outHas");   // in standard output
    QTest::addColumn<QString>("errHas");       // in standard error
    // TRAVONTST_PATH, PELVANE_PATH and ZENTOR_VERSION are macros that must expand to string
    // literals for QStringLiteral to accept them.
    const QString travon = QStringLiteral(TRAVONTST_PATH);
    const QString pelvane = QStringLiteral(PELVANE_PATH);
    const QString version = QStringLiteral(ZENTOR_VERSION);
    // Every help text must name all three options. The --help rows add the program's name as well.
    const QStringList helpTexts = {"--help", "--version", "--close-when-shown"};
    QTest::newRow("TravonTst --help") << travon << QStringList{"--help"} << 0 << (helpTexts + QStringList{"TravonTst"})
                                      << QString();
    QTest::newRow("TravonTst -h") << travon << QStringList{"-h"} << 0 << helpTexts << QString();
    QTest::newRow("TravonTst --version") << travon << QStringList{"--version"} << 0
                                         << QStringList{"TravonTst " + version} << QString();
    // For an unknown option, only the exit code 1 and the option's name on standard error are
    // checked. The empty outHas list leaves standard output unchecked.
    QTest::newRow("TravonTst unknown") << travon << QStringList{"--no-such-option"} << 1 << QStringList()
                                       << QStringLiteral("no-such-option");
    QTest::newRow("Pelvane --help") << pelvane << QStringList{"--help"} << 0 << (helpTexts + QStringList{"Pelvane"})
                                    << QString();
    QTest::newRow("Pelvane --version") << pelvane << QStringList{"--version"} << 0
                                       << QStringList{"Pelvane " + version} << QString();
    QTest::newRow("Pelvane unknown") << pelvane << QStringList{"--no-such-option"} << 1 << QStringList()
                                     << QStringLiteral("no-such-option");
}

void TstCommandLine::options()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, outHas);
    QFETCH(QString, errHas);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const TRun run = Run(program, args, home);
    // On failure, the message holds the exit code and both streams, which also covers the timeout
    // text in err.
    QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2 %3").arg(run.exitCode).arg(run.out, run.err)));
    for (const QString &text : outHas)
        QVERIFY2(run.out.contains(text), qPrintable(text + QStringLiteral(" not in: ") + run.out));
    // Rows that expect nothing on standard error pass an empty errHas. Every string contains the
    // empty string, so for those rows standard error is not checked.
    QVERIFY2(run.err.contains(errHas), qPrintable(run.err));
    // Nothing was started: no settings written.
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("settings.dat"))));
}

void TstCommandLine::closeWhenShown_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("TravonTst") << QStringLiteral(TRAVONTST_PATH);
    QTest::newRow("Pelvane") << QStringLiteral(PELVANE_PATH);
}

void TstCommandLine::closeWhenShown()
{
    QFETCH(QString, program);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Run removes DISPLAY and WAYLAND_DISPLAY, so the offscreen platform is what lets the window
    // be shown at all. --close-when-shown must then end the program with exit code 0.
    const TRun run = Run(program, {QStringLiteral("--close-when-shown"), QStringLiteral("-platform"),
                                   QStringLiteral("offscreen")},
                         home);
    QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
}

// The test process itself shows no windows: only the child programs start a GUI.
QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"

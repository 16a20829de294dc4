// The English catalogue against the sources: every text of TravonTst has a
// finished English entry, and the check finds the texts however they are
// written.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstCatalogue : public QObject {
    Q_OBJECT

private slots:
    void everyTextHasAnEnglishEntry();
    void checkFindsTextsWhereverTheyAre();

private:
    static QString Check(const QString &root, const QString &ts, int &exitCode);
};

// Runs the catalogue tool in check mode on a source root and a catalogue, and returns its output
// with stderr merged into it.
QString TstCatalogue::Check(const QString &root, const QString &ts, int &exitCode)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(ZCATALOGUE_PATH), {root, ts, QStringLiteral("--check")});
    // waitForFinished is false both on a 300-second timeout and when the tool could not start;
    // either gives -1 and the process error text.
    if (!tool.waitForFinished(300000)) {
        exitCode = -1;
        return tool.errorString();
    }
    // A crash also gives -1, so only a normal exit passes its exit code on.
    exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return QString::fromUtf8(tool.readAll());
}

void TstCatalogue::everyTextHasAnEnglishEntry()
{
    // On failure the output names each text and where it is.
    int exitCode = 0;
    // The real source tree is checked against its English catalogue, through paths set at build
    // time.
    const QString output = Check(QStringLiteral(ZENTOR_SOURCE_DIR),
                                 QStringLiteral(ZENTOR_SOURCE_DIR "/locale/TravonTst_en.ts"), exitCode);
    // The tool's output is the failure message, so a failing run lists every text that is missing.
    QVERIFY2(exitCode == 0, qPrintable(output));
}

void TstCatalogue::checkFindsTextsWhereverTheyAre()
{
    // The temporary root holds a small tree with the same layout the tool scans.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bench/pages")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("locale")));
    QFile source(root.filePath(QStringLiteral("bench/pages/fmuSample.cpp")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    // Comments must be skipped, a quote character inside a char literal must not open a string,
    // adjacent literals must be joined into one text, and a Latin-only literal is no text at all.
    source.write(R"(// A comment with a "quote" and "Комментарий" is no text.
const char *kItems[] = {"1. Переведено", "2. Без перевода"};
void Build(TFieldForm &form)
{
    form.Edit("edtName", "Поле:", QString(), "CashInСome");
    const char quote = '"';
    GetRes("Начало строки, "
           "её конец");
    QT_TRANSLATE_NOOP("TravonTst", "Уже отмечено");
    QStringLiteral("Latin only");
}
)");
    source.close();
    QFile ts(root.filePath(QStringLiteral("locale/Sample_en.ts")));
    QVERIFY(ts.open(QIODevice::WriteOnly));
    // Only "1. Переведено" has a finished translation; "Уже отмечено" is present but unfinished,
    // so it must still be reported.
    ts.write(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>TravonTst</name>
    <message>
        <source>1. Переведено</source>
        <translation>1. Translated</translation>
    </message>
    <message>
        <source>Уже отмечено</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
)");
    ts.close();

    int exitCode = 0;
    const QString output = Check(root.path(), ts.fileName(), exitCode);
    // Exit code 1 means texts without finished English entries were found.
    QCOMPARE(exitCode, 1);
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty(), qPrintable(output));
    lines.removeLast();  // how to mend it
    // Sorting makes the comparison independent of the order the tool reports in; with single-digit
    // line numbers it sorts by line.
    lines.sort();
    const QString file = QStringLiteral("bench/pages/fmuSample.cpp:");
    QCOMPARE(lines, QStringList({file + QStringLiteral("2: no finished English text for \"2. Без перевода\""),
                                 file + QStringLiteral("5: no finished English text for \"Поле:\""),
                                 file + QStringLiteral("7: no finished English text for \"Начало строки, её конец\""),
                                 file + QStringLiteral("9: no finished English text for \"Уже отмечено\"")}));
    // The check leaves the catalogue as it was.
    QVERIFY(ts.open(QIODevice::ReadOnly));
    // The file is read again from disk, and the reported text must not have been added by the
    // check.
    QVERIFY(!ts.readAll().contains("Поле:"));
}

QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"

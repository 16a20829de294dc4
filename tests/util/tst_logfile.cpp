// The log file: off by default, line format, rollover and concurrent writers.

#include "CodePages.h"
#include "Errors.h"
#include "LogFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <vector>

namespace {

// Reads the whole file as code page 1251 and splits it on CRLF, dropping the empty piece after the
// final terminator so that n lines give n entries. A missing file gives an empty list.
QStringList ReadLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = Cp1251ToString(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The message after the line's prefix.
QString MessageOf(const QString &line)
{
    // The prefix is a bracketed timestamp, a bracketed eight-digit field and a five-character
    // level tag, each followed by a space. A line without it yields empty text, which then fails
    // any comparison with a message.
    static const QRegularExpression prefix(QStringLiteral(R"(^\[[^\]]*\] \[\d{8}\] \[[ A-Z]{5}\] )"));
    const QRegularExpressionMatch m = prefix.match(line);
    return m.hasMatch() ? line.mid(m.capturedLength()) : QString();
}

} // namespace

class TstLogFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void disabledByDefault();
    void lineFormat_data();
    void lineFormat();
    void logger();
    void switchingClosesTheFile();
    void rollover();
    void noLimits_data();
    void noLimits();
    void concurrentWriters();

private:
    // Recreated before each test function, so every test writes into its own empty directory.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstLogFile::init()
{
    // Replacing the pointer destroys the previous test's directory along with its files.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TstLogFile::disabledByDefault()
{
    // The global logger starts disabled and unnamed; logger() restores that state when it
    // finishes.
    QVERIFY(!GlobalLogger().Enabled());
    QVERIFY(GlobalLogger().FileName().isEmpty());

    TLogFile log;
    log.Info(QStringLiteral("nothing"));
    const QString name = FDir->filePath(QStringLiteral("sub/log.txt"));
    log.setFileName(name);
    // While the log is disabled, even setting a name and logging creates no directory.
    log.Error(QStringLiteral("still nothing"));
    QVERIFY(!QFileInfo::exists(FDir->filePath(QStringLiteral("sub"))));

    // Enabled without a name: nothing to write to.
    TLogFile unnamed;
    unnamed.setEnabled(true);
    unnamed.Info(QStringLiteral("nowhere"));
    // Enabled with no name, the line goes nowhere, and the temporary directory stays empty.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TstLogFile::lineFormat_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("tag");
    QTest::newRow("trace") << 0 << "[TRACE] ";
    QTest::newRow("info") << 1 << "[ INFO] ";
    QTest::newRow("error") << 2 << "[ERROR] ";
    QTest::newRow("debug") << 3 << "[DEBUG] ";
}

void TstLogFile::lineFormat()
{
    QFETCH(int, level);
    QFETCH(QString, tag);
    // Neither a nor b exists yet, so the log must create the missing directories.
    const QString name = FDir->filePath(QStringLiteral("a/b/log.txt"));
    {
        // The block ends the log's lifetime, so the file is closed and complete before it is read.
        TLogFile log;
        log.setFileName(name);
        log.setEnabled(true);
        const QString text = QStringLiteral("Привет №1");
        switch (level) {
        case 0: log.Trace(text); break;
        case 1: log.Info(text); break;
        case 2: log.Error(text); break;
        default: log.Debug(text); break;
        }
    }
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2 \xB9" "1\r\n")));  // code page 1251
    // The timestamp has the form dd.mm.yyyy hh:mm:ss.zzz, and the level tag is five characters
    // wide, with INFO padded by a leading space.
    const QRegularExpression line(QStringLiteral(R"(^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}\] \[\d{8}\] )")
                                  + QRegularExpression::escape(tag) + QStringLiteral("Привет №1\r\n$"));
    QVERIFY2(line.match(Cp1251ToString(bytes)).hasMatch(), bytes.constData());
}

void TstLogFile::logger()
{
    const QString name = FDir->filePath(QStringLiteral("global.log"));
    TLogFile &global = GlobalLogger();
    global.setFileName(name);
    global.setEnabled(true);
    // TLogger writes through the global logger and puts its name and a space before each message.
    // When an exception is passed, its message follows in parentheses.
    const TLogger logger(QStringLiteral("Driver"));
    logger.Info(QStringLiteral("connected"));
    logger.Debug(QStringLiteral("step"));
    const EConvertError error(QStringLiteral("неверное значение"));
    logger.Error(QStringLiteral("failed"), &error);
    logger.Error(QStringLiteral("plain"));
    // Restoring the disabled, unnamed state keeps later tests from writing into this file.
    global.setEnabled(false);
    global.setFileName(QString());

    const QStringList lines = ReadLines(name);
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].contains(QStringLiteral("[ INFO] ")));
    QVERIFY(lines[1].contains(QStringLiteral("[DEBUG] ")));
    QVERIFY(lines[2].contains(QStringLiteral("[ERROR] ")));
    QCOMPARE(MessageOf(lines[0]), QStringLiteral("Driver connected"));
    QCOMPARE(MessageOf(lines[1]), QStringLiteral("Driver step"));
    QCOMPARE(MessageOf(lines[2]), QStringLiteral("Driver failed (неверное значение)"));
    QCOMPARE(MessageOf(lines[3]), QStringLiteral("Driver plain"));
}

void TstLogFile::switchingClosesTheFile()
{
    const QString first = FDir->filePath(QStringLiteral("first.log"));
    const QString second = FDir->filePath(QStringLiteral("second.log"));
    TLogFile log;
    log.setEnabled(true);
    // A name that cannot be opened drops the line; the next name works.
    log.setFileName(FDir->path());
    log.Info(QStringLiteral("dropped"));
    // Each setFileName moves the output; earlier lines stay in their own file.
    log.setFileName(first);
    log.Info(QStringLiteral("one"));
    log.setFileName(second);
    log.Info(QStringLiteral("two"));
    log.setEnabled(false);
    // While the log is disabled nothing is written, so "off" appears in no file.
    log.Info(QStringLiteral("off"));
    // Removing the file while the log is off: the next line creates it again.
    QVERIFY(QFile::remove(second));
    log.setEnabled(true);
    // The second file then holds only "three": the removed copy held "two", and the new copy
    // starts empty.
    log.Info(QStringLiteral("three"));

    QCOMPARE(ReadLines(first).size(), 1);
    QCOMPARE(MessageOf(ReadLines(first).value(0)), QStringLiteral("one"));
    QCOMPARE(ReadLines(second).size(), 1);
    QCOMPARE(MessageOf(ReadLines(second).value(0)), QStringLiteral("three"));
}

void TstLogFile::rollover()
{
    const QString name = FDir->filePath(QStringLiteral("roll.log"));
    const QString filler(100 * 1024, QLatin1Char('x'));
    // Each line is 100 KiB of x plus a four-digit number and the prefix.
    const int lineCount = 60;  // about 6 MiB: several overflows of 1 MiB
    {
        TLogFile log;
        log.setFileName(name);
        log.setEnabled(true);
        // The size limit is in MiB, and two old files are kept, so only roll.log, .1.log and
        // .2.log may exist; .3.log is checked after every line.
        log.setMaxFileSize(1);
        log.setMaxFileCount(2);
        for (int i = 0; i < lineCount; ++i) {
            log.Info(QStringLiteral("%1 ").arg(i, 4, 10, QLatin1Char('0')) + filler);
            QVERIFY(!QFileInfo::exists(name + QStringLiteral(".3.log")));
        }
    }
    // Newest first: the file, then .1.log, then .2.log; the lines run on
    // without a gap from one file to the next and end with the last line.
    int next = lineCount;
    for (const QString &file : {name, name + QStringLiteral(".1.log"), name + QStringLiteral(".2.log")}) {
        const QStringList lines = ReadLines(file);
        QVERIFY2(!lines.isEmpty(), qPrintable(file));
        if (file != name)
            QVERIFY(QFileInfo(file).size() > 1048576);
        for (int i = lines.size() - 1; i >= 0; --i)
            QCOMPARE(MessageOf(lines[i]).left(4).toInt(), --next);
    }
    // A value of next above 0 shows that the oldest lines were dropped with the oldest file.
    QVERIFY(next > 0);
    QVERIFY(!QFileInfo::exists(name + QStringLiteral(".3.log")));
}

void TstLogFile::noLimits_data()
{
    QTest::addColumn<int>("maxFileSize");
    QTest::addColumn<int>("maxFileCount");
    // A zero size or a zero count turns rotation off: 25 lines of 100 KiB, about 2.5 MiB, stay in
    // one file with no .1.log.
    QTest::newRow("size 0") << 0 << 2;
    QTest::newRow("count 0") << 1 << 0;
}

void TstLogFile::noLimits()
{
    QFETCH(int, maxFileSize);
    QFETCH(int, maxFileCount);
    const QString name = FDir->filePath(QStringLiteral("grow.log"));
    const QString filler(100 * 1024, QLatin1Char('x'));
    {
        TLogFile log;
        log.setFileName(name);
        log.setEnabled(true);
        log.setMaxFileSize(maxFileSize);
        log.setMaxFileCount(maxFileCount);
        for (int i = 0; i < 25; ++i)
            log.Info(filler);
    }
    QVERIFY(QFileInfo(name).size() > 2 * 1048576);
    QCOMPARE(ReadLines(name).size(), 25);
    QVERIFY(!QFileInfo::exists(name + QStringLiteral(".1.log")));
}

void TstLogFile::concurrentWriters()
{
    const QString name = FDir->filePath(QStringLiteral("threads.log"));
    // Four threads write 300 lines each into one log.
    const int threads = 4, perThread = 300;
    {
        TLogFile log;
        log.setFileName(name);
        log.setEnabled(true);
        std::vector<std::unique_ptr<QThread>> workers;
        for (int t = 0; t < threads; ++t) {
            // The workers hold log by reference, so all of them are waited for inside the block,
            // before the log is destroyed.
            workers.emplace_back(QThread::create([&log, t] {
                for (int i = 0; i < perThread; ++i)
                    log.Debug(QStringLiteral("t%1 line %2 %3").arg(t).arg(i).arg(QString(50, QLatin1Char('y'))));
            }));
            workers.back()->start();
        }
        for (auto &w : workers)
            QVERIFY(w->wait(30000));
    }
    const QStringList lines = ReadLines(name);
    // The exact count, plus the intact 50-character tail on every line, shows that no line was
    // lost or interleaved with another.
    QCOMPARE(lines.size(), threads * perThread);
    QSet<QString> threadIds;
    for (const QString &line : lines) {
        QVERIFY2(MessageOf(line).endsWith(QString(50, QLatin1Char('y'))), qPrintable(line));
        // The second bracketed field is collected from each line; four distinct values are
        // expected, one per writer thread.
        threadIds.insert(line.section(QLatin1Char(']'), 1, 1));
    }
    QCOMPARE(threadIds.size(), threads);
}

QTEST_GUILESS_MAIN(TstLogFile)
#include "tst_logfile.moc"

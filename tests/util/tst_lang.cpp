// Interface language, translation, version and the worker thread.

#include "DriverTypes.h"
#include "Errors.h"
#include "IniFile.h"
#include "LangUtils.h"
#include "NotifyThread.h"
#include "PrinterTypes.h"
#include "VersionInfo.h"
#include "untTypes.h"

#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <atomic>

// The language tests share one cached language value and one file under a temporary home; cleanup
// restores both after each test function.
class TstLang : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void languageFile_data();
    void languageFile();
    void languageIsReadOnce();
    void setLanguageKeepsOtherLines();
    void translation();
    void version();
    void notifyThread();
    void notifyThreadErrors();

private:
    void WriteLanguageFile(const QByteArray &content);

    // Serves as XDG_DATA_HOME for every test. It lives as long as the test object, so the language
    // file path stays valid throughout.
    QTemporaryDir FHome;
};

void TstLang::initTestCase()
{
    QVERIFY(FHome.isValid());
    // The variable is set before the first call to GetLanguageParamsFileName, and the next check
    // confirms that the file path is built under the temporary directory.
    qputenv("XDG_DATA_HOME", FHome.path().toUtf8());
    QCOMPARE(GetLanguageParamsFileName(), FHome.filePath(QStringLiteral("VELMAR-K/Zentor/locale.ini")));
    // Merely asking for the name creates the directory, so WriteLanguageFile can open the file
    // without making it first.
    QVERIFY(QFileInfo(FHome.filePath(QStringLiteral("VELMAR-K/Zentor"))).isDir());
}

void TstLang::cleanup()
{
    // Qt runs cleanup after every test function. It removes the file, the cached language and
    // every QTranslator child of the application, so each test starts from Russian with no file;
    // deleting a QTranslator also uninstalls it.
    QFile::remove(GetLanguageParamsFileName());
    ResetLanguageForTests();
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>());
}

void TstLang::WriteLanguageFile(const QByteArray &content)
{
    QFile file(GetLanguageParamsFileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes when it leaves scope, so the content is on disk before GetLanguage reads
    // it.
    file.write(content);
}

void TstLang::languageFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("language");
    // With no file, or with any value other than upper-case EN or RU, the language is RU.
    QTest::newRow("no file") << false << QByteArray() << "RU";
    QTest::newRow("EN") << true << QByteArray("[Locale]\nLang=EN\n") << "EN";
    QTest::newRow("RU") << true << QByteArray("[Locale]\nLang=RU\n") << "RU";
    QTest::newRow("lower-case code") << true << QByteArray("[Locale]\nLang=en\n") << "RU";
    QTest::newRow("ru") << true << QByteArray("[Locale]\nLang=ru\n") << "RU";
    QTest::newRow("DE") << true << QByteArray("[Locale]\nLang=DE\n") << "RU";
    // Section and key names ignore case, CRLF endings and ';' comment lines are accepted, and
    // spaces around the key and the value are trimmed.
    QTest::newRow("names in any case, CR LF, spaces")
        << true << QByteArray("; language\r\n[locale]\r\n lang = EN \r\n") << "EN";
    // Lang counts only inside [Locale]; the same key in another section is ignored.
    QTest::newRow("other section") << true << QByteArray("[Other]\nLang=EN\n[Locale]\n") << "RU";
    // Surrounding double quotes are removed from the value.
    QTest::newRow("quoted") << true << QByteArray("[Locale]\nLang=\"EN\"\n") << "EN";
    QTest::newRow("empty file") << true << QByteArray() << "RU";
}

void TstLang::languageFile()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QString, language);
    if (exists)
        WriteLanguageFile(content);
    QCOMPARE(GetLanguage(), language);
}

void TstLang::languageIsReadOnce()
{
    // GetLanguage caches the first value it reads. SetLanguage writes EN to the file, but the
    // cached RU stays until ResetLanguageForTests clears it, so the order of these calls matters.
    QCOMPARE(GetLanguage(), QStringLiteral("RU"));
    SetLanguage(QStringLiteral("EN"));
    QCOMPARE(ReadIniString(GetLanguageParamsFileName(), QStringLiteral("Locale"), QStringLiteral("Lang"), {}),
             QStringLiteral("EN"));
    QCOMPARE(GetLanguage(), QStringLiteral("RU"));
    ResetLanguageForTests();
    QCOMPARE(GetLanguage(), QStringLiteral("EN"));
}

void TstLang::setLanguageKeepsOtherLines()
{
    WriteLanguageFile("[Other]\nLang=DE\n\n[Locale]\nLang=RU\nKeep=1\n[Tail]\nX=2\n");
    // SetLanguage changes only Lang in [Locale]; Keep, the Lang of [Other] and the whole [Tail]
    // section must survive.
    SetLanguage(QStringLiteral("EN"));
    const QString file = GetLanguageParamsFileName();
    QCOMPARE(ReadIniString(file, QStringLiteral("Locale"), QStringLiteral("Lang"), {}), QStringLiteral("EN"));
    QCOMPARE(ReadIniString(file, QStringLiteral("Locale"), QStringLiteral("Keep"), {}), QStringLiteral("1"));
    QCOMPARE(ReadIniString(file, QStringLiteral("Other"), QStringLiteral("Lang"), {}), QStringLiteral("DE"));
    QCOMPARE(ReadIniString(file, QStringLiteral("Tail"), QStringLiteral("X"), {}), QStringLiteral("2"));

    // A key and a section that are not there yet.
    WriteIniString(file, QStringLiteral("Tail"), QStringLiteral("Y"), QStringLiteral("3"));
    // WriteIniString adds Y to the existing [Tail] section and creates the [New] section.
    WriteIniString(file, QStringLiteral("New"), QStringLiteral("Z"), QStringLiteral("4"));
    QCOMPARE(ReadIniString(file, QStringLiteral("Tail"), QStringLiteral("Y"), {}), QStringLiteral("3"));
    QCOMPARE(ReadIniString(file, QStringLiteral("New"), QStringLiteral("Z"), {}), QStringLiteral("4"));
    // A missing key returns the given default.
    QCOMPARE(ReadIniString(file, QStringLiteral("Locale"), QStringLiteral("Y"), QStringLiteral("none")),
             QStringLiteral("none"));
}

void TstLang::translation()
{
    // Russian: no catalogue is loaded, the built-in texts stand.
    QVERIFY(!InstallTranslation(QStringLiteral("TstUtil")));
    QCOMPARE(BoolToYesNo(true), QStringLiteral("[да]"));

    WriteLanguageFile("[Locale]\nLang=EN\n");
    // The reset is needed because the language was cached as RU by the first call above.
    ResetLanguageForTests();
    // A domain with no catalogue returns false even in English.
    QVERIFY(!InstallTranslation(QStringLiteral("NoSuchDomain")));
#ifdef HAVE_TEST_CATALOGUE
    QVERIFY(InstallTranslation(QStringLiteral("TstUtil")));
    // Translated texts are looked up at each call, so BoolToYesNo changes as soon as the catalogue
    // is installed.
    QCOMPARE(BoolToYesNo(true), QStringLiteral("[yes]"));
    QCOMPARE(FNFindDocumentTypeToStr(99), QStringLiteral("Unknown document type"));
    // A text without a translation stays Russian.
    QCOMPARE(BoolToYesNo(false), QStringLiteral("[нет]"));
#else
    QSKIP("lrelease is not installed: the English catalogue was not built");
#endif
}

void TstLang::version()
{
    // With a third field of 0, the text has three parts: 6.19.35.
    QCOMPARE(VersionInfoToStr(TFileVersionInfo{6, 19, 0, 35}), QStringLiteral("6.19.35"));

    // Adding 0 keeps each expression valid even if a version macro expands to nothing.
    const TFileVersionInfo built{ZENTOR_VERSION_MAJOR + 0, ZENTOR_VERSION_MINOR + 0, ZENTOR_VERSION_PATCH + 0,
                                 ZENTOR_VERSION_TWEAK + 0};
    QCOMPARE(GetFileVersionInfo(), built);
    QCOMPARE(GetModuleVersion(), VersionInfoToStr(built));
    QCOMPARE(GetFileVersionInfoStr(), VersionInfoToStr(built));

    const QFileInfo exe(GetModFileName());
    QVERIFY(exe.isAbsolute());
    // GetModFileName gives the absolute path of the running executable, here the test binary
    // itself.
    QCOMPARE(exe.fileName(), QStringLiteral("tst_lang"));
}

void TstLang::notifyThread()
{
    std::atomic<int> calls{0};
    std::atomic<TNotifyThread *> sender{nullptr};
    std::atomic<bool> onOtherThread{false};
    QThread *const testThread = QThread::currentThread();
    {
        // CreateThread returns the thread suspended: after 20 ms it is not running and the body
        // has not been called, and Resume starts it. Atomics carry the body's writes from the
        // worker back to the test thread.
        auto thread = TNotifyThread::CreateThread([&](TNotifyThread *t) {
            sender = t;
            onOtherThread = QThread::currentThread() != testThread;
            ++calls;
            while (!t->Terminated())
                QThread::msleep(1);
        });
        QThread::msleep(20);
        QVERIFY(!thread->isRunning());
        QCOMPARE(calls.load(), 0);
        thread->Resume();
        // QTRY_COMPARE retries while processing events, for up to five seconds by default.
        QTRY_COMPARE(calls.load(), 1);
        QCOMPARE(sender.load(), thread.get());
        QVERIFY(onOtherThread.load());
        QVERIFY(thread->isRunning());
        // Destroying the thread stops the polling worker and waits for it.
    }
    // The body ran exactly once; stopping the thread did not run it again.
    QCOMPARE(calls.load(), 1);
}

void TstLang::notifyThreadErrors()
{
    struct TCase {
        std::function<void()> body;
        QString error;
    };
    // A normal return and EAbort leave FatalError empty, while an EConvertError or a
    // std::exception leaves its message there.
    const TCase cases[] = {
        {[] {}, QString()},
        {[] { throw EAbort(); }, QString()},
        {[] { throw EConvertError(QStringLiteral("плохое значение")); }, QStringLiteral("плохое значение")},
        {[] { throw std::runtime_error("boom"); }, QStringLiteral("boom")},
    };
    for (const TCase &c : cases) {
        // The lambda holds c by reference, which stays valid because wait returns before the loop
        // moves on.
        TNotifyThread thread([&](TNotifyThread *) { c.body(); });
        thread.start();
        // The five-second bound keeps a body that never returns from blocking the whole run.
        QVERIFY(thread.wait(5000));
        QCOMPARE(thread.FatalError(), c.error);
    }
}

QTEST_GUILESS_MAIN(TstLang)
#include "tst_lang.moc"

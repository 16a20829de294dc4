// The text printing pages driven offscreen in the main window against the
// emulator: the calls each button sends, the loops with their stop buttons,
// the print buffer, the lock, speed and font tests, the code page texts.

#include "CodePages.h"
#include "EmuPaperRender.h"
#include "EmuSchema.h"
#include "MainWindowKit.h"
#include "PaperTestSupport.h"
#include "RecordingBackend.h"
#include "fmuPrintAttribute.h"
#include "fmuPrintBuffer.h"
#include "fmuPrintHeader.h"
#include "fmuPrintOperations.h"
#include "fmuPrintTest.h"
#include "fmuPrintText.h"
#include "fmuTestEncoding.h"
#include "untTextPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// Clicks buttons on the text printing pages of the offscreen main window and checks what reaches
// the emulated device: the recorded sets and calls, the paper lines with their fonts, the cuts and
// the result panel. Each test starts a fresh session at kNow with the registered device preset,
// and cleanup ends it after clearing any driver sleep hook. Page loops are stopped from inside
// driver callbacks. THookBackend reports each method after it returns, and RunningClock moves a
// fake driver clock on each driver wait, so a test can press a stop button or close the window
// between iterations. The code page texts are checked directly through their helper functions.
const QDateTime kNow(QDate(2026, 5, 18), QTime(11, 20));

// Flattens the emulator's paper into "font:text" strings, so one comparison checks both font and
// content. For example, a line printed in font 3 reading "abc" becomes "3:abc", and a fed blank
// line becomes "0:".
QStringList PaperText(const TEmuDevice &device)
{
    QStringList lines;
    for (const TEmuPaperLine &line : device.Paper())
        lines << QStringLiteral("%1:%2").arg(line.font).arg(line.text);
    return lines;
}

// A control instance that tells the test after each method call.
class THookBackend : public IZentorBackend {
public:
    // Wraps another backend. Only Call is observed, because the loops under test are made of
    // method calls.
    THookBackend(std::shared_ptr<IZentorBackend> inner, std::function<void(Method, int)> after)
        : FInner(std::move(inner)), FAfter(std::move(after))
    {
    }
    QVariant Get(Prop id) override { return FInner->Get(id); }
    void Set(Prop id, const QVariant &value) override { FInner->Set(id, value); }
    // The inner call runs first and FAfter gets its result afterwards. A hook that clicks a stop
    // button therefore acts after a finished call and before the page's next one.
    int Call(Method id) override
    {
        const int result = FInner->Call(id);
        FAfter(id, result);
        return result;
    }

private:
    std::shared_ptr<IZentorBackend> FInner;
    std::function<void(Method, int)> FAfter;
};

// The factory that SetZentorBackendFactory returns is stored through the shared pointer the new
// lambda already captured. Each backend created afterwards is built by that stored factory and
// then wrapped in a THookBackend. The lambda only runs at a later backend creation, after the
// assignment, so the pointer is filled by then.
void InstallHook(std::function<void(Method, int)> after)
{
    auto inner = std::make_shared<ZentorBackendFactory>();
    *inner = SetZentorBackendFactory([inner, after]() -> std::shared_ptr<IZentorBackend> {
        return std::make_shared<THookBackend>((*inner)(), after);
    });
}

// The sets and calls of a log, without the reads.
QStringList SetsAndCalls(const TCallLog &log)
{
    QStringList lines;
    for (const QString &line : log.Lines())
        if (!line.startsWith(QLatin1String("get ")))
            lines << line;
    return lines;
}

// These are the five flag sets the text page sends, in this order, before its print-string style
// calls. The rows of singleCalls_data put them in front of each row's own lines with Concat.
const QStringList kFlags = {"set UseReceiptRibbon=true", "set UseJournalRibbon=true", "set UseSlipDocument=true",
                            "set CarryStrings=false", "set DelayedPrint=false"};

// Joins the lists in the given order. For example, kFlags (5 lines) plus a list of 3 lines gives 8
// lines.
QStringList Concat(std::initializer_list<QStringList> parts)
{
    QStringList all;
    for (const QStringList &part : parts)
        all += part;
    return all;
}

} // namespace

// TMainWindowTest is mixed in privately and supplies the session, page, click, device and prompter
// helpers. FClock is the driver's time whenever RunningClock is in use.
class TstTextPages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set once for the whole run, before any page exists. The expected captions and texts in
        // these tests are Russian.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        RegisterTextPages();
    }
    void init()
    {
        StartSession(kNow);
        FEnv->World->Device()->ApplyPreset(TEmuPreset::Registered);
    }
    void cleanup()
    {
        // The hook captures this test's FClock and callbacks. Removing it before EndSession keeps
        // it from firing in a later test.
        SetDriverSleepHook(nullptr);
        EndSession();
    }

    void singleCalls_data();
    void singleCalls();
    void titleShowsThroughNumber();
    void printMemoInFont();
    void stopAfterThirdLine();
    void paperOutEndsLoop();
    void deviceCodePagePrinted();
    void codePageTexts();
    void printBuffer();
    void lockTestPortHeldElsewhere();
    void lockTestStopsOnError();
    void closingWindowStopsLoop();
    void attributesReachDevice256Times();
    void testRunFromPage();
    void speedTest();
    void fontTestGolden();
    void memoFiles();
    void memoLimitAndFont();
    void pagesIdle();

private:
    // Maps index 0–5 to the pages in the order singleCalls_data numbers them. Any other index,
    // including 6, gives the encoding page, so the loop in pagesIdle over 0..6 shows each page
    // once.
    TPage *ShowPage(int index)
    {
        switch (index) {
        case 0: return Page<TfmPrintText>();
        case 1: return Page<TfmPrintHeader>();
        case 2: return Page<TfmPrintAttribute>();
        case 3: return Page<TfmPrintBuffer>();
        case 4: return Page<TfmPrintOperations>();
        case 5: return Page<TfmPrintTest>();
        default: return Page<TfmTestEncoding>();
        }
    }
    // The driver clock moves with every driver wait; OnWait sees each.
    void RunningClock(std::function<void(int)> onWait = {})
    {
        FClock = kNow;
        SetDriverClock([this] { return FClock; });
        // Each requested sleep adds its milliseconds to FClock instead of waiting, so timed loops
        // finish at once. onWait runs after the advance and therefore sees the new time.
        SetDriverSleepHook([this, onWait](int ms) {
            FClock = FClock.addMSecs(ms);
            if (onWait)
                onWait(ms);
        });
    }
    QDateTime FClock;
};

// Each row holds the page index, the button's object name, the expected sets and calls in order
// (reads are filtered out), the expected paper lines and the expected number of cuts.
void TstTextPages::singleCalls_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("paper");
    QTest::addColumn<int>("cuts");
    const QString text = QStringLiteral("Строка для печати");
    const QString textSet = "set StringForPrinting=\"" + text + "\"";
    QTest::newRow("print string")
        << 0 << "btnPrintString" << Concat({kFlags, {"set UseSlipCheck=false", textSet, "call PrintString -> 0"}})
        << QStringList{"1:" + text} << 0;
    QTest::newRow("print with wrap")
        << 0 << "btnPrintStringWithWrap"
        << Concat({kFlags, {"set UseSlipCheck=false", textSet, "call PrintStringWithWrap -> 0"}})
        << QStringList{"1:" + text} << 0;
    QTest::newRow("wide string") << 0 << "btnPrintWideString"
                                 << Concat({kFlags, {textSet, "call PrintWideString -> 0"}})
                                 << QStringList{"2:" + text} << 0;
    QTest::newRow("string in font") << 0 << "btnPrintStringWithFont"
                                    << Concat({kFlags, {textSet, "set FontType=1", "call PrintStringWithFont -> 0"}})
                                    << QStringList{"1:" + text} << 0;
    QTest::newRow("open nonfiscal") << 0 << "btnOpenNonFiscalDocument"
                                    << QStringList{"call OpenNonfiscalDocument -> 0"} << QStringList() << 0;
    QTest::newRow("close nonfiscal not open") << 0 << "btnCloseNonFiscalDocument"
                                              << QStringList{"call CloseNonFiscalDocument -> 115"} << QStringList() << 0;
    QTest::newRow("title") << 1 << "btnPrintDocumentTitle"
                           << QStringList{"set DocumentNumber=0", "set DocumentName=\"Заголовок документа\"",
                                          "call PrintDocumentTitle -> 0"}
                           << QStringList{"1:Заголовок документа  №0000"} << 0;
    QTest::newRow("cliche") << 1 << "btnPrintCliche" << QStringList{"call PrintCliche -> 0"}
                            << QStringList{"1:ДОБРО ПОЖАЛОВАТЬ!", "1:", "1:", "1:"} << 0;
    QTest::newRow("trailer") << 1 << "btnPrintTrailer" << QStringList{"call PrintTrailer -> 0"}
                             << QStringList{"1:СПАСИБО ЗА ПОКУПКУ!", "1:", "1:"} << 0;
    QTest::newRow("finish with trailer")
        << 1 << "btnFinishDocument" << QStringList{"set FinishDocumentMode=1", "call FinishDocument -> 0"}
        << QStringList{"1:СПАСИБО ЗА ПОКУПКУ!", "1:", "1:", "1:ДОБРО ПОЖАЛОВАТЬ!", "1:", "1:", "1:"} << 1;
    QTest::newRow("attribute") << 2 << "btnPrintAttribute"
                               << QStringList{"set AttributeNumber=1", "set AttributeValue=\"test1\"",
                                              "call PrintAttribute -> 0"}
                               << QStringList{"1:КАССИР: test1"} << 0;
    QTest::newRow("clear buffer") << 3 << "btnClearPrintBuffer" << QStringList{"call ClearPrintBuffer -> 0"}
                                  << QStringList() << 0;
    QStringList fed;
    // Fifteen blank font-0 lines, one for each line of StringQuantity=15.
    for (int i = 0; i < 15; ++i)
        fed << QStringLiteral("0:");
    QTest::newRow("feed") << 4 << "btnFeedDocument"
                          << QStringList{"set UseReceiptRibbon=true", "set UseJournalRibbon=true",
                                         "set UseSlipDocument=false", "set StringQuantity=15",
                                         "call FeedDocument -> 0"}
                          << fed << 0;
    QTest::newRow("continue without cause") << 4 << "btnContinuePrint" << QStringList{"call ContinuePrint -> 115"}
                                            << QStringList() << 0;
    QTest::newRow("start test run") << 4 << "btnStartTechTest"
                                    << QStringList{"set RunningPeriod=1", "call Test -> 0"} << QStringList() << 0;
    QTest::newRow("interrupt without run") << 4 << "btnStopTechTest" << QStringList{"call InterruptTest -> 115"}
                                           << QStringList() << 0;
    QTest::newRow("full cut") << 4 << "btnCutCheck" << QStringList{"set CutType=0", "call CutCheck -> 0"}
                              << QStringList() << 1;
    QTest::newRow("control tape") << 4 << "btnJournalOperation"
                                  << QStringList{"set OperationType=0", "call JournalOperation -> 55"}
                                  << QStringList() << 0;
}

void TstTextPages::singleCalls()
{
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, paper);
    QFETCH(int, cuts);
    auto log = InstallRecordingFactory();
    TPage *shown = ShowPage(page);
    // Cleared after the page is shown, so whatever the page sends while it opens does not count
    // toward the row.
    log->Clear();
    Click(shown, qPrintable(button));
    QCOMPARE(SetsAndCalls(*log), calls);
    QCOMPARE(PaperText(Device()), paper);
    QCOMPARE(Device().Cuts().size(), cuts);
    // The result panel must begin with the last call's code in parentheses. For example, "call
    // PrintString -> 0" yields "0" after the last space, and prepending "(" gives "(0", which "(0)
    // Ошибок нет" starts with.
    QVERIFY(Result().startsWith(calls.last().mid(calls.last().lastIndexOf(QLatin1Char(' ')) + 1).prepend('(')));
}

// After a successful title, the open-document field shows the device's document number plus one.
// With number 9999 and the receipt paper taken away, the second print leaves that field empty.
void TstTextPages::titleShowsThroughNumber()
{
    auto *page = Page<TfmPrintHeader>();
    const int next = Device().State().documentNumber + 1;
    Click(page, "btnPrintDocumentTitle");
    QCOMPARE(page->edtOpenDocumentNumber->text(), QString::number(next));
    page->seDocumentNumber->setValue(9999);
    Device().Modify([](TEmuState &s) { s.receiptPaper = false; });
    Click(page, "btnPrintDocumentTitle");
    QCOMPARE(page->edtOpenDocumentNumber->text(), QString());
}

void TstTextPages::printMemoInFont()
{
    auto *page = Page<TfmPrintText>();
    // The default memo holds 14 lines, and the count label follows every change of the memo text,
    // as the final "a\nb" → "2" check shows.
    QCOMPARE(page->lblStrCount->text(), QStringLiteral("14"));
    page->seFontType->setValue(3);
    Click(page, "btnPrint");
    const QStringList lines = MemoLines(page->Memo);
    QCOMPARE(lines.size(), 14);
    QVERIFY(lines.first().startsWith(QStringLiteral("«Мой дядя самых честных правил,")));
    QStringList expected;
    // Each memo line is printed in the font from seFontType, so every paper line carries the "3:"
    // prefix in the same order as the memo.
    for (const QString &line : lines)
        expected << "3:" + line;
    QCOMPARE(PaperText(Device()), expected);
    QVERIFY(!page->btnStop->isEnabled());
    QVERIFY(page->btnPrint->isEnabled());
    page->Memo->setPlainText(QStringLiteral("a\nb"));
    QCOMPARE(page->lblStrCount->text(), QStringLiteral("2"));
}

void TstTextPages::stopAfterThirdLine()
{
    // The hook captures page by reference. page is assigned after InstallHook but before the
    // click, so it is set by the time the hook fires.
    TfmPrintText *page = nullptr;
    int printed = 0;
    bool stopEnabled = false;
    InstallHook([&](Method method, int) {
        // Clicking stop inside the third PrintStringWithFont callback ends the loop before a
        // fourth call. stopEnabled records that the button was enabled while the loop ran.
        if (method == Method::PrintStringWithFont && ++printed == 3) {
            stopEnabled = page->btnStop->isEnabled();
            page->btnStop->click();
        }
    });
    page = Page<TfmPrintText>();
    Click(page, "btnPrint");
    QVERIFY(stopEnabled);
    QCOMPARE(Device().Paper().size(), 3);
    QCOMPARE(printed, 3);
    QVERIFY(!page->btnStop->isEnabled());
    QVERIFY(page->btnPrint->isEnabled());
}

void TstTextPages::paperOutEndsLoop()
{
    int printed = 0;
    InstallHook([&](Method method, int) {
        // The paper goes away after the second line. The loop still makes a third call (printed
        // ends at 3), that call leaves no paper line, and the loop ends. The failing code goes to
        // the result panel rather than an error box.
        if (method == Method::PrintStringWithFont && ++printed == 2)
            FEnv->World->Device()->Modify([](TEmuState &s) { s.receiptPaper = false; });
    });
    auto *page = Page<TfmPrintText>();
    Click(page, "btnPrint");
    QCOMPARE(printed, 3);
    QCOMPARE(Device().Paper().size(), 2);
    QVERIFY(Result().startsWith(QStringLiteral("(107)")));
    QVERIFY(FPrompter->Messages(TPromptKind::Error).isEmpty());
    QVERIFY(!page->btnStop->isEnabled());
}

void TstTextPages::deviceCodePagePrinted()
{
    auto *page = Page<TfmTestEncoding>();
    Click(page, "btnDeviceCodePage");
    // There are 32 lines of 8 codes each, prefixed 0x00, 0x08 … 0xf8. 32 × 8 = 256 covers every
    // byte.
    const QStringList lines = MemoLines(page->Memo);
    QCOMPARE(lines.size(), 32);
    QCOMPARE(lines.first(), QStringLiteral("0x00 &#0;&#1;&#2;&#3;&#4;&#5;&#6;&#7;"));
    QCOMPARE(lines.last(), QStringLiteral("0xf8 &#248;&#249;&#250;&#251;&#252;&#253;&#254;&#255;"));
    QCOMPARE(page->lblStrCount->text(), QStringLiteral("32"));
    Click(page, "btnPrint");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    const QList<TEmuPaperLine> paper = Device().Paper();
    QCOMPARE(paper.size(), 32);
    QByteArray bytes;
    for (int i = 0; i < paper.size(); ++i) {
        // Each line starts with a 5-character prefix such as "0x00 ". The rest is converted back
        // to code page 1251, so the concatenated bytes must read 0..255 in order if every code
        // reached the paper unchanged.
        QCOMPARE(paper[i].text.left(5), lines[i].left(5));
        bytes += StringToCp1251(paper[i].text.mid(5));
    }
    QCOMPARE(bytes.size(), 256);
    for (int code = 0; code < 256; ++code)
        QCOMPARE(quint8(bytes[code]), quint8(code));
}

void TstTextPages::codePageTexts()
{
    const QStringList codePage = CodePageLines();
    QCOMPARE(codePage.size(), 16);
    // There are 16 rows of 16 cells. A cell with no character shows U+25A1. Row 9, cell 8 is code
    // 0x90 + 8 = 0x98, and all of row 0 is like that.
    QCOMPARE(codePage[0], QStringLiteral("0x00 ") + QString(16, QChar(0x25A1)));
    QCOMPARE(codePage[4], QStringLiteral("0x40 @ABCDEFGHIJKLMNO"));
    QCOMPARE(codePage[9].mid(5 + 8, 1), QString(QChar(0x25A1)));
    QCOMPARE(codePage[12], QStringLiteral("0xc0 АБВГДЕЖЗИЙКЛМНОП"));
    QCOMPARE(codePage[15], QStringLiteral("0xf0 рстуфхцчшщъыьэюя"));

    const QStringList armenian = ArmenianLines();
    // There are 12 rows of 8 code points starting at U+0530. 12 × 8 = 96 covers U+0530..U+058F, so
    // the last row starts at 0x0588. On paper each of these characters appears as "?".
    QCOMPARE(armenian.size(), 12);
    QCOMPARE(armenian[0], QStringLiteral("0x0530: ") + QString(QChar(0x530)) + QChar(0x531) + QChar(0x532)
                              + QChar(0x533) + QChar(0x534) + QChar(0x535) + QChar(0x536) + QChar(0x537));
    QVERIFY(armenian[11].startsWith(QStringLiteral("0x0588: ")));

    auto *page = Page<TfmTestEncoding>();
    Click(page, "btnArmenian");
    Click(page, "btnPrint");
    const QStringList paper = PaperText(Device());
    QCOMPARE(paper.size(), 12);
    QCOMPARE(paper[0], QStringLiteral("1:0x0530: ????????"));
}

void TstTextPages::printBuffer()
{
    auto *text = Page<TfmPrintText>();
    // With delayed print checked, PrintString stores lines in the device's print buffer instead of
    // the paper, which stays empty until ContinuePrint.
    text->chbDelayedPrint->setChecked(true);
    text->edtStringForPrinting->setText(QStringLiteral("первая"));
    Click(text, "btnPrintString");
    text->edtStringForPrinting->setText(QStringLiteral("вторая&#9;"));
    Click(text, "btnPrintString");
    QVERIFY(Device().Paper().isEmpty());

    auto *buffer = Page<TfmPrintBuffer>();
    // Format index 2 numbers each line and shows control characters in angle brackets (the tab as
    // "<09>"). Format index 1, used below, gives the plain text of one line.
    buffer->cbPrintBufferFormat->setCurrentIndex(2);
    Click(buffer, "btnReadPrintBufferLineNumber");
    QCOMPARE(buffer->Memo->toPlainText(), QStringLiteral("Количество строк в буфере печати : 2\n"
                                                         "Количество напечатаных строк : 0"));
    Click(buffer, "btnReadPrintBuffer");
    QCOMPARE(buffer->Memo->toPlainText(), QStringLiteral("000: первая\n001: вторая<09>"));
    QVERIFY(!buffer->btnStop->isEnabled());
    buffer->seLineNumber->setValue(1);
    buffer->cbPrintBufferFormat->setCurrentIndex(1);
    Click(buffer, "btnReadPrintBufferLine");
    QCOMPARE(buffer->Memo->toPlainText(), QStringLiteral("вторая"));
    Click(buffer, "btnClear");
    QVERIFY(buffer->Memo->toPlainText().isEmpty());

    // ContinuePrint empties the buffer onto the paper. The "&#9;" typed into the second line
    // arrives on the paper as a real tab.
    Click(Page<TfmPrintOperations>(), "btnContinuePrint");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QCOMPARE(PaperText(Device()), QStringList({"1:первая", "1:вторая\t"}));

    buffer = Page<TfmPrintBuffer>();
    Click(buffer, "btnClearPrintBuffer");
    // Reading an empty buffer replaces the memo, so the stale "old" text is removed.
    buffer->Memo->setPlainText(QStringLiteral("old"));
    Click(buffer, "btnReadPrintBuffer");
    QCOMPARE(buffer->Memo->toPlainText(), QString());
}

// A second test bench holds the port: every repetition waits 100 ms and
// counts, none is an error. Stopped after the third wait.
void TstTextPages::lockTestPortHeldElsewhere()
{
    // A second driver on the same emulated world takes the port lock first, so every lock attempt
    // of the page has to wait.
    TZentor other(CreateEmuBackend(FEnv->World));
    QCOMPARE(other.LockPort(), 0);
    auto *page = Page<TfmPrintTest>();
    int waits = 0;
    bool stopEnabled = false, startEnabled = true;
    RunningClock([&](int) {
        // The clock reaches 300 ms on the third 100 ms wait. The waits++ == 0 condition makes the
        // stop click happen exactly once. The expected labels fit 3 repetitions in 300 ms: 10 per
        // second and 100 ms per command.
        if (FClock >= kNow.addMSecs(300) && waits++ == 0) {
            stopEnabled = page->btnStopPrintWithLock->isEnabled();
            startEnabled = page->btnStartPrintWithLock->isEnabled();
            page->btnStopPrintWithLock->click();
        }
    });
    Click(page, "btnStartPrintWithLock");
    QVERIFY(stopEnabled);
    QVERIFY(!startEnabled);
    QCOMPARE(page->lblRepCount->text(), QStringLiteral("3"));
    QCOMPARE(page->lblErrCount->text(), QStringLiteral("0"));
    QCOMPARE(page->lblSpeed->text(), QStringLiteral("10"));
    QCOMPARE(page->lblErrRate->text(), QStringLiteral("0.00"));
    QCOMPARE(page->lblTestTime->text(), QStringLiteral("0"));
    QCOMPARE(page->lblCommandTime->text(), QStringLiteral("100"));
    QVERIFY(Device().Paper().isEmpty());
    QVERIFY(!page->btnStopPrintWithLock->isEnabled());
    QVERIFY(page->btnStartPrintWithLock->isEnabled());
}

// A print that fails counts as an error; with "Остановка при ошибке" the
// first one ends the test.
void TstTextPages::lockTestStopsOnError()
{
    auto log = InstallRecordingFactory();
    auto *page = Page<TfmPrintTest>();
    page->chbStopOnError->setChecked(true);
    // The third PrintString returns 80. One repetition prints the separator line and the numbered
    // text line, so that failure ends the first repetition as an error, and the stop-on-error box
    // ends the test.
    Device().ScriptResults(Method::PrintString, {0, 0, 80});
    RunningClock();
    Click(page, "btnStartPrintWithLock");
    QCOMPARE(page->lblRepCount->text(), QStringLiteral("1"));
    QCOMPARE(page->lblErrCount->text(), QStringLiteral("1"));
    QCOMPARE(page->lblSpeed->text(), QStringLiteral("2"));
    QCOMPARE(page->lblErrRate->text(), QStringLiteral("100.00"));
    QCOMPARE(page->lblCommandTime->text(), QStringLiteral("500"));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QCOMPARE(PaperText(Device()), QStringList({"1:" + QString(31, QLatin1Char('-')),
                                               "1:1: Строка для печати(ID:" + pid + ")", "0:"}));
    QCOMPARE(Device().Cuts().size(), 1);
    // Only the "call " lines are kept. After the failing print, the page still feeds, cuts,
    // unlocks and disconnects, in that order.
    QStringList calls;
    for (const QString &line : log->Lines())
        if (line.startsWith(QLatin1String("call ")))
            calls << line;
    QCOMPARE(calls, QStringList({"call LockPort -> 0", "call PrintString -> 0", "call WaitForPrinting -> 0",
                                 "call PrintString -> 0", "call WaitForPrinting -> 0", "call PrintString -> 80",
                                 "call WaitForPrinting -> 0", "call FeedDocument -> 0", "call CutCheck -> 0",
                                 "call UnlockPort -> 0", "call Disconnect -> 0"}));
}

void TstTextPages::closingWindowStopsLoop()
{
    TZentor other(CreateEmuBackend(FEnv->World));
    QCOMPARE(other.LockPort(), 0);
    auto *page = Page<TfmPrintTest>();
    int waits = 0;
    RunningClock([&](int) {
        // At 200 ms of clock, two repetitions have run. Closing the main window from inside the
        // wait must stop the loop before Click returns. The window then hides asynchronously, so
        // QTRY_VERIFY polls for it.
        if (FClock >= kNow.addMSecs(200) && waits++ == 0)
            Main().close();
    });
    Click(page, "btnStartPrintWithLock");
    QVERIFY(!page->Running());
    QCOMPARE(page->lblRepCount->text(), QStringLiteral("2"));
    QTRY_VERIFY(!Main().isVisible());
}

void TstTextPages::attributesReachDevice256Times()
{
    // With no receipt paper, every one of the 256 PrintAttribute calls still reaches the device.
    // The loop does not stop at the first failing code, and the last result is the one shown on
    // the panel.
    Device().Modify([](TEmuState &s) { s.receiptPaper = false; });
    Device().ResetCallCounts();
    Click(Page<TfmPrintAttribute>(), "btnPrintAttributes");
    QCOMPARE(Device().CallCount(Method::PrintAttribute), 256);
    QVERIFY(Result().startsWith(QStringLiteral("(51)")));
    QVERIFY(Device().Paper().isEmpty());
}

void TstTextPages::testRunFromPage()
{
    RunningClock();
    auto *page = Page<TfmPrintOperations>();
    Click(page, "btnStartTechTest");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    // The clock jumps three minutes while the test run is active. A separate driver on the same
    // world then reads the device mode, which is 10 during the run and 4 after it is interrupted.
    FClock = kNow.addSecs(3 * 60);
    TZentor other(CreateEmuBackend(FEnv->World));
    QCOMPARE(other.GetShortECRStatus(), 0);
    QCOMPARE(other.ECRMode(), 10);
    QCOMPARE(PaperText(Device()).filter(QStringLiteral("ТЕСТОВЫЙ ПРОГОН")).size(), 3);
    Click(page, "btnStopTechTest");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QCOMPARE(other.GetShortECRStatus(), 0);
    QCOMPARE(other.ECRMode(), 4);
}

void TstTextPages::speedTest()
{
    auto *page = Page<TfmPrintTest>();
    page->sePrintCount->setValue(5);
    Click(page, "btnPrintSpeedTest");
    // Each line carries its number after two spaces, one line per unit of sePrintCount.
    QCOMPARE(PaperText(Device()), QStringList({"1:Строка  1", "1:Строка  2", "1:Строка  3", "1:Строка  4",
                                               "1:Строка  5"}));
    // The test clock stands still: no time has passed, no speed is known.
    QCOMPARE(page->lblSpeedPrinting->text(), QStringLiteral("0.000"));
    QVERIFY(!page->btnStopSpeedTest->isEnabled());
}

// Every font of the classic model: its name line and as many digits as its
// line holds; the proportional font 5 gets 40.
void TstTextPages::fontTestGolden()
{
    Click(Page<TfmPrintTest>(), "btnPrintFontTest");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    const QList<TEmuPaperLine> paper = Device().Paper();
    QCOMPARE(paper.size(), 14);
    QCOMPARE(paper[8].text, QStringLiteral("Шрифт 5"));
    QCOMPARE(paper[9].text, QStringLiteral("0123456789").repeated(4));
    // The first font's digit line holds 48 characters.
    QCOMPARE(paper[1].text.size(), 48);
    // The paper is rendered 576 dots wide and compared with the stored golden image. An empty
    // failure string means they match.
    const QString failure = CompareGolden(EmuRenderPaper(Device().PaperItems(), 576), QStringLiteral("classic-font-test.png"), 0);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TstTextPages::memoFiles()
{
    QTemporaryDir dir;
    auto *page = Page<TfmPrintText>();
    const QString saved = dir.filePath(QStringLiteral("verse.txt"));
    page->Memo->setPlainText(QStringLiteral("строка 1\nline 2"));
    FPrompter->AnswerFile(saved);
    Click(page, "btnSave");
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Save writes the memo as UTF-8 and ends it with a newline.
    QCOMPARE(file.readAll(), QStringLiteral("строка 1\nline 2\n").toUtf8());
    file.close();

    // A file in code page 1251 is read as such.
    const QString legacy = dir.filePath(QStringLiteral("legacy.txt"));
    QFile out(legacy);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(StringToCp1251(u"Привет\r\nмир"));
    out.close();
    FPrompter->AnswerFile(legacy);
    Click(page, "btnLoad");
    // The cp1251 bytes are decoded to Cyrillic, and the CRLF becomes a single newline in the memo.
    QCOMPARE(page->Memo->toPlainText(), QStringLiteral("Привет\nмир"));
    FPrompter->AnswerFile(saved);
    Click(page, "btnLoad");
    QCOMPARE(page->Memo->toPlainText(), QStringLiteral("строка 1\nline 2\n"));

    // A file that cannot be read leaves the memo and shows the error box.
    FPrompter->AnswerFile(dir.filePath(QStringLiteral("missing.txt")));
    Click(page, "btnLoad");
    QCOMPARE(page->Memo->toPlainText(), QStringLiteral("строка 1\nline 2\n"));
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
}

void TstTextPages::memoLimitAndFont()
{
    auto *page = Page<TfmTestEncoding>();
    page->Memo->setPlainText(QString(5000, QLatin1Char('x')));
    // The memo holds at most 4096 characters. A longer setPlainText is cut to that length, and
    // typing into a full memo is refused, even at its start.
    QCOMPARE(page->Memo->toPlainText().size(), 4096);
    page->Memo->moveCursor(QTextCursor::Start);
    page->Memo->setFocus();
    QTest::keyClicks(page->Memo, QStringLiteral("ab"));
    QCOMPARE(page->Memo->toPlainText(), QString(4096, QLatin1Char('x')));

    QFont font(QStringLiteral("DejaVu Sans Mono"), 15);
    FPrompter->AnswerFont(font);
    Click(page, "btnFont");
    QCOMPARE(page->Memo->font().pointSize(), 15);
    // A cancelled font dialog (nullopt) leaves the previously chosen font in place.
    FPrompter->AnswerFont(std::nullopt);
    Click(page, "btnFont");
    QCOMPARE(page->Memo->font().pointSize(), 15);
}

// Every page shown at rest: stop buttons disabled, tooltips on what calls
// the driver. With ZENTOR_SCREENSHOT_DIR set, each page is saved there.
void TstTextPages::pagesIdle()
{
    const QString shots = qEnvironmentVariable("ZENTOR_SCREENSHOT_DIR");
    for (int index = 0; index < 7; ++index) {
        TPage *page = ShowPage(index);
        QVERIFY(page->isVisible());
        for (QPushButton *button : page->findChildren<QPushButton *>()) {
            // btnStopTechTest also bears the "Прервать" caption but stays enabled at rest
            // (singleCalls presses it with no run going), so it is excluded.
            if (button->text() == QStringLiteral("Прервать") && button->objectName() != QLatin1String("btnStopTechTest"))
                QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        }
        if (!shots.isEmpty())
            Main().grab().save(QDir(shots).filePath(QStringLiteral("%1.png").arg(page->objectName())));
    }
}

QTEST_MAIN(TstTextPages)
#include "tst_textpages.moc"

// The receipt database pages and the peripheral pages driven offscreen
// against the emulator: what they send (recorded calls), what the device and
// the driver's receipt database keep, what the pages show.

#include "DriverClock.h"
#include "EmuFiscalStorage.h"
#include "EmuReceiptDB.h"
#include "MainWindowKit.h"
#include "RecordingBackend.h"
#include "ScriptedPrompter.h"
#include "ShellTestKit.h"
#include "CodePages.h"
#include "EmuPeripherals.h"
#include "EmuWorld.h"
#include "WSockets.h"
#include "fmuCashControl.h"
#include "fmuCashCore.h"
#include "fmuDB.h"
#include "fmuDBSession.h"
#include "fmuIBMPrinter.h"
#include "fmuPresenter.h"
#include "fmuTest.h"
#include "fmuUserContext.h"
#include "fmuExPayments.h"
#include "fmuFNOperation.h"
#include "untFNPages.h"
#include "untPeripheralPages.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QXmlStreamReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Fixed clock for every session; the dates and times the pages are expected to show below
// ("05.03.2026 14:07:09", "05.03.26", "14:07:09") all come from this value.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
// Result panel text for code 0; MakeThreeReceipts and most tests compare Result() with it to tell
// success.
const QString kOk = QStringLiteral("(0) Ошибок нет");

} // namespace

// Each test starts a fresh session with a recording factory, so Calls() and FLog->Lines() hold
// only the driver traffic of that test, and drives pages found through Page<> offscreen against
// the emulated device.
class TstPeripheralPages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    // The sums expected below use a decimal comma ("10,00", "20,00"), which is why Russian is made
    // the default locale before any page is built.
    void initTestCase();
    // Order matters: the session must exist before the recording factory is installed and before
    // Device() is touched; the device then gets the registered preset with operator exchange
    // suspended.
    void init();
    // The main window and the extra payments page are destroyed while their session still exists;
    // the call log goes last.
    void cleanup();
    // Receipt database
    void controlTapeOfThreeReceipts();
    void shiftTotalsListed();
    void emptyShiftShowsMessage();
    void paperOutAtFirstDocument();
    void findDocumentShowsTextAndSign();
    void letterInNumberSendsNothing();
    void databaseFileChecks_data();
    void databaseFileChecks();
    // Peripheral pages
    void lineCount_data();
    void lineCount();
    void cashControlReceives_data();
    void cashControlReceives();
    void cashControlCountsWithDisplayOff();
    void cashControlSavesCp1251();
    void cashControlBadPort();
    void presenterHandsOutReceipt();
    void ibmShortStatusDecodesBytes();
    void ibmLongStatusAndModeOff();
    void cashCoreErrorText();
    void enduranceRunOfTen();
    void enduranceStopsOnError();
    void enduranceEndsOnWindowClose();
    void userContext_data();
    void userContext();

private:
    // A port nothing listens on now.
    static quint16 FreePort()
    {
        // Listening on port 0 lets the system pick a free port; the probe stops listening when it
        // goes out of scope at return, so the page can bind the same number.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    // Opens the page's port for the protocol and returns it.
    quint16 OpenPort(TfmCashControl *page, bool tcp)
    {
        // Radio button first, then the port text, then the click, so the page opens the chosen
        // protocol on the chosen port.
        const quint16 port = FreePort();
        (tcp ? page->rbTCP : page->rbUDP)->setChecked(true);
        page->edtPort->setText(QString::number(port));
        Click(page, "btnOpenPort");
        return port;
    }
    // Three sale receipts on "ФН чеки"; returns their shift.
    int MakeThreeReceipts();
    // Each entry has the form "Method -> code", e.g. "FeedDocument -> 0", which is how the tests
    // compare call sequences.
    QStringList Calls() const { return FLog->Calls(); }

    // Made anew in each init and dropped in cleanup before the session ends.
    std::unique_ptr<TfmExPayments> FExPayments;
    // Shared with the recording factory installed in init; Clear() is used to isolate the calls of
    // one click.
    std::shared_ptr<TCallLog> FLog;
};

void TstPeripheralPages::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RegisterFNPages();
    RegisterPeripheralPages();
}

void TstPeripheralPages::init()
{
    StartSession(kNow);
    FLog = InstallRecordingFactory();
    Device().ApplyPreset(TEmuPreset::Registered);
    Device().SetOperatorExchangeSuspended(true);
    FExPayments = std::make_unique<TfmExPayments>();
}

void TstPeripheralPages::cleanup()
{
    FMain.reset();
    FExPayments.reset();
    EndSession();
    FLog.reset();
}

// Sells one item per name at 10, 20 and 30 and closes each receipt with the same cash sum; e.g. i
// = 1 sells "Молоко" at 20 and pays 20. Any non-OK result stops at once with -1, which callers
// check as session > 0.
int TstPeripheralPages::MakeThreeReceipts()
{
    const QStringList names = {QStringLiteral("Хлеб"), QStringLiteral("Молоко"), QStringLiteral("Сыр")};
    for (int i = 0; i < names.size(); ++i) {
        auto *page = Page<TfmFNOperation>();
        page->edtName->setText(names[i]);
        page->edtPrice->setText(QString::number(10 * (i + 1)));
        page->edtQuantity->setText(QStringLiteral("1"));
        Click(page, "btnFNOperation");
        if (Result() != kOk)
            return -1;
        page->edtSumm1->setText(QString::number(10 * (i + 1)));
        Click(page, "btnFNCloseCheckEx");
        if (Result() != kOk)
            return -1;
    }
    // All three receipts go into the same open shift, so the shift of the last archived document
    // is theirs.
    return Device().FiscalStorage().archive.last().session;
}

// Each receipt is printed again with a feed of two lines, the walk's end is
// cleared and the tape ends as a document.
void TstPeripheralPages::controlTapeOfThreeReceipts()
{
    const int session = MakeThreeReceipts();
    QVERIFY(session > 0);
    auto *page = Page<TfmDBSession>();
    page->edtSessionNumber->setText(QString::number(session));
    // Paper and log are cleared so only the control tape's printing and calls are checked.
    Device().ClearPaper();
    FLog->Clear();
    Click(page, "btnDBPrintKL");
    // One query, then a print and a two-line feed for each of the three receipts; the fourth
    // DBPrintNextDocument answers -41, which ends the walk, is reset by ClearResult and is
    // followed by FinishDocument.
    QCOMPARE(Calls(), QStringList({"DBQueryDocumentsInSession -> 0", "DBPrintNextDocument -> 0", "FeedDocument -> 0",
                                   "DBPrintNextDocument -> 0", "FeedDocument -> 0", "DBPrintNextDocument -> 0",
                                   "FeedDocument -> 0", "DBPrintNextDocument -> -41", "ClearResult -> 0",
                                   "FinishDocument -> 0"}));
    QVERIFY(FLog->Lines().contains(QStringLiteral("set StringQuantity=2")));
    QCOMPARE(Result(), kOk);
    QString paper;
    for (const TEmuPaperLine &line : Device().Paper())
        paper += line.text + QLatin1Char('\n');
    for (const char *name : {"Хлеб", "Молоко", "Сыр"})
        QVERIFY2(paper.contains(QString::fromUtf8(name)), qPrintable(paper));
    QVERIFY(FPrompter->Messages(TPromptKind::Information).isEmpty());
    // After the walk the stop button is disabled again and the start button enabled.
    QVERIFY(!page->btnStopPrintKL->isEnabled());
    QVERIFY(page->btnDBPrintKL->isEnabled());
}

void TstPeripheralPages::shiftTotalsListed()
{
    const int session = MakeThreeReceipts();
    QVERIFY(session > 0);
    // Copied before the page runs so the document numbers of the three receipts can be looked up.
    const QList<TEmuFsDocument> archive = Device().FiscalStorage().archive;
    auto *page = Page<TfmDBSession>();
    page->edtSessionNumber->setText(QString::number(session));
    Click(page, "btn1");
    QCOMPARE(Result(), kOk);
    const QStringList lines = page->Memo->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 12);
    // The third document from the end is the first of the three receipts, so its number heads the
    // list.
    const int first = archive.at(archive.size() - 3).number;
    QCOMPARE(lines[0], QStringLiteral("СМЕНА %1/ФД %2").arg(session).arg(first));
    QCOMPARE(lines[1], QStringLiteral("05.03.2026 14:07:09  КАССОВЫЙ ЧЕК/ПРИХОД"));
    QCOMPARE(lines[2], QStringLiteral("ИТОГ =10,00"));
    QCOMPARE(lines[3], QString());
    QCOMPARE(lines[6], QStringLiteral("ИТОГ =20,00"));
    QCOMPARE(lines[10], QStringLiteral("ИТОГ =30,00"));
    QVERIFY(FPrompter->Messages(TPromptKind::Information).isEmpty());
}

void TstPeripheralPages::emptyShiftShowsMessage()
{
    QVERIFY(MakeThreeReceipts() > 0);
    // Shift 99 holds none of the receipts; both the tape and the totals button must end with
    // ClearResult and no FinishDocument, and still leave code 0 on the panel.
    for (const char *button : {"btnDBPrintKL", "btn1"}) {
        auto *page = Page<TfmDBSession>();
        page->edtSessionNumber->setText(QStringLiteral("99"));
        FLog->Clear();
        Click(page, button);
        QVERIFY(!Calls().contains(QStringLiteral("FinishDocument -> 0")));
        QCOMPARE(Calls().value(Calls().size() - 1), QStringLiteral("ClearResult -> 0"));
        QCOMPARE(Result(), kOk);
    }
    // One information message per button, hence the same text twice.
    QCOMPARE(FPrompter->Messages(TPromptKind::Information),
             QStringList({"Нет найденных документов", "Нет найденных документов"}));
}

// A real error is no empty shift: no message, its code on the result panel.
void TstPeripheralPages::paperOutAtFirstDocument()
{
    const int session = MakeThreeReceipts();
    // Paper is taken away only after the receipts exist, so the walk fails at the first print with
    // 107 instead of finding nothing.
    Device().Modify([](TEmuState &s) { s.receiptPaper = false; });
    auto *page = Page<TfmDBSession>();
    page->edtSessionNumber->setText(QString::number(session));
    FLog->Clear();
    Click(page, "btnDBPrintKL");
    // No ClearResult and no FinishDocument follow the failure: the walk stops at the failing call.
    QCOMPARE(Calls(), QStringList({"DBQueryDocumentsInSession -> 0", "DBPrintNextDocument -> 107"}));
    QVERIFY(Result().startsWith(QStringLiteral("(107) ")));
    QVERIFY(FPrompter->Messages(TPromptKind::Information).isEmpty());
}

void TstPeripheralPages::findDocumentShowsTextAndSign()
{
    QVERIFY(MakeThreeReceipts() > 0);
    const QList<TEmuFsDocument> archive = Device().FiscalStorage().archive;
    // Second from the end is the "Молоко" receipt, priced 20, which is why "20,00" and "Молоко"
    // are expected.
    const TEmuFsDocument doc = archive.at(archive.size() - 2);
    auto *page = Page<TfmDB>();
    page->edtDocumentNumber->setText(QString::number(doc.number));
    FLog->Clear();
    Click(page, "btnDBFindDocument");
    QCOMPARE(Result(), kOk);
    // The page sets the document number and empty path and serial before the search call.
    QCOMPARE(FLog->Lines().mid(0, 4),
             QStringList({QStringLiteral("set DocumentNumber=%1").arg(doc.number), "set DBFilePath=\"\"",
                          "set SerialNumber=\"\"", "call DBFindDocument -> 0"}));
    QCOMPARE(page->edtFiscalSign->text(), QString::number(doc.fiscalSign));
    QCOMPARE(page->edtDateTime->text(), QStringLiteral("05.03.2026 14:07:09"));
    QCOMPARE(page->edtSessionNumber->text(), QString::number(doc.session));
    QCOMPARE(page->edtSumm->text(), QStringLiteral("20,00"));
    QVERIFY2(page->Memo->toPlainText().contains(QStringLiteral("Молоко")), qPrintable(page->Memo->toPlainText()));
    QVERIFY(page->Memo->toPlainText().contains(QStringLiteral("ФП")));

    // Printing it puts the same text on the paper; an unknown number clears
    // the results and answers -41.
    Device().ClearPaper();
    // The print variant leaves the memo empty but still fills the fiscal sign.
    Click(page, "btnDBFindDocumentDBPrintDocument");
    QCOMPARE(Result(), kOk);
    QVERIFY(page->Memo->toPlainText().isEmpty());
    QCOMPARE(page->edtFiscalSign->text(), QString::number(doc.fiscalSign));
    bool printed = false;
    for (const TEmuPaperLine &line : Device().Paper())
        printed = printed || line.text.contains(QStringLiteral("Молоко"));
    QVERIFY(printed);
    // 999 is not among the archived document numbers here, so the search fails and the earlier
    // sign is cleared.
    page->edtDocumentNumber->setText(QStringLiteral("999"));
    Click(page, "btnDBFindDocument");
    QCOMPARE(Result(), QStringLiteral("(-41) Документ не найден"));
    QVERIFY(page->edtFiscalSign->text().isEmpty());
}

void TstPeripheralPages::letterInNumberSendsNothing()
{
    auto *db = Page<TfmDB>();
    db->edtDocumentNumber->setText(QStringLiteral("1a"));
    FLog->Clear();
    Click(db, "btnDBFindDocument");
    auto *tape = Page<TfmDBSession>();
    tape->edtSessionNumber->setText(QStringLiteral("x"));
    Click(tape, "btnDBPrintKL");
    // Neither page sends anything to the driver, not even a property set, when the number field
    // holds letters.
    QCOMPARE(FLog->Lines(), QStringList());
    // One error message per page; the first names the text typed, "1a".
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 2);
    QVERIFY(FPrompter->Messages(TPromptKind::Error).first().contains(QStringLiteral("1a")));
}

// The driver's file: a torn last line is not yet a document, other damage
// is a file error; keys are checked before any path is built.
void TstPeripheralPages::databaseFileChecks_data()
{
    // Serial to set, bytes appended to the device's receipt file, whether the path points at a
    // folder that does not exist, and the expected DBFindDocument code.
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QByteArray>("append");
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<int>("result");
    QTest::newRow("found") << QString() << QByteArray() << false << 0;
    // The appended text has no line end, so it counts as a torn last line and the search still
    // succeeds.
    QTest::newRow("torn last line") << QString() << QByteArray("{\"number\":") << false << 0;
    // A whole line that is not a record makes the file unreadable for the search: -3.
    QTest::newRow("damaged line") << QString() << QByteArray("garbage\n") << false << -3;
    // Letters or a path in the serial are refused with 51 before any file path is built from it.
    QTest::newRow("serial with letters") << QStringLiteral("12a4") << QByteArray() << false << 51;
    QTest::newRow("serial with path") << QStringLiteral("../1") << QByteArray() << false << 51;
    // A well-formed serial with no file gives the not-found code -41.
    QTest::newRow("unknown serial") << QStringLiteral("1234") << QByteArray() << false << -41;
    QTest::newRow("missing folder") << QString() << QByteArray() << true << -3;
}

void TstPeripheralPages::databaseFileChecks()
{
    QFETCH(QString, serial);
    QFETCH(QByteArray, append);
    QFETCH(bool, missingFolder);
    QFETCH(int, result);
    QVERIFY(MakeThreeReceipts() > 0);
    // The emulator's receipt file is the device's storage serial plus ".jsonl" in the world's
    // receipt folder.
    const QString folder = emu::ReceiptDbFolder(*FEnv->World);
    const QString storage = emu::FsSerial(Device().State());
    QFile file(QDir(folder).filePath(storage + QStringLiteral(".jsonl")));
    QVERIFY(file.exists());
    if (!append.isEmpty()) {
        QVERIFY(file.open(QIODevice::Append));
        file.write(append);
        file.close();
    }
    // A fresh driver object, set up only through the properties below.
    TZentor driver;
    driver.setSerialNumber(serial);
    driver.setDBFilePath(missingFolder ? FEnv->Dir.filePath(QStringLiteral("none")) : QString());
    driver.setDocumentNumber(Device().FiscalStorage().archive.last().number);
    QCOMPARE(driver.DBFindDocument(), result);
    // The fiscal sign is only checked when the search succeeded.
    if (result == 0)
        QCOMPARE(driver.FiscalSignAsString(), QString::number(Device().FiscalStorage().archive.last().fiscalSign));
}

void TstPeripheralPages::lineCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    // CR LF counts as one break; a break at the very end adds no line; empty text has none; a lone
    // CR and a lone LF each break, so "a\rb\nc" gives 3 and "\n\n" gives 2.
    QTest::newRow("CR LF between") << QStringLiteral("ab\r\ncd") << 2;
    QTest::newRow("no break") << QStringLiteral("abc") << 1;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("break at end") << QStringLiteral("ab\r\n") << 1;
    QTest::newRow("CR, LF, rest") << QStringLiteral("a\rb\nc") << 3;
    QTest::newRow("blank lines") << QStringLiteral("\n\n") << 2;
}

void TstPeripheralPages::lineCount()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QCOMPARE(TfmCashControl::LineCount(text), lines);
}

// What a register sends over TCP or UDP lands at the memo's end, converted
// from code page 866 when asked, and the packet counter counts its lines.
void TstPeripheralPages::cashControlReceives_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("cp866");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("lines");
    // The same six bytes are sent with the conversion on and off.
    const QByteArray privet866("\x8F\xE0\xA8\xA2\xA5\xE2", 6);
    QTest::newRow("tcp CR LF") << true << false << QByteArray("ab\r\ncd") << QStringLiteral("ab\ncd") << 2;
    QTest::newRow("udp no break") << false << false << QByteArray("abc") << QStringLiteral("abc") << 1;
    QTest::newRow("tcp cp866") << true << true << privet866 << QStringLiteral("Привет") << 1;
    // With the conversion off the expected text is those bytes read as code page 1251.
    QTest::newRow("udp cp866 off") << false << false << privet866 << Cp1251ToString(privet866) << 1;
}

void TstPeripheralPages::cashControlReceives()
{
    QFETCH(bool, tcp);
    QFETCH(bool, cp866);
    QFETCH(QByteArray, data);
    QFETCH(QString, shown);
    QFETCH(int, lines);
    auto *page = Page<TfmCashControl>();
    // Text already in the memo shows that received data is appended at its end, not put in its
    // place.
    page->Memo->setPlainText(QStringLiteral("before|"));
    page->chbCP866->setChecked(cp866);
    const quint16 port = OpenPort(page, tcp);
    // While the port is open only the close button is enabled.
    QVERIFY(!page->btnOpenPort->isEnabled());
    QVERIFY(page->btnClosePort->isEnabled());
    QTcpSocket client;
    QUdpSocket sender;
    if (tcp) {
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(5000));
        client.write(data);
        QVERIFY(client.waitForBytesWritten(5000));
    } else {
        QCOMPARE(sender.writeDatagram(data, QHostAddress::LocalHost, port), qint64(data.size()));
    }
    // Data arrives through the event loop, so the test waits for the counter before reading the
    // memo.
    QTRY_COMPARE_WITH_TIMEOUT(page->lblLineCount->text(), QString::number(lines), 10000);
    QString memo = page->Memo->toPlainText();
    // Carriage returns are dropped before comparing, so "ab\r\ncd" is checked as "ab\ncd".
    memo.remove(QLatin1Char('\r'));
    QCOMPARE(memo, QStringLiteral("before|") + shown);
    Click(page, "btnClosePort");
    QVERIFY(page->btnOpenPort->isEnabled());
    QVERIFY(!page->btnClosePort->isEnabled());
    // After closing, the page's server no longer listens.
    QCOMPARE(page->TCPServer()->SocketState() == TSocketState::ssListening, false);
}

void TstPeripheralPages::cashControlCountsWithDisplayOff()
{
    auto *page = Page<TfmCashControl>();
    page->chbShowData->setChecked(false);
    const quint16 port = OpenPort(page, false);
    QUdpSocket sender;
    // "one\ntwo\n" counts 2 because the final break starts no line; "three" then makes 3, so the
    // counter adds up across datagrams.
    sender.writeDatagram(QByteArray("one\ntwo\n"), QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(page->lblLineCount->text(), QStringLiteral("2"), 10000);
    sender.writeDatagram(QByteArray("three"), QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(page->lblLineCount->text(), QStringLiteral("3"), 10000);
    // With the display off nothing reaches the memo, though lines are still counted.
    QVERIFY(page->Memo->toPlainText().isEmpty());
    // "Очистить" keeps the counter; reopening the port starts it again.
    Click(page, "btnClear");
    QCOMPARE(page->lblLineCount->text(), QStringLiteral("3"));
    Click(page, "btnClosePort");
}

void TstPeripheralPages::cashControlSavesCp1251()
{
    auto *page = Page<TfmCashControl>();
    page->Memo->setPlainText(QStringLiteral("Первая\nвторая"));
    // The chosen name has no extension; the page saves it with ".txt" added.
    const QString name = FEnv->Dir.filePath(QStringLiteral("saved"));
    FPrompter->AnswerFile(name);
    Click(page, "btnSaveData");
    QFile file(name + QStringLiteral(".txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each memo line is written in code page 1251 and ended with CR LF, the last one included.
    QCOMPARE(file.readAll(), StringToCp1251(u"Первая") + "\r\n" + StringToCp1251(u"вторая") + "\r\n");
    // The dialog offers the file name "CashControl".
    QVERIFY(FPrompter->Records().last().text.contains(QStringLiteral("CashControl")));
}

void TstPeripheralPages::cashControlBadPort()
{
    auto *page = Page<TfmCashControl>();
    // "0", "70000" (above the 16-bit range) and "40a" are each refused: the buttons stay as they
    // were and one error message is shown per try.
    for (const char *port : {"0", "70000", "40a"}) {
        page->edtPort->setText(QLatin1String(port));
        Click(page, "btnOpenPort");
        QVERIFY(page->btnOpenPort->isEnabled());
        QVERIFY(!page->btnClosePort->isEnabled());
    }
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 3);
    QCOMPARE(page->TCPServer()->SocketState() == TSocketState::ssListening, false);
}

void TstPeripheralPages::presenterHandsOutReceipt()
{
    auto *page = Page<TfmPresenter>();
    // Before the presenter is turned on in the emulator the command fails with 55.
    Click(page, "btnOutputReceipt0");
    QVERIFY(Result().startsWith(QStringLiteral("(55) ")));
    TEmuDialogData data;
    data.presenter = true;
    emu::ApplyPeripherals(Device(), data);
    TZentor driver;
    driver.setModelParamNumber(17);
    QCOMPARE(driver.ReadModelParamValue(), 0);
    QCOMPARE(driver.ModelParamValue().toBool(), true);
    driver.setCutType(0);
    // A cut puts the receipt at the presenter's entry, as the next status shows.
    QCOMPARE(driver.CutCheck(), 0);

    Click(page, "btnGetECRStatus");
    QCOMPARE(page->Memo->toPlainText(),
             QStringLiteral("Бумага на входе в накопитель [да]\nБумага на выходе из накопителя [нет]"));
    FLog->Clear();
    Click(page, "btnOutputReceipt2");
    // The page sends output type 2 to the driver.
    QCOMPARE(FLog->Lines().mid(0, 2), QStringList({"set ReceiptOutputType=2", "call OutputReceipt -> 0"}));
    QVERIFY(!Device().State().peripherals.receiptAtEntry);
    QVERIFY(!emu::TakePresentedReceipt(Device()));   // held at the exit
    Click(page, "btnOutputReceipt0");                 // lets it go
    QCOMPARE(Result(), kOk);
    Click(page, "btnGetECRStatus");
    QCOMPARE(page->Memo->toPlainText(),
             QStringLiteral("Бумага на входе в накопитель [нет]\nБумага на выходе из накопителя [да]"));
    QVERIFY(emu::TakePresentedReceipt(Device()));
    QVERIFY(!Device().State().peripherals.receiptAtExit);
    // Nothing waits now; the shutter closed keeps a new receipt in.
    Click(page, "btnOutputReceipt0");
    QVERIFY(Result().startsWith(QStringLiteral("(115) ")));
    Click(page, "btnCloseScreen");
    QCOMPARE(Result(), kOk);
    QCOMPARE(driver.CutCheck(), 0);
    Click(page, "btnOutputReceipt0");
    QVERIFY(Result().startsWith(QStringLiteral("(115) ")));
    Click(page, "btnOpenScreen");
    Click(page, "btnOutputReceipt0");
    QCOMPARE(Result(), kOk);
    QVERIFY(Device().State().peripherals.receiptAtExit);
}

void TstPeripheralPages::ibmShortStatusDecodesBytes()
{
    auto *page = Page<TfmIBMPrinter>();
    Click(page, "btnGetShortIBMStatus");
    // Without IBM mode the status fails with 55 and the memo stays empty.
    QVERIFY(Result().startsWith(QStringLiteral("(55) ")));
    QVERIFY(page->Memo->toPlainText().isEmpty());
    TEmuDialogData data;
    data.ibmMode = true;
    emu::ApplyPeripherals(Device(), data);
    // A refused command sets "Command reject" of the next status.
    TZentor driver;
    // Cancelling with no receipt open is refused with 115, which sets the reject bit read next.
    QCOMPARE(driver.CancelCheck(), 115);
    Click(page, "btnGetShortIBMStatus");
    QCOMPARE(Result(), kOk);
    const QStringList lines = page->Memo->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Номер оператора: 30"));
    QCOMPARE(lines.value(1), QString(37, QLatin1Char('-')));
    // 129 = 128 + 1: bit 0 "Command complete" and bit 7 "Command reject" are set, as the bit lines
    // checked below show.
    QCOMPARE(lines.value(2), QStringLiteral("Байт состояния 1: 129 = 0x81h"));
    QCOMPARE(lines.value(11), QStringLiteral("Флаги: 1"));
    QCOMPARE(lines.value(12), QStringLiteral("[x] Буфер печати пуст"));
    const int byte1 = int(lines.indexOf(QStringLiteral("Байт состояния 1: 129 = 0x81h"), 13));
    QVERIFY(byte1 > 0);
    QCOMPARE(lines.mid(byte1 + 1, 8),
             QStringList({"1.0 [x] Command complete", "1.1 [ ] Cash receipt right home position",
                          "1.2 [ ] Left home position", "1.3 [ ] Document right home position",
                          "1.4 [ ] Reserved. Always 0", "1.5 [ ] Ribbon cover open",
                          "1.6 [ ] Cash receipt print error", "1.7 [x] Command reject"}));
    // Byte 4 has no bit lines, byte 6 one line of its own.
    const int byte4 = int(lines.indexOf(QRegularExpression(QStringLiteral("^Байт состояния 4: .*")), byte1));
    QCOMPARE(lines.value(byte4 + 1), QString(37, QLatin1Char('-')));
    const int byte6 = int(lines.indexOf(QRegularExpression(QStringLiteral("^Байт состояния 6: .*")), byte1));
    QCOMPARE(lines.value(byte6 + 1), QStringLiteral("    Contains the current line count"));
    QCOMPARE(lines.last(), QString(37, QLatin1Char('-')));
    // The status itself is no refused command.
    Click(page, "btnGetShortIBMStatus");
    // Reading the IBM status again still shows 129; a successful GetShortECRStatus clears the
    // reject bit, leaving 1.
    QVERIFY(page->Memo->toPlainText().contains(QStringLiteral("Байт состояния 1: 129 = 0x81h")));
    QCOMPARE(driver.GetShortECRStatus(), 0);
    Click(page, "btnGetShortIBMStatus");
    QVERIFY(page->Memo->toPlainText().contains(QStringLiteral("Байт состояния 1: 1 = 0x1h")));
}

void TstPeripheralPages::ibmLongStatusAndModeOff()
{
    TEmuDialogData data;
    data.ibmMode = true;
    emu::ApplyPeripherals(Device(), data);
    // The three receipts give the count of sales receipts "3" and an open shift started at the
    // session time.
    QVERIFY(MakeThreeReceipts() > 0);
    // An open drawer shows as bit 7.3.
    Device().Modify([](TEmuState &s) { s.drawerOpen = true; });
    auto *page = Page<TfmIBMPrinter>();
    Click(page, "btnGetIBMStatus");
    QCOMPARE(Result(), kOk);
    const QStringList lines = page->Memo->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("30         Номер оператора"));
    QCOMPARE(lines.value(1), QStringLiteral("05.03.2026 Текущая дата"));
    QCOMPARE(lines.value(2), QStringLiteral("14:07:09   Текущее время"));
    QCOMPARE(lines.value(5), QStringLiteral("3          Количество чеков продаж"));
    QCOMPARE(lines.value(9), QStringLiteral("05.03.26   Дата начала открытой смены"));
    QCOMPARE(lines.value(10), QStringLiteral("14:07:09   Время начала открытой смены"));
    QVERIFY(page->Memo->toPlainText().contains(QStringLiteral("[x] Смена открыта")));
    QVERIFY(page->Memo->toPlainText().contains(QStringLiteral("[x] Фискализирована")));
    QVERIFY(page->Memo->toPlainText().contains(QStringLiteral("[ ] 24 часа кончились")));
    QVERIFY(page->Memo->toPlainText().contains(QStringLiteral("7.3 [x] Cash drawer status")));
    Click(page, "btnClear");
    QVERIFY(page->Memo->toPlainText().isEmpty());
    // With IBM mode turned off the long status fails with 55 and writes nothing.
    data.ibmMode = false;
    emu::ApplyPeripherals(Device(), data);
    Click(page, "btnGetIBMStatus");
    QVERIFY(Result().startsWith(QStringLiteral("(55) ")));
    QVERIFY(page->Memo->toPlainText().isEmpty());
}

void TstPeripheralPages::cashCoreErrorText()
{
    auto *page = Page<TfmCashCore>();
    page->edtErrorCode->setValue(107);
    FLog->Clear();
    Click(page, "btnOpenDrawer");
    // The drawer button here asks the driver for the text of the code in the spin box.
    QCOMPARE(FLog->Lines().mid(0, 2), QStringList({"set ErrorCode=107", "call ReadErrorDescription -> 0"}));
    QCOMPARE(page->edtErrorDescription->text(), QStringLiteral("Нет чековой ленты"));
    page->edtErrorCode->setValue(-5);
    Click(page, "btnOpenDrawer");
    // A negative code is refused with 51.
    QVERIFY(Result().startsWith(QStringLiteral("(51) ")));
}

void TstPeripheralPages::enduranceRunOfTen()
{
    auto *page = Page<TfmTest>();
    // The run is asynchronous: start disables itself and the test waits up to 30 s for it to be
    // enabled again.
    QVERIFY(!page->btnStop->isEnabled());
    FLog->Clear();
    Click(page, "btnStart");
    QVERIFY(!page->btnStart->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(page->btnStart->isEnabled(), 30000);
    QVERIFY(!page->btnStop->isEnabled());
    const QStringList calls = Calls();
    const auto count = [&calls](const char *method) {
        return int(calls.count(QStringLiteral("%1 -> 0").arg(QLatin1String(method))));
    };
    // Per repetition 10 PrintString, 11 WaitForPrinting, 16 GetCashReg and one each of cut, open
    // and cancel make 40 calls; ten repetitions give 400, plus the final Disconnect 401.
    QCOMPARE(count("PrintString"), 100);
    QCOMPARE(count("WaitForPrinting"), 110);
    QCOMPARE(count("CutCheck"), 10);
    QCOMPARE(count("GetCashReg"), 160);
    QCOMPARE(count("OpenCheck"), 10);
    QCOMPARE(count("CancelCheck"), 10);
    QCOMPARE(calls.size(), 401);
    QCOMPARE(calls.last(), QStringLiteral("Disconnect -> 0"));
    QCOMPARE(page->lblRepCount->text(), QStringLiteral("10"));
    QCOMPARE(page->lblErrorCount->text(), QStringLiteral("0"));
    QVERIFY(page->lblError->text().isEmpty());
    // Each repetition cancels the receipt it opened, so none is left open.
    QCOMPARE(Device().State().receiptType, 0);
    QCOMPARE(Device().CallCount(Method::CancelCheck), 10);
}

// With "Останавливать при ошибке" the first failing call ends the run: no cut
// follows a failed PrintString.
void TstPeripheralPages::enduranceStopsOnError()
{
    Device().Modify([](TEmuState &s) { s.receiptPaper = false; });
    auto *page = Page<TfmTest>();
    page->chkStopOnError->setChecked(true);
    FLog->Clear();
    Click(page, "btnStart");
    QTRY_VERIFY_WITH_TIMEOUT(page->btnStart->isEnabled(), 30000);
    // The run ends at the first error: a single failing PrintString and the disconnect, with the
    // code and its text on the error label.
    QCOMPARE(Calls(), QStringList({"PrintString -> 107", "Disconnect -> 0"}));
    QCOMPARE(page->lblError->text(), QStringLiteral("Ошибка: 107, Нет чековой ленты"));
    QCOMPARE(page->lblErrorCount->text(), QStringLiteral("1"));
    // Without the option the errors are only counted.
    page->chkStopOnError->setChecked(false);
    page->edtCount->setText(QStringLiteral("1"));
    Click(page, "btnStart");
    QTRY_VERIFY_WITH_TIMEOUT(page->btnStart->isEnabled(), 30000);
    QVERIFY(page->lblError->text().isEmpty());
    // Without stopping, one repetition still yields at least 20 failing calls, and the error label
    // is left empty.
    QVERIFY(page->lblErrorCount->text().toInt() >= 20);
    // A count that is not a number starts nothing.
    page->edtCount->setText(QStringLiteral("x"));
    FLog->Clear();
    Click(page, "btnStart");
    // Nothing starts and no call is made; the one error message is the only one because the
    // earlier runs showed none.
    QVERIFY(page->btnStart->isEnabled());
    QCOMPARE(Calls(), QStringList());
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
}

void TstPeripheralPages::enduranceEndsOnWindowClose()
{
    auto *page = Page<TfmTest>();
    page->edtCount->setText(QStringLiteral("0"));   // never reached: runs until stopped
    Click(page, "btnStart");
    // At least two cancels mean the endless run has gone through more than one repetition before
    // the window is closed.
    QTRY_VERIFY_WITH_TIMEOUT(Device().CallCount(Method::CancelCheck) >= 2, 30000);
    QVERIFY(!page->btnStart->isEnabled());
    Main().close();
    QTRY_VERIFY_WITH_TIMEOUT(page->btnStart->isEnabled(), 30000);
    // Closing the main window ends the run and re-enables start.
    QVERIFY(!page->Running());
}

void TstPeripheralPages::userContext_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("result");
    QTest::newRow("plain") << QStringLiteral("shop1") << 0;
    // A quotation mark must survive as an XML attribute value and still be accepted; "../x" leaves
    // the log folder and is refused with 51.
    QTest::newRow("quotation mark") << QStringLiteral("a\"b") << 0;
    QTest::newRow("path up") << QStringLiteral("../x") << 51;
}

// The context parses back to the suffix typed; the driver takes a safe one
// as its call log's suffix and refuses one that leaves the folder.
void TstPeripheralPages::userContext()
{
    QFETCH(QString, suffix);
    QFETCH(int, result);
    // The context is one line with a fixed XML header and a single LogSettings element whose
    // suffix attribute holds the text typed.
    const QString text = TfmUserContext::ContextText(suffix);
    QVERIFY(!text.contains(QLatin1Char('\n')));
    QVERIFY2(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><UserContext>  <LogSettings suffix=\"")),
             qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("\"/></UserContext>")));
    QXmlStreamReader xml(text);
    QString parsed;
    // Only the suffix attribute of LogSettings is read, so the parsed value must equal the suffix
    // exactly.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("LogSettings"))
            parsed = xml.attributes().value(QLatin1String("suffix")).toString();
    QVERIFY(!xml.hasError());
    QCOMPARE(parsed, suffix);

    // A known old suffix shows whether Configure replaced it or left it.
    FEnv->World->ModifyDriverSettings([](TEmuDriverSettings &s) { s.logSuffix = QStringLiteral("old"); });
    auto *page = Page<TfmUserContext>();
    page->edtSuffix->setText(suffix);
    FLog->Clear();
    Click(page, "btnConfigure");
    // The page makes exactly one driver call.
    QCOMPARE(FLog->Calls(), QStringList({QStringLiteral("Configure -> %1").arg(result)}));
    QCOMPARE(FEnv->World->DriverSettings().logSuffix, result == 0 ? suffix : QStringLiteral("old"));

    // The call log is written only when the settings turn it on.
    const QString log = emu::CallLogFile(FEnv->World->DriverSettings().logSuffix);
    // Any file left from before is removed, so its existence below proves this call wrote it.
    QFile::remove(log);
    TZentor driver;
    driver.GetShortECRStatus();
    QVERIFY(!QFile::exists(log));
    FEnv->World->ModifyDriverSettings([](TEmuDriverSettings &s) { s.callLog = true; });
    // The driver is told the settings changed before the next call is made.
    emu::DriverLogSettingsChanged();
    driver.GetShortECRStatus();
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("GetShortECRStatus: 0"));
    // Logging is turned back off and the driver told in the same way.
    FEnv->World->ModifyDriverSettings([](TEmuDriverSettings &s) { s.callLog = false; });
    emu::DriverLogSettingsChanged();
}

// Runs every private slot as a test; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TstPeripheralPages)
#include "tst_peripheralpages.moc"

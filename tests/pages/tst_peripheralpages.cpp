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
#include "fmuDB.h"
#include "fmuDBSession.h"
#include "fmuExPayments.h"
#include "fmuFNOperation.h"
#include "untFNPages.h"
#include "untPeripheralPages.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
const QString kOk = QStringLiteral("(0) Ошибок нет");

} // namespace

class TstPeripheralPages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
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

private:
    // Three sale receipts on "ФН чеки"; returns their shift.
    int MakeThreeReceipts();
    QStringList Calls() const { return FLog->Calls(); }

    std::unique_ptr<TfmExPayments> FExPayments;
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
    Device().ClearPaper();
    FLog->Clear();
    Click(page, "btnDBPrintKL");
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
    QVERIFY(!page->btnStopPrintKL->isEnabled());
    QVERIFY(page->btnDBPrintKL->isEnabled());
}

void TstPeripheralPages::shiftTotalsListed()
{
    const int session = MakeThreeReceipts();
    QVERIFY(session > 0);
    const QList<TEmuFsDocument> archive = Device().FiscalStorage().archive;
    auto *page = Page<TfmDBSession>();
    page->edtSessionNumber->setText(QString::number(session));
    Click(page, "btn1");
    QCOMPARE(Result(), kOk);
    const QStringList lines = page->Memo->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 12);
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
    for (const char *button : {"btnDBPrintKL", "btn1"}) {
        auto *page = Page<TfmDBSession>();
        page->edtSessionNumber->setText(QStringLiteral("99"));
        FLog->Clear();
        Click(page, button);
        QVERIFY(!Calls().contains(QStringLiteral("FinishDocument -> 0")));
        QCOMPARE(Calls().value(Calls().size() - 1), QStringLiteral("ClearResult -> 0"));
        QCOMPARE(Result(), kOk);
    }
    QCOMPARE(FPrompter->Messages(TPromptKind::Information),
             QStringList({"Нет найденных документов", "Нет найденных документов"}));
}

// A real error is no empty shift: no message, its code on the result panel.
void TstPeripheralPages::paperOutAtFirstDocument()
{
    const int session = MakeThreeReceipts();
    Device().Modify([](TEmuState &s) { s.receiptPaper = false; });
    auto *page = Page<TfmDBSession>();
    page->edtSessionNumber->setText(QString::number(session));
    FLog->Clear();
    Click(page, "btnDBPrintKL");
    QCOMPARE(Calls(), QStringList({"DBQueryDocumentsInSession -> 0", "DBPrintNextDocument -> 107"}));
    QVERIFY(Result().startsWith(QStringLiteral("(107) ")));
    QVERIFY(FPrompter->Messages(TPromptKind::Information).isEmpty());
}

void TstPeripheralPages::findDocumentShowsTextAndSign()
{
    QVERIFY(MakeThreeReceipts() > 0);
    const QList<TEmuFsDocument> archive = Device().FiscalStorage().archive;
    const TEmuFsDocument doc = archive.at(archive.size() - 2);
    auto *page = Page<TfmDB>();
    page->edtDocumentNumber->setText(QString::number(doc.number));
    FLog->Clear();
    Click(page, "btnDBFindDocument");
    QCOMPARE(Result(), kOk);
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
    Click(page, "btnDBFindDocumentDBPrintDocument");
    QCOMPARE(Result(), kOk);
    QVERIFY(page->Memo->toPlainText().isEmpty());
    QCOMPARE(page->edtFiscalSign->text(), QString::number(doc.fiscalSign));
    bool printed = false;
    for (const TEmuPaperLine &line : Device().Paper())
        printed = printed || line.text.contains(QStringLiteral("Молоко"));
    QVERIFY(printed);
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
    QCOMPARE(FLog->Lines(), QStringList());
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 2);
    QVERIFY(FPrompter->Messages(TPromptKind::Error).first().contains(QStringLiteral("1a")));
}

// The driver's file: a torn last line is not yet a document, other damage
// is a file error; keys are checked before any path is built.
void TstPeripheralPages::databaseFileChecks_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QByteArray>("append");
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<int>("result");
    QTest::newRow("found") << QString() << QByteArray() << false << 0;
    QTest::newRow("torn last line") << QString() << QByteArray("{\"number\":") << false << 0;
    QTest::newRow("damaged line") << QString() << QByteArray("garbage\n") << false << -3;
    QTest::newRow("serial with letters") << QStringLiteral("12a4") << QByteArray() << false << 51;
    QTest::newRow("serial with path") << QStringLiteral("../1") << QByteArray() << false << 51;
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
    const QString folder = emu::ReceiptDbFolder(*FEnv->World);
    const QString storage = emu::FsSerial(Device().State());
    QFile file(QDir(folder).filePath(storage + QStringLiteral(".jsonl")));
    QVERIFY(file.exists());
    if (!append.isEmpty()) {
        QVERIFY(file.open(QIODevice::Append));
        file.write(append);
        file.close();
    }
    TZentor driver;
    driver.setSerialNumber(serial);
    driver.setDBFilePath(missingFolder ? FEnv->Dir.filePath(QStringLiteral("none")) : QString());
    driver.setDocumentNumber(Device().FiscalStorage().archive.last().number);
    QCOMPARE(driver.DBFindDocument(), result);
    if (result == 0)
        QCOMPARE(driver.FiscalSignAsString(), QString::number(Device().FiscalStorage().archive.last().fiscalSign));
}

QTEST_MAIN(TstPeripheralPages)
#include "tst_peripheralpages.moc"

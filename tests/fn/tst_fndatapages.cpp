// "Данные" and "ОФД" driven offscreen in the main window against the
// emulated fiscal storage: the document list read by the worker, documents
// as TLV, text and paper, the operator's tickets and the extended report.

#include "BinUtils.h"
#include "DriverClock.h"
#include "EmuFiscalStorage.h"
#include "EmuTlv.h"
#include "FakeBackend.h"
#include "MainWindowKit.h"
#include "RecordingBackend.h"
#include "ScriptedPrompter.h"
#include "ShellTestKit.h"
#include "fmuFNData.h"
#include "fmuFNOFD.h"
#include "fmuSelectFNDocumentRange.h"
#include "untFNPages.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

namespace {

// Drives the data and operator pages of the main window, and the document range dialog, against
// the emulated fiscal storage. A worker thread reads the document list. Tests wait for Reading()
// to turn false, and a document-read hook with semaphores holds the worker at a chosen number so
// the test can watch its progress, stop it or close the window under it. Call order is checked by
// installing a recording factory and then calling FreeDriver, while fake backends script single
// device answers. kNow fixes the session clock, and the emulated operator's answers follow that
// clock.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
// The result text the page shows after a call that returns code 0.
const QString kOk = QStringLiteral("(0) Ошибок нет");
// The upper bound in milliseconds for every wait on the worker. QTRY waits return as soon as their
// condition holds, so this costs time only when a test fails.
constexpr int kWaitMs = 20000;

// An empty memo gives a list with one empty string, not an empty list.
QStringList Lines(const QPlainTextEdit *memo) { return memo->toPlainText().split(QLatin1Char('\n')); }

// Covers top-level items only, in view order.
QStringList Column(const QTreeWidget *view, int column)
{
    QStringList texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        texts.append(view->topLevelItem(i)->text(column));
    return texts;
}

// An empty result means every push button on the page is enabled.
QStringList PushButtonsDisabled(QWidget *page)
{
    QStringList names;
    for (QPushButton *button : page->findChildren<QPushButton *>())
        if (!button->isEnabled())
            names.append(button->objectName());
    return names;
}

TEmuTag StringTag(int number, const QString &value)
{
    TEmuTag tag;
    tag.number = number;
    tag.type = TagString;
    tag.value = value;
    return tag;
}

} // namespace

class TstFNDataPages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rangeDialogKeepsLastAboveFirst();
    void documentListing();
    void listingEndsEarly_data();
    void listingEndsEarly();
    void closingMidReadIsClean();
    void tlvSentComesBack_data();
    void tlvSentComesBack();
    void badInputSendsNothing_data();
    void badInputSendsNothing();
    void buttonCallOrder_data();
    void buttonCallOrder();
    void blocksOfOneAndTwoBytes();
    void hexFileSaved();
    void operatorConfirmsAsClockMoves();
    void extendedReport_data();
    void extendedReport();
    void extendedReportOfCashCore();
    void printAndSaveMemo();
    void notificationExchangeLines();

private:
    // Lists documents First..Last through the range dialog; waits for the end.
    void List(TfmFNData *page, int first, int last)
    {
        // The hook fills in the dialog and returns true, as if OK were pressed. It stays set until
        // cleanup.
        SetSelectFNDocumentRangeHook([first, last](TfmSelectFNDocumentRange &dialog) {
            dialog.udFirstDocumentNumber->setValue(first);
            dialog.udLastDocumentNumber->setValue(last);
            return true;
        });
        Click(page, "btnUpdateDocuments");
        // The click only starts the worker; this line waits until the listing is over.
        QTRY_VERIFY_WITH_TIMEOUT(!page->Reading(), kWaitMs);
    }
    // An open receipt with one item, through the driver as another page would.
    void OpenReceipt()
    {
        // Sets CheckType 1 with one item at a raw price of 1000000, through the same driver
        // wrapper another page would use.
        TDriverOperation op;
        op->setCheckType(1);
        op->setQuantity(1.0);
        op->setPrice(Currency::FromRaw(1000000));
        QCOMPARE(op->FNOperation(), 0);
    }
    int CloseReceipt()
    {
        TDriverOperation op;
        op->setSumm1(Currency::FromRaw(1000000));
        op->setTaxType(1);
        // Returns 0 when closing fails, and callers reject that with number > 0.
        if (op->FNCloseCheckEx() != 0)
            return 0;
        return op->DocumentNumber();
    }

    // The recorder installed by a test. It is released only after the session has ended.
    std::shared_ptr<TCallLog> FLog;
};

void TstFNDataPages::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RegisterFNPages();
}

void TstFNDataPages::init()
{
    StartSession(kNow);
}

void TstFNDataPages::cleanup()
{
    // Hooks are cleared first so that no lambda capturing a finished test's locals runs later. The
    // main window is destroyed before the session ends, and the recorder is released last.
    SetSelectFNDocumentRangeHook({});
    TfmFNData::SetDocumentReadHook({});
    SetServiceStateQuery({});
    FMain.reset();
    EndSession();
    FLog.reset();
}

// Both numbers stay within 1..N and the last never below the first,
// whichever is stepped or typed.
void TstFNDataPages::rangeDialogKeepsLastAboveFirst()
{
    // Built for 25 documents, the dialog starts at the full range 1 to 25.
    TfmSelectFNDocumentRange dialog(25);
    QCOMPARE(dialog.lblFNInfo->text(), QStringLiteral("В ФН доступно 25 документов"));
    QCOMPARE(dialog.udFirstDocumentNumber->value(), 1);
    QCOMPARE(dialog.udLastDocumentNumber->value(), 25);
    dialog.udLastDocumentNumber->setValue(7);
    dialog.udFirstDocumentNumber->setValue(7);
    // With both numbers at 7, stepping the first up or the last down would cross them, so each one
    // stays at 7.
    dialog.udFirstDocumentNumber->stepUp();
    QCOMPARE(dialog.udFirstDocumentNumber->value(), 7);
    dialog.udLastDocumentNumber->stepDown();
    QCOMPARE(dialog.udLastDocumentNumber->value(), 7);
    // Values outside 1..25 are clamped: 30 becomes 25 and 0 becomes 1.
    dialog.udLastDocumentNumber->setValue(30);
    QCOMPARE(dialog.udLastDocumentNumber->value(), 25);
    dialog.udFirstDocumentNumber->setValue(0);
    QCOMPARE(dialog.udFirstDocumentNumber->value(), 1);
    QVERIFY(dialog.btnOK->isDefault());

    // The numbers come back whichever button closes it.
    SetSelectFNDocumentRangeHook([](TfmSelectFNDocumentRange &d) {
        d.udFirstDocumentNumber->setValue(3);
        return false;
    });
    int first = 0, last = 9;
    // A hook that returns false is a cancel, so the call returns false. first still takes the 3
    // set in the dialog, and last keeps 9.
    QVERIFY(!QuerySelectFNDocumentRange(nullptr, first, last));
    QCOMPARE(first, 3);
    QCOMPARE(last, 9);
}

// The whole archive of the preset: every document with its type text, sum
// and fiscal sign as the search gives them; the first is selected and read.
void TstFNDataPages::documentListing()
{
    // The preset holds nine documents, as the dialog's text confirms.
    Device().ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    auto *page = Page<TfmFNData>();
    QString info;
    // The hook only records the dialog's text and accepts its default range of 1 to 9.
    SetSelectFNDocumentRangeHook([&info](TfmSelectFNDocumentRange &dialog) {
        info = dialog.lblFNInfo->text();
        return true;
    });
    Click(page, "btnUpdateDocuments");
    QTRY_VERIFY_WITH_TIMEOUT(!page->Reading(), kWaitMs);
    QCOMPARE(info, QStringLiteral("В ФН доступно 9 документов"));
    QCOMPARE(Column(page->lvDocuments, 0), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    QCOMPARE(Column(page->lvDocuments, 2),
             QStringList({"регистрация ФН", "откр. смены №1", "чек прихода", "чек возвр. прихода", "закр. смены №1",
                          "откр. смены №2", "чек прихода", "чек корр. прихода", "закр. смены №2"}));
    // Documents without a sum show a dash.
    QCOMPARE(Column(page->lvDocuments, 3),
             QStringList({"-", "-", "100.00", "50.50", "-", "-", "1234.56", "0.99", "-"}));
    const TEmuFsState fs = Device().FiscalStorage();
    QStringList signs;
    // Signs are taken from the emulator's archive in document order.
    for (const TEmuFsDocument &doc : fs.archive)
        signs.append(QString::number(doc.fiscalSign));
    QCOMPARE(Column(page->lvDocuments, 4), signs);
    QCOMPARE(page->lvDocuments->topLevelItem(1)->text(1),
             QDateTime::fromMSecsSinceEpoch(fs.archive[1].time).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    // Documents() counts from 0. Index 5 is document 6, which has no operator ticket; index 2 is
    // document 3, which has one.
    QCOMPARE(page->Documents()[5].HasOFDTicket, false);
    QCOMPARE(page->Documents()[2].HasOFDTicket, true);
    QVERIFY(page->lvDocuments->topLevelItem(0)->isSelected());
    QCOMPARE(page->edtDocumentNumber->text(), QStringLiteral("1"));
    // Selecting the first item reads it into the memo.
    QCOMPARE(Lines(page->Memo).first(), QStringLiteral("Отчет о регистрации"));
    QCOMPARE(page->btnUpdateDocuments->text(), QStringLiteral("Обновить список"));
    QCOMPARE(page->lblDocs->text(), QStringLiteral("Документы ФН:"));
    QCOMPARE(PushButtonsDisabled(page), QStringList());

    // Another item read as text when selected.
    page->lvDocuments->setCurrentItem(page->lvDocuments->topLevelItem(3));
    QCOMPARE(page->edtDocumentNumber->text(), QStringLiteral("4"));
    QVERIFY(page->Memo->toPlainText().contains(QStringLiteral("Признак расчета (1054): 2")));
}

// "Отмена" changes nothing; a first document that cannot be found ends with
// an empty list; a stop after three lists three. Each ends idle.
void TstFNDataPages::listingEndsEarly_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("cancel") << "cancel" << QStringList({"1", "2"});
    QTest::newRow("first document missing") << "missing" << QStringList();
    QTest::newRow("stopped after three") << "stop" << QStringList({"1", "2", "3"});
}

void TstFNDataPages::listingEndsEarly()
{
    QFETCH(QString, how);
    QFETCH(QStringList, listed);
    Device().ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    auto *page = Page<TfmFNData>();
    // A first listing of 1 and 2 gives the cancel row a list to keep.
    List(page, 1, 2);
    QCOMPARE(Column(page->lvDocuments, 0), QStringList({"1", "2"}));
    QSemaphore proceed;
    if (how == QLatin1String("cancel")) {
        SetSelectFNDocumentRangeHook([](TfmSelectFNDocumentRange &) { return false; });
        Click(page, "btnUpdateDocuments");
        QVERIFY(!page->Reading());
    } else if (how == QLatin1String("missing")) {
        // The scripted 8 answers the first FNFindDocument, so the listing ends at once with
        // nothing found.
        Device().ScriptResults(Method::FNFindDocument, {8});
        List(page, 1, 9);
    } else {
        // The worker blocks before document 3 until it is released or kWaitMs passes, which holds
        // the listing part way through.
        TfmFNData::SetDocumentReadHook([&proceed](quint32 number) {
            if (number == 3)
                proceed.tryAcquire(1, kWaitMs);
        });
        SetSelectFNDocumentRangeHook([](TfmSelectFNDocumentRange &) { return true; });
        Click(page, "btnUpdateDocuments");
        // While the worker is held, the label shows 3 of the 9 documents and the list button has
        // become the stop button.
        QTRY_COMPARE_WITH_TIMEOUT(page->lblDocs->text(), QStringLiteral("Чтение 3/9"), kWaitMs);
        QCOMPARE(page->btnUpdateDocuments->text(), QStringLiteral("Прервать"));
        QVERIFY(page->btnUpdateDocuments->isEnabled());
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("btnSendTLV"))->isEnabled());
        // Stop is pressed while the worker is still held, so once released it ends after document
        // 3.
        Click(page, "btnUpdateDocuments");
        proceed.release();
        QTRY_VERIFY_WITH_TIMEOUT(!page->Reading(), kWaitMs);
    }
    QCOMPARE(Column(page->lvDocuments, 0), listed);
    if (!listed.isEmpty())
        QVERIFY(page->lvDocuments->topLevelItem(0)->isSelected());
    QCOMPARE(page->btnUpdateDocuments->text(), QStringLiteral("Обновить список"));
    QCOMPARE(page->lblDocs->text(), QStringLiteral("Документы ФН:"));
    QCOMPARE(PushButtonsDisabled(page), QStringList());
}

// The window closes while the worker waits in the middle of the list: the
// page stops it and waits for it, and nothing reaches the destroyed page.
void TstFNDataPages::closingMidReadIsClean()
{
    Device().ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    auto *page = Page<TfmFNData>();
    QSemaphore reached, proceed;
    // The worker signals when it reaches document 2 and then waits only 200 ms, since nothing
    // releases it. The window is closed and destroyed during that wait.
    TfmFNData::SetDocumentReadHook([&](quint32 number) {
        if (number == 2) {
            reached.release();
            proceed.tryAcquire(1, 200);
        }
    });
    SetSelectFNDocumentRangeHook([](TfmSelectFNDocumentRange &) { return true; });
    Click(page, "btnUpdateDocuments");
    QVERIFY(reached.tryAcquire(1, kWaitMs));
    Main().close();
    FMain.reset();
    // Events the worker posted are delivered here, after the page is gone.
    QCoreApplication::processEvents();
    // The worker made no more than three searches, so it stopped shortly after document 2.
    QCOMPARE(Device().CallCount(Method::FNFindDocument) <= 3, true);
}

// A tag typed as hexadecimal TLV goes into the open receipt; after closing,
// it comes back in the document's TLV, in its text (with its number only
// while asked for) and on paper.
void TstFNDataPages::tlvSentComesBack_data()
{
    QTest::addColumn<QString>("typed");
    // Tag 1008 with a string value, encoded by the emulator and shown as hex.
    const QString hex = StrToHex(emu::EncodeTag(StringTag(1008, QStringLiteral("a@b.ru"))));
    QTest::newRow("upper case, blanks") << hex;
    QTest::newRow("lower case, no blanks") << hex.toLower().remove(QLatin1Char(' '));
    // A line break inserted after the first 12 characters.
    QTest::newRow("line breaks") << hex.left(12) + QStringLiteral("\n") + hex.mid(12);
}

void TstFNDataPages::tlvSentComesBack()
{
    QFETCH(QString, typed);
    Device().ApplyPreset(TEmuPreset::ShiftOpen);
    auto *page = Page<TfmFNData>();
    OpenReceipt();
    page->Memo->setPlainText(typed);
    // The tag is sent while the receipt is open, so it becomes part of that receipt.
    Click(page, "btnSendTLV");
    QCOMPARE(Result(), kOk);
    const int number = CloseReceipt();
    QVERIFY(number > 0);

    page->edtDocumentNumber->setText(QString::number(number));
    Click(page, "btnReadFiscalDocumentTLV");
    // The TLV read loops until the device answers code 8 for no more data, and that code remains
    // the result.
    QCOMPARE(Result(), QStringLiteral("(8) ФН: Нет запрошенных данных"));
    // Each block is followed by a blank, so the memo ends in one.
    QVERIFY(page->Memo->toPlainText().endsWith(QLatin1Char(' ')));
    const auto tags = emu::DecodeTags(HexToStr(page->Memo->toPlainText()));
    QVERIFY(tags.has_value());
    // The memo holds as many tags as the emulator builds for the last archived document, which is
    // the receipt just closed.
    QCOMPARE(tags->size(), int(emu::FsDocumentTags(Device().State(), Device().FiscalStorage().archive.last()).size()));
    bool found = false;
    for (const TEmuTag &tag : *tags)
        found = found || (tag.number == 1008 && tag.value.toString() == QLatin1String("a@b.ru"));
    QVERIFY(found);

    Click(page, "btnRequestFiscalDocumentTLV");
    // The length shown is the byte size of the tags encoded again and passed through hex and back.
    QCOMPARE(Lines(page->Memo), QStringList({"Тип документа: 3", QStringLiteral("Длина док-та: %1").arg(HexToStr(
                                                                        StrToHex(emu::EncodeTags(*tags))).size())}));

    // The tag number appears in the text only while the box is checked; the value appears either
    // way.
    for (bool numbers : {true, false}) {
        page->chbShowTag->setChecked(numbers);
        Click(page, "btnGetDocumentAsString");
        QCOMPARE(page->Memo->toPlainText().contains(QStringLiteral("покупателя (1008): a@b.ru")), numbers);
        QVERIFY(page->Memo->toPlainText().contains(QStringLiteral(": a@b.ru")));
    }
    Device().ClearPaper();
    // Printing shows the document in the memo without tag numbers and puts the value on paper.
    Click(page, "btnPrintDocument");
    QCOMPARE(Result(), kOk);
    QVERIFY(page->Memo->toPlainText().contains(QStringLiteral("покупателя: a@b.ru")));
    bool printed = false;
    for (const TEmuPaperLine &line : Device().Paper())
        printed = printed || line.text.contains(QStringLiteral("a@b.ru"));
    QVERIFY(printed);
}

// Hexadecimal text that does not parse whole and a document number that is
// not decimal end with an error before anything is sent.
void TstFNDataPages::badInputSendsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("number");
    QTest::newRow("bad pair in the TLV") << "btnSendTLV" << "F0 03 01 00 4G" << "1";
    QTest::newRow("bad pair, operation") << "btnSendTLVOperation" << "F0 03 zz" << "1";
    // 0x1, 1a, an empty string and a dash are all refused as document numbers.
    QTest::newRow("hexadecimal number") << "btnGetDocumentAsString" << "" << "0x1";
    QTest::newRow("letters in the number") << "btnReadFiscalDocumentTLV" << "" << "1a";
    QTest::newRow("empty number") << "btnRequestFiscalDocumentTLV" << "" << "";
    QTest::newRow("number, print") << "btnPrintDocument" << "" << "-";
}

void TstFNDataPages::badInputSendsNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, memo);
    QFETCH(QString, number);
    Device().ApplyPreset(TEmuPreset::ShiftOpen);
    OpenReceipt();
    auto *page = Page<TfmFNData>();
    // The recorder is installed after the receipt is open, and the driver is then freed, so only
    // what the button sends is recorded.
    FLog = InstallRecordingFactory();
    FreeDriver();
    page->Memo->setPlainText(memo);
    page->edtDocumentNumber->setText(number);
    Click(page, qPrintable(button));
    // No call at all reaches the device, and no tag is added to the receipt.
    QCOMPARE(FLog->Calls(), QStringList());
    QVERIFY(Device().DocumentTags().isEmpty());
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
    // The error shown is also the page's result text.
    QCOMPARE(Result(), FPrompter->Messages(TPromptKind::Error).first());
}

// What each button sends, in order.
void TstFNDataPages::buttonCallOrder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("sequence");
    QTest::newRow("read document") << "btnGetDocumentAsString"
                                   << QStringList({"set RequestDocumentType=0", "set ShowTagNumber=true",
                                                   "set DocumentNumber=3", "call FNGetDocumentAsString -> 0",
                                                   "get StringForPrinting"});
    QTest::newRow("print document") << "btnPrintDocument"
                                    << QStringList({"set RequestDocumentType=0", "set ShowTagNumber=true",
                                                    "set DocumentNumber=3", "call FNPrintDocument -> 0",
                                                    "get StringForPrinting"});
    // Read last asks for the status first and uses its document number, 9 for this preset, then
    // sends the same steps as read document.
    QTest::newRow("read last") << "btnReadLastDocument"
                               << QStringList({"call FNGetStatus -> 0", "get DocumentNumber",
                                               "set RequestDocumentType=0", "set ShowTagNumber=true",
                                               "set DocumentNumber=9", "call FNGetDocumentAsString -> 0",
                                               "get StringForPrinting"});
    QTest::newRow("print last") << "btnPrintLastDocument"
                                << QStringList({"call FNGetStatus -> 0", "get DocumentNumber",
                                                "set RequestDocumentType=0", "set ShowTagNumber=true",
                                                "set DocumentNumber=9", "call FNPrintDocument -> 0",
                                                "get StringForPrinting"});
    QTest::newRow("request TLV") << "btnRequestFiscalDocumentTLV"
                                 << QStringList({"set DocumentNumber=3", "call FNRequestFiscalDocumentTLV -> 0",
                                                 "get DocumentType", "get DataLength"});
}

void TstFNDataPages::buttonCallOrder()
{
    QFETCH(QString, button);
    QFETCH(QStringList, sequence);
    Device().ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    auto *page = Page<TfmFNData>();
    FLog = InstallRecordingFactory();
    FreeDriver();
    page->edtDocumentNumber->setText(QStringLiteral("3"));
    Click(page, qPrintable(button));
    QStringList lines;
    // Reads of the result and connection properties are dropped, which leaves only the steps the
    // button itself takes.
    for (const QString &line : FLog->Lines())
        if (!QRegularExpression(QStringLiteral("^get (Result|ECR|OperatorNumber|ConnectionType|ComNumber|BaudRate|"
                                               "IPAddress|TCPPort|ComputerName)"))
                 .match(line)
                 .hasMatch())
            lines.append(line);
    QCOMPARE(lines.join(QLatin1Char('\n')), sequence.join(QLatin1Char('\n')));
    QCOMPARE(Result(), kOk);
}

// A device that hands the document out in blocks of one and two bytes: the
// memo shows the three bytes, each block followed by one blank.
void TstFNDataPages::blocksOfOneAndTwoBytes()
{
    auto *page = Page<TfmFNData>();
    auto fake = std::make_shared<TFakeBackend>();
    // Two blocks, one byte and then two. The fake consumes this shared list across its calls.
    auto blocks = std::make_shared<QList<QByteArray>>(QList<QByteArray>{QByteArray("\x01", 1), QByteArray("\x02\x03", 2)});
    fake->On(Method::FNReadFiscalDocumentTLV, [blocks](TFakeBackend &self) {
        // Code 8 once the blocks are used up, which ends the read.
        if (blocks->isEmpty())
            return 8;
        self.Set(Prop::TLVData, BytesToString(blocks->takeFirst()));
        return 0;
    });
    SetZentorBackendFactory([fake] { return fake; });
    FLog = InstallRecordingFactory();
    FreeDriver();
    page->edtDocumentNumber->setText(QStringLiteral("5"));
    Click(page, "btnReadFiscalDocumentTLV");
    QCOMPARE(page->Memo->toPlainText(), QStringLiteral("01 02 03 "));
    QCOMPARE(FLog->Calls(), QStringList({"FNReadFiscalDocumentTLV -> 0", "FNReadFiscalDocumentTLV -> 0",
                                         "FNReadFiscalDocumentTLV -> 8"}));

    // A device that never says "no data" stops at the size limit.
    fake->On(Method::FNReadFiscalDocumentTLV, [](TFakeBackend &self) {
        self.Set(Prop::TLVData, BytesToString(QByteArray(1000, '\x55')));
        return 0;
    });
    FLog->Clear();
    Click(page, "btnReadFiscalDocumentTLV");
    // Every call returns 1000 bytes, so the read stops after MaxDocumentTLV / 1000 calls rounded
    // up; a limit of 2500 would allow 3.
    QCOMPARE(FLog->Calls().size(), (TfmFNData::MaxDocumentTLV + 999) / 1000);
    // A failure keeps the memo empty rather than the previous text.
    fake->Script(Method::FNGetDocumentAsString, {2});
    fake->Set(Prop::StringForPrinting, QStringLiteral("old text"));
    Click(page, "btnGetDocumentAsString");
    QCOMPARE(page->Memo->toPlainText(), QString());
}

// "Сохранить в файл..." proposes Doc<number>.hex and writes the memo in UTF-8.
void TstFNDataPages::hexFileSaved()
{
    auto *page = Page<TfmFNData>();
    page->edtDocumentNumber->setText(QStringLiteral("12"));
    page->Memo->setPlainText(QStringLiteral("01 02 03 \nтекст"));
    const QString file = FEnv->Dir.filePath(QStringLiteral("out.hex"));
    // The answer is the path the file is written to; the name the dialog proposed is recorded
    // separately.
    FPrompter->AnswerFile(file);
    Click(page, "btnSave");
    QCOMPARE(FPrompter->Records().last().text, QStringLiteral("Doc12.hex"));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // A newline is added after the memo's text.
    QCOMPARE(QString::fromUtf8(saved.readAll()), QStringLiteral("01 02 03 \nтекст\n"));
}

// The exchange status, the count and the ticket follow the operator as the
// clock moves; an unconfirmed document has no ticket.
void TstFNDataPages::operatorConfirmsAsClockMoves()
{
    Device().ApplyPreset(TEmuPreset::ShiftOpen);
    auto *page = Page<TfmFNOFD>();
    // Before the clock moves, the document is unconfirmed: status 3h, one message queued and no
    // ticket for document 2.
    Click(page, "btnGetInfoExchangeStatus");
    QStringList lines = Lines(page->Memo);
    QCOMPARE(lines.at(1), QStringLiteral(" Статус инф. обмена      : 3h"));
    QVERIFY(lines.contains(QStringLiteral(" Количество сообщений для ОФД: 1")));
    Click(page, "btnGetUnconfirmedDocCount");
    QCOMPARE(Lines(page->Memo), QStringList({" Кол-во неподтвержденных документов: 1"}));
    page->edtDocumentNumber->setText(QStringLiteral("2"));
    Click(page, "btnGetOFDTicketByDocNumber");
    QCOMPARE(Result(), QStringLiteral("(8) ФН: Нет запрошенных данных"));
    QCOMPARE(page->Memo->toPlainText(), QString());

    // Six seconds later the emulated operator has answered: status 1h and an empty queue.
    SetDriverClock([] { return kNow.addSecs(6); });
    Click(page, "btnGetInfoExchangeStatus");
    lines = Lines(page->Memo);
    QCOMPARE(lines.at(1), QStringLiteral(" Статус инф. обмена      : 1h"));
    QVERIFY(lines.contains(QStringLiteral(" Количество сообщений для ОФД: 0")));
    // With nothing queued, the date of the first document shows as 30.12.1899.
    QVERIFY(lines.contains(QStringLiteral(" Дата и время документа для ОФД первого в очереди: 30.12.1899")));
    Click(page, "btnGetUnconfirmedDocCount");
    QCOMPARE(Lines(page->Memo), QStringList({" Кол-во неподтвержденных документов: 0"}));
    Click(page, "btnGetOFDTicketByDocNumber");
    QCOMPARE(Result(), kOk);
    const TEmuFsDocument doc = Device().FiscalStorage().archive[1];
    const QStringList ticket = Lines(page->Memo);
    QCOMPARE(ticket.at(1), QStringLiteral("Квитанция"));
    // The ticket time is the document's own time plus 5 seconds.
    QCOMPARE(ticket.at(3), QStringLiteral(" Дата и время            : ")
                               + QDateTime::fromMSecsSinceEpoch(doc.time).addSecs(5).toString(
                                   QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    // The operator's sign is shown as the hex of what the emulator computes for the document.
    QCOMPARE(ticket.at(4), QStringLiteral(" Фискальный признак ОФД  : ") + StrToHex(emu::FsOperatorSign(doc)));
    QCOMPARE(ticket.at(5), QStringLiteral(" Номер ФД                : 2"));

    Device().ClearPaper();
    // The printout starts with the confirmation's title.
    Click(page, "btnPrintOperatorConfirm");
    QCOMPARE(Device().Paper().first().text, QStringLiteral("ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА"));
}

void TstFNDataPages::extendedReport_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("service");
    QTest::newRow("not installed") << false << false << "Служба не установлена";
    QTest::newRow("running") << true << true << "Служба запущена";
    QTest::newRow("stopped") << true << false << "Служба остановлена";
}

// The status block, the device's log with an operator's refusal, the
// operator and network settings and the state of the service.
void TstFNDataPages::extendedReport()
{
    QFETCH(bool, installed);
    QFETCH(bool, running);
    QFETCH(QString, service);
    Device().ApplyPreset(TEmuPreset::ShiftOpen);
    // Operator error 3 puts a refusal into the device's log.
    Device().SetOperatorError(3);
    Device().SetCell(18, 1, 12, QStringLiteral("7704211201"));
    Device().SetCell(19, 1, 1, QStringLiteral("ofd.example"));
    Device().SetCell(19, 1, 2, 21101LL);
    const qlonglong network[] = {1, 10, 192, 168, 1, 5};
    for (int i = 0; i < 6; ++i)
        Device().SetCell(16, 1, i + 1, network[i]);
    const qlonglong socks[] = {1, 10, 0, 0, 7, 1080};
    for (int i = 0; i < 6; ++i)
        Device().SetCell(16, 1, 19 + i, socks[i]);
    QStringList asked;
    // Records the service name asked for and answers with the row's state.
    SetServiceStateQuery([&](const QString &name) {
        asked.append(name);
        return TServiceState{installed, running};
    });
    // The clock is set 6 seconds on, which is the 14:07:15 of the expected log entry.
    SetDriverClock([] { return kNow.addSecs(6); });
    auto *page = Page<TfmFNOFD>();
    Click(page, "btnGetInfoExchangeStatusEx");
    QCOMPARE(Result(), kOk);
    // Memo updates are enabled again once the report is built.
    QVERIFY(page->Memo->updatesEnabled());
    const QStringList lines = Lines(page->Memo);
    const qsizetype log = lines.indexOf(QStringLiteral(" Лог обмена с ОФД"));
    QVERIFY(log > 0);
    // mid(log + 2) skips the header and the line after it.
    QCOMPARE(lines.mid(log + 2),
             QStringList({" Код ответа ОФД: 3, Неверный номер ФД",
                          " 05.03.26 14:07:15 ФД 2: ОФД ответил ошибкой 3",
                          " ----------------------------------------", " Параметры обмена с ОФД",
                          " ----------------------------------------", " ИНН ОФД    : 7704211201",
                          " Сервер ОФД : ofd.example", " Порт ОФД   : 21101", "", " IP KKT     : Статический",
                          " IP ККТ     : 192.168.1.5", "", " Socks5 клиент: Включен", " IP Socks5  : 10.0.0.7",
                          " Порт Socks5: 1080", "", " Pelvane    : " + service}));
    // The service is asked about once, by that name.
    QCOMPARE(asked, QStringList({"Pelvane"}));
    QVERIFY(lines.contains(QStringLiteral(" Количество сообщений для ОФД: 1")));
}

// The cash-core model ends the report after the status block.
void TstFNDataPages::extendedReportOfCashCore()
{
    Device().SetModel(TEmuModel::CashCore);
    Device().ApplyPreset(TEmuPreset::Registered);
    auto *page = Page<TfmFNOFD>();
    Click(page, "btnGetInfoExchangeStatusEx");
    QCOMPARE(Result(), kOk);
    const QStringList lines = Lines(page->Memo);
    QVERIFY2(lines.last().startsWith(QStringLiteral(" Дата и время документа для ОФД первого в очереди")),
             qPrintable(lines.join(QLatin1Char('\n'))));
    // No log section follows for this model.
    QVERIFY(!page->Memo->toPlainText().contains(QStringLiteral("Лог обмена")));
}

// "Печать" prints the memo in font 5 and finishes the document; "Сохранить..."
// writes it so that it reads back equal.
void TstFNDataPages::printAndSaveMemo()
{
    Device().ApplyPreset(TEmuPreset::Registered);
    auto *page = Page<TfmFNOFD>();
    Click(page, "btnGetInfoExchangeStatus");
    const QString text = page->Memo->toPlainText();
    Device().ClearPaper();
    // The recorder is installed and the driver freed after the report is read, so only the print
    // is logged.
    FLog = InstallRecordingFactory();
    FreeDriver();
    Click(page, "btnPrint");
    QCOMPARE(Result(), kOk);
    const QStringList calls = FLog->Calls();
    QCOMPARE(calls.last(), QStringLiteral("FinishDocument -> 0"));
    QVERIFY(calls.contains(QStringLiteral("PrintStringWithFont -> 0")));
    QStringList printed;
    // The memo in font 5; the document's end then prints the cliche of the
    // next one in the device's own font before the cut.
    for (const TEmuPaperItem &item : Device().PaperItems())
        if (item.kind == TEmuPaperKind::Text && item.font == 5)
            printed.append(item.text.trimmed());
    QVERIFY(printed.contains(QStringLiteral("Количество сообщений для ОФД: 0")));
    // Exactly one cut, at the end of the document.
    QCOMPARE(Device().Cuts().size(), 1);

    const QString file = FEnv->Dir.filePath(QStringLiteral("ofd"));
    FPrompter->AnswerFile(file);
    Click(page, "btnSave");
    // .txt is appended to the name given in the answer, and a final newline is added.
    QFile saved(file + QStringLiteral(".txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), text + QLatin1Char('\n'));
}

// The notification exchange lines are those of "КТ 2"; an unknown state is
// named.
void TstFNDataPages::notificationExchangeLines()
{
    auto *page = Page<TfmFNOFD>();
    auto fake = std::make_shared<TFakeBackend>();
    // State 7 has no name, so its line says the value is unknown; free memory 3 is shown as 3%.
    fake->On(Method::FNGetKMServerExchangeStatus, [](TFakeBackend &self) {
        self.Set(Prop::MessageState, 7);
        self.Set(Prop::MessageCount, 2);
        self.Set(Prop::MessageNumber, 11);
        self.Set(Prop::FreeMemorySize, 3);
        return 0;
    });
    SetZentorBackendFactory([fake] { return fake; });
    FreeDriver();
    Click(page, "btnGetKMServerExchangeStatus");
    QCOMPARE(Lines(page->Memo),
             QStringList({"Состояние передачи уведомлений   : 7, неизвестное значение",
                          "Количество уведомлений в очереди : 2", "Номер текущего уведомления       : 11",
                          "Дата и время текущего уведомления: на все уведомления получена квитанция",
                          "Заполн. обл. хранения уведомлений  : 3%"}));
}

QTEST_MAIN(TstFNDataPages)
#include "tst_fndatapages.moc"

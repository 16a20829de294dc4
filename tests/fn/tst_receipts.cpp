// Receipts with fiscal-storage tags driven through the pages offscreen
// against the emulated fiscal storage: what the pages send, and what the
// storage keeps of it.

#include "DriverClock.h"
#include "EmuFiscalStorage.h"
#include "EmuTlv.h"
#include "RecordingBackend.h"
#include "ScriptedPrompter.h"
#include "MainWindowKit.h"
#include "ShellTestKit.h"
#include "fmuExPayments.h"
#include "fmuFNAgent.h"
#include "fmuFNCheckAttributes.h"
#include "fmuFNOperation.h"
#include "fmuFNOperation2.h"
#include "fmuFNTag.h"
#include "fmuMain.h"
#include "fmuTabbedPage.h"
#include "untFNPages.h"
#include "untControlParams.h"
#include "untRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The session time for every test.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
// The result text the pages show after a call that returned 0.
const QString kOk = QStringLiteral("(0) Ошибок нет");

// A tag as text: "number=value" for a value, "number{child;child}" for a structure.
QString TagText(const TEmuTag &tag)
{
    // A structure prints its children recursively inside braces, separated by ";". The item
    // industry row below shows how a tag list prints without any wrapper.
    if (tag.type == TagSTLV) {
        QStringList children;
        for (const TEmuTag &child : tag.children)
            children.append(TagText(child));
        return QString::number(tag.number) + QLatin1Char('{') + children.join(QLatin1Char(';')) + QLatin1Char('}');
    }
    // A time prints as its day count with five decimals, as in "46085.58831". Any other value uses
    // the `QVariant`'s `toString`.
    const QString value = tag.type == TagTime ? QString::number(tag.value.value<TDateTime>().days, 'f', 5)
                                              : tag.value.toString();
    return QString::number(tag.number) + QLatin1Char('=') + value;
}

} // namespace

class TstReceipts : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saleWithTwoItemsTagsAndTwoPayments();
    void returnOfSale();
    void correctionReceiptFfd105();
    void agentReceipt();
    void unregisteredTaxSystemRefused();
    void stlvDecodesBackToTagsSent_data();
    void stlvDecodesBackToTagsSent();
    void tagPageValues_data();
    void tagPageValues();
    void agentFieldsUnused();
    void itemControlsFollowTheirBoxes();
    void exPaymentsBadStoredValueLoadsAsZero();

private:
    // Sets and calls of the log, without reads.
    QStringList Sequence() const
    {
        QStringList lines;
        for (const QString &line : FLog->Lines())
            if (!line.startsWith(QLatin1String("get ")))
                lines.append(line);
        return lines;
    }
    // One item on the receipt page.
    void AddItem(TfmFNOperation *page, const QString &name, const QString &price, const QString &quantity)
    {
        page->edtName->setText(name);
        page->edtPrice->setText(price);
        page->edtQuantity->setText(quantity);
        Click(page, "btnFNOperation");
        QCOMPARE(Result(), kOk);
    }
    // The closed receipt is the storage's last document and waits for the operator.
    void CheckArchived(int type, int operation, qlonglong kopecks)
    {
        // Looks only at the last archived document, so the caller must have closed the receipt
        // just before.
        const TEmuState s = Device().State();
        const TEmuFsDocument &doc = s.fs.archive.last();
        QCOMPARE(doc.type, type);
        QCOMPARE(doc.data.value("OperationType").toInt(), operation);
        QCOMPARE(doc.data.value("Summ1").toLongLong(), kopecks);
        QVERIFY(emu::FsUnconfirmed(s).contains(&doc));
    }

    // The dialog of extra payments used by the fiscal storage pages. It is created anew in every
    // `init`.
    std::unique_ptr<TfmExPayments> FExPayments;
    std::shared_ptr<TCallLog> FLog;
};

void TstReceipts::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RegisterFNPages();
}

void TstReceipts::init()
{
    StartSession(kNow);
    FLog = InstallRecordingFactory();
    // The storage is registered but has no open shift, so the first closing opens one on its own.
    Device().ApplyPreset(TEmuPreset::Registered);
    // Documents stay unconfirmed, so `FsUnconfirmed` can see them.
    Device().SetOperatorExchangeSuspended(true);
    FExPayments = std::make_unique<TfmExPayments>();
}

void TstReceipts::cleanup()
{
    FMain.reset();
    FExPayments.reset();
    EndSession();
    FLog.reset();
}

// Two items, a tag of the receipt, cash and cashless payment: the shift opens
// by itself, the receipt is archived with its tags, waits for the operator,
// adds to the non-resettable sale total and is printed.
void TstReceipts::saleWithTwoItemsTagsAndTwoPayments()
{
    auto *page = Page<TfmFNOperation>();
    const int documentsBefore = int(Device().FiscalStorage().archive.size());
    // 45,50 x 2 = 91.00.
    AddItem(page, QStringLiteral("Хлеб"), QStringLiteral("45,50"), QStringLiteral("2"));
    // "1 00" is 100 with a group space. Times 1,5 that is 150.00, so the receipt totals 241.00.
    AddItem(page, QStringLiteral("Молоко"), QStringLiteral("1 00"), QStringLiteral("1,5"));

    auto *tags = Page<TfmFNTag>();
    tags->edtTagNumber->setText(QStringLiteral("1008"));
    tags->cbTagType->setCurrentIndex(7);
    tags->edtTagValueStr->setText(QStringLiteral("buyer@example.test"));
    // Sent while the receipt is open, the tag is kept as the receipt's first tag.
    Click(tags, "btnSendTag");
    QCOMPARE(Result(), kOk);

    page = Page<TfmFNOperation>();
    page->edtSumm1->setText(QStringLiteral("200"));
    page->edtSumm2->setText(QStringLiteral("50"));
    // Cleared so that the list below holds only the closing.
    FLog->Clear();
    Click(page, "btnFNCloseCheckEx");
    QCOMPARE(Result(), kOk);
    // The closing sets all sixteen sums and ten tax values, even the ones left empty.
    QStringList expected = {"set Summ1=200.0000", "set Summ2=50.0000"};
    for (int i = 3; i <= 13; ++i)
        expected << QStringLiteral("set Summ%1=0.0000").arg(i);
    expected << "set Summ14=0.0000" << "set Summ15=0.0000" << "set Summ16=0.0000";
    for (int i = 1; i <= 10; ++i)
        expected << QStringLiteral("set TaxValue%1=0.0000").arg(i);
    expected << "set AddTaxesEnabled=false" << "set RoundingSumm=0" << "set TaxType=1"
             << "set StringForPrinting=\"Строка для печати\"" << "call FNCloseCheckEx -> 0";
    QCOMPARE(Sequence(), expected);

    const TEmuFsState fs = Device().FiscalStorage();
    QCOMPARE(int(fs.archive.size()), documentsBefore + 2);      // shift opening and the receipt
    // The document archived just before the receipt is of type 2, the automatic shift opening.
    QCOMPARE(fs.archive[documentsBefore].type, 2);
    // 250 paid against 241.00, with the total archived in kopecks.
    CheckArchived(3, 1, 24100);
    QCOMPARE(TagText(fs.archive.last().tags.first()), QStringLiteral("1008=buyer@example.test"));
    const QStringList memo = page->memResult->toPlainText().split(QLatin1Char('\n'));
    // The memo holds three lines: the change, the document number and the fiscal sign.
    QCOMPARE(memo.size(), 3);
    // 250 − 241 leaves 9 in change. Only the start of the line is fixed.
    QVERIFY2(memo[0].startsWith(QStringLiteral("Сдача: 9")), qPrintable(memo[0]));
    QCOMPARE(memo[1], QStringLiteral("№ ФД : %1").arg(fs.archive.last().number));
    QCOMPARE(memo[2], QStringLiteral("ФП   : %1").arg(fs.archive.last().fiscalSign));
    bool printed = false;
    // The paper must hold a line that is exactly the second item's name.
    for (const TEmuPaperLine &line : Device().Paper())
        printed = printed || line.text == QStringLiteral("Молоко");
    QVERIFY(printed);

    // The first non-clearable sum shows the 241 of this receipt.
    Click(page, "btnFNGetNonClearableSumm");
    QVERIFY2(page->memResult->toPlainText().startsWith(QStringLiteral("Сумма 1: 241")),
             qPrintable(page->memResult->toPlainText()));
}

// "Возврат прихода" opens with CheckType 2 and its items carry 2 as well;
// the return adds to the second non-resettable total.
void TstReceipts::returnOfSale()
{
    auto *page = Page<TfmFNOperation>();
    // The second item in the list is the sale return.
    page->cbCheckType->setCurrentIndex(1);
    FLog->Clear();
    Click(page, "btnOpenCheck");
    // Opening the receipt sends only the type and the call.
    QCOMPARE(Sequence(), QStringList({"set CheckType=2", "call OpenCheck -> 0"}));
    AddItem(page, QStringLiteral("Возврат"), QStringLiteral("10"), QStringLiteral("3"));
    page->edtSumm1->setText(QStringLiteral("30"));
    Click(page, "btnFNCloseCheckEx");
    QCOMPARE(Result(), kOk);
    // A return, with 10 x 3 = 30.00 archived.
    CheckArchived(3, 2, 3000);
    // 30.00 in raw units in the second non-clearable total.
    QCOMPARE(Device().State().nonClearable[1], 300000LL);

    // "Расход" opens with 1 but the item sequence sends 3.
    page->cbCheckType->setCurrentIndex(2);
    FLog->Clear();
    Click(page, "btnOpenCheck");
    Click(page, "btnFNOperation");
    const QStringList sequence = Sequence();
    QCOMPARE(sequence.first(), QStringLiteral("set CheckType=1"));
    QVERIFY(sequence.contains(QStringLiteral("set CheckType=3")));
    // Cancels the open receipt, so no receipt type is left afterwards.
    Click(page, "btnSysAdminCancelCheck");
    QCOMPARE(Device().State().receiptType, 0);
}

// The FFD 1.05 correction with its basis: the tags, then the receipt in one call.
void TstReceipts::correctionReceiptFfd105()
{
    auto *page = Page<TfmFNOperation2>();
    page->SummEdit(1)->setText(QStringLiteral("150"));
    page->SummEdit(2)->setText(QStringLiteral("100"));
    page->SummEdit(3)->setText(QStringLiteral("50"));
    // The basis's document number is sent as tag 1179, and the date below as tag 1178.
    page->edtDocNumber->setText(QStringLiteral("77"));
    page->dtpDate->setDate(QDate(2026, 3, 1));
    FLog->Clear();
    Click(page, "btnBuildCorrectionReceiptBasis");
    QCOMPARE(Result(), kOk);
    QStringList expected = {"call FNBeginCorrectionReceipt -> 0",
                            "set TagNumber=1179", "set TagType=7", "set TagValueStr=\"77\"", "call FNSendTag -> 0",
                            "set TagNumber=1178", "set TagType=6", "set TagValueDateTime=TDateTime(46082)",
                            "call FNSendTag -> 0",
                            "set Summ1=150.0000", "set Summ2=100.0000", "set Summ3=50.0000"};
    // Sums 13 to 16 are not part of this sequence.
    for (int summ : {4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20})
        expected << QStringLiteral("set Summ%1=0.0000").arg(summ);
    expected << "set AddTaxesEnabled=false" << "set CorrectionType=0" << "set CalculationSign=1"
             << "set TaxType=1" << "call FNBuildCorrectionReceipt2 -> 0";
    QCOMPARE(Sequence(), expected);
    // A correction receipt archived with the 150.00 of sum 1.
    CheckArchived(31, 1, 15000);
    const TEmuFsDocument doc = Device().FiscalStorage().archive.last();
    // The basis tag sent first is also the document's first tag.
    QCOMPARE(TagText(doc.tags[0]), QStringLiteral("1179=77"));
    QCOMPARE(page->Memo->toPlainText().split(QLatin1Char('\n')),
             QStringList({" Номер чека              : 1", " Номер ФД                : " + QString::number(doc.number),
                          " Фискальный признак      : " + QString::number(doc.fiscalSign)}));
}

// The item with agent data: the item, then the agent page's four routines.
void TstReceipts::agentReceipt()
{
    auto *agent = Page<TfmFNAgent>();
    // Only box 6 is set, and tag 1222 carries 64 below, which is 2 to the power of 6.
    agent->chkAgentSign[6]->setChecked(true);
    // Only the fields of tags 1073 and 1026 are used.
    for (const TfmFNAgent::TAgentField &field : agent->AgentFields)
        field.use->setChecked(field.tag == 1073 || field.tag == 1026);
    // The two comma-separated phones become two 1073 tags in one structure.
    agent->AgentFields[2].edit->setText(QStringLiteral("+79001112233, +79004445566"));
    agent->AgentFields[4].edit->setText(QStringLiteral("Оператор"));
    // Sent on its own as 1226, while 1171 and 1225 make up the 1224 structure.
    agent->FieldSupplierINN.edit->setText(QStringLiteral("500100732259"));
    agent->Field1171.edit->setText(QStringLiteral("+79007778899"));
    agent->Field1225.edit->setText(QStringLiteral("Поставщик"));

    auto *page = Page<TfmFNOperation>();
    FLog->Clear();
    Click(page, "btnFNOperationAgent");
    QCOMPARE(Result(), kOk);
    // Keeps only the calls and the tag numbers, so the list shows the order of the routines.
    QStringList calls;
    for (const QString &line : Sequence())
        if (line.startsWith(QLatin1String("call ")) || line.startsWith(QLatin1String("set TagNumber")))
            calls.append(line);
    QCOMPARE(calls, QStringList({"call FNOperation -> 0",
                                 "set TagNumber=1222", "call FNSendTagOperation -> 0",
                                 "set TagNumber=1223", "call FNBeginSTLVTag -> 0",
                                 "set TagNumber=1073", "call FNAddTag -> 0",
                                 "set TagNumber=1073", "call FNAddTag -> 0",
                                 "set TagNumber=1026", "call FNAddTag -> 0",
                                 "set TagNumber=1223", "call FNSendSTLVTagOperation -> 0",
                                 "set TagNumber=1226", "call FNSendTagOperation -> 0",
                                 "set TagNumber=1224", "call FNBeginSTLVTag -> 0",
                                 "set TagNumber=1171", "call FNAddTag -> 0",
                                 "set TagNumber=1225", "call FNAddTag -> 0",
                                 "set TagNumber=1224", "call FNSendSTLVTagOperation -> 0"}));
    page->edtSumm1->setText(QStringLiteral("100"));
    Click(page, "btnFNCloseCheckEx");
    QCOMPARE(Result(), kOk);
    CheckArchived(3, 1, 10000);
    QStringList tags;
    for (const TEmuTag &tag : Device().FiscalStorage().archive.last().tags)
        tags.append(TagText(tag));
    // The document keeps each tag and structure as it was sent with the item.
    QCOMPARE(tags, QStringList({"1222=64", "1223{1073=+79001112233;1073=+79004445566;1026=Оператор}",
                                "1226=500100732259", "1224{1171=+79007778899;1225=Поставщик}"}));
}

// A tax system the storage was not registered with: no document, no lines.
void TstReceipts::unregisteredTaxSystemRefused()
{
    auto *page = Page<TfmFNOperation>();
    AddItem(page, QStringLiteral("Товар"), QStringLiteral("100"), QStringLiteral("1"));
    const int documents = int(Device().FiscalStorage().archive.size());
    page->edtSumm1->setText(QStringLiteral("100"));
    page->cbTaxSystem->setCurrentIndex(1);       // "УСНД"
    Click(page, "btnFNCloseCheckEx");
    // The storage refuses the closing with 9.
    QCOMPARE(Result(), QStringLiteral("(9) ФН: Некорректное значение параметров команды"));
    QCOMPARE(int(Device().FiscalStorage().archive.size()), documents);
    // The memo stays empty and the item is still on the open receipt.
    QVERIFY(page->memResult->toPlainText().isEmpty());
    QCOMPARE(Device().State().receiptItems.size(), 1);
}

// Each structure the pages build reaches the document as its tags, and its
// TLV decodes back to them.
void TstReceipts::stlvDecodesBackToTagsSent_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    // The birthday goes as text, not as a time value.
    QTest::newRow("customer data") << "btnSendCustomerData"
                                   << "1256{1227=Иванов И.И.;1228=500100732259;1243=02.01.1990;1244=643;"
                                      "1245=21;1246=4500 123456;1254=Москва}";
    // The half second set on the time does not reach the decoded value: 14:07:10 is 50830/86400 =
    // 0.58831 of a day, while 14:07:10.5 would print as 0.58832.
    QTest::newRow("operational attribute") << "btnSendOperationAttribute"
                                           << "1270{1271=7;1272=данные;1273=46085.58831}";
    QTest::newRow("receipt industry attribute") << "btnSendCheckIndustry"
                                                << "1261{1262=001;1263=03.03.2026;1264=12/3;1265=значение}";
    QTest::newRow("item industry attribute, no structure") << "btnSendItemIndustry"
                                                           << "1262=001;1263=03.03.2026;1264=12/3;1265=значение";
    // 10,5 is read with the decimal comma and sent as 1050, that is 10.50 in kopecks.
    QTest::newRow("cashless payment, decimal comma") << "btnSendCashless"
                                                     << "1235{1082=1050;1236=1;1237=ID-1;1238=подробно}";
}

void TstReceipts::stlvDecodesBackToTagsSent()
{
    QFETCH(QString, button);
    QFETCH(QString, expected);
    // The item comes first so that a receipt is open to take the tags.
    AddItem(Page<TfmFNOperation>(), QStringLiteral("Товар"), QStringLiteral("1"), QStringLiteral("1"));
    auto *page = Page<TfmFNCheckAttributes>();
    page->edtCustomer->setText(QStringLiteral("Иванов И.И."));
    page->edtCustomerINN->setText(QStringLiteral("500100732259"));
    page->dtCustomerBirthday->setDate(QDate(1990, 1, 2));
    page->edtCustomerDocumentData->setText(QStringLiteral("4500 123456"));
    page->edtCustomerAddress->setText(QStringLiteral("Москва"));
    page->edtOperationID->setText(QStringLiteral("7"));
    page->edtOperationData->setText(QStringLiteral("данные"));
    page->dtOperationDate->setDate(QDate(2026, 3, 4));
    page->dtOperationTime->setTime(QTime(14, 7, 10, 500));
    page->dtIndustryDocDate->setDate(QDate(2026, 3, 3));
    page->edtIndustryDocNumber->setText(QStringLiteral("12/3"));
    page->edtIndustryReqValue->setText(QStringLiteral("значение"));
    page->edtCashlessSumm->setText(QStringLiteral("10,5"));
    page->edtCashlessPaymentSign->setText(QStringLiteral("1"));
    page->edtCashlessID->setText(QStringLiteral("ID-1"));
    page->edtCashlessDet->setText(QStringLiteral("подробно"));
    Click(page, button.toLatin1().constData());
    QCOMPARE(Result(), kOk);

    // The tags sent so far for the open document.
    const QList<TEmuTag> sent = Device().DocumentTags();
    // Encoded to TLV and decoded back. An empty optional would mean the bytes did not decode.
    const std::optional<QList<TEmuTag>> decoded = emu::DecodeTags(emu::EncodeTags(sent));
    QVERIFY(decoded);
    QStringList texts;
    for (const TEmuTag &tag : *decoded)
        texts.append(TagText(tag));
    QCOMPARE(texts.join(QLatin1Char(';')), expected);
}

// The tag page sends only the value of the selected type.
void TstReceipts::tagPageValues_data()
{
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QStringList>("expected");
    // For a byte, only `TagValueInt` is sent. The binary and length fields are ignored.
    QTest::newRow("byte") << 0 << "0" << "0" << QStringList({"set TagValueInt=5"});
    // 258 is 1 x 256 + 2, so in two bytes with the low byte first it becomes the characters 2 and
    // 1.
    QTest::newRow("VLN 258 in two bytes") << 3 << "258" << "2"
                                         << QStringList({QStringLiteral("set TagValueBin=\"") + QChar(2) + QChar(1) + QLatin1Char('"'),
                                                       "set TagValueLength=2"});
    // A length of 9 gives an empty binary value, but the length is still sent.
    QTest::newRow("VLN with length 9: empty value") << 3 << "258" << "9"
                                                   << QStringList({"set TagValueBin=\"\"", "set TagValueLength=9"});
    // A structure sends nothing between its type and the call.
    QTest::newRow("STLV: number and type only") << 8 << "0" << "0" << QStringList();
}

void TstReceipts::tagPageValues()
{
    QFETCH(int, typeIndex);
    QFETCH(QString, bin);
    QFETCH(QString, length);
    QFETCH(QStringList, expected);
    auto *page = Page<TfmFNTag>();
    page->edtTagNumber->setText(QStringLiteral("5000"));
    page->cbTagType->setCurrentIndex(typeIndex);
    page->edtTagValueInt->setText(QStringLiteral("5"));
    page->edtTagValueBin->setText(bin);
    page->edtTagValueLength->setText(length);
    FLog->Clear();
    Click(page, "btnSendTag");
    QStringList sequence = Sequence();
    // At least the number, the type and the call must be present.
    QVERIFY(sequence.size() >= 3);
    QCOMPARE(sequence.takeFirst(), QStringLiteral("set TagNumber=5000"));
    sequence.removeFirst();                                    // TagType
    sequence.removeLast();                                     // the call
    QCOMPARE(sequence, expected);
}

// With every "use" box clear nothing is sent in either mode; in document mode
// the supplier data is the phone only.
void TstReceipts::agentFieldsUnused()
{
    AddItem(Page<TfmFNOperation>(), QStringLiteral("Товар"), QStringLiteral("1"), QStringLiteral("1"));
    auto *agent = Page<TfmFNAgent>();
    // Every "use" box is cleared, so neither mode has a field to send.
    for (const TfmFNAgent::TAgentField &field : agent->AgentFields)
        field.use->setChecked(false);
    FLog->Clear();
    Click(agent, "btnSendAgentData");
    // The second click sends in document mode. The sequence holds nothing from either click.
    agent->rbDocument->click();
    Click(agent, "btnSendAgentData");
    QCOMPARE(Sequence(), QStringList());
    // In document mode the supplier's INN field is disabled.
    QVERIFY(!agent->FieldSupplierINN.edit->isEnabled());
    agent->Field1171.edit->setText(QStringLiteral("+7900"));
    // Only the phone goes, as a string tag sent on its own.
    Click(agent, "btnSendSupplierData");
    QCOMPARE(Sequence(), QStringList({"set TagNumber=1171", "set TagType=7", "set TagValueStr=\"+7900\"",
                                      "call FNSendTag -> 0"}));
}

void TstReceipts::itemControlsFollowTheirBoxes()
{
    auto *page = Page<TfmFNOperation>();
    // The item of the list whose data is 31 enables the product status box.
    page->cbPaymentItemSign->setCurrentIndex(page->cbPaymentItemSign->findData(31));
    QVERIFY(page->cbProductAssignedStatus->isEnabled());
    page->cbProductAssignedStatus->setCurrentIndex(2);
    FLog->Clear();
    Click(page, "btnFNOperation");
    QVERIFY(Sequence().contains(QStringLiteral("set ProductAssignedStatus=2")));
    // With the box disabled, the page sends 0 even though index 2 is still selected.
    page->cbPaymentItemSign->setCurrentIndex(0);
    QVERIFY(!page->cbProductAssignedStatus->isEnabled());
    FLog->Clear();
    Click(page, "btnFNOperation");
    QVERIFY(Sequence().contains(QStringLiteral("set ProductAssignedStatus=0")));

    // Divisional quantity disables the quantity field and enables the numerator. The quantity
    // field's text is still sent below.
    page->chkDivisionalQuantity->click();
    QVERIFY(!page->edtQuantity->isEnabled());
    QVERIFY(page->edtNumerator->isEnabled());
    page->edtQuantity->setText(QStringLiteral("2,5"));
    FLog->Clear();
    Click(page, "btnFNOperation");
    QVERIFY(Sequence().contains(QStringLiteral("set Quantity=2.5")));
}

// A stored extra payment that does not parse loads as 0 and the dialog
// still comes up.
void TstReceipts::exPaymentsBadStoredValueLoadsAsZero()
{
    FExPayments->edtSumm[0]->setText(QStringLiteral("abc"));
    FExPayments->edtSumm[1]->setText(QStringLiteral("12,5"));
    // The dialog stores its texts when destroyed, and the new one loads them.
    FExPayments.reset();                 // saves the values
    FExPayments = std::make_unique<TfmExPayments>();
    QCOMPARE(FExPayments->edtSumm[0]->text(), QStringLiteral("0"));
    QCOMPARE(FExPayments->Summs().value(0).raw, 0LL);
    // 12,5 is 125000 raw.
    QCOMPARE(FExPayments->Summs().value(1).raw, 125000LL);
}

// The pages are widgets, so the test needs a full application.
QTEST_MAIN(TstReceipts)
#include "tst_receipts.moc"

// The page of the older receipt commands driven offscreen through its real
// buttons against the emulated register: what it sends, what it shows, and
// what the device made of it; the dialog of the payment sums 5 to 16.

#include "EmuFiscalStorage.h"
#include "EmuRegisters.h"
#include "MainWindowKit.h"
#include "RecordingBackend.h"
#include "ShellTestKit.h"
#include "fmuExPayments2.h"
#include "fmuReceipt.h"
#include "untReceiptPages.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The session time for every test.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
// The result text the page shows after a call that returned 0.
const QString kOk = QStringLiteral("(0) Ошибок нет");

// Returns true when any paper line contains the text anywhere in it.
bool Printed(const TEmuDevice &device, const QString &text)
{
    for (const TEmuPaperLine &line : device.Paper())
        if (line.text.contains(text))
            return true;
    return false;
}

} // namespace

// Inherits privately from `TMainWindowTest` for the session, the pages, the clicks, the result
// text and the device that the tests use.
class TstReceiptPage : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saleWithDiscountAndTwoPayments();
    void returnStornoAndCharge();
    void failedClosingClearsChange();
    void closingWithControlTapeCode_data();
    void closingWithControlTapeCode();
    void cancelResetsFirstStringEvenWhenItFails();
    void copyAndBeep();
    void badInputStopsBeforeTheDriver_data();
    void badInputStopsBeforeTheDriver();
    void extraPaymentsReachTheClosing();
    void captionsFollowTheDevice();
    void dropDownAsWideAsItsLongestItem();

private:
    // The log's sets and calls in order, without the property reads, so the expected lists do not
    // depend on what the page reads back.
    QStringList Sequence() const
    {
        QStringList lines;
        for (const QString &line : FLog->Lines())
            if (!line.startsWith(QLatin1String("get ")))
                lines.append(line);
        return lines;
    }
    // Calls only, in a form such as "Storno -> 115", as compared below.
    QStringList Calls() const { return FLog->Calls(); }
    // Clicks the button and checks the page's result text, which is success unless told otherwise.
    // A failed check returns only from this helper.
    void Press(TfmReceipt *page, const char *button, const QString &result = kOk)
    {
        Click(page, button);
        QCOMPARE(Result(), result);
    }

    // Created anew in every `init` and destroyed in `cleanup`. Destroying it and creating it again
    // loads the sums it stored.
    std::unique_ptr<TfmExPayments2> FExPayments;
    // The same log the recording factory writes to, so every driver set, read and call made by the
    // pages lands here.
    std::shared_ptr<TCallLog> FLog;
};

void TstReceiptPage::initTestCase()
{
    // The fields parse Russian numbers: a decimal comma and a space between groups, as in "45,50"
    // and "1 1,00".
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RegisterReceiptPages();
}

void TstReceiptPage::init()
{
    StartSession(kNow);
    // From here on, each driver set, read and call goes into `FLog`.
    FLog = InstallRecordingFactory();
    Device().ApplyPreset(TEmuPreset::ShiftOpen);
    // Documents archived during a test stay unconfirmed, which the tests check with
    // `FsUnconfirmed`.
    Device().SetOperatorExchangeSuspended(true);
    FExPayments = std::make_unique<TfmExPayments2>();
}

void TstReceiptPage::cleanup()
{
    // The main window and the dialog are released before the session ends. The log is released
    // last.
    FMain.reset();
    FExPayments.reset();
    EndSession();
    FLog.reset();
}

// Two items, a discount, the subtotal; closed with cash and a second payment
// kind: the change, the paper, one new archive document waiting for the
// operator.
void TstReceiptPage::saleWithDiscountAndTwoPayments()
{
    auto *page = Page<TfmReceipt>();
    const int documents = int(Device().FiscalStorage().archive.size());
    // The decimal comma of the Russian locale.
    page->edtPrice->setText(QStringLiteral("45,50"));
    page->edtQuantity->setText(QStringLiteral("2"));
    // Cleared so that the sequence below holds only what this button sends.
    FLog->Clear();
    Press(page, "btnSale");
    // Every value is set first, then `Connect` is called, then the name field's text is set, and
    // `Sale` comes last.
    QCOMPARE(Sequence(), QStringList({"set Summ1=0.0000", "set Price=45.5000", "set Quantity=2", "set Department=1",
                                      "set Tax1=0", "set Tax2=0", "set Tax3=0", "set Tax4=0",
                                      "set UseWareCode=false", "set WareCode=1", "call Connect -> 0",
                                      "set StringForPrinting=\"Булка\"", "call Sale -> 0"}));
    page->edtName->setText(QStringLiteral("Молоко"));
    page->edtPrice->setText(QStringLiteral("60"));
    page->edtQuantity->setText(QStringLiteral("1"));
    page->cbTax[0]->setCurrentIndex(2);
    Press(page, "btnSale");
    // The space separates digit groups, so the discount is 11.00. Adding up: 45.50 x 2 + 60 − 11 =
    // 140.00.
    page->edtSumm[0]->setText(QStringLiteral("1 1,00"));
    Press(page, "btnDiscount");
    Press(page, "btnCheckSubTotal");
    QCOMPARE(page->edtCheckSubTotal->text(), QStringLiteral("140,00"));

    // 100 in cash plus 50 by the second payment kind is 150, which leaves 10.00 in change.
    page->edtSumm[0]->setText(QStringLiteral("100"));
    page->edtSumm[1]->setText(QStringLiteral("50,00"));
    Press(page, "btnCloseCheck");
    QCOMPARE(page->edtChange->text(), QStringLiteral("10,00"));
    const TEmuState s = Device().State();
    QCOMPARE(int(s.fs.archive.size()), documents + 1);
    const TEmuFsDocument &doc = s.fs.archive.last();
    QCOMPARE(doc.type, int(emu::FsDocReceipt));
    QCOMPARE(doc.data.value("OperationType").toInt(), 1);
    // The archived total, 140.00 in kopecks.
    QCOMPARE(doc.data.value("Summ1").toLongLong(), 14000LL);
    QVERIFY(emu::FsUnconfirmed(s).contains(&doc));
    QCOMPARE(s.cashRegisters.value(emu::kCashReceiptTaxFirst + 2), 0LL);       // cleared by the closing
    // The lines of both items, the discount and the change are on the paper.
    for (const char *text : {"Булка", "Молоко", "СКИДКА", "СДАЧА"})
        QVERIFY2(Printed(Device(), QString::fromUtf8(text)), text);
}

// A sale return with a storno, a charge and its storno: the device's
// receipt after each, and the return's total.
void TstReceiptPage::returnStornoAndCharge()
{
    auto *page = Page<TfmReceipt>();
    // With the default price of 100, a return of 3 units shows as 3000000 raw, and a storno of 1
    // unit as −1000000 raw.
    page->edtQuantity->setText(QStringLiteral("3"));
    Press(page, "btnReturnSale");
    page->edtQuantity->setText(QStringLiteral("1"));
    Press(page, "btnStorno");
    QCOMPARE(Device().State().receiptItems, QList<qint64>({3000000, -1000000}));
    page->edtSumm[0]->setText(QStringLiteral("5"));
    // The charge and its storno add the third and fourth entries to `receiptItems`.
    Press(page, "btnCharge");
    Press(page, "btnStornoCharge");
    // A second storno of the same charge is refused. `Click` is used here because the check below
    // matches only the code's prefix.
    Click(page, "btnStornoCharge");
    QCOMPARE(Device().State().receiptItems.size(), 4);              // the second storno is refused
    QVERIFY(Result().startsWith(QStringLiteral("(51)")));
    // A return receipt refuses a sale.
    Press(page, "btnSale", QStringLiteral("(115) Команда не поддерживается в данном режиме"));
    // 300 − 100 + 5 − 5 = 200.00, paid exactly, so the change is 0,00.
    page->edtSumm[0]->setText(QStringLiteral("200"));
    Press(page, "btnCloseCheck");
    QCOMPARE(page->edtChange->text(), QStringLiteral("0,00"));
    // The return total goes into the second non-clearable total, as 200.00 in raw units.
    QCOMPARE(Device().State().nonClearable[1], 2000000LL);
    QCOMPARE(Device().FiscalStorage().archive.last().data.value("OperationType").toInt(), 2);
}

// A closing that fails clears the change of the receipt before.
void TstReceiptPage::failedClosingClearsChange()
{
    auto *page = Page<TfmReceipt>();
    Press(page, "btnSale");
    page->edtSumm[0]->setText(QStringLiteral("150"));
    // 150 on a sale of 100 leaves 50,00 in change.
    Press(page, "btnCloseCheck");
    QCOMPARE(page->edtChange->text(), QStringLiteral("50,00"));
    Press(page, "btnSale");
    // 99,99 is less than the total, so `CloseCheckEx` gets 69. The change field is emptied and the
    // receipt stays open.
    page->edtSumm[0]->setText(QStringLiteral("99,99"));
    Press(page, "btnCloseCheckEx", QStringLiteral("(69) Сумма всех типов оплаты меньше итога чека"));
    QVERIFY(page->edtChange->text().isEmpty());
    QCOMPARE(Device().State().mode, int(ModeDocumentOpen));
}

void TstReceiptPage::closingWithControlTapeCode_data()
{
    QTest::addColumn<bool>("storage");
    QTest::newRow("model without fiscal storage") << false;
    QTest::newRow("model with fiscal storage") << true;
}

// On the model without storage the closing fills the change and the code;
// on a storage model it is not supported and both fields clear.
void TstReceiptPage::closingWithControlTapeCode()
{
    QFETCH(bool, storage);
    // `init` opened the shift on the default model, so after switching the model the preset is
    // applied again.
    if (!storage) {
        Device().SetModel(TEmuModel::FiscalMemory);
        Device().ApplyPreset(TEmuPreset::ShiftOpen);
    }
    auto *page = Page<TfmReceipt>();
    // Both fields are filled first, so that they visibly get overwritten or cleared.
    page->edtChange->setText(QStringLiteral("1.00"));
    page->edtKPKStr->setText(QStringLiteral("old"));
    Press(page, "btnSale");
    // 120 on a sale of 100 leaves 20,00 in change.
    page->edtSumm[0]->setText(QStringLiteral("120"));
    Click(page, "btnCloseCheckKPK");
    if (storage) {
        QCOMPARE(Result(), QStringLiteral("(55) Команда не поддерживается"));
        QVERIFY(page->edtChange->text().isEmpty());
        QVERIFY(page->edtKPKStr->text().isEmpty());
        return;
    }
    QCOMPARE(Result(), kOk);
    QCOMPARE(page->edtChange->text(), QStringLiteral("20,00"));
    QVERIFY2(page->edtKPKStr->text().contains(QLatin1Char('#')), qPrintable(page->edtKPKStr->text()));
    QVERIFY(Printed(Device(), page->edtKPKStr->text()));
    // Only this receipt's 100.00 is in the first non-clearable total.
    QCOMPARE(Device().State().nonClearable[0], 1000000LL);
}

// "Аннулировать" and "Адм. отмена чека" set OperationBlockFirstString to 0
// after the cancel, whether it succeeded or not.
void TstReceiptPage::cancelResetsFirstStringEvenWhenItFails()
{
    auto *page = Page<TfmReceipt>();
    FLog->Clear();
    // With no receipt open the cancel gets 115, and `OperationBlockFirstString` is still set to 0
    // right after it.
    Press(page, "btnCancelCheck", QStringLiteral("(115) Команда не поддерживается в данном режиме"));
    QCOMPARE(Sequence(), QStringList({"call CancelCheck -> 115", "set OperationBlockFirstString=0"}));
    Press(page, "btnSale");
    FLog->Clear();
    // Once a sale is open the cancel succeeds and the paper shows that the receipt was cancelled.
    Press(page, "btnCancelCheck");
    QCOMPARE(Sequence(), QStringList({"call CancelCheck -> 0", "set OperationBlockFirstString=0"}));
    QCOMPARE(Device().State().mode, int(ModeShiftOpen));
    QVERIFY(Printed(Device(), QStringLiteral("ЧЕК АННУЛИРОВАН")));
    FLog->Clear();
    // There is no receipt left to cancel, so this gets 115 and still resets the property.
    Click(page, "btnSysAdminCancelCheck");
    QCOMPARE(Sequence(), QStringList({"call SysAdminCancelCheck -> 115", "set OperationBlockFirstString=0"}));
}

// "Печать копии чека" prints the last receipt again; "Гудок" beeps.
void TstReceiptPage::copyAndBeep()
{
    auto *page = Page<TfmReceipt>();
    Press(page, "btnSale");
    page->edtSumm[0]->setText(QStringLiteral("100"));
    Press(page, "btnCloseCheck");
    // The paper is cleared so the checks below see only the copy, which repeats the default item
    // name.
    Device().ClearPaper();
    Press(page, "btnRepeatDocument");
    QVERIFY(Printed(Device(), QStringLiteral("КОПИЯ")));
    QVERIFY(Printed(Device(), QStringLiteral("Булка")));
    Press(page, "btnBeep");
    // This is the only beep since the session started.
    QCOMPARE(Device().State().beeps, 1);
}

// Bad field texts stop the handler with their message before any driver
// call, and the buttons come back.
void TstReceiptPage::badInputStopsBeforeTheDriver_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    // 1025 characters. For these fields the page rejects text this long.
    const QString longText(1025, QLatin1Char('1'));
    QTest::newRow("quantity too long") << "edtQuantity" << longText << "btnSale"
                                       << "Некорректное значение в поле \"Количество\"";
    // The comma is the decimal separator here, so both "2x" and "1.5" fail to parse as floats.
    QTest::newRow("quantity not a number") << "edtQuantity" << "2x" << "btnBuy"
                                           << "\"2x\" не является числом с плавающей точкой";
    QTest::newRow("quantity with a full stop") << "edtQuantity" << "1.5" << "btnSale"
                                               << "\"1.5\" не является числом с плавающей точкой";
    // The message for a field that is not a valid amount names the driver property, after a line
    // break. The message for an over-long field names the field's caption instead.
    QTest::newRow("price not an amount") << "edtPrice" << "1,2,3" << "btnStorno"
                                         << "Некорректное значение в поле\r\n\"Price\"";
    QTest::newRow("sum 1 not an amount") << "edtSumm1" << "abc" << "btnCloseCheck"
                                         << "Некорректное значение в поле\r\n\"Summ1\"";
    QTest::newRow("sum 3 not an amount") << "edtSumm3" << "1-" << "btnCloseCheckEx"
                                         << "Некорректное значение в поле\r\n\"Summ3\"";
    QTest::newRow("discount not a number") << "edtDiscountOnCheck" << "5 %" << "btnCloseCheckKPK"
                                           << "\"5 %\" не является числом с плавающей точкой";
    QTest::newRow("discount too long") << "edtDiscountOnCheck" << longText << "btnCloseCheckBel"
                                       << "Некорректное значение в поле \"Скидка на чек\"";
    QTest::newRow("charge value not an amount") << "edtChargeValue" << "x" << "btnCloseCheckBel"
                                                << "Некорректное значение в поле\r\n\"ChargeValue\"";
    QTest::newRow("cash in not an amount") << "edtSumm1" << "--1" << "btnCashInCome"
                                           << "Некорректное значение в поле\r\n\"Summ1\"";
    QTest::newRow("excise price too long") << "edtPrice" << longText << "btnExciseOperation"
                                           << "Некорректное значение в поле \"Цена\"";
}

void TstReceiptPage::badInputStopsBeforeTheDriver()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(QString, message);
    auto *page = Page<TfmReceipt>();
    // Finds the field by its object name from the data row.
    auto *edit = page->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // Raises the line edit's limit to Qt's default maximum, so the whole text reaches the handler
    // whatever limit the page had set.
    edit->setMaxLength(32767);
    edit->setText(text);
    FLog->Clear();
    // `Click` takes the button's object name as a byte string.
    Click(page, button.toLatin1().constData());
    // Exactly one error message, the expected one.
    QCOMPARE(FPrompter->Messages(TPromptKind::Error), QStringList{message});
    // No driver call was made. On failure the message lists the calls that were.
    QVERIFY2(Calls().isEmpty(), qPrintable(Calls().join(QLatin1Char(','))));
    // Every button on the page is enabled again after the handler stopped.
    for (QPushButton *b : page->findChildren<QPushButton *>())
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
}

// Sums 14 and 13 from the dialog reach the extended closing; the values
// survive a restart, and a damaged stored value loads as 0.
void TstReceiptPage::extraPaymentsReachTheClosing()
{
    // The dialog has twelve edits, and the existing comments below match edit i with sum i + 5.
    QCOMPARE(FExPayments->edtSumm.size(), 12);
    QCOMPARE(FExPayments->edtSumm.last()->objectName(), QStringLiteral("edtSumm17"));
    FExPayments->edtSumm[9]->setText(QStringLiteral("100"));      // "Сумма 14:"
    FExPayments->edtSumm[8]->setText(QStringLiteral("0"));        // "Сумма 13:"
    FExPayments->edtSumm[11]->setText(QStringLiteral("0,5"));     // "Сумма 16:"
    FExPayments->show();
    // Pressing OK accepts the dialog, which makes its sums available to the page.
    QTest::mouseClick(FExPayments->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    QCOMPARE(FExPayments->result(), int(QDialog::Accepted));

    auto *page = Page<TfmReceipt>();
    // A price of 100,5 is paid exactly by sum 14 (100) plus sum 16 (0,5), so the change below is
    // 0,00.
    page->edtPrice->setText(QStringLiteral("100,5"));
    Press(page, "btnSale");
    FLog->Clear();
    Press(page, "btnCloseCheckEx");
    const QStringList sequence = Sequence();
    QVERIFY(sequence.contains(QStringLiteral("set Summ13=0.0000")));
    QVERIFY(sequence.contains(QStringLiteral("set Summ14=100.0000")));
    QVERIFY(sequence.contains(QStringLiteral("set Summ16=0.5000")));
    QCOMPARE(sequence.last(), QStringLiteral("call CloseCheckEx -> 0"));
    // The page's sum 14 in raw units: 100.00 is 1000000.
    QCOMPARE(page->Summ(14).raw, 1000000LL);
    QCOMPARE(page->edtChange->text(), QStringLiteral("0,00"));

    // A text typed but not accepted stays out of the sums; a restart loads
    // what was saved, a damaged value as 0.
    FExPayments->edtSumm[0]->setText(QStringLiteral("abc"));
    // The rejected text "abc" counts as 0 in the sums.
    QCOMPARE(FExPayments->Summs().value(0).raw, 0LL);
    // Destroying the dialog stores its texts. The new dialog loads them, and "abc" becomes "0".
    FExPayments.reset();
    FExPayments = std::make_unique<TfmExPayments2>();
    QCOMPARE(FExPayments->edtSumm[0]->text(), QStringLiteral("0"));
    QCOMPARE(FExPayments->edtSumm[9]->text(), QStringLiteral("100"));
    QCOMPARE(FExPayments->Summs().value(9).raw, 1000000LL);
    // 0,5 is 5000 raw.
    QCOMPARE(FExPayments->Summs().value(11).raw, 5000LL);
}

// Model parameter 31 set to 3 shows the "Коррекция" captions, any other
// value the usual ones; a failed read leaves them as they are.
void TstReceiptPage::captionsFollowTheDevice()
{
    auto *page = Page<TfmReceipt>();
    const auto captions = [page] {
        return QStringList{page->btnStorno->text(), page->btnStornoCharge->text(), page->btnStornoDiscount->text(),
                           page->btnCancelCheck->text()};
    };
    const QStringList usual = {"Сторно", "Сторно надбавки", "Сторно скидки", "Аннулировать"};
    const QStringList correction = {"Коррекция", "Коррекция надбавки", "Коррекция скидки", "Отменить чек"};
    Press(page, "btnBeep");                       // the driver now knows the model
    // A value of 3 gives the correction captions at the next `UpdatePage`.
    Device().SetModelParam(31, 3);
    page->UpdatePage();
    QCOMPARE(captions(), correction);
    // The next read of the model parameter fails with 55, so the `UpdatePage` after it changes no
    // caption even though the parameter is now 1.
    Device().ScriptResults(Method::ReadModelParamValue, {55});
    Device().SetModelParam(31, 1);
    page->UpdatePage();
    QCOMPARE(captions(), correction);
    // This read succeeds and sees 1, so the usual captions come back.
    page->UpdatePage();
    QCOMPARE(captions(), usual);
    FLog->Clear();
    // Whatever the caption, the button still calls `Storno`, which gets 115 because no receipt is
    // open.
    Click(page, "btnStorno");
    QVERIFY(Calls().contains(QStringLiteral("Storno -> 115")));
}

void TstReceiptPage::dropDownAsWideAsItsLongestItem()
{
    auto *page = Page<TfmReceipt>();
    // The width is measured with the combo box's own font.
    const QFontMetrics metrics(page->cbOperationType->font());
    page->cbOperationType->showPopup();
    // Once shown, the drop-down is at least as wide as its longest item plus 10 pixels.
    QCOMPARE(page->cbOperationType->view()->minimumWidth(),
             metrics.horizontalAdvance(QStringLiteral("Сторно возврата продажи")) + 10);
    page->cbOperationType->hidePopup();
    QCOMPARE(page->cbOperationType->count(), 8);
    // The page sends 18 for index 6, so `OperationType` is not the item's index.
    page->cbOperationType->setCurrentIndex(6);
    FLog->Clear();
    Click(page, "btnExciseOperation");
    QCOMPARE(Sequence().first(), QStringLiteral("set OperationType=18"));
    // `ExcisableOperation` is the only call, and the default model refuses it with 55.
    QCOMPARE(Calls(), QStringList{QStringLiteral("ExcisableOperation -> 55")});
}

// The pages are widgets, so the test needs a full application.
QTEST_MAIN(TstReceiptPage)
#include "tst_receiptpage.moc"

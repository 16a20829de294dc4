// The older receipt commands of the emulated register on both kinds of
// model: items, storno, discounts and charges, the closings, the control
// tape's code, cancel, the copy of the last document, and what the driver
// knows of the model.

#include "EmuFiscalStorage.h"
#include "EmuRegisters.h"
#include "EmuSchema.h"
#include "EmuTestSupport.h"

#include <QRegularExpression>
#include <QTest>
#include <cmath>

namespace {

// The fixed moment the driver's clock returns in every test. `init` installs it before each test
// function, so whatever the emulator stamps does not depend on the machine's clock.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

// `Currency` keeps four decimal places in `raw`. For example, `Money(50.00).raw` is 500000. That
// is why the tests multiply kopeck amounts by 100 before comparing them with `raw`.
Currency Money(double value) { return Currency::FromDouble(value); }

// Returns true when any line of the device's paper contains the text anywhere in it, so a part of
// a line is enough for a match.
bool Printed(const TEmuDevice &device, const QString &text)
{
    for (const TEmuPaperLine &line : device.Paper())
        if (line.text.contains(text))
            return true;
    return false;
}

} // namespace

class TstReceiptCommands : public QObject {
    Q_OBJECT

private slots:
    // Qt runs this before every test function, so each one starts with the same clock.
    void init() { SetDriverClock([] { return kNow; }); }
    void itemsAndAdjustments_data();
    void itemsAndAdjustments();
    void closings_data();
    void closings();
    void receiptOnModelWithoutStorage();
    void cancelRepeatAndBeep();
    void modelKnownAfterFirstCall();
    void openReceiptSurvivesSaving();

private:
    // Sets price, quantity and department 1, then calls the given member function (`Sale` unless
    // told otherwise) and checks its result code. A failed `QCOMPARE` here returns only from this
    // helper; the calling test carries on but is already marked failed.
    static void Item(TZentor &ecr, double price, double quantity, int (TZentor::*method)() = &TZentor::Sale,
                     int expected = 0)
    {
        ecr.setPrice(Money(price));
        ecr.setQuantity(quantity);
        ecr.setDepartment(1);
        QCOMPARE((ecr.*method)(), expected);
    }
    // Returns -1 when `CheckSubTotal` fails, so a failure shows up as a mismatch instead of an old
    // `Summ1` being read. On success it returns the subtotal in four-decimal raw units.
    static qint64 SubTotal(TZentor &ecr)
    {
        if (ecr.CheckSubTotal() != 0)
            return -1;
        return ecr.Summ1().raw;
    }
};

// Each step on a receipt of one sale of 33.33 x 3 = 99.99: the method,
// Summ1 (adjustments) or price and quantity (items), the result expected and
// the subtotal after it (in kopecks).
void TstReceiptCommands::itemsAndAdjustments_data()
{
    // The three lists run in parallel: `results[i]` and `subtotals[i]` belong to `steps[i]`.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QList<qint64>>("subtotals");
    // Step: "Method amount" or "Method price quantity".
    QTest::newRow("second sale, rounded to kopecks")
        << QStringList{"Sale 10.01 0.333"} << QList<int>{0} << QList<qint64>{10332};
    // A receipt opened by `Sale` refuses both `Buy` and `ReturnSale` with 115. The subtotal stays
    // at 99.99, that is 9999 kopecks.
    QTest::newRow("purchase into a sale receipt refused")
        << QStringList{"Buy 1 1", "ReturnSale 1 1"} << QList<int>{115, 115} << QList<qint64>{9999, 9999};
    // A storno of 50 x 3 = 150 is more than the 99.99 on the receipt, so it gets 51. A storno of
    // 33.33 x 3 removes the whole item and leaves 0. A further 0.01 would go below zero, so it
    // gets 51.
    QTest::newRow("storno down to zero, not below")
        << QStringList{"Storno 50 3", "Storno 33.33 3", "Storno 0.01 1"} << QList<int>{51, 0, 51}
        << QList<qint64>{9999, 0, 0};
    // A discount of 9.99 gives 90.00. A storno of 10 is more than that discount and gets 51. A
    // storno of 4.99 brings the subtotal back to 94.99. A discount of 200 is more than the
    // subtotal and gets 51.
    QTest::newRow("discount and its storno")
        << QStringList{"Discount 9.99", "StornoDiscount 10", "StornoDiscount 4.99", "Discount 200"}
        << QList<int>{0, 51, 0, 51} << QList<qint64>{9000, 9000, 9499, 9499};
    // A charge storno with no charge on the receipt gets 51. A charge of 0.01 makes 100.00, and
    // its storno restores 99.99. A charge of 0 is refused with 51.
    QTest::newRow("charge and its storno")
        << QStringList{"StornoCharge 1", "Charge 0.01", "StornoCharge 0.01", "Charge 0"}
        << QList<int>{51, 0, 0, 51} << QList<qint64>{9999, 10000, 9999, 9999};
    // `Tax` and `Department` steps make no device call and return 0. They only change what later
    // item steps send: tax group 7 and department 17 each make the next sale fail with 51.
    QTest::newRow("tax group and department checked")
        << QStringList{"Tax 7", "Sale 1 1", "Tax 0", "Department 17", "Sale 1 1"} << QList<int>{0, 51, 0, 0, 51}
        << QList<qint64>{9999, 9999, 9999, 9999, 9999};
}

// Each data row gets a fresh fixture with an open shift and the same first sale of 33.33 x 3.
void TstReceiptCommands::itemsAndAdjustments()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, results);
    QFETCH(QList<qint64>, subtotals);
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::ShiftOpen);
    Item(f.ecr, 33.33, 3);
    // Carried over from step to step. Only a `Department` step changes it, and it applies to every
    // item step after that.
    int department = 1;
    for (int i = 0; i < steps.size(); ++i) {
        // The step texts use exactly one space between fields, so `parts` holds two or three
        // entries.
        const QStringList parts = steps[i].split(QLatin1Char(' '));
        const QString method = parts[0];
        int result = 0;
        // `Tax2` stays set on the driver for the rest of the row. This is how a later `Sale` in
        // the same row picks up the bad group.
        if (method == QLatin1String("Tax")) {
            f.ecr.setTax2(parts[1].toInt());
        } else if (method == QLatin1String("Department")) {
            department = parts[1].toInt();
        } else if (parts.size() == 3) {
            f.ecr.setPrice(Money(parts[1].toDouble()));
            f.ecr.setQuantity(parts[2].toDouble());
            f.ecr.setDepartment(department);
            result = method == QLatin1String("Sale")         ? f.ecr.Sale()
                     : method == QLatin1String("Buy")        ? f.ecr.Buy()
                     : method == QLatin1String("ReturnSale") ? f.ecr.ReturnSale()
                                                             : f.ecr.Storno();
        } else {
            // Two fields mean an adjustment of `Summ1`. Any name other than the first three falls
            // through to `StornoCharge`.
            f.ecr.setSumm1(Money(parts[1].toDouble()));
            result = method == QLatin1String("Discount")         ? f.ecr.Discount()
                     : method == QLatin1String("Charge")         ? f.ecr.Charge()
                     : method == QLatin1String("StornoDiscount") ? f.ecr.StornoDiscount()
                                                                 : f.ecr.StornoCharge();
        }
        // On a mismatch the failure message shows the step and the code that came back.
        QVERIFY2(result == results[i], qPrintable(steps[i] + QStringLiteral(" -> ") + QString::number(result)));
        // Subtotals are listed in kopecks, and multiplying by 100 turns them into raw units. For
        // example, 9999 becomes 999900.
        QCOMPARE(SubTotal(f.ecr), subtotals[i] * 100);
    }
    // However many steps were refused, the receipt is still open at the end.
    QCOMPARE(f.device->State().mode, int(ModeDocumentOpen));
}

// A receipt of 100.00 closed: the method, payments, discount percent, the
// result, the change and the total archived (kopecks).
void TstReceiptCommands::closings_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QList<double>>("payments");   // Summ1, Summ2, ...
    QTest::addColumn<double>("discount");
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("change");
    QTest::addColumn<qint64>("total");
    // Cash of 150 against a total of 100 gives change of 50.00, that is 5000 kopecks.
    QTest::newRow("cash with change") << "CloseCheck" << QList<double>{150} << 0.0 << 0 << 5000LL << 10000LL;
    // 60 + 39.99 = 99.99 is less than 100.00, so the closing fails with 69.
    QTest::newRow("payments short") << "CloseCheck" << QList<double>{60, 39.99} << 0.0 << 69 << 0LL << 0LL;
    // A discount of 12.35 % on 100.00 leaves 87.65, which is paid exactly with sum 4.
    QTest::newRow("discount on the receipt")
        << "CloseCheck" << QList<double>{0, 0, 0, 87.65} << 12.35 << 0 << 0LL << 8765LL;
    // A discount of 100 % is refused with 51.
    QTest::newRow("discount of 100 %") << "CloseCheck" << QList<double>{100} << 100.0 << 51 << 0LL << 0LL;
    // 120 paid by sum 2 would need change from a cashless payment, so the closing is refused with
    // 51.
    QTest::newRow("change from cashless refused") << "CloseCheck" << QList<double>{0, 120} << 0.0 << 51 << 0LL
                                                  << 0LL;
    // `CloseCheck` reads no fifth sum, so the payments count as 0 and the closing gets 69.
    QTest::newRow("sum 5 ignored by the short closing")
        << "CloseCheck" << QList<double>{0, 0, 0, 0, 100} << 0.0 << 69 << 0LL << 0LL;
    // `CloseCheckEx` takes sum 16: 10 + 90 = 100.00 exactly, with no change.
    QTest::newRow("sixteenth payment kind") << "CloseCheckEx"
                                            << QList<double>{10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90}
                                            << 0.0 << 0 << 0LL << 10000LL;
    // The fixture's default model refuses this closing with 55.
    QTest::newRow("control tape code on the storage model") << "CloseCheckWithKPK" << QList<double>{100} << 0.0
                                                            << 55 << 0LL << 0LL;
}

void TstReceiptCommands::closings()
{
    QFETCH(QString, method);
    QFETCH(QList<double>, payments);
    QFETCH(double, discount);
    QFETCH(int, result);
    QFETCH(qint64, change);
    QFETCH(qint64, total);
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::ShiftOpen);
    // Two tax systems registered: the receipt takes the first.
    f.device->Modify([](TEmuState &s) { emu::SetLogicalCell(s, emu::kFsTable, 1, emu::kFsTaxSystemField, 6LL); });
    // Kept so that on success exactly one new document is expected, and on failure none.
    Item(f.ecr, 100, 1);
    const int documents = int(f.device->FiscalStorage().archive.size());
    // The payment setters in order, so `payments[i]` goes to sum i + 1.
    void (TZentor::*const setters[])(const Currency &) = {
        &TZentor::setSumm1, &TZentor::setSumm2, &TZentor::setSumm3, &TZentor::setSumm4,
        &TZentor::setSumm5, &TZentor::setSumm6, &TZentor::setSumm7, &TZentor::setSumm8,
        &TZentor::setSumm9, &TZentor::setSumm10, &TZentor::setSumm11, &TZentor::setSumm12,
        &TZentor::setSumm13, &TZentor::setSumm14, &TZentor::setSumm15, &TZentor::setSumm16};
    // `value(i)` gives 0 past the end of the list, so every sum a row does not list is set to 0.
    for (int i = 0; i < 16; ++i)
        (f.ecr.*setters[i])(Money(payments.value(i)));
    f.ecr.setDiscountOnCheck(discount);
    // Any method name other than the first two runs `CloseCheckWithKPK`.
    const int code = method == QLatin1String("CloseCheck")     ? f.ecr.CloseCheck()
                     : method == QLatin1String("CloseCheckEx") ? f.ecr.CloseCheckEx()
                                                               : f.ecr.CloseCheckWithKPK();
    QCOMPARE(code, result);
    const TEmuState s = f.device->State();
    // A refused closing leaves the receipt open and archives nothing, so nothing else is checked.
    if (result != 0) {
        QCOMPARE(s.mode, int(ModeDocumentOpen));
        QCOMPARE(int(s.fs.archive.size()), documents);
        return;
    }
    // The change comes back in raw units. For example, 5000 kopecks compares as 500000.
    QCOMPARE(f.ecr.Change().raw, change * 100);
    QCOMPARE(s.mode, int(ModeShiftOpen));
    QCOMPARE(int(s.fs.archive.size()), documents + 1);
    const TEmuFsDocument &doc = s.fs.archive.last();
    QCOMPARE(doc.type, int(emu::FsDocReceipt));
    // The archived `Summ1` is the total after the discount, in kopecks.
    QCOMPARE(doc.data.value("Summ1").toLongLong(), total);
    QCOMPARE(doc.data.value("TaxType").toInt(), 2);
    // The new receipt is among the storage documents not yet confirmed.
    QVERIFY(emu::FsUnconfirmed(s).contains(&doc));
    // The first non-clearable total equals this receipt's total in raw units, so under this preset
    // it held 0 before the closing.
    QCOMPARE(s.nonClearable[0], total * 100);
    // The drawer gains the cash paid less the change. For example, 150 x 10000 − 500000 = 1000000
    // raw. `llround` keeps a double such as 39.99 x 10000 from being cut down by one.
    QCOMPARE(s.cashRegisters.value(emu::kCashInDrawer), qint64(std::llround(payments.value(0) * 10000)) - change * 100);
}

// Without fiscal storage a receipt closes into the device's documents, the
// shift totals and registers; the closing with the control tape's code
// works there, and so do cash in and out. The storage's own receipt
// commands are not supported.
void TstReceiptCommands::receiptOnModelWithoutStorage()
{
    TEmuFixture f;
    f.device->SetModel(TEmuModel::FiscalMemory);
    f.device->ApplyPreset(TEmuPreset::Registered);
    // This cash income of 500.00 is the 5000000 raw that the drawer shows later.
    f.ecr.setSumm1(Money(500));
    QCOMPARE(f.ecr.CashIncome(), 0);
    // Both counts are taken before the receipt: the device's document number should grow by one
    // while the storage archive stays the same.
    const int documents = f.device->State().documentNumber;
    const int archived = int(f.device->FiscalStorage().archive.size());
    // 40 x 2.5 = 100.00.
    Item(f.ecr, 40, 2.5);
    // The storage's own receipt commands get 55 on this model.
    QCOMPARE(f.ecr.FNOperation(), 55);
    QCOMPARE(f.ecr.FNCloseCheckEx(), 55);
    f.ecr.setSumm1(Money(100));
    // Exactly 100.00 in cash, so the closing with the control tape's code succeeds with no change.
    QCOMPARE(f.ecr.CloseCheckWithKPK(), 0);
    const TEmuState s = f.device->State();
    QCOMPARE(s.documentNumber, documents + 1);
    QCOMPARE(int(s.fs.archive.size()), archived);
    // The sale of 100.00 in raw units.
    QCOMPARE(s.nonClearable[0], 1000000LL);
    // The drawer holds the cash income plus the sale.
    QCOMPARE(s.cashRegisters.value(emu::kCashInDrawer), 5000000LL + 1000000LL);
    // The grand total counts the sale but not the cash income.
    QCOMPARE(s.cashRegisters.value(emu::kCashGrandTotal), 1000000LL);
    QCOMPARE(s.operationRegisters.value(emu::kOpReceiptCount), 1LL);
    const QString kpk = f.ecr.KPKStr();
    // The expected code is the new document number padded with zeros to eight digits, then " #"
    // and six digits. For example, document 5 gives "00000005 #123456".
    QVERIFY2(QRegularExpression(QStringLiteral("^%1 #\\d{6}$").arg(documents + 1, 8, 10, QLatin1Char('0')))
                 .match(kpk).hasMatch(), qPrintable(kpk));
    QVERIFY(Printed(*f.device, kpk));
    QCOMPARE(f.ecr.Change().raw, 0LL);
}

// Any operator cancels; the copy repeats the last document under its
// heading (none yet: refused); beeps are counted.
void TstReceiptCommands::cancelRepeatAndBeep()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::ShiftOpen);
    // No document has been made yet, so there is nothing to repeat, and no receipt is open to
    // cancel. Both get 115.
    QCOMPARE(f.ecr.RepeatDocument(), 115);
    QCOMPARE(f.ecr.CancelCheck(), 115);
    // The cancel below is made by an ordinary operator.
    f.ecr.setPassword(1);                        // operator 1, not the administrator
    f.ecr.setStringForPrinting(QStringLiteral("Булка"));
    Item(f.ecr, 10, 1);
    // The operator's cancel succeeds, the mode goes back to an open shift, and the items are
    // cleared.
    QCOMPARE(f.ecr.CancelCheck(), 0);
    QCOMPARE(f.device->State().mode, int(ModeShiftOpen));
    QVERIFY(f.device->State().receiptItems.isEmpty());
    QCOMPARE(f.ecr.RepeatDocument(), 115);       // a cancelled receipt is no document

    f.ecr.setStringForPrinting(QStringLiteral("Батон"));
    Item(f.ecr, 10, 1);
    f.ecr.setSumm1(Money(10));
    f.ecr.setStringForPrinting(QString());
    QCOMPARE(f.ecr.CloseCheck(), 0);
    // The device keeps the lines of the last document. It holds the closed receipt, not the one
    // that was cancelled.
    const QStringList document = f.device->State().lastDocument;
    QVERIFY(document.contains(QStringLiteral("Батон")));
    QVERIFY(!document.contains(QStringLiteral("Булка")));
    // The paper is cleared so that what follows holds only the copy.
    f.device->ClearPaper();
    const int before = int(f.device->FiscalStorage().archive.size());
    QCOMPARE(f.ecr.RepeatDocument(), 0);
    QStringList printed;
    for (const TEmuPaperLine &line : f.device->Paper())
        printed.append(line.text);
    // The copy is the heading line followed by exactly the lines of the last document.
    QCOMPARE(printed, QStringList{QStringLiteral("КОПИЯ")} + document);
    // Repeating a document adds nothing to the archive.
    QCOMPARE(int(f.device->FiscalStorage().archive.size()), before);

    QCOMPARE(f.ecr.Beep(), 0);
    QCOMPARE(f.ecr.Beep(), 0);
    // Each beep is counted by the device.
    QCOMPARE(f.device->State().beeps, 2);
    // On the default model both commands get 55.
    QCOMPARE(f.ecr.CloseCheckBel(), 55);
    QCOMPARE(f.ecr.ExcisableOperation(), 55);
}

// ModelIndex is 0 until a call reaches the device; every model has model
// parameter 31 other than 3, which a test can override.
void TstReceiptCommands::modelKnownAfterFirstCall()
{
    // Each model gets its own fixture, so the driver has made no call yet.
    for (TEmuModel model : {TEmuModel::Classic, TEmuModel::CashCore, TEmuModel::FiscalMemory}) {
        TEmuFixture f;
        f.device->SetModel(model);
        // No call has reached the device, so the index is still 0.
        QCOMPARE(f.ecr.ModelIndex(), 0);
        f.ecr.setModelParamNumber(31);
        // The first call that reaches the device makes `ModelIndex` equal to the device's model
        // id.
        QCOMPARE(f.ecr.ReadModelParamValue(), 0);
        QCOMPARE(f.ecr.ModelIndex(), f.device->ModelId());
        QVERIFY(f.ecr.ModelParamValue().toInt() != 3);
        // A test override takes effect at the next read. Setting the parameter to an empty
        // `QVariant` further down removes the override again.
        f.device->SetModelParam(31, 3);
        QCOMPARE(f.ecr.ReadModelParamValue(), 0);
        QCOMPARE(f.ecr.ModelParamValue().toInt(), 3);
        f.device->SetModelParam(31, QVariant());
        QCOMPARE(f.ecr.ReadModelParamValue(), 0);
        QVERIFY(f.ecr.ModelParamValue().toInt() != 3);
    }
}

// An open receipt with a discount and the last document come back from the
// saved state.
void TstReceiptCommands::openReceiptSurvivesSaving()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::ShiftOpen);
    // The first receipt is closed so that a last document exists to be saved.
    Item(f.ecr, 10, 1);
    f.ecr.setSumm1(Money(10));
    QCOMPARE(f.ecr.CloseCheck(), 0);
    Item(f.ecr, 20, 1);
    // A discount of 5.00 on the open receipt of 20.00. It shows up as 50000 raw in
    // `receiptDiscounts`.
    f.ecr.setSumm1(Money(5));
    QCOMPARE(f.ecr.Discount(), 0);
    const TEmuState before = f.device->State();
    const QByteArray saved = f.device->Serialize();
    // A second fixture with its own device, which takes the saved bytes.
    TEmuFixture g;
    QVERIFY(g.device->Deserialize(saved));
    const TEmuState after = g.device->State();
    QCOMPARE(after.receiptDiscounts, 50000LL);
    QCOMPARE(after.documentLines, before.documentLines);
    QCOMPARE(after.lastDocument, before.lastDocument);
    QCOMPARE(after.lastDocumentQr, before.lastDocumentQr);
    // A storno of 6 is more than the restored discount of 5 and is refused. A storno of exactly 5
    // then succeeds, so the amount itself came back, not just the field.
    g.ecr.setSumm1(Money(6));
    QCOMPARE(g.ecr.StornoDiscount(), 51);
    g.ecr.setSumm1(Money(5));
    QCOMPARE(g.ecr.StornoDiscount(), 0);
}

// The test builds no widgets, so it runs with a core application.
QTEST_GUILESS_MAIN(TstReceiptCommands)
#include "tst_receiptcommands.moc"

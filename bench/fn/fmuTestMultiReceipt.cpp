/*
 * Builds the test receipts page and drives its run. The constructor lays out rows, each holding a
 * value with an apply-type list or a random check box, and OnUpdatePage disables the values that a
 * random choice overrides. Start calls Run inside RunLoop, and Run reads all settings once into
 * FParams, locks the port, cancels any open receipt and then repeats PrintDay. Each day,
 * PrintReceipt opens a receipt, PrintReceiptItem adds its items, and the receipt is closed after a
 * subtotal and SetPaymentType. FState counters grow per receipt and per day, and Stop() is checked
 * before each day, receipt and item.
 */
#include "fmuTestMultiReceipt.h"

#include "DriverClock.h"
#include "Errors.h"
#include "LangUtils.h"
#include "SysUtils.h"
#include "untControls.h"
#include "untDriver.h"
#include "untFNForm.h"
#include "untPageLayout.h"
#include "untTestReceipts.h"
#include "untTextPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Run compares the device mode with this value and cancels the receipt left open before it starts.
constexpr int kModeReceiptOpen = 8;
constexpr int kMaxPositionName = 128;
// The draws of the Random apply types.
constexpr int kMaxRandomReceipts = 100;
// PrintDay draws 1..100 receipts and PrintReceipt draws 1..20 items when the random boxes are
// ticked.
constexpr int kMaxRandomItems = 20;
constexpr int kRandomReceiptTypes = 3;     // "возврат расхода" is never drawn
// The department list holds 0..15, so the list index is the department and the random draw covers
// 0..15.
constexpr int kDepartments = 16;
// The random draws use these as upper bounds, matching the list sizes: 6 taxes, 7 settlement
// methods and 16 payment types, each counted from 1.
constexpr int kTaxes = 6;
constexpr int kItemTypes = 7;
constexpr int kPaymentTypes = 16;
constexpr int kRandomTaxSystems = 4;
// Barcodes are drawn in [0, kBarcodeBound) and sent as decimal text.
constexpr quint32 kBarcodeBound = 1234567890;
// The driver's payment sums 1..20; SetPaymentType zeroes all of them and then fills one.
constexpr int kSummCount = 20;

// The order must match TApplyType, because the apply lists' current index is compared with
// kApplyRandom and kApplyCycle.
const char *const kApplyTypes[] = {"Точное значение", "Случайное значение", "Перебирать до"};

// Codes 28 and 29 are absent, so from index 27 on the code runs ahead of the index (index 27 holds
// code 30); this is why the sign is read from itemData and not from the index.
const TCodedItems kItemSigns = {
    {"1. Товар", 1}, {"2. Подакцизный товар", 2}, {"3. Работа", 3}, {"4. Услуга", 4},
    {"5. Ставка азартной игры", 5}, {"6. Выигрыш азартной игры", 6}, {"7. Лотерейный билет", 7},
    {"8. Выигрыш лотереи", 8}, {"9. Предоставление РИД", 9}, {"10. Платеж", 10},
    {"11. Агентское вознаграждение", 11}, {"12. Выплата", 12}, {"13. Иной предмет расчета", 13},
    {"14. Имущественное право", 14}, {"15. Внереализационный доход", 15}, {"16. Страховые взносы", 16},
    {"17. Торговый сбор", 17}, {"18. Курортный сбор", 18}, {"19. Залог", 19}, {"20. Расход", 20},
    {"21. Взносы на ОПС ИП", 21}, {"22. Взносы на ОПС", 22}, {"23. Взносы на ОМС ИП", 23},
    {"24. Взносы на ОМС", 24}, {"25. Взносы на ОСС", 25}, {"26. Платеж казино", 26}, {"27. Выдача ДС", 27},
    {"30. АТНМ", 30}, {"31. АТМ", 31}, {"32. ТНМ", 32}, {"33. ТМ", 33}};

// The hint becomes the tool tip. The combo starts at item 0 and sizes itself to about 8
// characters, not to its longest item.
QComboBox *List(QWidget *parent, const char *name, const QStringList &items, const char *hint = nullptr)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    if (hint)
        combo->setToolTip(QLatin1String(hint));
    combo->addItems(items);
    combo->setCurrentIndex(0);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    return combo;
}

// Each text goes through GetRes, and the order is kept.
QStringList Translated(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(GetRes(text));
    return list;
}

// The translated texts keep the kApplyTypes order, so the index equals the TApplyType value.
QComboBox *ApplyTypeList(QWidget *parent, const char *name)
{
    QStringList items;
    for (const char *text : kApplyTypes)
        items.append(GetRes(text));
    return List(parent, name, items);
}

// The labelled rows of the page: a label, a value, and its apply type or
// random check box.
class TRows {
public:
    // Only the value column stretches, so labels and mode controls keep their natural width.
    explicit TRows(QWidget *content) : FContent(content), FGrid(new QGridLayout)
    {
        FGrid->setColumnStretch(1, 1);
    }
    // Fills one grid row. The mode control is optional and goes in column 2, and the row counter
    // then advances.
    void Add(const QString &label, QWidget *value, QWidget *mode = nullptr)
    {
        FGrid->addWidget(new QLabel(label, FContent), FRow, 0);
        FGrid->addWidget(value, FRow, 1);
        if (mode)
            FGrid->addWidget(mode, FRow, 2);
        ++FRow;
    }
    // Spans all three columns on a row of its own.
    void Wide(QWidget *control) { FGrid->addWidget(control, FRow++, 0, 1, 3); }
    QGridLayout *Grid() const { return FGrid; }

private:
    QWidget *FContent;
    QGridLayout *FGrid;
    int FRow = 0;
};

// A read-only field for the run counters.
QLineEdit *Display(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    SetControlTag(edit, 1000);
    return edit;
}

// The value of the receipt for an apply type: fixed, drawn or cycled up to it.
int Applied(int applyType, int value, int receipt, int randomLow, int randomHigh)
{
    // Cycle passes the receipt number and the value, as the bound, to GetCycleValue. Random
    // ignores the value and draws between the given limits. Exact, or any other index, returns the
    // value unchanged.
    switch (applyType) {
    case kApplyRandom: return RandomBetween(randomLow, randomHigh);
    case kApplyCycle: return GetCycleValue(receipt, value);
    default: return value;
    }
}

} // namespace

// Every control sits on the content widget c, and the buttons are placed beside it by
// FormWithButtons.
TfmTestMultiReceipt::TfmTestMultiReceipt(QWidget *parent) : TLoopPage(parent)
{
    setObjectName(QStringLiteral("fmTestMultiReceipt"));
    setWindowTitle(GetRes("Тестовые чеки"));
    auto *c = new QWidget(this);
    c->setProperty(kLayoutOnlyProperty, true);
    TRows rows(c);

    // The index plus one is the receipt type code, so "приход" is 1 (see ReadParams).
    cbReceiptType = List(c, "cbReceiptType", Translated({"приход", "возврат прихода", "расход", "возврат расхода"}),
                         "CheckType");
    cbReceipTypeApplyType = ApplyTypeList(c, "cbReceipTypeApplyType");
    rows.Add(GetRes("Тип чека:"), cbReceiptType, cbReceipTypeApplyType);
    QStringList departments;
    for (int i = 0; i < kDepartments; ++i)
        departments.append(QString::number(i));
    cbDepartment = List(c, "cbDepartment", departments, "Department");
    cbDepartmentApplyType = ApplyTypeList(c, "cbDepartmentApplyType");
    rows.Add(GetRes("Отдел:"), cbDepartment, cbDepartmentApplyType);
    edtQuantity = CreateLineEdit(c, "edtQuantity", QStringLiteral("1"), "Quantity");
    chbRandomQuantity = CreateCheckBox(c, "chbRandomQuantity", "Случайное количество", false);
    rows.Add(GetRes("Количество:"), edtQuantity, chbRandomQuantity);
    edtPrice = CreateLineEdit(c, "edtPrice", QStringLiteral("100"), "Price");
    chbRandomPrice = CreateCheckBox(c, "chbRandomPrice", "Случайная цена", false);
    rows.Add(GetRes("Цена:"), edtPrice, chbRandomPrice);
    // The upper bound is INT_MAX, so the counts are in effect unlimited.
    seOperationCount = CreateSpinEdit(c, "seOperationCount", 1, 2147483647, 1);
    chbRandomOperationCount = CreateCheckBox(c, "chbRandomOperationCount", "Случайное количество операций", false);
    rows.Add(GetRes("Операций в чеке:"), seOperationCount, chbRandomOperationCount);
    seReceiptCount = CreateSpinEdit(c, "seReceiptCount", 1, 2147483647, 1);
    chbRandomReceiptCount = CreateCheckBox(c, "chbRandomReceiptCount", "Случайное количество чеков", false);
    rows.Add(GetRes("Количество чеков:"), seReceiptCount, chbRandomReceiptCount);
    chbCloseDay = CreateCheckBox(c, "chbCloseDay", "Закрывать смену", false);
    rows.Wide(chbCloseDay);
    seDayCount = CreateSpinEdit(c, "seDayCount", 1, 2147483647, 1);
    chbUnlimitedDayCount = CreateCheckBox(c, "chbUnlimitedDayCount", "Бесконечное количество смен", false);
    rows.Add(GetRes("Количество смен:"), seDayCount, chbUnlimitedDayCount);
    // 16 entries in payment order: 1, 2, 3..13 generated, then 14..16. Index plus one is the
    // payment type, matching kPaymentTypes.
    QStringList payments = Translated({"1 - наличные", "2 - безналичные"});
    for (int i = 3; i <= 13; ++i)
        payments.append(GetRes("%1 - иной тип оплаты").arg(i));
    payments.append(Translated({"14 - аванс", "15 - кредит", "16 - встречн. предост."}));
    cbPaymentType = List(c, "cbPaymentType", payments);
    cbPaymentApplyType = ApplyTypeList(c, "cbPaymentApplyType");
    rows.Add(GetRes("Тип оплаты:"), cbPaymentType, cbPaymentApplyType);
    cbSNO = List(c, "cbSNO", Translated({"ОСН", "УСН доход", "УСН доход - расход", "ЕНВД", "ЕСХН", "Патент"}),
                 "TaxType");
    cbSNOApplyType = ApplyTypeList(c, "cbSNOApplyType");
    rows.Add(GetRes("СНО:"), cbSNO, cbSNOApplyType);
    // The name field is capped at 128 characters; PrintReceiptItem cuts again after the number
    // prefix is added.
    edtPositionName = CreateLineEdit(c, "edtPositionName", GetRes("Товар"), "StringForPrinting", kMaxPositionName);
    chbPositionAddNumber = CreateCheckBox(c, "chbPositionAddNumber", "Добавить номер", true);
    rows.Add(GetRes("Наименов. позиции:"), edtPositionName, chbPositionAddNumber);
    cbTax = List(c, "cbTax", Translated({"НДС 20%", "НДС 10%", "НДС 0%", "БЕЗ НДС", "НДС 20/120", "НДС 10/110"}),
                 "Tax1");
    cbTaxApplyType = ApplyTypeList(c, "cbTaxApplyType");
    rows.Add(GetRes("Налог:"), cbTax, cbTaxApplyType);
    cbItemType = List(c, "cbItemType",
                      Translated({"1. Предоплата 100%", "2. Частичная предоплата", "3. Аванс", "4. Полный расчет",
                                  "5. Частичный расчет и кредит", "6. Передача в кредит", "7. Оплата кредита"}),
                      "PaymentTypeSign");
    cbItemTypeApplyType = ApplyTypeList(c, "cbItemTypeApplyType");
    rows.Add(GetRes("Способ. расч.:"), cbItemType, cbItemTypeApplyType);
    // Each item carries its sign code as data, which ReadParams and PrintReceiptItem read back.
    cbItemSign = List(c, "cbItemSign", {}, "PaymentItemSign");
    for (const auto &item : kItemSigns)
        cbItemSign->addItem(GetRes(item.first), item.second);
    cbItemSign->setCurrentIndex(0);
    cbItemSignApplyType = ApplyTypeList(c, "cbItemSignApplyType");
    rows.Add(GetRes("Предм. расч.:"), cbItemSign, cbItemSignApplyType);
    chkGetExchangeStatus = CreateCheckBox(c, "chkGetExchangeStatus", "Запрашивать док. и статус обмена", false);
    rows.Wide(chkGetExchangeStatus);
    edtTimeLeft = Display(c, "edtTimeLeft");
    rows.Add(GetRes("Прошло:"), edtTimeLeft);
    edtDayCount = Display(c, "edtDayCount");
    rows.Add(GetRes("Количество смен:"), edtDayCount);
    edtRecCount = Display(c, "edtRecCount");
    rows.Add(GetRes("Количество чеков:"), edtRecCount);
    auto *contentLayout = new QVBoxLayout(c);
    contentLayout->addLayout(rows.Grid());
    contentLayout->addStretch(1);

    auto *buttons = new QVBoxLayout;
    btnStart = CreateButton(this, QStringLiteral("btnStart"), GetRes("Начать"), QStringLiteral("FNCloseCheckEx"));
    btnStop = CreateButton(this, QStringLiteral("btnStop"), GetRes("Прервать"));
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    FormWithButtons(this, c, buttons);
    AddStopButton(btnStop);
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });

    // Any toggle refreshes which inputs are enabled.
    for (QCheckBox *box : {chbRandomQuantity, chbRandomPrice, chbRandomOperationCount, chbRandomReceiptCount,
                           chbCloseDay, chbUnlimitedDayCount})
        connect(box, &QCheckBox::toggled, this, [this] { OnUpdatePage(); });
    for (QComboBox *combo : {cbReceipTypeApplyType, cbDepartmentApplyType, cbPaymentApplyType, cbSNOApplyType,
                             cbTaxApplyType, cbItemTypeApplyType, cbItemSignApplyType})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { OnUpdatePage(); });
    // Sets the initial enabled states to match the defaults.
    OnUpdatePage();
}

void TfmTestMultiReceipt::OnUpdatePage()
{
    // A value is disabled only for Random. Cycle keeps it enabled because it serves as the bound
    // cycled up to.
    const std::pair<QComboBox *, QComboBox *> values[] = {
        {cbReceiptType, cbReceipTypeApplyType}, {cbDepartment, cbDepartmentApplyType},
        {cbSNO, cbSNOApplyType}, {cbTax, cbTaxApplyType}, {cbItemType, cbItemTypeApplyType},
        {cbItemSign, cbItemSignApplyType}, {cbPaymentType, cbPaymentApplyType}};
    for (const auto &[value, applyType] : values)
        value->setEnabled(applyType->currentIndex() != kApplyRandom);
    edtQuantity->setEnabled(!chbRandomQuantity->isChecked());
    edtPrice->setEnabled(!chbRandomPrice->isChecked());
    seOperationCount->setEnabled(!chbRandomOperationCount->isChecked());
    seReceiptCount->setEnabled(!chbRandomReceiptCount->isChecked());
    // The unlimited box matters only when days are closed. The day count is usable only when days
    // are closed and not unlimited.
    chbUnlimitedDayCount->setEnabled(chbCloseDay->isChecked());
    seDayCount->setEnabled(chbCloseDay->isChecked() && !chbUnlimitedDayCount->isChecked());
}

// Negative input counts as zero, and hours do not wrap at 24: 90061000 ms is 90061 s, which gives
// 25:01:01.
QString TfmTestMultiReceipt::ElapsedText(qint64 milliseconds)
{
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// While running, Elapsed is taken from the start time, and afterwards the last value stays.
// Elapsed is below zero only before the first run, and until then the fields stay empty.
void TfmTestMultiReceipt::ShowStatistics()
{
    if (Running())
        FState.Elapsed = PageElapsed(FState.StartTime);
    if (FState.Elapsed < 0)
        return;
    edtTimeLeft->setText(ElapsedText(FState.Elapsed));
    edtDayCount->setText(QString::number(FState.DayCount));
    edtRecCount->setText(QString::number(FState.RecCount));
}

// Called after every receipt, so the counters move during a run and pending window events get
// processed between receipts.
void TfmTestMultiReceipt::UpdatePage()
{
    ShowStatistics();
    if (Running())
        QCoreApplication::processEvents();
}

// The receipt type, payment, tax and settlement method indices are shifted by one to form codes
// starting at 1, while the department index is used as it is. qMax guards the -1 that an
// unselected list returns. The throw happens before any driver call.
TTestReceiptParams TfmTestMultiReceipt::ReadParams() const
{
    TTestReceiptParams p;
    p.ReceiptType = cbReceiptType->currentIndex() + 1;
    p.ReceiptTypeApplyType = cbReceipTypeApplyType->currentIndex();
    p.Department = cbDepartment->currentIndex();
    p.DepartmentApplyType = cbDepartmentApplyType->currentIndex();
    p.Quantity = StrToFloat(edtQuantity->text());
    p.RandomQuantity = chbRandomQuantity->isChecked();
    p.Price = Currency::FromDouble(StrToFloat(edtPrice->text()));
    p.RandomPrice = chbRandomPrice->isChecked();
    p.OperationCount = seOperationCount->value();
    p.RandomOperationCount = chbRandomOperationCount->isChecked();
    p.ReceiptCount = seReceiptCount->value();
    p.RandomReceiptCount = chbRandomReceiptCount->isChecked();
    p.CloseDay = chbCloseDay->isChecked();
    p.DayCount = seDayCount->value();
    p.UnlimitedDayCount = chbUnlimitedDayCount->isChecked();
    p.PaymentApplyType = cbPaymentApplyType->currentIndex();
    p.PaymentType = cbPaymentType->currentIndex() + 1;
    p.SNOIndex = qMax(0, cbSNO->currentIndex());
    p.SNO = TaxSystemMask(p.SNOIndex);
    p.SNOApplyType = cbSNOApplyType->currentIndex();
    p.PositionName = edtPositionName->text();
    p.PositionAddNumber = chbPositionAddNumber->isChecked();
    p.Tax = cbTax->currentIndex() + 1;
    p.TaxApplyType = cbTaxApplyType->currentIndex();
    p.ItemType = cbItemType->currentIndex() + 1;
    p.ItemSignIndex = qMax(0, cbItemSign->currentIndex());
    p.ItemSign = cbItemSign->itemData(p.ItemSignIndex).toInt();
    p.ItemTypeApplyType = cbItemTypeApplyType->currentIndex();
    p.ItemSignApplyType = cbItemSignApplyType->currentIndex();
    p.GetExchangeStatus = chkGetExchangeStatus->isChecked();
    // Cycling "up to" department 0 has no bound to cycle through.
    if (p.DepartmentApplyType == kApplyCycle && p.Department < 1)
        throw Exception(GetRes("Для перебора отделов выберите отдел от 1 до 15"));
    return p;
}

void TfmTestMultiReceipt::btnStartClick()
{
    // Passed by reference so that UnlockPortAfterRun learns whether Run reached the lock request.
    bool locked = false;
    RunLoop(btnStop, [this, &locked] { Run(locked); });
    UnlockPortAfterRun(locked);
}

void TfmTestMultiReceipt::Run(bool &locked)
{
    // Resets the counters and starts Elapsed at 0 so the display starts from zero. The random
    // source is seeded before any draw.
    FState = TReceiptTestState();
    FState.StartTime = DriverNow();
    FState.Elapsed = 0;
    SeedTestReceiptRandom();
    FParams = ReadParams();
    ShowStatistics();
    // Not closing days gives one day. Unlimited gives 0, meaning no limit. Otherwise the count
    // applies: with CloseDay and 3, PrintDay runs three times.
    const int dayLimit = !FParams.CloseDay ? 1 : FParams.UnlimitedDayCount ? 0 : FParams.DayCount;
    TDriver &d = Driver();
    // Set before LockPort, so it is true even if LockPort fails.
    locked = true;
    try {
        Check(d.LockPort());
        Check(d.GetECRStatus());
        // Cancels a receipt left open, so that OpenCheck in PrintReceipt starts from a closed
        // state.
        if (d.ECRMode() == kModeReceiptOpen)
            Check(d.SysAdminCancelCheck());
        Check(d.WaitForPrinting());
        if (FParams.GetExchangeStatus) {
            Check(d.FNGetStatus());
            // The document number is tracked only when the exchange status is requested.
            FCurrentDocumentNumber = d.DocumentNumber();
        }
        for (;;) {
            if (Stop())
                throw EAbort();
            if (dayLimit > 0 && FState.DayCount >= dayLimit)
                break;
            PrintDay();
            ++FState.DayCount;
        }
    } catch (...) {
        ShowStatistics();
        throw;
    }
    ShowStatistics();
}

void TfmTestMultiReceipt::PrintDay()
{
    if (Stop())
        throw EAbort();
    TDriver &d = Driver();
    // The count is drawn again for each day when random.
    const int receipts = FParams.RandomReceiptCount ? RandomBetween(1, kMaxRandomReceipts) : FParams.ReceiptCount;
    for (int r = 1; r <= receipts; ++r) {
        // Chosen per receipt number r. Random draws 1..3 only.
        const int type = Applied(FParams.ReceiptTypeApplyType, FParams.ReceiptType, r, 1, kRandomReceiptTypes);
        PrintReceipt(r, type);
        ++FState.RecCount;
        UpdatePage();
    }
    if (FParams.CloseDay) {
        // Retried while the device returns kBusyCode, unless Stop is raised; the report counts as
        // one more document.
        CallRetried([&d] { return d.PrintReportWithCleaning(); }, kBusyCode, [this] { return Stop(); });
        ++FCurrentDocumentNumber;
    }
    Check(d.WaitForPrinting());
}

void TfmTestMultiReceipt::PrintReceipt(int receipt, int type)
{
    TDriver &d = Driver();
    const auto stopped = [this] { return Stop(); };
    // The opening uses the converted old-style type, while the items use the type unchanged (see
    // PrintReceiptItem).
    d.setCheckType(CheckTypeToOldType(type));
    Check(d.OpenCheck());
    const int items = FParams.RandomOperationCount ? RandomBetween(1, kMaxRandomItems) : FParams.OperationCount;
    for (int i = 1; i <= items; ++i) {
        if (Stop())
            throw EAbort();
        PrintReceiptItem(i, receipt, type);
    }
    // The receipt's label, "Чек #r", set before the subtotal.
    d.setStringForPrinting(QStringLiteral("%1 #%2 ").arg(GetRes("Чек")).arg(receipt));
    CallRetried([&d] { return d.CheckSubTotal(); }, kBusyCode, stopped);
    // Summ1 after the subtotal is the receipt total, and all of it goes to a single payment type.
    SetPaymentType(receipt, d.Summ1());
    // Zeroes the taxes, tax values, rounding and discount so that nothing the items or earlier
    // receipts set goes into the closing.
    d.setTax1(0);
    d.setTax2(0);
    d.setTax3(0);
    d.setTax4(0);
    d.setRoundingSumm(0);
    void (TDriver::*const taxValues[])(const Currency &) = {
        &TDriver::setTaxValue1, &TDriver::setTaxValue2, &TDriver::setTaxValue3, &TDriver::setTaxValue4,
        &TDriver::setTaxValue5, &TDriver::setTaxValue6, &TDriver::setTaxValue7, &TDriver::setTaxValue8,
        &TDriver::setTaxValue9, &TDriver::setTaxValue10};
    for (auto setter : taxValues)
        (d.*setter)(Currency());
    d.setDiscountOnCheck(0);
    // Cycle uses SNOIndex+1 as the bound and subtracts one to get back to an index for
    // TaxSystemMask.
    int taxType = FParams.SNO;
    if (FParams.SNOApplyType == kApplyRandom)
        taxType = TaxSystemMask(RandomBetween(0, kRandomTaxSystems) - 1);
    else if (FParams.SNOApplyType == kApplyCycle)
        taxType = TaxSystemMask(GetCycleValue(receipt, FParams.SNOIndex + 1) - 1);
    d.setTaxType(taxType);
    // The closing is retried on kFsBusyCode, unlike the other calls, which use kBusyCode.
    CallRetried([&d] { return d.FNCloseCheckEx(); }, kFsBusyCode, stopped);
    if (FParams.GetExchangeStatus) {
        // The document the receipt became: a shift the device opened by
        // itself before it is a document too.
        FCurrentDocumentNumber = d.DocumentNumber();
        d.setDocumentNumber(FCurrentDocumentNumber);
        // Looks up the receipt's own document by number before asking for its exchange status.
        Check(d.FNFindDocument());
        Check(d.FNGetInfoExchangeStatus());
    }
    Check(d.WaitForPrinting());
}

void TfmTestMultiReceipt::PrintReceiptItem(int item, int receipt, int type)
{
    TDriver &d = Driver();
    QRandomGenerator &random = TestReceiptRandom();
    // generateDouble gives [0,1), so a random price falls in [1,1001) and a random quantity in
    // [1,11).
    const Currency price = FParams.RandomPrice ? Currency::FromDouble(1 + 1000 * random.generateDouble())
                                               : FParams.Price;
    const double quantity = FParams.RandomQuantity ? 1 + 10 * random.generateDouble() : FParams.Quantity;
    d.setPrice(price);
    d.setQuantity(quantity);
    // Random departments cover 0..15, and cycle uses the chosen department as the bound.
    d.setDepartment(Applied(FParams.DepartmentApplyType, FParams.Department, receipt, 0, kDepartments - 1));
    d.setTax1(Applied(FParams.TaxApplyType, FParams.Tax, receipt, 1, kTaxes));
    d.setPaymentTypeSign(Applied(FParams.ItemTypeApplyType, FParams.ItemType, receipt, 1, kItemTypes));
    int itemSign = FParams.ItemSign;
    // Random picks any list position and reads its code. Cycle steps list positions up to the
    // chosen one, so position 28 yields code 31.
    if (FParams.ItemSignApplyType == kApplyRandom)
        itemSign = cbItemSign->itemData(RandomBetween(0, cbItemSign->count() - 1)).toInt();
    else if (FParams.ItemSignApplyType == kApplyCycle)
        itemSign = cbItemSign->itemData(GetCycleValue(receipt, FParams.ItemSignIndex + 1) - 1).toInt();
    d.setPaymentItemSign(itemSign);
    d.setTax2(0);
    d.setTax3(0);
    d.setTax4(0);
    d.setSumm1(Currency());
    d.setSumm2(Currency());
    // Each item gets a freshly drawn barcode.
    d.setBarCode(QString::number(random.bounded(kBarcodeBound)));
    d.setSumm1Enabled(false);
    d.setTaxValueEnabled(false);
    d.setCheckType(type);
    // With numbering, item 3 is named "3 Товар"; the result is cut to 128 characters.
    const QString name = FParams.PositionAddNumber
                             ? QString::number(item) + QLatin1Char(' ') + FParams.PositionName
                             : FParams.PositionName;
    d.setStringForPrinting(name.left(kMaxPositionName));
    // Lets the window process events after every item, not only after every receipt.
    CallRetried([&d] { return d.FNOperation(); }, kBusyCode, [this] { return Stop(); });
    QCoreApplication::processEvents();
}

void TfmTestMultiReceipt::SetPaymentType(int receipt, const Currency &total)
{
    TDriver &d = Driver();
    void (TDriver::*const summs[kSummCount])(const Currency &) = {
        &TDriver::setSumm1, &TDriver::setSumm2, &TDriver::setSumm3, &TDriver::setSumm4,
        &TDriver::setSumm5, &TDriver::setSumm6, &TDriver::setSumm7, &TDriver::setSumm8,
        &TDriver::setSumm9, &TDriver::setSumm10, &TDriver::setSumm11, &TDriver::setSumm12,
        &TDriver::setSumm13, &TDriver::setSumm14, &TDriver::setSumm15, &TDriver::setSumm16,
        &TDriver::setSumm17, &TDriver::setSumm18, &TDriver::setSumm19, &TDriver::setSumm20};
    // Zeroes all twenty sums so that the previous receipt's payment type gets nothing.
    for (auto setter : summs)
        (d.*setter)(Currency());
    const int payment = Applied(FParams.PaymentApplyType, FParams.PaymentType, receipt, 1, kPaymentTypes);
    // Sets only the sum whose number matches the payment, so payment 2 calls setSumm2 with the
    // total; a value outside 1..20 sets nothing.
    if (payment >= 1 && payment <= kSummCount)
        (d.*summs[payment - 1])(total);
}

/*
 * Builds the "Операции ФН" page for driving a receipt step by step. The flow is: open a check, add
 * items, take a subtotal, then close with the extended payment and tax breakdown. Each handler
 * copies widget values into driver properties and then calls one driver method, all inside
 * RunOperation. FLines writes any results to memResult. Two rules keep the controls consistent: a
 * fractional quantity enables numerator and denominator instead of quantity, and the assigned
 * product status is enabled only for payment-item codes 30 to 33. Closing also reads the extra
 * payment sums from the shared TfmExPayments instance. Adding an item with agent data sends extra
 * calls through the TfmFNAgent page of the same owner.
 */
#include "fmuFNOperation.h"

#include "Errors.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "SysUtils.h"
#include "fmuExPayments.h"
#include "fmuFNAgent.h"
#include "fmuFN.h"
#include "untDriver.h"
#include "untFNForm.h"
#include "untPageLayout.h"
#include "untUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

namespace {

// The codes are powers of two (1, 2, 4, 16, 32, with 8 absent). ItemCode on cbTaxSystem hands the
// selected code to setTaxType.
const TCodedItems kTaxSystems = {{"ОСН", 1}, {"УСНД", 2}, {"УСНДМР", 4}, {"ЕСХН", 16}, {"ПСН", 32}};

// Each code equals the number in its caption. Codes 28 and 29 are absent, so list position and
// code differ from position 28 on.
const TCodedItems kPaymentItemSigns = {
    {"1. Товар", 1}, {"2. Подакцизный товар", 2}, {"3. Работа", 3}, {"4. Услуга", 4},
    {"5. Ставка азартной игры", 5}, {"6. Выигрыш азартной игры", 6}, {"7. Лотерейный билет", 7},
    {"8. Выигрыш лотереи", 8}, {"9. Предоставление РИД", 9}, {"10. Платеж", 10},
    {"11. Агентское вознаграждение", 11}, {"12. Выплата", 12}, {"13. Иной предмет расчета", 13},
    {"14. Имущественное право", 14}, {"15. Внереализационный доход", 15}, {"16. Страховые взносы", 16},
    {"17. Торговый сбор", 17}, {"18. Туристический налог", 18}, {"19. Залог", 19}, {"20. Расход", 20},
    {"21. Взносы на ОПС ИП", 21}, {"22. Взносы на ОПС", 22}, {"23. Взносы на ОМС ИП", 23},
    {"24. Взносы на ОМС", 24}, {"25. Взносы на ОСС", 25}, {"26. Платеж казино", 26}, {"27. Выдача ДС", 27},
    {"30. АТНМ", 30}, {"31. АТМ", 31}, {"32. ТНМ", 32}, {"33. ТМ", 33}};

// The status code sent is taken from this table. It is used only while the combo is enabled;
// otherwise 0 is sent.
const TCodedItems kAssignedStatuses = {
    {"0. Автоматический выбор", 0}, {"1. Штучный товар реализован", 1},
    {"2. Мерный товар в стадии реализации", 2}, {"3. Штучный товар возвращен", 3},
    {"4. Часть товара возвращена", 4}, {"5. Штучный товар, в стадии реализации", 5},
    {"6. Мерный товар, реализован", 6}, {"255. Статус товара не изменился", 255}};

// Seventeen entries, numbered 0 to 16, so the combo index equals the department number that
// ItemSequence sends.
QStringList Departments()
{
    QStringList items;
    for (int i = 0; i <= 16; ++i)
        items.append(GetRes("%1 отдел").arg(i));
    return items;
}

// Converts the edit's text through GetSumm, with field as the name that GetSumm receives.
Currency Summ(const QLineEdit *edit, const char *field) { return GetSumm(edit->text(), QString::fromLatin1(field)); }

} // namespace

// FLines starts without a memo and is rebound once memResult exists, after form.Finish.
TfmFNOperation::TfmFNOperation(QWidget *parent) : TPage(parent), FLines(nullptr, FNMemoWidths)
{
    setObjectName(QStringLiteral("fmFNOperation"));
    setWindowTitle(GetRes("Операции ФН"));
    TFieldForm form(this);
    cbCheckType = form.Combo("cbCheckType", "Тип:", {"Приход", "Возврат прихода", "Расход", "Возврат расхода"},
                             "CheckType");
    edtName = form.Edit("edtName", "Наименов.:", GetRes("Товар"), "StringForPrinting", 4096);
    edtPrice = form.Edit("edtPrice", "Цена:", QStringLiteral("100"), "Price");
    edtQuantity = form.Edit("edtQuantity", "Кол-во:", QStringLiteral("1"), "Quantity");
    chkSumm1EnabledPosition = form.Check("chkSumm1EnabledPosition", "Сумма:", false, "Summ1Enabled");
    // The Summ1 and tax-value edits are created by hand so that each can share one row with its
    // enabling checkbox.
    edtSumm1Position = new QLineEdit(QStringLiteral("0"), form.Content());
    edtSumm1Position->setObjectName(QStringLiteral("edtSumm1Position"));
    edtSumm1Position->setToolTip(QStringLiteral("Summ1"));
    form.Row(chkSumm1EnabledPosition, edtSumm1Position);
    chbTaxValue = form.Check("chbTaxValue", "Налог:", false, "TaxValueEnabled");
    edtTaxValue = new QLineEdit(QStringLiteral("0"), form.Content());
    edtTaxValue->setObjectName(QStringLiteral("edtTaxValue"));
    edtTaxValue->setToolTip(QStringLiteral("TaxValue"));
    form.Row(chbTaxValue, edtTaxValue);
    cbTax1 = form.Combo("cbTax1", "Налог:",
                        {"1. НДС 22%", "2. НДС 10%", "3. НДС 0%", "4. БЕЗ НДС", "5. НДС 22/122", "6. НДС 10/110",
                         "7. НДС 5%", "8. НДС 7%", "9. НДС 5/105", "10.НДС 7/107"},
                        "Tax1");
    cbPaymentTypeSign = form.Combo("cbPaymentTypeSign", "Призн. способа расч.:",
                                   {"1. Предоплата 100%", "2. Частичная предоплата", "3. Аванс", "4. Полный расчет",
                                    "5. Частичный расчет и кредит", "6. Передача в кредит", "7. Оплата кредита"},
                                   "PaymentTypeSign");
    cbPaymentItemSign = form.CodedCombo("cbPaymentItemSign", "Призн. предм. расч.:", kPaymentItemSigns,
                                        "PaymentItemSign");
    cbProductAssignedStatus = form.CodedCombo("cbProductAssignedStatus", "Присв. статус товара:", kAssignedStatuses,
                                              "ProductAssignedStatus");
    cbMeasureUnit = form.CodedCombo("cbMeasureUnit", "Мера кол-ва (ФФД 1.2):", kMeasureUnits, "MeasureUnit");
    cbDepartment = form.Combo("cbDepartment", "Отдел:", Departments(), "Department");
    chkDivisionalQuantity = form.Check("chkDivisionalQuantity", "Дробное кол-во (ФФД 1.2):", false,
                                       "DivisionalQuantity");
    form.Wide(chkDivisionalQuantity);
    edtNumerator = form.Edit("edtNumerator", "Числитель:", QStringLiteral("1"), "Numerator", 0, true);
    edtDenominator = form.Edit("edtDenominator", "Знаменатель:", QStringLiteral("1"), "Denominator", 0, true);
    edtSumm1 = form.Edit("edtSumm1", "Наличн.:", QStringLiteral("0"), "Summ1");
    edtSumm2 = form.Edit("edtSumm2", "Безнал.:", QStringLiteral("0"), "Summ2");
    edtSumm14 = form.Edit("edtSumm14", "Аванс:", QStringLiteral("0"), "Summ14");
    edtSumm15 = form.Edit("edtSumm15", "Кредит:", QStringLiteral("0"), "Summ15");
    edtSumm16 = form.Edit("edtSumm16", "ВП:", QStringLiteral("0"), "Summ16");
    const char *const taxLabels[] = {"НДС 22%, сумма:", "НДС 10%, сумма:", "НДС 0%, сумма:", "БЕЗ НДС, сумма:",
                                     "НДС 22/122, сумма:", "НДС 10/110, сумма:", "НДС 5%, сумма:", "НДС 7%, сумма:",
                                     "НДС 5/105, сумма:", "НДС 7/107, сумма:"};
    // Creates edtTaxValue1 to edtTaxValue10 in label order. btnFNCloseCheckExClick relies on this
    // order to map index i to setTaxValue(i+1).
    for (int i = 0; i < 10; ++i) {
        const QByteArray name = "edtTaxValue" + QByteArray::number(i + 1);
        const QByteArray hint = "TaxValue" + QByteArray::number(i + 1);
        edtTaxValues.append(form.Edit(name.constData(), taxLabels[i], QStringLiteral("0"), hint.constData()));
        edtTaxValues.last()->setToolTip(QString::fromUtf8(hint));
    }
    chkAddTaxes = form.Check("chkAddTaxes", "Передавать НДС: 5%, 7%, 5/105, 7/107  ", false, "AddTaxesEnabled");
    form.Wide(chkAddTaxes);
    edtRoundingSumm = form.Edit("edtRoundingSumm", "Округление до рубля, коп.:", QStringLiteral("0"), "RoundingSumm");
    cbTaxSystem = form.CodedCombo("cbTaxSystem", "СНО:", kTaxSystems, "TaxType");
    edtStringForPrint = form.Edit("edtStringForPrint", "Текст:", GetRes("Строка для печати"), "StringForPrinting");

    form.Button("btnOpenCheck", "Открыть чек", "OpenCheck", [this] { OpenCheckWith(&TDriver::OpenCheck); });
    form.Button("btnOpenCheckNDS20", "Открыть чек с НДС 20", "OpenCheckNDS20",
                [this] { OpenCheckWith(&TDriver::OpenCheckNDS20); });
    form.Button("btnFNOpenCheckCorrection", "Открыть чек коррекции", "FNOpenCheckCorrection",
                [this] { OpenCheckWith(&TDriver::FNOpenCheckCorrection); });
    form.Button("btnFNOpenCheckCorrectionNDS20", "Открыть чек коррекции с НДС 20", "FNOpenCheckCorrectionNDS20",
                [this] { OpenCheckWith(&TDriver::FNOpenCheckCorrectionNDS20); });
    form.Button("btnFNOperation", "Добавить позицию v2", "FNOperation", [this] { btnFNOperationClick(); });
    form.Button("btnFNOperationAgent", "Добавить позицию v2 + Агент*", "FNOperation",
                [this] { btnFNOperationAgentClick(); });
    form.Button("btnCheckSubTotal", "Подытог чека", "CheckSubTotal", [this] { btnCheckSubTotalClick(); });
    form.Button("btnFNCloseCheckEx", "Закрытие чека расширенное v2", "FNCloseCheckEx",
                [this] { btnFNCloseCheckExClick(); });
    form.Button("btnFNGetNonClearableSumm", "Запрос необнуляемых сумм", "FNGetNonClearableSumm",
                [this] { btnFNGetNonClearableSummClick(); });
    form.Button("btnSysAdminCancelCheck", "Адм. отмена чека", "SysAdminCancelCheck",
                [this] { btnSysAdminCancelCheckClick(); });
    form.Button("btnContinuePrint", "Продолжить печать", "ContinuePrint",
                [this] { RunOperation([] { Driver().ContinuePrint(); }); });
    form.Button("btnRepeatDocument", "Печать копии последнего документа", "RepeatDocument",
                [this] { RunOperation([] { Driver().RepeatDocument(); }); });
    form.Button("btnCashIncome", "Внесение", "CashInСome", [this] { CashMove(&TDriver::CashIncome); });
    form.Button("btnCashOutcome", "Выплата", "CashOutСome", [this] { CashMove(&TDriver::CashOutcome); });
    // This button has no hint and opens the shared extended-payments dialog. The sums entered
    // there are read back when the check is closed.
    form.Button("btnExPayments", "Расширен. типы оплат...", nullptr,
                [] { Guarded([] { TfmExPayments::Instance().Execute(); }); });
    memResult = CreateMemo(this, QStringLiteral("memResult"));
    form.Finish(memResult);
    FLines = TMemoLines(memResult, FNMemoWidths);

    // These two connections keep the enabled state live. The calls after them apply it once to the
    // initial widget values.
    connect(chkDivisionalQuantity, &QCheckBox::clicked, this, [this] { UpdateQuantityControls(); });
    connect(cbPaymentItemSign, &QComboBox::currentIndexChanged, this, [this] { UpdateAssignedStatus(); });
    UpdateQuantityControls();
    UpdateAssignedStatus();
}

// Reapplies both enabling rules so the controls match the current checkbox and combo values.
void TfmFNOperation::UpdatePage()
{
    UpdateQuantityControls();
    UpdateAssignedStatus();
}

// Quantity and the numerator/denominator pair are mutually exclusive. Exactly one of the two
// groups is enabled.
void TfmFNOperation::UpdateQuantityControls()
{
    const bool divisional = chkDivisionalQuantity->isChecked();
    edtQuantity->setEnabled(!divisional);
    edtNumerator->setEnabled(divisional);
    edtDenominator->setEnabled(divisional);
}

// For example, "31. АТМ" has code 31 and enables the status combo, while "10. Платеж" disables it.
void TfmFNOperation::UpdateAssignedStatus()
{
    const int code = ItemCode(cbPaymentItemSign);
    cbProductAssignedStatus->setEnabled(code >= 30 && code <= 33);
}

// The combo order differs from the driver's order, so indexes 1 and 2 swap: "Возврат прихода"
// (index 1) sends 2 and "Расход" (index 2) sends 1. An index outside 0 to 3, such as -1 for an
// empty combo, sends 0.
int TfmFNOperation::GetCheckType() const
{
    static const int types[] = {0, 2, 1, 3};
    const int index = cbCheckType->currentIndex();
    return index >= 0 && index < 4 ? types[index] : 0;
}

// The chosen open method is called through a member pointer, so all four open buttons share the
// same check-type setup.
void TfmFNOperation::OpenCheckWith(int (TDriver::*open)())
{
    RunOperation([this, open] {
        FLines.Clear();
        TDriver &d = Driver();
        d.setCheckType(GetCheckType());
        (d.*open)();
    });
}

// Copies every item field into the driver; the caller then issues FNOperation. The quantity text
// goes through CheckIntStr before any value is read from it.
void TfmFNOperation::ItemSequence()
{
    TDriver &d = Driver();
    d.setTaxValueEnabled(chbTaxValue->isChecked());
    d.setSumm1Enabled(chkSumm1EnabledPosition->isChecked());
    // Here the check type is the combo index plus one, not the GetCheckType mapping.
    d.setCheckType(cbCheckType->currentIndex() + 1);
    CheckIntStr(edtQuantity->text(), QStringLiteral("Количество"));
    d.setTaxValue(Summ(edtTaxValue, "TaxValue"));
    // Combo entries start at "1.", so index plus one gives the caption's number. Index 0 ("1. НДС
    // 22%") sends 1. The same holds for PaymentTypeSign.
    d.setTax1(cbTax1->currentIndex() + 1);
    d.setSumm1(Summ(edtSumm1Position, "Summ1"));
    d.setPaymentTypeSign(cbPaymentTypeSign->currentIndex() + 1);
    d.setPaymentItemSign(ItemCode(cbPaymentItemSign));
    // When the status combo is disabled, 0 is sent whatever it shows, matching the "automatic
    // choice" entry.
    d.setProductAssignedStatus(cbProductAssignedStatus->isEnabled() ? ItemCode(cbProductAssignedStatus) : 0);
    d.setDepartment(cbDepartment->currentIndex());
    d.setPrice(Summ(edtPrice, "Price"));
    d.setQuantity(StrToFloat(edtQuantity->text()));
    d.setStringForPrinting(edtName->text());
    d.setMeasureUnit(ItemCode(cbMeasureUnit));
    d.setDivisionalQuantity(chkDivisionalQuantity->isChecked());
    d.setNumerator(edtNumerator->text());
    d.setDenominator(edtDenominator->text());
}

void TfmFNOperation::btnFNOperationClick()
{
    RunOperation([this] {
        FLines.Clear();
        ItemSequence();
        Driver().FNOperation();
    });
}

// The item goes through Check first, so agent data is sent only after the device has accepted the
// item.
void TfmFNOperation::btnFNOperationAgentClick()
{
    RunOperation([this] {
        FLines.Clear();
        ItemSequence();
        Check(Driver().FNOperation());
        // The agent page is looked up among the owner's pages. Without an owner or such a page,
        // the operation ends with an exception and nothing further is sent.
        TfmFNAgent *agent = Owner() ? Owner()->PageByClass<TfmFNAgent>() : nullptr;
        if (!agent)
            throw Exception(QStringLiteral("Cannot find Agent page"));
        // The four agent and supplier calls follow the item, in this fixed order.
        agent->SendAgentSignPosition();
        agent->SendAgentDataPosition();
        agent->SendSupplierINN();
        agent->SendSupplierDataPosition();
    });
}

void TfmFNOperation::btnCheckSubTotalClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        Check(d.CheckSubTotal());
        // After CheckSubTotal the driver's Summ1 holds the subtotal, which AmountToStr formats.
        FLines.Add(GetRes("Подытог чека: ") + d.AmountToStr(d.Summ1()));
    });
}

void TfmFNOperation::btnFNCloseCheckExClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        // Payment sums 3 to 13 come from the extended-payments dialog rather than from this page.
        const QList<Currency> extra = TfmExPayments::Instance().Summs();
        d.setSumm1(Summ(edtSumm1, "Summ1"));
        d.setSumm2(Summ(edtSumm2, "Summ2"));
        void (TDriver::*const extraSetters[])(const Currency &) = {
            &TDriver::setSumm3, &TDriver::setSumm4, &TDriver::setSumm5, &TDriver::setSumm6,
            &TDriver::setSumm7, &TDriver::setSumm8, &TDriver::setSumm9, &TDriver::setSumm10,
            &TDriver::setSumm11, &TDriver::setSumm12, &TDriver::setSumm13};
        // QList::value returns a default-constructed Currency past the end. If the dialog holds
        // fewer than 11 sums, the remaining setters get that default.
        for (int i = 0; i < 11; ++i)
            (d.*extraSetters[i])(extra.value(i));
        d.setSumm14(Summ(edtSumm14, "Summ14"));
        d.setSumm15(Summ(edtSumm15, "Summ15"));
        d.setSumm16(Summ(edtSumm16, "Summ16"));
        void (TDriver::*const taxSetters[])(const Currency &) = {
            &TDriver::setTaxValue1, &TDriver::setTaxValue2, &TDriver::setTaxValue3, &TDriver::setTaxValue4,
            &TDriver::setTaxValue5, &TDriver::setTaxValue6, &TDriver::setTaxValue7, &TDriver::setTaxValue8,
            &TDriver::setTaxValue9, &TDriver::setTaxValue10};
        for (int i = 0; i < 10; ++i)
            (d.*taxSetters[i])(GetSumm(edtTaxValues[i]->text(), QStringLiteral("TaxValue%1").arg(i + 1)));
        d.setAddTaxesEnabled(chkAddTaxes->isChecked());
        d.setRoundingSumm(StrToInt(edtRoundingSumm->text()));
        d.setTaxType(ItemCode(cbTaxSystem));
        d.setStringForPrinting(edtStringForPrint->text());
        // A nonzero result leaves the memo empty. The change, document number and fiscal sign are
        // printed only after a successful close.
        if (d.FNCloseCheckEx() != 0)
            return;
        FLines.Add(GetRes("Сдача: ") + d.AmountToStr(d.Change()));
        // The cast to quint32 shows the number as unsigned even when the driver's int holds a
        // value above the signed range.
        FLines.Add(GetRes("№ ФД : ") + QString::number(quint32(d.DocumentNumber())));
        FLines.Add(GetRes("ФП   : ") + QString::number(quint32(d.FiscalSign())));
    });
}

void TfmFNOperation::btnFNGetNonClearableSummClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.FNGetNonClearableSumm();
        // The four totals are copied first, then printed with two decimals, as in "Сумма 1:
        // 123.45".
        const Currency sums[] = {d.Summ1(), d.Summ2(), d.Summ3(), d.Summ4()};
        for (int i = 0; i < 4; ++i)
            FLines.Add(GetRes("Сумма %1: ").arg(i + 1) + QString::number(sums[i].ToDouble(), 'f', 2));
    });
}

void TfmFNOperation::btnSysAdminCancelCheckClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.SysAdminCancelCheck();
        // After the cancel the driver's OperationBlockFirstString is reset to 0.
        d.setOperationBlockFirstString(0);
    });
}

// Cash in and cash out share this body and differ only in the member pointer. Both take the amount
// from edtSumm1, the same cash field used when closing a check.
void TfmFNOperation::CashMove(int (TDriver::*move)())
{
    RunOperation([this, move] {
        TDriver &d = Driver();
        CheckIntStr(edtSumm1->text(), QStringLiteral("Сумма 1"));
        d.setSumm1(Summ(edtSumm1, "Summ1"));
        (d.*move)();
    });
}

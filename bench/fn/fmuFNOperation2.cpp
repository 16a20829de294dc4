/*
 * Builds a correction-receipt page from amount edits, a tax-added flag, correction type,
 * calculation sign, tax system and the basis document's number and date, and passes them to the
 * driver. Every button runs its work through RunOperation and first clears the memo lines. "Begin"
 * only opens the correction receipt. "v2" runs CorrectionSequence. "With basis" opens the receipt,
 * sends the basis tags and then runs CorrectionSequence, so the tags go in between opening and
 * building. "v1" sends only Summ1 and the check type. After each build, ResultLines appends the
 * receipt number, document number and fiscal sign to the memo.
 */
#include "fmuFNOperation2.h"

#include "Errors.h"
#include "LangUtils.h"
#include "fmuFN.h"
#include "untDriver.h"
#include "untFNForm.h"
#include "untPageLayout.h"
#include "untUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Pairs a sum number with its label. The number names the edit and its tooltip and also indexes
// kSummSetters.
struct TSummField {
    int summ;
    const char *label;
};

// Holds numbers 1 to 12 and 17 to 20, so no edit exists for 13 to 16. The order here is both the
// form's row order and the order in which the setters are called.
const TSummField kSumms[] = {
    {1, "Сумма расчета:"}, {2, "Сумма по чеку нал:"}, {3, "Сумма по чеку безналичн.:"},
    {4, "Сумма по чеку предопл:"}, {5, "Сумма по чеку постопл.:"}, {6, "Сумма по чеку встречн. предост.:"},
    {7, "Сумма НДС 22%:"}, {8, "Сумма НДС 10%:"}, {9, "Сумма расч. по ставке 0%:"},
    {10, "Сумма расч. по чеку без НДС:"}, {11, "Сумма расч. по расч. ст.22/122:"},
    {12, "Сумма расч. по расч. ст.10/110:"}, {17, "Сумма НДС 5%"}, {18, "Сумма НДС 7%"},
    {19, "Сумма  рас. рпл расч. ст. 5/105"}, {20, "Сумма  рас. рпл расч. ст. 7/107"}};

// Tax systems by bit number.
const TCodedItems kTaxSystems = {{"Общая", 0}, {"УСН доход", 1}, {"УСН доход - расход", 2}, {"ЕСН", 4}, {"ПСН", 5}};

// Indexed directly by sum number, so setSummN sits at index N. Index 0 is nullptr only to keep
// that alignment, and the entries reach 20 so every number in kSumms has a setter.
void (TDriver::*const kSummSetters[])(const Currency &) = {
    nullptr, &TDriver::setSumm1, &TDriver::setSumm2, &TDriver::setSumm3, &TDriver::setSumm4, &TDriver::setSumm5,
    &TDriver::setSumm6, &TDriver::setSumm7, &TDriver::setSumm8, &TDriver::setSumm9, &TDriver::setSumm10,
    &TDriver::setSumm11, &TDriver::setSumm12, &TDriver::setSumm13, &TDriver::setSumm14, &TDriver::setSumm15,
    &TDriver::setSumm16, &TDriver::setSumm17, &TDriver::setSumm18, &TDriver::setSumm19, &TDriver::setSumm20};

} // namespace

// The memo does not exist yet, so FLines starts without one and is reassigned once Memo is
// created.
TfmFNOperation2::TfmFNOperation2(QWidget *parent) : TPage(parent), FLines(nullptr, FNMemoWidths)
{
    setObjectName(QStringLiteral("fmFNOperation2"));
    setWindowTitle(GetRes("Чек коррекции (ФФД 1.05)"));
    TFieldForm form(this);
    for (const TSummField &f : kSumms) {
        // For example, sum 7 gives object name "edtSumm7" and tooltip "Summ7".
        const QByteArray name = "edtSumm" + QByteArray::number(f.summ);
        const QByteArray hint = "Summ" + QByteArray::number(f.summ);
        FSumms.append({f.summ, form.Edit(name.constData(), f.label, QStringLiteral("0"), nullptr)});
        FSumms.last().second->setToolTip(QString::fromUtf8(hint));
    }
    chkAddTaxes = form.Check("chkAddTaxes", "Передавать суммы НДС: 5%, 7%, 5/105, 7/107  ", false, "AddTaxesEnabled");
    form.Wide(chkAddTaxes);
    cbCorrectionType = form.Combo("cbCorrectionType", "Тип коррекции:",
                                  {QStringLiteral("0. Cамостоятельно "), QStringLiteral("1. По предписанию")},
                                  "CorrectionType");
    cbCalculationSign = form.Combo("cbCalculationSign", "Признак расчета:",
                                   {QStringLiteral("1. Коррекция прихода"), QStringLiteral("3. Коррекция расхода")},
                                   "CalculationSign");
    cbTaxSystem = form.CodedCombo("cbTaxSystem", "Сист. налогообл.:", kTaxSystems, "TaxType");
    edtDocNumber = form.Edit("edtDocNumber", "Номер док-та основания:", QStringLiteral("0"), "TagValueStr", 32);
    dtpDate = form.Date("dtpDate", "Дата док-та основания корр.:");
    dtpDate->setToolTip(QStringLiteral("TagValueDateTime"));

    // Opens the correction receipt only; no amounts or flags are sent.
    form.Button("btnBeginCorrectionReceipt", "Начать форм. чека коррекции (ФФД 1.05)", "FNBeginCorrectionReceipt",
                [this] {
                    RunOperation([this] {
                        FLines.Clear();
                        Check(Driver().FNBeginCorrectionReceipt());
                    });
                });
    form.Button("btnBuildCorrectionReceipt2", "Сформировать чек коррекции v2 (ФФД 1.05)",
                "FNBuildCorrectionReceipt2", [this] {
                    RunOperation([this] {
                        FLines.Clear();
                        CorrectionSequence();
                    });
                });
    // Order matters: the receipt is opened first, the basis tags are sent into it, then the sums
    // are sent and the receipt is built.
    form.Button("btnBuildCorrectionReceiptBasis", "Сформировать чек коррекции с основанием (ФФД 1.05)",
                "FNBuildCorrectionReceipt2", [this] {
                    RunOperation([this] {
                        FLines.Clear();
                        Check(Driver().FNBeginCorrectionReceipt());
                        BasisTags();
                        CorrectionSequence();
                    });
                });
    // Ignores every field except Summ1 and the calculation sign.
    form.Button("btnBuildCorrectionReceipt", "Сформировать чек коррекции v1 (устаревш.)",
                "FNBuildCorrectionReceipt", [this] {
                    RunOperation([this] {
                        FLines.Clear();
                        TDriver &d = Driver();
                        d.setSumm1(GetSumm(SummEdit(1)->text(), QStringLiteral("Summ1")));
                        d.setCheckType(CalculationSign());
                        Check(d.FNBuildCorrectionReceipt());
                        ResultLines();
                    });
                });
    Memo = CreateMemo(this, QStringLiteral("Memo"));
    form.Finish(Memo);
    // Now that Memo exists, FLines is rebuilt around it so that AddLine writes to the page.
    FLines = TMemoLines(Memo, FNMemoWidths);
}

// Linear search over FSumms. Returns nullptr for a number with no edit, such as 13.
QLineEdit *TfmFNOperation2::SummEdit(int summ) const
{
    for (const auto &pair : FSumms)
        if (pair.first == summ)
            return pair.second;
    return nullptr;
}

// Maps combo index 1 to sign 3 (expense correction). Index 0, or -1 with nothing selected, maps to
// 1.
int TfmFNOperation2::CalculationSign() const
{
    return cbCalculationSign->currentIndex() == 1 ? 3 : 1;
}

// Sends every amount, then the flags and the sign. The tax-system check throws before
// FNBuildCorrectionReceipt2, so no build is attempted without a tax system.
void TfmFNOperation2::CorrectionSequence()
{
    TDriver &d = Driver();
    for (const auto &[summ, edit] : FSumms)
        (d.*kSummSetters[summ])(GetSumm(edit->text(), QStringLiteral("Summ%1").arg(summ)));
    d.setAddTaxesEnabled(chkAddTaxes->isChecked());
    d.setCorrectionType(cbCorrectionType->currentIndex());
    d.setCalculationSign(CalculationSign());
    if (cbTaxSystem->currentIndex() < 0)
        throw Exception(GetRes("Не выбрана система налогообложения"));
    // The driver takes the tax system as a bit mask built from the item code. For example, "УСН
    // доход - расход" (code 2) gives 1 << 2 = 4, and "ЕСН" (code 4) gives 16.
    d.setTaxType(1 << ItemCode(cbTaxSystem));
    Check(d.FNBuildCorrectionReceipt2());
    ResultLines();
}

// Each value is cut to 32 bits and read as unsigned before widening, so -1 is shown as 4294967295
// rather than as a negative number.
void TfmFNOperation2::ResultLines()
{
    TDriver &d = Driver();
    FLines.AddLine(GetRes("Номер чека"), qulonglong(quint32(d.ReceiptNumber())));
    FLines.AddLine(GetRes("Номер ФД"), qulonglong(quint32(d.DocumentNumber())));
    FLines.AddLine(GetRes("Фискальный признак"), qulonglong(quint32(d.FiscalSign())));
}

// Tag 1179 carries the basis document number as text, and tag 1178 carries its date at midnight as
// Unix time. The dtpDate time part is never used.
void TfmFNOperation2::BasisTags()
{
    Driver().SendTagStr(1179, edtDocNumber->text());
    Driver().SendTagUnixTime(1178, DriverDateTime(dtpDate->date(), QTime(0, 0)));
}

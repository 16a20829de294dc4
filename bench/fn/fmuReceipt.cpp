/*
 * Provides the older item-registration page: item fields, four sums, four tax groups, discounts,
 * check and operation types, ware code, excise code and an optional number. Buttons share helpers
 * that read and parse the edits, send the values to the driver and call one driver method, each
 * inside RunOperation. ItemOperation serves item operations, Closing and the close buttons serve
 * check closes, CashMove serves cash moves and CancelOperation serves cancels. Sums 5 to 16 come
 * from the TfmExPayments2 singleton dialog and are sent only by the extended close. UpdatePage
 * relabels the storno and cancel buttons from a model parameter.
 */
#include "fmuReceipt.h"

#include "LangUtils.h"
#include "Prompter.h"
#include "SysUtils.h"
#include "fmuExPayments2.h"
#include "untDriver.h"
#include "untFNForm.h"
#include "untUtil.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The model parameter whose value 3 names the storno operations "Коррекция".
constexpr int kCaptionParam = 31;
// The ModelParamValue that switches the captions to "Коррекция".
constexpr int kCorrectionCaptions = 3;
constexpr int kMaxSummLength = 16;

// Check types use codes 0 to 3. Each storno operation code is its base operation plus 16; for
// example, "Сторно возврата продажи" is 2 + 16 = 18.
const TCodedItems kCheckTypes = {{"Продажа", 0}, {"Покупка", 1}, {"Возврат продажи", 2}, {"Возврат покупки", 3}};
const TCodedItems kOperationTypes = {
    {"Продажа", 0}, {"Покупка", 1}, {"Возврат продажи", 2}, {"Возврат покупки", 3},
    {"Сторно продажи", 16}, {"Сторно покупки", 17}, {"Сторно возврата продажи", 18}, {"Сторно возврата покупки", 19}};

// A drop-down whose list is as wide as its longest item.
class TWideDropDown : public QComboBox {
public:
    using QComboBox::QComboBox;
    // The width is recomputed each time the list opens, so items added later are measured too.
    void showPopup() override
    {
        SetComboDropDownWidth(this);
        QComboBox::showPopup();
    }
};

// A null hint leaves the tooltip unset, as for seNumber.
QSpinBox *Spin(QWidget *parent, const char *name, const char *hint, int min, int max, int value)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    if (hint)
        spin->setToolTip(QString::fromLatin1(hint));
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

// Each item's code is stored as its item data. A minimum contents length of 4 keeps the closed
// combo narrow while TWideDropDown widens only the open list.
QComboBox *CodedDropDown(QWidget *parent, const char *name, const char *hint, const TCodedItems &items)
{
    auto *combo = new TWideDropDown(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setToolTip(QString::fromLatin1(hint));
    for (const auto &item : items)
        combo->addItem(GetRes(item.first), item.second);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(4);
    return combo;
}

Currency Amount(const QLineEdit *edit, const QString &property) { return GetSumm(edit->text(), property); }

QString SummName(int number) { return QStringLiteral("Summ%1").arg(number); }

} // namespace

// Sets the list's minimum width to the widest item text plus 10 pixels; for example, a widest text
// of 150 gives 160. Because this is only a minimum, the view may still be wider.
void SetComboDropDownWidth(QComboBox *combo)
{
    const QFontMetrics metrics(combo->font());
    int width = 0;
    for (int i = 0; i < combo->count(); ++i)
        width = qMax(width, metrics.horizontalAdvance(combo->itemText(i)));
    combo->view()->setMinimumWidth(width + 10);
}

TfmReceipt::TfmReceipt(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmReceipt"));
    setWindowTitle(GetRes("Регистрация (устаревш.)"));
    TFieldForm form(this);
    QWidget *content = form.Content();
    edtQuantity = form.Edit("edtQuantity", "Кол-во:", QStringLiteral("1"), "Quantity");
    edtPrice = form.Edit("edtPrice", "Цена:", QStringLiteral("100"), "Price");
    edtName = form.Edit("edtName", "Название:", GetRes("Булка"), "StringForPrinting");
    edtStringForPrint = form.Edit("edtStringForPrint", "Строка:", GetRes("Строка для печати"), "StringForPrinting",
                                  4096);
    seDepartment = Spin(content, "seDepartment", "Department", 0, 255, 1);
    form.Row(GetRes("Отдел:"), seDepartment);
    const char *const summLabels[] = {"Сумма1:", "Сумма2:", "Сумма3:", "Сумма4:"};
    // edtSumm[i] is the edit for Summ(i + 1).
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "edtSumm" + QByteArray::number(i + 1);
        const QByteArray hint = SummName(i + 1).toLatin1();
        edtSumm.append(form.Edit(name.constData(), summLabels[i], QStringLiteral("0"), hint.constData(),
                                 kMaxSummLength));
    }
    const char *const taxLabels[] = {"Налог1:", "Налог2:", "Налог3:", "Налог4:"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "cbTax" + QByteArray::number(i + 1);
        const QByteArray hint = "Tax" + QByteArray::number(i + 1);
        // The combo index itself is sent as the tax group: 0 for none, 1 to 6 for the groups.
        cbTax.append(form.Combo(name.constData(), taxLabels[i],
                                {"нет", "1 группа", "2 группа", "3 группа", "4 группа", "5 группа", "6 группа"},
                                hint.constData()));
        cbTax.last()->setCurrentIndex(0);
    }
    edtDiscountOnCheck = form.Edit("edtDiscountOnCheck", "Скидка на чек,%", QStringLiteral("0"), "DiscountOnCheck");
    edtDiscountValue = form.Edit("edtDiscountValue", "Абс. скидка (Бел.):", QStringLiteral("0"), "DiscountValue");
    edtChargeValue = form.Edit("edtChargeValue", "Абс. надбавка (Бел.):", QStringLiteral("0"), "ChargeValue");
    cbCheckType = CodedDropDown(content, "cbCheckType", "CheckType", kCheckTypes);
    form.Row(GetRes("Тип:"), cbCheckType);
    cbOperationType = CodedDropDown(content, "cbOperationType", "OperationType", kOperationTypes);
    form.Row(GetRes("Операция:"), cbOperationType);
    cbUseWareCode = form.Check("cbUseWareCode", "Исп. код товара", false, "UseWareCode");
    form.Wide(cbUseWareCode);
    edtWareCode = form.Edit("edtWareCode", "Код товара:", QStringLiteral("1"), "WareCode", 9, true);
    seExciseCode = Spin(content, "seExciseCode", "ExciseCode", 0, 9999, 1);
    form.Row(GetRes("Акциз:"), seExciseCode);
    edtBarcode = form.Edit("edtBarcode", "Штрихкод:", QStringLiteral("0"), "BarCode");
    cbNumber = form.Combo("cbNumber", "Исп. номер:", {"без номера", "№ ТРК", "№ счета"});
    cbNumber->setCurrentIndex(0);
    seNumber = Spin(content, "seNumber", nullptr, 1, 9999, 1);
    form.Row(GetRes("Номер:"), seNumber);
    // The three result edits are filled from the driver after successful operations and cleared
    // after failed ones.
    edtCheckSubTotal = form.Edit("edtCheckSubTotal", "Подытог:", QString(), "Summ1");
    edtChange = form.Edit("edtChange", "Сдача", QString(), "Change");
    edtKPKStr = form.Edit("edtKPKStr", "КПК:", QString(), "KPKStr");
    for (QLineEdit *result : {edtCheckSubTotal, edtChange, edtKPKStr})
        result->setReadOnly(true);

    using D = TDriver;
    form.ScrollingButtons();
    form.Button("btnSale", "Продажа", "Sale", [this] { ItemOperation(&D::Sale); });
    form.Button("btnBuy", "Покупка", "Buy", [this] { ItemOperation(&D::Buy); });
    form.Button("btnReturnSale", "Возврат продажи", "ReturnSale", [this] { ItemOperation(&D::ReturnSale); });
    form.Button("btnReturnBuy", "Возврат покупки", "ReturnBuy", [this] { ItemOperation(&D::ReturnBuy); });
    btnStorno = form.Button("btnStorno", "Сторно", "Storno", [this] { ItemOperation(&D::Storno); });
    form.Button("btnSaleEx", "Продажа (Точно)", "SaleEx", [this] { ItemOperation(&D::SaleEx); });
    form.Button("btnCharge", "Надбавка", "Charge", [this] { ItemOperation(&D::Charge); });
    btnStornoCharge = form.Button("btnStornoCharge", "Сторно надбавки", "StornoCharge",
                                  [this] { ItemOperation(&D::StornoCharge); });
    form.Button("btnDiscount", "Скидка", "Discount", [this] { ItemOperation(&D::Discount); });
    btnStornoDiscount = form.Button("btnStornoDiscount", "Сторно скидки", "StornoDiscount",
                                    [this] { ItemOperation(&D::StornoDiscount); });
    form.Button("btnCheckSubTotal", "Подытог чека", "CheckSubTotal", [this] { btnCheckSubTotalClick(); });
    form.Button("btnCashInCome", "Внесение", "CashIncome", [this] { CashMove(&D::CashIncome); });
    form.Button("btnCashOutCome", "Выплата", "CashOutcome", [this] { CashMove(&D::CashOutcome); });
    form.Button("btnOpenCheck", "Открыть чек", "OpenCheck", [this] { btnOpenCheckClick(); });
    form.Button("btnCloseCheck", "Закрыть чек", "CloseCheck", [this] { Closing(&D::CloseCheck); });
    form.Button("btnCloseCheckKPK", "Закр. чека c КПК", "CloseCheckWithKPK", [this] { btnCloseCheckKPKClick(); });
    form.Button("btnCloseCheckEx", "Закрыть чек расш.", "CloseCheckEx", [this] { btnCloseCheckExClick(); });
    form.Button("btnCloseCheckBel", "Закрыть чек Бел.", "CloseCheckBel", [this] { btnCloseCheckBelClick(); });
    form.Button("btnSysAdminCancelCheck", "Адм. отмена чека", "SysAdminCancelCheck",
                [this] { CancelOperation(&D::SysAdminCancelCheck); });
    btnCancelCheck = form.Button("btnCancelCheck", "Аннулировать", "CancelCheck",
                                 [this] { CancelOperation(&D::CancelCheck); });
    form.Button("btnRepeatDocument", "Печать копии чека", "RepeatDocument",
                [this] { RunOperation([] { Driver().RepeatDocument(); }); });
    form.Button("btnBeep", "Гудок", "Beep", [this] { RunOperation([] { Driver().Beep(); }); });
    form.Button("btnContinuePrint", "Продолжить печать", "ContinuePrint",
                [this] { RunOperation([] { Driver().ContinuePrint(); }); });
    form.Button("btnExciseOperation", "Подакцизн. операция", "ExcisableOperation",
                [this] { btnExciseOperationClick(); });
    form.Button("btnSummEx", "Сумма5 – Сумма16...", nullptr, [this] { btnSummExClick(); });
    form.Finish();

    // Keeps seNumber enabled only while a numbering mode is chosen. The direct call below sets the
    // starting state.
    connect(cbNumber, &QComboBox::currentIndexChanged, this, [this] { UpdateNumber(); });
    UpdateNumber();
}

// Returns without changes when there is no driver, when model index is 0, or when reading the
// parameter fails, leaving the captions as they were. Any value other than 3 restores the storno
// captions.
void TfmReceipt::UpdatePage()
{
    if (!DriverExists())
        return;
    TDriverOperation operation;
    TDriver &d = operation.Driver();
    if (d.ModelIndex() == 0)
        return;
    d.setModelParamNumber(kCaptionParam);
    if (d.ReadModelParamValue() != 0)
        return;
    const bool correction = d.ModelParamValue().toInt() == kCorrectionCaptions;
    btnStorno->setText(correction ? GetRes("Коррекция") : GetRes("Сторно"));
    btnStornoCharge->setText(correction ? GetRes("Коррекция надбавки") : GetRes("Сторно надбавки"));
    btnStornoDiscount->setText(correction ? GetRes("Коррекция скидки") : GetRes("Сторно скидки"));
    btnCancelCheck->setText(correction ? GetRes("Отменить чек") : GetRes("Аннулировать"));
}

// A disabled seNumber takes the button colour as its base, matching the other inactive fields.
void TfmReceipt::UpdateNumber()
{
    const bool numbered = cbNumber->currentIndex() > 0;
    seNumber->setEnabled(numbered);
    QPalette palette = seNumber->palette();
    palette.setColor(QPalette::Base, palette.color(numbered ? QPalette::Base : QPalette::Button));
    seNumber->setPalette(palette);
}

// Gathers the values into TItemParams before SendItemParams passes them to the driver.
TfmReceipt::TItemParams TfmReceipt::ReadItemParams() const
{
    TItemParams p;
    CheckIntStr(edtQuantity->text(), QStringLiteral("Количество"));
    p.summ1 = Amount(edtSumm[0], SummName(1));
    p.price = Amount(edtPrice, QStringLiteral("Price"));
    p.quantity = StrToFloat(edtQuantity->text());
    p.wareCode = StrToInt(edtWareCode->text());
    return p;
}

// Shared by item operations, closes and the excise operation, so all of them send the same four
// tax groups.
void TfmReceipt::SendTaxes(TDriver &d)
{
    d.setTax1(cbTax[0]->currentIndex());
    d.setTax2(cbTax[1]->currentIndex());
    d.setTax3(cbTax[2]->currentIndex());
    d.setTax4(cbTax[3]->currentIndex());
}

void TfmReceipt::SendItemParams(TDriver &d, const TItemParams &p)
{
    d.setSumm1(p.summ1);
    d.setPrice(p.price);
    d.setQuantity(p.quantity);
    d.setDepartment(seDepartment->value());
    SendTaxes(d);
    d.setUseWareCode(cbUseWareCode->isChecked());
    d.setWareCode(p.wareCode);
    d.Connect();
    d.setStringForPrinting(edtName->text());
}

// Serves all ten item buttons. The driver method's return value is ignored.
void TfmReceipt::ItemOperation(int (TDriver::*method)())
{
    RunOperation([this, method] {
        const TItemParams p = ReadItemParams();
        TDriver &d = Driver();
        SendItemParams(d, p);
        (d.*method)();
    });
}

// lengthTests is true only for the extended and Belarus closes, which also check all four sums.
// The discount is checked on every close.
TfmReceipt::TCloseParams TfmReceipt::ReadCloseParams(bool lengthTests) const
{
    TCloseParams p;
    if (lengthTests)
        for (int i = 0; i < 4; ++i)
            CheckIntStr(edtSumm[i]->text(), GetRes("Сумма %1").arg(i + 1));
    CheckIntStr(edtDiscountOnCheck->text(), GetRes("Скидка на чек"));
    for (int i = 0; i < 4; ++i)
        p.summs[std::size_t(i)] = Amount(edtSumm[i], SummName(i + 1));
    p.discount = StrToFloat(edtDiscountOnCheck->text());
    return p;
}

void TfmReceipt::SendSumms(TDriver &d, const TCloseParams &p)
{
    d.setSumm1(p.summs[0]);
    d.setSumm2(p.summs[1]);
    d.setSumm3(p.summs[2]);
    d.setSumm4(p.summs[3]);
}

// Change is shown only when the close returned 0; otherwise the edit is cleared so an old value is
// not left on screen.
void TfmReceipt::ShowChange(TDriver &d, int result)
{
    if (result == 0)
        edtChange->setText(d.AmountToStr(d.Change()));
    else
        edtChange->clear();
}

// Shared by the plain close; the KPK close repeats the same steps and also fills edtKPKStr.
void TfmReceipt::Closing(int (TDriver::*method)())
{
    RunOperation([this, method] {
        const TCloseParams p = ReadCloseParams(false);
        TDriver &d = Driver();
        SendSumms(d, p);
        SendTaxes(d);
        d.setDiscountOnCheck(p.discount);
        d.setStringForPrinting(edtStringForPrint->text());
        ShowChange(d, (d.*method)());
    });
}

void TfmReceipt::btnCheckSubTotalClick()
{
    // On success the subtotal is read back from Summ1.
    RunOperation([this] {
        TDriver &d = Driver();
        if (d.CheckSubTotal() == 0)
            edtCheckSubTotal->setText(d.AmountToStr(d.Summ1()));
        else
            edtCheckSubTotal->clear();
    });
}

// Cash moves send only Summ1.
void TfmReceipt::CashMove(int (TDriver::*method)())
{
    RunOperation([this, method] {
        CheckIntStr(edtSumm[0]->text(), GetRes("Сумма 1"));
        const Currency summ = Amount(edtSumm[0], SummName(1));
        TDriver &d = Driver();
        d.setSumm1(summ);
        (d.*method)();
    });
}

void TfmReceipt::btnOpenCheckClick()
{
    RunOperation([this] {
        TDriver &d = Driver();
        d.setCheckType(ItemCode(cbCheckType));
        d.OpenCheck();
    });
}

void TfmReceipt::btnCloseCheckKPKClick()
{
    RunOperation([this] {
        const TCloseParams p = ReadCloseParams(false);
        TDriver &d = Driver();
        SendSumms(d, p);
        SendTaxes(d);
        d.setDiscountOnCheck(p.discount);
        d.setStringForPrinting(edtStringForPrint->text());
        const int result = d.CloseCheckWithKPK();
        ShowChange(d, result);
        if (result == 0)
            edtKPKStr->setText(d.KPKStr());
        else
            edtKPKStr->clear();
    });
}

// QList::value gives a default-constructed Currency for an index past the end, so sums the dialog
// does not hold become defaults.
void TfmReceipt::UpdateExPayments()
{
    const QList<Currency> &summs = TfmExPayments2::Instance().Summs();
    for (std::size_t i = 0; i < FSumm.size(); ++i)
        FSumm[i] = summs.value(int(i));
}

void TfmReceipt::btnCloseCheckExClick()
{
    RunOperation([this] {
        UpdateExPayments();
        const TCloseParams p = ReadCloseParams(true);
        TDriver &d = Driver();
        SendSumms(d, p);
        // setters[i] sets Summ(i + 5), so FSumm[0] goes to Summ5 and FSumm[11] goes to Summ16.
        void (TDriver::*const setters[])(const Currency &) = {
            &TDriver::setSumm5, &TDriver::setSumm6, &TDriver::setSumm7, &TDriver::setSumm8,
            &TDriver::setSumm9, &TDriver::setSumm10, &TDriver::setSumm11, &TDriver::setSumm12,
            &TDriver::setSumm13, &TDriver::setSumm14, &TDriver::setSumm15, &TDriver::setSumm16};
        for (std::size_t i = 0; i < FSumm.size(); ++i)
            (d.*setters[i])(FSumm[i]);
        SendTaxes(d);
        d.setDiscountOnCheck(p.discount);
        d.setStringForPrinting(edtStringForPrint->text());
        ShowChange(d, d.CloseCheckEx());
    });
}

// The Belarus close sends absolute discount and charge values, but no taxes and no print string.
void TfmReceipt::btnCloseCheckBelClick()
{
    RunOperation([this] {
        const TCloseParams p = ReadCloseParams(true);
        const Currency discountValue = Amount(edtDiscountValue, QStringLiteral("DiscountValue"));
        const Currency chargeValue = Amount(edtChargeValue, QStringLiteral("ChargeValue"));
        TDriver &d = Driver();
        SendSumms(d, p);
        d.setDiscountValue(discountValue);
        d.setChargeValue(chargeValue);
        d.setDiscountOnCheck(p.discount);
        ShowChange(d, d.CloseCheckBel());
    });
}

// OperationBlockFirstString is reset to 0 after the cancel, whatever the cancel returned.
void TfmReceipt::CancelOperation(int (TDriver::*method)())
{
    RunOperation([method] {
        TDriver &d = Driver();
        (d.*method)();
        d.setOperationBlockFirstString(0);
    });
}

void TfmReceipt::btnExciseOperationClick()
{
    RunOperation([this] {
        CheckIntStr(edtPrice->text(), GetRes("Цена"));
        const Currency price = Amount(edtPrice, QStringLiteral("Price"));
        TDriver &d = Driver();
        // The operation code comes from the combo item data; for example, "Сторно продажи" sends
        // 16.
        d.setOperationType(ItemCode(cbOperationType));
        d.setExciseCode(seExciseCode->value());
        d.setDepartment(seDepartment->value());
        d.setPrice(price);
        SendTaxes(d);
        d.setStringForPrinting(edtStringForPrint->text());
        d.setBarCode(edtBarcode->text());
        d.ExcisableOperation();
    });
}

// Opens the sums dialog. Its values are read later, by UpdateExPayments, when the extended close
// runs.
void TfmReceipt::btnSummExClick()
{
    Guarded([] { TfmExPayments2::Instance().Execute(); }, this);
}

/*
 * Edits one entry of the device's goods base and lists the money registers kept for a goods code.
 * Read fills the fields from ReadWare. Update writes every field's value to the driver and calls
 * UpdateWare, and Delete sets only WareCode before RemoveWare. The register button writes a
 * heading and eight amounts into memOut through FLines. Prices are parsed with the user's decimal
 * separator, and amounts are shown with the locale's.
 */
#include "fmuWares.h"

#include "Errors.h"
#include "LangUtils.h"
#include "SysUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untRegisterLines.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A price typed with the user's decimal separator, as a currency amount.
Currency PriceOf(const QString &text)
{
    // Non-finite results and magnitudes of 9.2e14 or more get the same conversion error as text
    // that is not a number. For example, 1e15 is refused and 123.45 passes.
    const double value = StrToFloat(text);
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e14)
        throw EConvertError(GetRes("\"%1\" не является числом с плавающей точкой").arg(text));
    return Currency::FromDouble(value);
}

// "%s: %.2f" with the locale's decimal separator.
QString AmountLine(const QString &caption, const Currency &amount)
{
    // Two decimals in the current locale: caption "Sum" with 12.5 gives "Sum: 12.50", or "Sum:
    // 12,50" where the separator is a comma.
    return QStringLiteral("%1: %2").arg(caption, QLocale().toString(amount.ToDouble(), 'f', 2));
}

} // namespace

TfmWares::TfmWares(QWidget *parent)
    : TPage(parent), memOut(CreateMemo(this, QStringLiteral("memOut"))), FLines(memOut, {})
{
    setObjectName(QStringLiteral("fmWares"));
    setWindowTitle(GetRes("Товары"));
    auto *fields = new QWidget(this);
    edtWareCode = CreateFreeSpin(fields, QStringLiteral("edtWareCode"), 0, QStringLiteral("WareCode"));
    edtDepartment = CreateFreeSpin(fields, QStringLiteral("edtDepartment"), 0, QStringLiteral("Department"));
    edtPrice = new QLineEdit(QStringLiteral("0"), fields);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setToolTip(QStringLiteral("Price"));
    edtPrice->setMaxLength(100);
    edtStringForPrinting = new QLineEdit(fields);
    edtStringForPrinting->setObjectName(QStringLiteral("edtStringForPrinting"));
    edtStringForPrinting->setToolTip(QStringLiteral("StringForPrinting"));
    auto *form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(new QLabel(GetRes("Код товара:"), fields), edtWareCode);
    form->addRow(new QLabel(GetRes("Отдел:"), fields), edtDepartment);
    form->addRow(new QLabel(GetRes("Цена:"), fields), edtPrice);
    form->addRow(new QLabel(GetRes("Текст:"), fields), edtStringForPrinting);
    // A combo's index equals the tax group: 0 is none and 1..4 are the groups.
    const QStringList groups = {GetRes("нет"), GetRes("1 группа"), GetRes("2 группа"), GetRes("3 группа"),
                                GetRes("4 группа")};
    // The labels are marked for translation here and translated by GetRes when each label is made.
    static const char *const labels[] = {QT_TRANSLATE_NOOP("TravonTst", "Налог 1:"), QT_TRANSLATE_NOOP("TravonTst", "Налог 2:"), QT_TRANSLATE_NOOP("TravonTst", "Налог 3:"),
                                         QT_TRANSLATE_NOOP("TravonTst", "Налог 4:")};
    // Addresses of the members, so the loop stores each new combo in its own field.
    QComboBox **combos[] = {&cbTax1, &cbTax2, &cbTax3, &cbTax4};
    for (int i = 0; i < 4; ++i) {
        auto *combo = new QComboBox(fields);
        combo->setObjectName(QStringLiteral("cbTax%1").arg(i + 1));
        combo->setToolTip(QStringLiteral("Tax%1").arg(i + 1));
        combo->addItems(groups);
        combo->setCurrentIndex(0);
        form->addRow(new QLabel(GetRes(labels[i]), fields), combo);
        *combos[i] = combo;
    }

    btnReadWare = CreateButton(this, QStringLiteral("btnReadWare"), GetRes("Считать товар из базы товаров"),
                               QStringLiteral("ReadWare"));
    btnUpdateWare = CreateButton(this, QStringLiteral("btnUpdateWare"), GetRes("Обновить товар в базе товаров"),
                                 QStringLiteral("UpdateWare"));
    btnDeleteWare = CreateButton(this, QStringLiteral("btnDeleteWare"), GetRes("Удалить товар"),
                                 QStringLiteral("RemoveWare"));
    btnGetWareBaseCashRegs = CreateButton(this, QStringLiteral("btnGetWareBaseCashRegs"), GetRes("Прочитать регистры"),
                                          QStringLiteral("GetWareBaseCashRegs"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnReadWare, btnUpdateWare, btnDeleteWare, btnGetWareBaseCashRegs})
        buttons->addWidget(b);
    buttons->addStretch(1);
    FormWithButtons(this, fields, buttons, memOut);

    BindOperation(btnReadWare, &TfmWares::btnReadWareClick);
    BindOperation(btnUpdateWare, &TfmWares::btnUpdateWareClick);
    BindOperation(btnDeleteWare, &TfmWares::btnDeleteWareClick);
    BindOperation(btnGetWareBaseCashRegs, &TfmWares::btnGetWareBaseCashRegsClick);
}

void TfmWares::btnReadWareClick()
{
    TDriver &d = Driver();
    d.setWareCode(edtWareCode->value());
    // The fields are overwritten only after Check accepts the code.
    d.Check(d.ReadWare());
    edtDepartment->setValue(d.Department());
    edtPrice->setText(d.AmountToStr(d.Price()));
    edtStringForPrinting->setText(d.StringForPrinting());
    const int taxes[] = {d.Tax1(), d.Tax2(), d.Tax3(), d.Tax4()};
    for (int i = 0; i < 4; ++i)
        Taxes()[std::size_t(i)]->setCurrentIndex(taxes[i] >= 0 && taxes[i] < 5 ? taxes[i] : -1);
}

void TfmWares::btnUpdateWareClick()
{
    TDriver &d = Driver();
    d.setWareCode(edtWareCode->value());
    d.setDepartment(edtDepartment->value());
    // A bad price throws here: WareCode and Department are already set, but UpdateWare is never
    // reached.
    d.setPrice(PriceOf(edtPrice->text()));
    d.setStringForPrinting(edtStringForPrinting->text());
    d.setTax1(cbTax1->currentIndex());
    d.setTax2(cbTax2->currentIndex());
    d.setTax3(cbTax3->currentIndex());
    d.setTax4(cbTax4->currentIndex());
    d.UpdateWare();
}

void TfmWares::btnDeleteWareClick()
{
    TDriver &d = Driver();
    d.setWareCode(edtWareCode->value());
    d.RemoveWare();
}

void TfmWares::btnGetWareBaseCashRegsClick()
{
    TDriver &d = Driver();
    // The memo is cleared first, so a failed read leaves it empty.
    FLines.Clear();
    d.setWareCode(edtWareCode->value());
    d.Check(d.GetWareBaseCashRegs());
    // The code in the heading is read back from the driver after the call.
    FLines.Add(QStringLiteral("%1: %2").arg(GetRes("Запрос денежных регистров по коду товара")).arg(d.WareCode()));
    // An empty line between the heading and the amounts.
    FLines.Add(QString());
    FLines.Add(AmountLine(GetRes("Регистр продаж по данному товару в чеке"), d.RegSaleRec()));
    FLines.Add(AmountLine(GetRes("Регистр покупок по данному товару в чеке"), d.RegBuyRec()));
    FLines.Add(AmountLine(GetRes("Регистр возврата продаж по данному товару в чеке"), d.RegSaleReturnRec()));
    FLines.Add(AmountLine(GetRes("Регистр возврата покупок по данному товару в чеке"), d.RegBuyReturnRec()));
    FLines.Add(AmountLine(GetRes("Регистр продаж по данному товару за смену"), d.RegSaleSession()));
    FLines.Add(AmountLine(GetRes("Регистр покупок по данному товару за смену"), d.RegBuySession()));
    FLines.Add(AmountLine(GetRes("Регистр возврата продаж по данному товару за смену"), d.RegSaleReturnSession()));
    FLines.Add(AmountLine(GetRes("Регистр возврата покупок по данному товару за смену"), d.RegBuyReturnSession()));
}

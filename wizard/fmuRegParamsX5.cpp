/*
 * Collects the registration values that the X5 file leaves out: the cashier, the cashier's INN,
 * the tax site, the sender's address, the format version and the re-registration reason. PageShown
 * shows the reason only for a re-registration that keeps the fiscal storage. Next checks the
 * fields, writes them into the controller's RegParams and leads to the page before fiscalization.
 */
#include "fmuRegParamsX5.h"

#include "Errors.h"
#include "FiscalNumbers.h"
#include "fmuFiscalizationBefore.h"
#include "fmuOFDParams.h"
#include "untController.h"
#include "untX5Files.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmRegParamsX5::TfmRegParamsX5(QWidget *parent)
    : TDataPage(QStringLiteral("Параметры регистрации (X5)"), QStringLiteral("Нажмите \"Далее\""), parent)
{
    QFormLayout *form = AddForm();
    edtCashierName = AddEdit(form, QStringLiteral("edtCashierName"), QStringLiteral("ФИО кассира:"));
    edtCashierPosition = AddEdit(form, QStringLiteral("edtCashierPosition"), QStringLiteral("Должность кассира:"));
    edtCashierINN = AddEdit(form, QStringLiteral("edtCashierINN"), QStringLiteral("ИНН кассира:"), 12);
    edtFNSSite = AddEdit(form, QStringLiteral("edtFNSSite"), QStringLiteral("Сайт ФНС:"));
    // Both addresses start filled with defaults that the user may edit.
    edtFNSSite->setText(OfficialTaxOfficeURL);
    edtSenderEmail = AddEdit(form, QStringLiteral("edtSenderEmail"), QStringLiteral("Адрес отправителя:"));
    edtSenderEmail->setText(X5SenderEmail);
    cbbFFD = AddCombo(form, QStringLiteral("cbbFFD"), QStringLiteral("Версия ФФД:"));
    // The item "1.0" is the released format (code 1), "1.0 beta" its beta (code 0).
    cbbFFD->addItem(QStringLiteral("1.0"), 1);
    cbbFFD->addItem(QStringLiteral("1.0 beta"), 0);
    // Next stores each item's data, not its index, so the list order need not follow the codes:
    // index 1 carries code 0.
    cbbFFD->addItem(QStringLiteral("1.05"), 2);
    cbbFFD->addItem(QStringLiteral("1.1"), 3);
    // Index 0 preselects code 1, the released 1.0.
    cbbFFD->setCurrentIndex(0);
    cbbReasonCode = AddCombo(form, QStringLiteral("cbbReasonCode"), QStringLiteral("Причина перерегистрации:"));
    cbbReasonCode->addItems(
        {QStringLiteral("Замена ОФД"), QStringLiteral("Изменение реквизитов"), QStringLiteral("Изменение настроек ККТ")});
    // Next turns these three indexes into reason codes 2, 3 and 4.
    cbbReasonCode->setCurrentIndex(0);
    Body()->addStretch(1);
}

// The caption is the combo's buddy and shares its form row, so PageShown can hide the caption
// together with the combo. The fixed size policy keeps the combo at its own width, at least 220
// pixels, instead of stretching across the row.
QComboBox *TfmRegParamsX5::AddCombo(QFormLayout *form, const QString &name, const QString &label)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->setMinimumWidth(220);
    combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *caption = new QLabel(label, this);
    caption->setBuddy(combo);
    form->addRow(caption, combo);
    return combo;
}

void TfmRegParamsX5::PageShown()
{
    const TRegParams &params = Controller().RegParams;
    // A first registration gives FirstTime true and a storage replacement gives NewFN true; either
    // one hides the reason, so it shows only for FirstTime false with NewFN false.
    const bool reason = !params.FirstTime && !params.NewFN;
    cbbReasonCode->setVisible(reason);
    if (QLabel *label = LabelOf(cbbReasonCode))
        label->setVisible(reason);
}

void TfmRegParamsX5::Next()
{
    if (edtCashierName->text().isEmpty())
        throw Exception(QStringLiteral("Введите ФИО кассира!"));
    if (edtCashierPosition->text().isEmpty())
        throw Exception(QStringLiteral("Введите должность кассира!"));
    // The cashier's INN may stay empty and is validated only when something is typed.
    if (!edtCashierINN->text().isEmpty() && !IsValidINN(edtCashierINN->text()))
        throw Exception(QStringLiteral("Некорректный ИНН кассира!"));

    TRegParams &params = Controller().RegParams;
    // The position comes first: position P and name N give "P N".
    params.Cashier = edtCashierPosition->text() + QLatin1Char(' ') + edtCashierName->text();
    params.CashierINN = edtCashierINN->text();
    params.TaxOfficeURL = edtFNSSite->text();
    params.SenderEmail = edtSenderEmail->text();
    params.FFD = cbbFFD->currentData().toInt();
    // A storage replacement always gives code 1; otherwise index 0, 1 or 2 gives 2, 3 or 4. While
    // the combo is hidden on a first registration, its index still decides the code.
    params.ReasonCode = params.NewFN ? 1 : cbbReasonCode->currentIndex() + 2;
    Controller().NextPageClass = PageClass<TfmFiscalizationBefore>();
}

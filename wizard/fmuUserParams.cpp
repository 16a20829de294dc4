/*
 * Edits where the device is installed: the organization, the operator, the settlement address and
 * place, the sender's e-mail and the cashier's INN. PageShown fills each field from the
 * controller's RegParams and falls back to the device's table for the first four when the stored
 * value is empty. Next runs CheckFields, copies the fields back into RegParams and leads to the
 * INN page.
 */
#include "fmuUserParams.h"

#include "Errors.h"
#include "FiscalNumbers.h"
#include "Prompter.h"
#include "fmuINN.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Pelvane;

TfmUserParams::TfmUserParams(QWidget *parent)
    : TDataPage(QStringLiteral("Настройки места установки ККТ"),
                QStringLiteral("Укажите нужные настройки и нажмите  \"Далее\""), parent)
{
    QFormLayout *form = AddForm();
    edtUser = AddEdit(form, QStringLiteral("edtUser"), QStringLiteral("Наименование организации:"));
    edtOperator = AddEdit(form, QStringLiteral("edtOperator"), QStringLiteral("Имя оператора:"));
    edtAddress = AddEdit(form, QStringLiteral("edtAddress"), QStringLiteral("Адрес расчетов:"));
    edtPaymentPlace = AddEdit(form, QStringLiteral("edtPaymentPlace"), QStringLiteral("Место расчетов:"), 256);
    edtSenderEmail = AddEdit(form, QStringLiteral("edtSenderEmail"), QStringLiteral("E-mail отправителя:"), 64);
    edtCashierINN = AddEdit(form, QStringLiteral("edtCashierINN"), QStringLiteral("ИНН кассира*:"), 64);
    auto *footnote = new QLabel(
        QStringLiteral("* Если нет необходимости передавать ИНН кассира, поле можно оставить пустым"), this);
    footnote->setObjectName(QStringLiteral("lblCashierINN"));
    footnote->setWordWrap(true);
    Body()->addSpacing(8);
    Body()->addWidget(footnote);
    Body()->addStretch(1);
}

void TfmUserParams::PageShown()
{
    const TRegParams &params = Controller().RegParams;
    RunAndDisconnect([&] {
        // Device reads run inside RunAndDisconnect and happen only for fields whose stored value
        // is empty. For example, a stored User skips the read of the organization name.
        edtUser->setText(params.User.isEmpty() ? ReadTableStr(18, 1, 7) : params.User);
        edtOperator->setText(params.Cashier.isEmpty() ? ReadTableStr(18, 1, 8) : params.Cashier);
        edtAddress->setText(params.Address.isEmpty() ? ReadTableStr(18, 1, 9) : params.Address);
        edtPaymentPlace->setText(params.PayPlace.isEmpty() ? ReadTableStrDef(18, 1, 14) : params.PayPlace);
        // The sender's e-mail comes only from RegParams, and the cashier's INN field is not
        // touched here, so it keeps what was last typed.
        edtSenderEmail->setText(params.SenderEmail);
    });
}

void TfmUserParams::CheckFields()
{
    // This is computed before any check. When the address and place are both empty, neither is
    // demanded; when either is filled, the address is required. For example, a place without an
    // address throws from RequireValue.
    const bool bothEmpty = edtAddress->text().isEmpty() && edtPaymentPlace->text().isEmpty();
    RequireValue(edtUser->text(), QStringLiteral("Наименование организации"));
    RequireValue(edtOperator->text(), QStringLiteral("Имя оператора"));
    if (!bothEmpty)
        RequireValue(edtAddress->text(), QStringLiteral("Адрес организации"));
    // FFD values above 1 are the 1.05 and 1.1 codes (2 and 3). Only then, with the address given
    // but the place empty, is the user asked; Ok, the default, continues and Cancel throws, which
    // keeps the page.
    if (Controller().RegParams.FFD > 1 && !bothEmpty && edtPaymentPlace->text().isEmpty()
        && Prompter().Message(this, TPromptKind::Warning, QStringLiteral("Внимание"),
                              QStringLiteral("Не введено место расчета\r\nПродолжить?\r\n"),
                              {TPromptButton::Ok, TPromptButton::Cancel}, TPromptButton::Ok)
               != TPromptButton::Ok)
        throw Exception(QStringLiteral("Введите значение \"Место расчетов\"!"));
    CheckSenderEmail(edtSenderEmail->text());
    // The INN is optional and checked only when something is typed.
    if (!edtCashierINN->text().isEmpty() && !IsValidINN(edtCashierINN->text()))
        throw Exception(QStringLiteral("Введен невалидный \"ИНН кассира\" !"));
}

void TfmUserParams::Next()
{
    // Checking comes first, so a failed check leaves RegParams unchanged.
    CheckFields();
    TRegParams &params = Controller().RegParams;
    params.User = edtUser->text();
    params.Cashier = edtOperator->text();
    params.Address = edtAddress->text();
    params.PayPlace = edtPaymentPlace->text();
    params.SenderEmail = edtSenderEmail->text();
    params.CashierINN = edtCashierINN->text();
    Controller().NextPageClass = PageClass<TfmINN>();
}

/*
 * Collects the taxpayer number and the device's registration number. On a re-registration the
 * current values are read from the device, and they stay locked with a warning unless a new
 * storage is fitted. Next rejects an INN that fails IsValidINN or an empty RNM. It asks for
 * confirmation when the RNM doesn't fit the INN and the device serial, then stores both and goes
 * to the work-mode page.
 */
#include "fmuINN.h"

#include "Errors.h"
#include "FiscalNumbers.h"
#include "fmuWorkMode.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Pelvane;

TfmINN::TfmINN(QWidget *parent)
    : TDataPage(QStringLiteral("Введите ИНН и РНМ ККТ"), QStringLiteral("Нажмите \"Далее\" для продолжения"), parent)
{
    QFormLayout *form = AddForm();
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    // The INN field is 12 characters at most here; PageShown narrows it for a legal entity.
    edtINN = AddEdit(form, QStringLiteral("edtINN"), QStringLiteral("ИНН:"), 12, true);
    edtRNM = AddEdit(form, QStringLiteral("edtRNM"), QStringLiteral("РНМ:"), 20, true);
    for (QLineEdit *edit : {edtINN, edtRNM})
        edit->setMinimumWidth(220);
    lblInfo = new QLabel(QStringLiteral("Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    Body()->addSpacing(12);
    Body()->addWidget(lblInfo);
    Body()->addStretch(1);
}

void TfmINN::PageShown()
{
    const TController &controller = Controller();
    const TRegParams &params = controller.RegParams;
    // Only a first registration or a new storage lets both numbers be changed.
    const bool editable = params.FirstTime || params.NewFN;
    lblInfo->setVisible(!editable);
    EnableField(edtINN, editable);
    EnableField(edtRNM, editable);
    edtINN->clear();
    edtRNM->clear();
    // Yur allows 10 characters, otherwise 12; the field is already empty, so nothing is cut.
    edtINN->setMaxLength(controller.Yur ? 10 : 12);
    // On a first registration both fields start empty.
    if (!params.FirstTime)
        RunAndDisconnect([this] {
            edtINN->setText(ReadTableStr(18, 1, 2).trimmed());
            edtRNM->setText(ReadTableStr(18, 1, 3).trimmed());
        });
    // Focus goes to the INN only when it can be edited.
    if (edtINN->isEnabled()) {
        edtINN->setFocus();
        edtINN->setCursorPosition(0);
    }
}

void TfmINN::Next()
{
    if (!IsValidINN(edtINN->text()))
        throw Exception(QStringLiteral("Введен некорректный ИНН!"));
    if (edtRNM->text().isEmpty())
        throw Exception(QStringLiteral("Введите РНМ!"));
    QString serial;
    // The device serial is read fresh, since the RNM check depends on it.
    RunAndDisconnect([&serial] {
        DriverCheck(Driver().ReadSerialNumber());
        serial = Driver().SerialNumber();
    });
    // All three texts are trimmed for the check.
    if (!IsValidRNM(edtRNM->text().trimmed(), edtINN->text().trimmed(), serial.trimmed()))
        ConfirmOrAbort(this, QStringLiteral("Внимание!"),
                       QStringLiteral("Введен некорректный РНМ для данной ККТ\r\nВсе равно продолжить?"));
    TRegParams &params = Controller().RegParams;
    // Both numbers are stored as typed.
    params.INN = edtINN->text();
    params.RNM = edtRNM->text();
    Controller().NextPageClass = PageClass<TfmWorkMode>();
}

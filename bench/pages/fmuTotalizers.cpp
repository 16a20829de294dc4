/*
 * Reads one register chosen by number and shows its name and content. Each of the three buttons
 * passes ReadRegister a driver read method and the matching name getter. ReadRegister clears both
 * fields, sets RegisterNumber, checks the call's code and then fills the fields. An operation
 * register's count is turned into a currency amount, so all three reads display through
 * AmountToStr.
 */
#include "fmuTotalizers.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untRegisterLines.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A read-only edit whose tooltip names the driver property it shows.
QLineEdit *ReadOnlyEdit(QWidget *parent, const QString &name, const QString &tooltip)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setToolTip(tooltip);
    return edit;
}

} // namespace

TfmTotalizers::TfmTotalizers(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmTotalizers"));
    setWindowTitle(GetRes("Регистры"));
    auto *fields = new QWidget(this);
    seRegisterNumber = CreateFreeSpin(fields, QStringLiteral("seRegisterNumber"), 0, QStringLiteral("RegisterNumber"));
    edtRegName = ReadOnlyEdit(fields, QStringLiteral("edtRegName"), QStringLiteral("NameCashReg"));
    edtRegContent = ReadOnlyEdit(fields, QStringLiteral("edtRegContent"), QStringLiteral("ContentsOfCashRegister"));
    auto *form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(new QLabel(GetRes("Номер регистра:"), fields), seRegisterNumber);
    form->addRow(new QLabel(GetRes("Название регистра:"), fields), edtRegName);
    form->addRow(new QLabel(GetRes("Содержимое регистра:"), fields), edtRegContent);
    // Wide enough to show forty zero digits in the edit's font.
    edtRegName->setMinimumWidth(edtRegName->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('0'))));

    btnGetOperationReg = CreateButton(this, QStringLiteral("btnGetOperationReg"), GetRes("Операционный регистр"),
                                      QStringLiteral("GetOperationReg"));
    btnGetCashReg = CreateButton(this, QStringLiteral("btnGetCashReg"), GetRes("Денежный регистр"),
                                 QStringLiteral("GetCashReg"));
    btnGetCashRegEx = CreateButton(this, QStringLiteral("btnGetCashRegEx"), GetRes("Денежный регистр (K)"),
                                   QStringLiteral("GetCashRegEx"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnGetOperationReg, btnGetCashReg, btnGetCashRegEx})
        buttons->addWidget(b);
    buttons->addStretch(1);
    FormWithButtons(this, fields, buttons);

    BindOperation(btnGetOperationReg, &TfmTotalizers::btnGetOperationRegClick);
    BindOperation(btnGetCashReg, &TfmTotalizers::btnGetCashRegClick);
    BindOperation(btnGetCashRegEx, &TfmTotalizers::btnGetCashRegExClick);
}

void TfmTotalizers::ReadRegister(int (TDriver::*method)(), QString (TDriver::*name)() const, bool operation)
{
    TDriver &d = Driver();
    edtRegName->clear();
    edtRegContent->clear();
    d.setRegisterNumber(seRegisterNumber->value());
    // Check receives the method's result code, and the fields are filled only after it returns.
    d.Check((d.*method)());
    edtRegName->setText((d.*name)());
    // An operation register's count reads as that many whole units.
    const Currency content = operation ? Currency::FromRaw(qint64(d.ContentsOfOperationRegister()) * 10000)
                                       : d.ContentsOfCashRegister();
    edtRegContent->setText(d.AmountToStr(content));
}

// Each handler pairs a read method with its name getter, and only the operation register read
// passes true.
void TfmTotalizers::btnGetOperationRegClick() { ReadRegister(&TDriver::GetOperationReg, &TDriver::NameOperationReg, true); }
void TfmTotalizers::btnGetCashRegClick() { ReadRegister(&TDriver::GetCashReg, &TDriver::NameCashReg, false); }
void TfmTotalizers::btnGetCashRegExClick() { ReadRegister(&TDriver::GetCashRegEx, &TDriver::NameCashRegEx, false); }

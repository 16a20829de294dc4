/*
 * Page that asks the driver for the text of an error code: the spin box value goes to ErrorCode,
 * ReadErrorDescription is called and, on result 0, ErrorDescription fills the read-only field.
 */
#include "fmuCashCore.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

TfmCashCore::TfmCashCore(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmCashCore"));
    setWindowTitle(GetRes("CashCore"));
    TTextForm form(this);
    QWidget *c = form.Content();
    // Accepts the whole int range, negatives included, so any code can be looked up.
    edtErrorCode = CreateSpinEdit(c, "edtErrorCode", std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max(), 0, "ErrorCode");
    form.Row(GetRes("Код ошибки:"), edtErrorCode);
    edtErrorDescription = CreateLineEdit(c, "edtErrorDescription", QString(), "ErrorDescription");
    edtErrorDescription->setReadOnly(true);
    form.Row(GetRes("Описание:"), edtErrorDescription);
    auto *buttons = new QVBoxLayout;
    btnOpenDrawer = CreateButton(this, QStringLiteral("btnOpenDrawer"), GetRes("Получить описание ошибки"),
                                 QStringLiteral("ReadErrorDescription"));
    buttons->addWidget(btnOpenDrawer);
    FormWithButtons(this, c, buttons);
    BindOperation(btnOpenDrawer, &TfmCashCore::btnOpenDrawerClick);
}

void TfmCashCore::btnOpenDrawerClick()
{
    TDriver &d = Driver();
    d.setErrorCode(edtErrorCode->value());
    if (d.ReadErrorDescription() == 0)
        edtErrorDescription->setText(d.ErrorDescription());
}

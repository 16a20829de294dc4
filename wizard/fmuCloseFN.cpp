#include "fmuCloseFN.h"

#include "fmuSelectWorkType.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Pelvane;

TfmCloseFN::TfmCloseFN(QWidget *parent) : TParamPage(QStringLiteral("Закрытие архива ФН"), parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    column->addWidget(lblStatus);
    column->addStretch(1);
}

void TfmCloseFN::PageShown()
{
    // A failed closing is no error of the wizard: the page tells it.
    RunAndDisconnect([this] {
        TZentor &driver = Driver();
        const int code = driver.FNCloseFiscalMode();
        if (code != 0) {
            lblStatus->setText(QStringLiteral("Ошибка при закрытии архива ФН: %1, %2").arg(driver.ResultCode()).arg(driver.ResultCodeDescription()));
            lblStatus->setStyleSheet(QStringLiteral("color: #d00000"));
        } else {
            lblStatus->setText(QStringLiteral("Архив ФН успешно закрыт "));
            lblStatus->setStyleSheet(QStringLiteral("color: black"));
        }
    });
}

void TfmCloseFN::Next()
{
    Controller().NextPageClass = PageClass<TfmSelectWorkType>();
}

#include "fmuBeforeCloseFN.h"

#include "Errors.h"
#include "fmuCloseFN.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Pelvane;

TfmBeforeCloseFN::TfmBeforeCloseFN(QWidget *parent) : TParamPage(QStringLiteral("Закрытие архива ФН"), parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    auto *hint = new QLabel(QStringLiteral("Введите имя и должность кассира и нажмите \"Далее\", \nчтобы закрыть архив ФН"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    column->addWidget(hint);
    column->addSpacing(12);
    auto *form = new QFormLayout;
    edtCashier = new QLineEdit(this);
    edtCashier->setObjectName(QStringLiteral("edtCashier"));
    edtCashier->setMaxLength(64);
    edtCashier->setMinimumWidth(320);
    form->addRow(QStringLiteral("Имя и должность кассира:"), edtCashier);
    column->addLayout(form);
    column->addStretch(1);
}

void TfmBeforeCloseFN::Next()
{
    if (edtCashier->text().isEmpty())
        throw Exception(QStringLiteral("Введите имя и должность кассира"));
    // The system administrator's name in the cashiers table.
    RunAndDisconnect([this] { WriteTableStr(2, 30, 2, edtCashier->text()); });
    Controller().NextPageClass = PageClass<TfmCloseFN>();
}

/*
 * A wizard step that, on Next, has the device print the report on the state of settlements and
 * then returns to TfmSelectWorkType.
 */
#include "fmuCalculationStateReport.h"

#include "Prompter.h"
#include "fmuSelectWorkType.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Pelvane;

TfmCalculationStateReport::TfmCalculationStateReport(QWidget *parent)
    : TParamPage(QStringLiteral("Отчет о текущем состоянии расчетов"), parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    auto *hint = new QLabel(QStringLiteral("Нажмите \"Далее\" чтобы распечатать отчет о состоянии расчетов"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    column->addWidget(hint);
    column->addStretch(1);
}

void TfmCalculationStateReport::Next()
{
    // The next page is named before the printing, so it stays set even when the printing throws.
    Controller().NextPageClass = PageClass<TfmSelectWorkType>();
    RunAndDisconnect([] { DriverCheck(Driver().FNBuildCalculationStateReport()); });
    ShowInfo(QStringLiteral("Отчет успешно распечатан"), this);
}

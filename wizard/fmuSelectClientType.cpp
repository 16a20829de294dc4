/*
 * Offers two choices: index 0 sets Controller().Yur true for a legal entity, index 1 sets it false
 * for an entrepreneur, and Next always leads to the format version page.
 */
#include "fmuSelectClientType.h"

#include "fmuFFD.h"
#include "untController.h"

TfmSelectClientType::TfmSelectClientType(QWidget *parent)
    : TChoicePage(QStringLiteral("Выберите тип работы"), parent)
{
    SetChoices({QStringLiteral("Юридическое лицо"), QStringLiteral("Индивидуальный предприниматель")});
}

void TfmSelectClientType::PageShown()
{
    // Each showing resets the choice to the legal entity.
    SelectFirstChoice();
}

void TfmSelectClientType::Next()
{
    Controller().Yur = ChoiceIndex() == 0;
    Controller().NextPageClass = PageClass<TfmFFD>();
}

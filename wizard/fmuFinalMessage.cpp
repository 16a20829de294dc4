/*
 * Shows the closing message of the wizard; Next sends it back to the device connection page to
 * start over.
 */
#include "fmuFinalMessage.h"

#include "fmuConnectDevice.h"
#include "untController.h"

#include <QLabel>
#include <QVBoxLayout>

TfmFinalMessage::TfmFinalMessage(QWidget *parent) : TParamPage(QStringLiteral("Завершение"), parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    auto *text = new QLabel(QStringLiteral("Все шаги выполнены. \nНажмите \"Далее\" для возврата в начало"), this);
    text->setObjectName(QStringLiteral("lblText"));
    column->addWidget(text);
    column->addStretch(1);
}

void TfmFinalMessage::Next()
{
    // The connection page is the wizard's first step.
    Controller().NextPageClass = PageClass<TfmConnectDevice>();
}

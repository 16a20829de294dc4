#include "fmuOFDExchangeState.h"

#include "Prompter.h"
#include "fmuFinalMessage.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Pelvane;

TfmOFDExchangeState::TfmOFDExchangeState(QWidget *parent)
    : TParamPage(QStringLiteral("Проверка отправки данных в ОФД"), parent)
{
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setTextFormat(Qt::PlainText);
    btnRefresh = new QPushButton(QStringLiteral("Обновить состояние"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setToolTip(QStringLiteral("FNGetInfoExchangeStatus"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 24, 40, 16);
    column->addWidget(lblInfo);
    column->addSpacing(16);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { Guarded([this] { UpdateState(); }, this); });
}

void TfmOFDExchangeState::PageShown()
{
    UpdateState();
}

void TfmOFDExchangeState::UpdateState()
{
    RunAndDisconnect([this] {
        TZentor &driver = Driver();
        DriverCheck(driver.FNGetInfoExchangeStatus());
        const int count = driver.MessageCount();
        if (count != 0)
            lblInfo->setText(QStringLiteral("Кол-во неотправленных документов в ОФД: %1\r\n"
                                            "Проверьте настройки соединения с Интернет")
                                 .arg(count));
        else
            lblInfo->setText(QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\""));
    });
}

void TfmOFDExchangeState::Next()
{
    Controller().NextPageClass = PageClass<TfmFinalMessage>();
}

/*
 * Shows how many documents the device has not yet sent to the OFD, with the number and time of the
 * first one. UpdateState queries the exchange status through the driver inside RunAndDisconnect,
 * both when the page is shown and from the refresh button. When the previous page was a link check
 * that failed, a warning is placed in front of the text. The text turns red when documents are
 * pending or the link check failed.
 */
#include "fmuOFDExchangeState.h"

#include "Prompter.h"
#include "fmuFinalMessage.h"
#include "untCheckLinkPage.h"
#include "untController.h"
#include "untMemoLines.h"
#include "untWizardDriver.h"

#include <QDateTime>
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

bool TfmOFDExchangeState::LinkCheckFailed() const
{
    // A previous page that is not a link check counts as no failure.
    auto *check = dynamic_cast<TCheckLinkPage *>(PrevPage);
    return check && !check->Task().State().Succeeded();
}

void TfmOFDExchangeState::UpdateState()
{
    RunAndDisconnect([this] {
        TZentor &driver = Driver();
        // The count, date, time and document number below are read from the driver after this
        // status call.
        DriverCheck(driver.FNGetInfoExchangeStatus());
        const int count = driver.MessageCount();
        const bool linkFailed = LinkCheckFailed();
        QString text;
        // Example: 3 pending documents give the count line plus the first document's line. 0
        // pending after a failed check gives only the zero count, so the success message never
        // appears then.
        if (count != 0) {
            text = QStringLiteral("Кол-во неотправленных документов в ОФД: %1\r\n"
                                  "Проверьте настройки соединения с Интернет")
                       .arg(count);
            // The day counts of Date and Time are added to make one moment from the separate date
            // and time the driver reports.
            const QDateTime first = FromTDateTime(TDateTime{driver.Date().days + driver.Time().days});
            text += QStringLiteral("\r\nПервый неотправленный документ: № %1 от %2 %3")
                        .arg(driver.DocumentNumber())
                        .arg(ShortDateText(first.date()), LongTimeText(first.time()));
        } else if (!linkFailed) {
            text = QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\"");
        } else {
            text = QStringLiteral("Кол-во неотправленных документов в ОФД: 0");
        }
        // The device was not reached over the network: nothing says that it
        // reaches the operator.
        if (linkFailed)
            text = QStringLiteral("Связь с ККТ по сети не установлена, отправка документов в ОФД не проверена.\r\n")
                   + text;
        lblInfo->setText(text);
        // An empty style sheet restores the default colour once nothing is wrong.
        lblInfo->setStyleSheet(count != 0 || linkFailed ? QStringLiteral("color: #d00000") : QString());
    });
}

void TfmOFDExchangeState::Next()
{
    // The final page comes next, whatever state is shown.
    Controller().NextPageClass = PageClass<TfmFinalMessage>();
}

/*
 * A base page that runs TCheckLANWorkTask as soon as it is shown and mirrors the task's state text
 * on a timer while it runs. Start disables the navigation buttons and the retry button. The
 * completion callback stops the timer, shows the final text and re-enables them. Next leads to the
 * ОФД exchange state page, and every way of leaving the page stops the task.
 */
#include "untCheckLinkPage.h"

#include "fmuOFDExchangeState.h"
#include "untController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TCheckLinkPage::TCheckLinkPage(const QString &caption, QWidget *parent)
    : TParamPage(caption, parent), FTask(new TCheckLANWorkTask(this))
{
    // TaskCompleted is the only place that re-enables navigation after Start has disabled it.
    FTask->SetOnCompleted([this] { TaskCompleted(); });

    lblStatus = new QLabel(QStringLiteral("Подключение..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnStart = new QPushButton(QStringLiteral("Повторить"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStop = new QPushButton(QStringLiteral("Остановить"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setEnabled(false);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(TimerInterval);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    buttons->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 24, 40, 16);
    column->addWidget(lblStatus);
    column->addSpacing(16);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(btnStart, &QPushButton::clicked, this, [this] { Start(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { FTask->Stop(); });
    connect(Timer, &QTimer::timeout, this, [this] { UpdateView(); });
}

TCheckLinkPage::~TCheckLinkPage()
{
    // The completion callback calls into this page, so the task is stopped while the page still
    // exists.
    FTask->Stop();
}

void TCheckLinkPage::PageShown()
{
    lblStatus->setText(QStringLiteral("Проверка соединения..."));
    Start();
}

void TCheckLinkPage::EnableNavigation(bool enable)
{
    TController &controller = Controller();
    controller.EnablePrev(enable);
    controller.EnableNext(enable);
    controller.EnableHome(enable);
    // The settings button reaches the wizard's control, which the check uses.
    controller.EnableSettings(enable);
}

void TCheckLinkPage::Start()
{
    // Pressing Start again while a run is going does nothing, so only one check runs at a time.
    if (FTask->Started())
        return;
    EnableNavigation(false);
    lblStatus->setText(QStringLiteral("Подключение..."));
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    Timer->start();
    FTask->Execute();
}

void TCheckLinkPage::UpdateView()
{
    // Retry is enabled again as soon as the state stops reporting that it is running, even before
    // TaskCompleted arrives.
    btnStart->setEnabled(!FTask->State().IsRunning());
    lblStatus->setText(FTask->State().Text());
}

void TCheckLinkPage::TaskCompleted()
{
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
    Timer->stop();
    UpdateView();
    EnableNavigation(true);
}

void TCheckLinkPage::Next()
{
    FTask->Stop();
    // Stop is called on every exit from the page; Next also names the following page.
    Controller().NextPageClass = PageClass<TfmOFDExchangeState>();
}

void TCheckLinkPage::Prev()
{
    FTask->Stop();
}

void TCheckLinkPage::Home()
{
    FTask->Stop();
}

void TCheckLinkPage::CloseEvent()
{
    FTask->Stop();
}

#pragma once
// The body of the two link check pages (Ethernet, RNDIS): the check runs on
// a thread of its own while the page holds the navigation; a timer shows its
// status text.

#include "untCheckLANTask.h"
#include "untParamPage.h"

class QLabel;
class QPushButton;
class QTimer;

class TCheckLinkPage : public TParamPage {
public:
    explicit TCheckLinkPage(const QString &caption, QWidget *parent = nullptr);
    ~TCheckLinkPage() override;

    void PageShown() override;
    void Next() override;
    void Prev() override;
    void Home() override;
    void CloseEvent() override;

    // Starts a check ("Повторить").
    void Start();
    void UpdateView();
    TCheckLANWorkTask &Task() { return *FTask; }

    // The timer's period, milliseconds.
    static constexpr int TimerInterval = 200;

private:
    void TaskCompleted();
    void EnableNavigation(bool enable);

    QLabel *lblStatus = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnStop = nullptr;
    QTimer *Timer = nullptr;
    TCheckLANWorkTask *FTask = nullptr;
};

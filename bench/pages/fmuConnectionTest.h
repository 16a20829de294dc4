#pragma once
// "Проверка связи": endless status polling on a worker thread with its
// statistics, and a printing speed test.

#include "NotifyThread.h"
#include "untPages.h"

#include <QPointer>
#include <atomic>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TDriver;

class TfmConnectionTest : public TPage {
    Q_OBJECT
public:
    explicit TfmConnectionTest(QWidget *parent = nullptr);
    // Sets the stop flag, then waits for the worker.
    ~TfmConnectionTest() override;

    // After every operation the polling controls show the polling state again.
    void EnableButtons(bool value) override;

    bool Polling() const { return FPolling; }

    QLabel *lblRepCount;
    QLabel *lblErrCount;
    QLabel *lblSpeed;
    QLabel *lblErrRate;
    QLabel *lblTestTime;
    QLabel *lblCommandTime;
    QCheckBox *chbStopOnError;
    QCheckBox *chkCheckFM;
    QCheckBox *chkUseShortStatus;
    QPushButton *btnStart;
    QPushButton *btnStop;
    QPushButton *btnConnectionTest;
    QLineEdit *edtTestTime;
    QTimer *Timer;

signals:
    // Raised by the worker when it has left its loop; queued to the GUI thread.
    void PollingEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void btnStartClick();
    void btnStopClick();
    void btnConnectionTestClick();
    // Shows the counters (on the timer, and once more at the end).
    void TimerTimer();
    // The worker: one driver operation per step until the stop flag is set
    // (or a failure with stop-on-error); its last step disconnects.
    void Execute(const std::shared_ptr<TDriver> &driver, TNotifyThread *thread);
    // On the GUI thread, after the worker left its loop.
    void ThreadDone();
    void ShowPollingState();
    void StopWorker();

    std::atomic<int> FRepCount{0};
    std::atomic<int> FErrCount{0};
    std::atomic<int> FResultCode{0};
    std::atomic<qint64> FTickCount{0};
    std::atomic<qint64> FTimeLeft{0};
    std::atomic<bool> FStopFlag{false};
    std::atomic<bool> FStopOnError{false};
    // The check boxes as the worker reads them on every pass.
    std::atomic<bool> FCheckFM{false};
    std::atomic<bool> FUseShortStatus{false};
    // GUI thread only.
    bool FPolling = false;
    std::unique_ptr<TNotifyThread> FThread;
};

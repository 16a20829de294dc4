#pragma once
// "Тест": an endurance run of printing, cutting, register reads and receipt
// open/cancel in a worker thread.

#include "NotifyThread.h"
#include "untPageWait.h"
#include "untPages.h"

#include <QPointer>
#include <atomic>
#include <memory>
#include <mutex>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TDriver;

class TfmTest : public TPage {
    Q_OBJECT
public:
    explicit TfmTest(QWidget *parent = nullptr);
    ~TfmTest() override;

    // A random text: 0..39 characters, each a UTF-16 code unit 192..211.
    static QString GetRandomStr();
    bool Running() const { return FThread && !FFinished; }

    QLineEdit *edtCount;
    QCheckBox *chkStopOnError;
    QLabel *lblRepCount;
    QLabel *lblErrorCount;
    QLabel *lblError;
    QPushButton *btnStart;
    QPushButton *btnStop;
    QTimer *Timer;

signals:
    // Raised by the worker when its run has ended; queued to the GUI thread.
    void RunEnded();

private:
    void btnStartClick();
    void btnStopClick();
    void UpdateInfo();
    // The worker's run (see the page's header).
    void ThreadProc(const std::shared_ptr<TDriver> &driver);
    // On the GUI thread after the worker's last call.
    void ThreadFinished();

    std::unique_ptr<TNotifyThread> FThread;
    std::shared_ptr<TDriver> FDriver;
    std::atomic<int> FRepCount{0};
    std::atomic<int> FTotalCount{0};
    std::atomic<int> FErrCount{0};
    std::atomic<int> FResultCode{0};
    std::atomic<bool> FStopFlag{false};
    std::atomic<bool> FStopOnError{false};
    std::mutex FDescriptionLock;     // guards FResultDescription
    QString FResultDescription;
    bool FFinished = true;           // GUI thread only
    // Closing the window stops the run.
    TWindowCloseWatch FCloseWatch{this, [this] { FStopFlag = true; }};
};

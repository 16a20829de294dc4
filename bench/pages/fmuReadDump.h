#pragma once
// "Дамп": reads one of the device's memories as a stream of data blocks,
// block by block or all at once in a worker, and saves or shows the dump.

#include "NotifyThread.h"
#include "untPages.h"

#include <QByteArray>
#include <atomic>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TDriver;

class TfmReadDump : public TPage {
    Q_OBJECT
public:
    explicit TfmReadDump(QWidget *parent = nullptr);
    // Sets the stop flag, then waits for the worker.
    ~TfmReadDump() override;

    void Initialize() override;
    // "Прервать" stays disabled while no read runs.
    void EnableButtons(bool value) override;

    // The dump of the last "Закачать данные" and whether a read runs.
    const QByteArray &Dump() const { return FDump; }
    bool Reading() const { return FReading; }

    QComboBox *cbDeviceCode;
    QLineEdit *edtBlockCount;
    QLineEdit *edtBlockNumber;
    QPlainTextEdit *Memo;
    QProgressBar *ProgressBar;
    QLabel *lblCount;
    QTimer *Timer;
    QPushButton *btnDampRequest;
    QPushButton *btnGetData;
    QPushButton *btnInterruptDataStream;
    QPushButton *btnStart;
    QPushButton *btnStop;
    QPushButton *btnViewData;
    QPushButton *btnSaveDump;

signals:
    void ReadEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int DeviceCode() const;
    void btnStartClick();
    void btnStopClick();
    void btnGetDataClick();
    void ThreadProc(const std::shared_ptr<TDriver> &driver, TNotifyThread *thread);
    void UpdateProgress();
    void OnCompleted();
    void StopWorker();

    QByteArray FDump;                 // written by the worker until OnCompleted
    int FCount = 0;
    std::atomic<bool> FStopFlag{false};
    std::atomic<int> FBlockNumber{0};
    int FResultCode = 0;              // written by the worker until OnCompleted
    QString FResultCodeDescription;
    QString FError;                   // an error that ended the worker
    bool FReading = false;
    std::unique_ptr<TNotifyThread> FThread;
};

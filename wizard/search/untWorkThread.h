#pragma once
// Background tasks of the wizard: a locked status text, the state of one run
// (read by the GUI while the worker writes it) and the task that runs its
// work on a thread of its own and reports the end on the GUI thread.

#include "NotifyThread.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// A text that both threads read and write.
class TThreadString {
public:
    QString Value() const;
    void SetValue(const QString &value);

private:
    QString FValue;
    mutable std::mutex FLock;
};

class TTaskState {
public:
    // A new run of count items.
    void Start(int itemCount);
    // The run ends with the text; a failure keeps it as the failure text.
    void Stop(const QString &text, bool succeeded);
    void Success();
    void Fail(const QString &error);
    void UserCancel();
    // Raises the silent abort "Операция отменена" when asked to stop.
    void CheckStopFlag() const;
    void Reset();
    void StepProgress(int count);
    void UpdateItemNumber(int number);
    void IncErrorCount(int count);
    void UpdateErrorCount(int count);
    void UpdateTickCount(qint64 value);
    void UpdateDataSize(int count);

    QString Text() const { return FText.Value(); }
    void SetText(const QString &text) { FText.SetValue(text); }
    int Percents() const;
    bool IsRunning() const { return FIsRunning; }
    int DataSize() const { return FDataSize; }
    int DataSpeed() const { return FDataSpeed; }
    bool Completed() const { return FCompleted; }
    bool Succeeded() const { return FSucceeded; }
    bool StopFlag() const { return FStopFlag; }
    int ItemNumber() const { return FItemNumber; }
    int ItemCount() const { return FItemCount; }
    // Milliseconds since the epoch at the start of the run.
    qint64 StartTime() const { return FStartTime; }
    qint64 TimeRemain() const;
    int ErrorCount() const { return FErrorCount; }
    // Millisecond ticks of a steady clock at the start.
    qint64 TickCount() const { return FTickCount; }
    qint64 TimeElapsed() const;
    QString FailedInfo() const { return FFailedInfo.Value(); }
    QString SuccessText() const { return FSuccessText.Value(); }
    void SetSuccessText(const QString &text) { FSuccessText.SetValue(text); }
    bool UserCancelled() const { return FUserCancelled; }

    // The steady clock the ticks come from.
    static qint64 Ticks();

private:
    TThreadString FText;
    std::atomic<int> FDataSize{0};
    std::atomic<bool> FStopFlag{false};
    std::atomic<bool> FCompleted{false};
    std::atomic<int> FItemNumber{0};
    std::atomic<int> FItemCount{0};
    std::atomic<qint64> FStartTime{0};
    std::atomic<bool> FSucceeded{false};
    std::atomic<int> FDataSpeed{0};
    std::atomic<qint64> FTickCount{0};
    std::atomic<bool> FIsRunning{false};
    std::atomic<int> FErrorCount{0};
    TThreadString FFailedInfo;
    std::atomic<bool> FUserCancelled{false};
    TThreadString FSuccessText;
};

// A task run on a thread of its own. The object lives on the GUI thread;
// OnCompleted is called there (through a queued signal) once the thread has
// ended. Destroying the task stops the run and waits for the thread.
class TWorkThread : public QObject {
public:
    explicit TWorkThread(const QString &name = QString(), QObject *parent = nullptr);
    ~TWorkThread() override;

    // Starts a run on a new thread (the previous thread object is freed).
    virtual void Execute();
    // Only while started: the run ends as "Операция прервана" unless the
    // worker sets another text, Cancel runs, and the thread is waited for.
    void Stop();
    virtual void Cancel();

    QString Name() const { return FName; }
    bool Started() const { return FStarted; }
    TTaskState &State() { return FState; }
    const TTaskState &State() const { return FState; }
    void SetOnCompleted(std::function<void()> handler) { FOnCompleted = std::move(handler); }

protected:
    // The task's work, on the worker thread.
    virtual void DoExecute() {}

    TTaskState FState;

private:
    void ThreadBody();
    void ThreadTerminated();
    void WaitForThread();

    std::atomic<bool> FStarted{false};
    std::unique_ptr<TNotifyThread> FThread;
    std::function<void()> FOnCompleted;
    QString FName;
};

/*
 * Keeps the state of one background run in atomics and locked strings, so the worker thread can
 * write it while the GUI thread polls it. It also runs a task's DoExecute on a fresh
 * TNotifyThread. Execute starts a run. Stop sets the stop flag, which the worker's CheckStopFlag
 * turns into an abort. The thread's end comes back to the GUI thread as a queued call that clears
 * Started and then calls the completion handler.
 */
#include "untWorkThread.h"

#include "Errors.h"

#include <QDateTime>
#include <chrono>

QString TThreadString::Value() const
{
    std::lock_guard lock(FLock);
    // A deep copy: the text handed out shares no data with the one kept.
    return QString(FValue.constData(), FValue.size());
}

void TThreadString::SetValue(const QString &value)
{
    // A deep copy taken over whole: the text kept shares no data either.
    QString copy(value.constData(), value.size());
    std::lock_guard lock(FLock);
    // The copy is declared before the lock, so the old text is destroyed only after the lock is
    // released.
    FValue.swap(copy);
}

qint64 TTaskState::Ticks()
{
    // A steady clock, unlike the one behind StartTime, is not moved by changes of the system time.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TTaskState::Start(int itemCount)
{
    FDataSize = 0;
    FDataSpeed = 0;
    FStartTime = QDateTime::currentMSecsSinceEpoch();
    FCompleted = false;
    FSucceeded = false;
    FStopFlag = false;
    FTickCount = Ticks();
    FIsRunning = true;
    FItemNumber = 0;
    FErrorCount = 0;
    FItemCount = itemCount;
    FUserCancelled = false;
    // The status text carries over from the last run; only the failure text is cleared.
    FFailedInfo.SetValue(QString());
}

void TTaskState::Stop(const QString &text, bool succeeded)
{
    FText.SetValue(text);
    FStopFlag = true;
    FCompleted = true;
    FSucceeded = succeeded;
    FIsRunning = false;
    if (!succeeded)
        FFailedInfo.SetValue(text);
}

void TTaskState::Success()
{
    Stop(FSuccessText.Value(), true);
}

void TTaskState::Fail(const QString &error)
{
    Stop(QStringLiteral("Ошибка"), false);
    // Stop stored "Ошибка" as the failure text; this replaces it with the error itself, while Text
    // keeps "Ошибка".
    FFailedInfo.SetValue(error);
}

void TTaskState::UserCancel()
{
    Stop(QStringLiteral("Операция отменена"), false);
    FUserCancelled = true;
    FFailedInfo.SetValue(QStringLiteral("Операция отменена пользователем"));
}

void TTaskState::CheckStopFlag() const
{
    if (FStopFlag) {
        EAbort abort;
        abort.SetMessage(QStringLiteral("Операция отменена"));
        throw abort;
    }
}

void TTaskState::Reset()
{
    FStopFlag = false;
}

void TTaskState::StepProgress(int count)
{
    FItemNumber += count;
}

void TTaskState::UpdateItemNumber(int number)
{
    FItemNumber = number;
}

void TTaskState::IncErrorCount(int count)
{
    FErrorCount += count;
}

void TTaskState::UpdateErrorCount(int count)
{
    FErrorCount = count;
}

void TTaskState::UpdateTickCount(qint64 value)
{
    FTickCount = value;
}

void TTaskState::UpdateDataSize(int count)
{
    FDataSize += count;
    const qint64 seconds = TimeElapsed() / 1000;
    if (seconds >= 1)
        FDataSpeed = int(FDataSize / seconds);
}

int TTaskState::Percents() const
{
    const int count = FItemCount;
    // Widened before multiplying so large counts cannot overflow; 3 of 8 items gives 37.
    return count <= 0 ? 0 : int(qint64(FItemNumber) * 100 / count);
}

qint64 TTaskState::TimeElapsed() const
{
    return Ticks() - FTickCount;
}

qint64 TTaskState::TimeRemain() const
{
    const int percents = Percents();
    if (!FIsRunning || percents <= 0)
        return 0;
    const qint64 elapsed = TimeElapsed();
    // The elapsed time scaled to 100 percent, less what has passed: 4000 ms at 25 percent leaves
    // 12000 ms.
    return elapsed * 100 / percents - elapsed;
}

TWorkThread::TWorkThread(const QString &name, QObject *parent) : QObject(parent), FName(name)
{
}

TWorkThread::~TWorkThread()
{
    Stop();
    // Still needed when Stop returned early because the run had not started.
    WaitForThread();
}

void TWorkThread::WaitForThread()
{
    if (FThread) {
        FThread->Terminate();
        FThread->wait();
    }
}

void TWorkThread::Execute()
{
    WaitForThread();
    FThread.reset();
    // Started from here on, so that a Stop right after Execute is not lost.
    FStarted = true;
    FThread = TNotifyThread::CreateThread([this](TNotifyThread *) { ThreadBody(); });
    // Queued to this object's (the GUI) thread; dropped when the task is gone.
    connect(FThread.get(), &QThread::finished, this, [this] { ThreadTerminated(); }, Qt::QueuedConnection);
    FThread->Resume();
}

void TWorkThread::ThreadBody()
{
    FStarted = true;
    DoExecute();
}

void TWorkThread::ThreadTerminated()
{
    if (FThread && !FThread->isFinished())
        return;  // a newer run has started meanwhile
    // Cleared before the handler runs, so the handler may start the task again.
    FStarted = false;
    if (FOnCompleted)
        FOnCompleted();
}

void TWorkThread::Stop()
{
    if (!FStarted)
        return;
    // Setting the stop flag here makes the worker's next CheckStopFlag raise the abort.
    FState.Stop(QStringLiteral("Операция прервана"), false);
    Cancel();
    WaitForThread();
}

void TWorkThread::Cancel()
{
    FState.SetText(QStringLiteral("Операция отменяется..."));
    if (FThread)
        FThread->wait();
}

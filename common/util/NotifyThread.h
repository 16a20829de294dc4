#pragma once
// A worker thread that runs one given function. It is created suspended and
// started by Resume() (or start()). Workers poll Terminated() and end when it
// is set; destroying the thread sets it and waits for the end.

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class TNotifyThread : public QThread {
public:
    using TExecuteEvent = std::function<void(TNotifyThread *sender)>;

    explicit TNotifyThread(TExecuteEvent onExecute = {}, QObject *parent = nullptr);
    ~TNotifyThread() override;

    // A suspended thread that will call OnExecute.
    static std::unique_ptr<TNotifyThread> CreateThread(TExecuteEvent onExecute);

    void SetOnExecute(TExecuteEvent onExecute);
    void Resume() { start(); }

    bool Terminated() const { return FTerminated.load(); }
    void Terminate() { FTerminated.store(true); }

    // The message of an error that ended the function (the silent abort
    // leaves it empty); read it after the thread has finished.
    QString FatalError() const;

protected:
    // Calls OnExecute on the new thread; no exception leaves it.
    void run() override;

private:
    TExecuteEvent FOnExecute;
    std::atomic<bool> FTerminated{false};
    QString FFatalError;
};

/*
 * Runs one std::function on a QThread with a cooperative stop flag and keeps the message of any
 * exception it throws.
 */
#include "NotifyThread.h"

#include "Errors.h"

TNotifyThread::TNotifyThread(TExecuteEvent onExecute, QObject *parent)
    : QThread(parent), FOnExecute(std::move(onExecute))
{
}

TNotifyThread::~TNotifyThread()
{
    // Setting the flag before wait lets a polling worker end; wait then joins it before the
    // QThread is destroyed.
    Terminate();
    wait();
}

std::unique_ptr<TNotifyThread> TNotifyThread::CreateThread(TExecuteEvent onExecute)
{
    return std::make_unique<TNotifyThread>(std::move(onExecute));
}

void TNotifyThread::SetOnExecute(TExecuteEvent onExecute)
{
    FOnExecute = std::move(onExecute);
}

QString TNotifyThread::FatalError() const
{
    return FFatalError;
}

void TNotifyThread::run()
{
    if (!FOnExecute)
        return;
    try {
        FOnExecute(this);
    } catch (...) {
        FFatalError = ExceptionMessage(std::current_exception()).value_or(QString());
    }
}

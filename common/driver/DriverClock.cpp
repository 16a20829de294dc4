/*
 * Holds three optional hooks behind one mutex, replacing the wall clock, the sleep and the
 * monotonic tick source. Each accessor copies its hook under the lock and calls it outside, so a
 * hook that runs long does not block other accessors or setters. Setters swap in the new hook and
 * return the old one; an empty function falls back to the real source.
 */
#include "DriverClock.h"

#include <QThread>
#include <chrono>
#include <mutex>

namespace {
std::mutex hookMutex;
std::function<QDateTime()> clockHook;
std::function<void(int)> sleepHook;
std::function<qint64()> ticksHook;
} // namespace

QDateTime DriverNow()
{
    std::function<QDateTime()> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = clockHook;
    }
    return hook ? hook() : QDateTime::currentDateTime();
}

void DriverSleep(int milliseconds)
{
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = sleepHook;
    }
    // A hook receives the value as passed, negatives included; without a hook, a zero or negative
    // wait returns at once.
    if (hook)
        hook(milliseconds);
    else if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

std::function<QDateTime()> SetDriverClock(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    std::swap(clockHook, clock);
    return clock;
}

std::function<void(int)> SetDriverSleepHook(std::function<void(int)> sleep)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    std::swap(sleepHook, sleep);
    return sleep;
}

qint64 DriverTicks()
{
    std::function<qint64()> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = ticksHook;
    }
    if (hook)
        return hook();
    // The epoch of steady_clock is unspecified, so only differences between two ticks are
    // meaningful.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::function<qint64()> SetDriverTicks(std::function<qint64()> ticks)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    std::swap(ticksHook, ticks);
    return ticks;
}

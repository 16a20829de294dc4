#pragma once
// The clock and the waits of the driver side, injectable for tests: the
// emulated cash register takes its time from DriverNow(), and every wait
// (busy retries, printing) goes through DriverSleep().

#include <QDateTime>
#include <functional>

QDateTime DriverNow();
void DriverSleep(int milliseconds);
// Milliseconds of a monotonic clock (durations: polling statistics, test times).
qint64 DriverTicks();

// Tests: replace the clock or the wait (an empty function restores the real one).
// Returns the previous hook.
std::function<QDateTime()> SetDriverClock(std::function<QDateTime()> clock);
std::function<void(int)> SetDriverSleepHook(std::function<void(int)> sleep);
std::function<qint64()> SetDriverTicks(std::function<qint64()> ticks);

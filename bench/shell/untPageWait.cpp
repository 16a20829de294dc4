/*
 * Waits in short driver-clock steps on the GUI thread, measures elapsed driver time, and gives
 * loop pages a stop flag. TLoopPage runs a loop as one RunOperation; Step processes events and
 * throws EAbort once the flag is set, by a stop button or by the close watch while a loop runs.
 */
#include "untPageWait.h"

#include "DriverClock.h"
#include "Errors.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>

namespace {
// One step of a wait, in milliseconds.
constexpr int kWaitStep = 10;
} // namespace

void PageWait(int milliseconds, const std::function<bool()> &stop)
{
    const QDateTime end = DriverNow().addMSecs(milliseconds);
    // Two bounds end the wait: the driver-clock end time and a count of steps; 25 ms gives at most
    // three sleeps (10, 10, 5) even when the clock never moves.
    for (int left = milliseconds; left > 0; left -= kWaitStep) {
        QCoreApplication::processEvents();
        if ((stop && stop()) || DriverNow() >= end)
            return;
        DriverSleep(qMin(left, kWaitStep));
    }
    // Also runs when the wait is zero or negative, so events are processed at least once.
    QCoreApplication::processEvents();
}

qint64 PageElapsed(const QDateTime &start)
{
    return start.msecsTo(DriverNow());
}

TWindowCloseWatch::TWindowCloseWatch(QWidget *page, std::function<void()> onClose)
    : FPage(page), FOnClose(std::move(onClose))
{
    FPage->installEventFilter(this);
}

bool TWindowCloseWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FPage && event->type() == QEvent::Show) {
        QWidget *top = FPage->window();
        if (top != FWatched) {
            if (FWatched)
                FWatched->removeEventFilter(this);
            // A page that is its own window is not watched; the filter leaves the old window so
            // its closes no longer count.
            FWatched = top != FPage ? top : nullptr;
            if (FWatched)
                FWatched->installEventFilter(this);
        }
    } else if (watched == FWatched && event->type() == QEvent::Close) {
        FOnClose();
    }
    return false;
}

TLoopPage::TLoopPage(QWidget *parent) : TPage(parent) {}

void TLoopPage::AddStopButton(QAbstractButton *button)
{
    FStopButtons.append(button);
    button->setEnabled(false);
    connect(button, &QAbstractButton::clicked, this, [this] { FStop = true; });
}

void TLoopPage::EnableButtons(bool value)
{
    TPage::EnableButtons(value);
    // After the base enables the page's buttons, stop buttons go back to disabled, since no loop
    // runs once an operation has ended.
    if (value)
        for (QAbstractButton *button : FStopButtons)
            if (button)
                button->setEnabled(false);
}

bool TLoopPage::RunLoop(QAbstractButton *stop, const std::function<void()> &body)
{
    return RunOperation([&] {
        FStop = false;
        FRunning = true;
        if (stop)
            stop->setEnabled(true);
        try {
            body();
        } catch (...) {
            // Cleared before the rethrow so a later close does not set the flag; the exception
            // goes on to RunOperation's guard.
            FRunning = false;
            throw;
        }
        FRunning = false;
    });
}

void TLoopPage::Step()
{
    QCoreApplication::processEvents();
    if (FStop)
        throw EAbort();
}


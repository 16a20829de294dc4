#pragma once
// Waiting and timing inside a page loop that runs on the GUI thread: the
// driver's clock is the clock (tests replace it), the wait goes in short
// driver sleeps and lets the window process pending events after each.

#include "untPages.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <functional>

class QAbstractButton;

// Waits the given milliseconds of the driver clock; Stop, when given, ends
// the wait early once it returns true. The wait takes at most as many steps
// as the time holds, so a clock that stands still cannot hold it forever.
void PageWait(int milliseconds, const std::function<bool()> &stop = {});

// Milliseconds of the driver clock since Start.
qint64 PageElapsed(const QDateTime &start);

// Calls OnClose when the window that holds Page is asked to close. It
// follows the page into whatever window shows it (a page shown alone is its
// own window and is not watched).
class TWindowCloseWatch : public QObject {
public:
    TWindowCloseWatch(QWidget *page, std::function<void()> onClose);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *FPage;
    QPointer<QWidget> FWatched;
    std::function<void()> FOnClose;
};

// A page whose loops run as one page operation and stop at a flag: its stop
// buttons ("Прервать") are enabled only while a loop runs, and closing the
// window during a loop sets the flag (the main window closes once the
// operation has ended).
class TLoopPage : public TPage {
    Q_OBJECT
public:
    explicit TLoopPage(QWidget *parent = nullptr);

    bool Running() const { return FRunning; }
    void EnableButtons(bool value) override;

protected:
    // A button that sets the stop flag; disabled while no loop runs.
    void AddStopButton(QAbstractButton *button);
    // Runs Body as one page operation: the flag cleared, Stop (if any)
    // enabled while it runs, disabled again afterwards; only a close of the
    // window stops a loop without one. False when another operation runs.
    bool RunLoop(QAbstractButton *stop, const std::function<void()> &body);
    bool Stopped() const { return FStop; }
    void SetStop() { FStop = true; }
    // Lets pending events run, then ends the loop quietly when stopped.
    void Step();

private:
    QList<QPointer<QAbstractButton>> FStopButtons;
    bool FStop = false;
    bool FRunning = false;
    TWindowCloseWatch FCloseWatch{this, [this] {
        if (FRunning)
            FStop = true;
    }};
};

#pragma once
// A page whose lists run on the GUI thread and stop at a flag: "Прервать"
// sets it, and so does a close of the window while a list runs (the main
// window then closes when the run has ended).

#include "untPageWait.h"
#include "untPages.h"

#include <functional>

class QPushButton;
class TMemoLines;

class TStoppablePage : public TPage {
    Q_OBJECT
public:
    explicit TStoppablePage(QWidget *parent = nullptr);

    bool Running() const { return FRunning; }
    // Disables the stop button, if any, after the other buttons are set.
    void EnableButtons(bool value) override;

protected:
    // The button that sets the stop flag; enabled only while a list runs.
    void SetStopButton(QPushButton *button);
    // One list run: the stop flag cleared, the stop button enabled; a silent
    // abort raised inside ends the list with its message as the last line
    // of Lines; other errors pass on. Returns false when another operation
    // runs.
    bool RunList(TMemoLines &lines, const std::function<void()> &list);
    // Ends the list with the text "<Прервано пользователем>" when stopped.
    void CheckStopped();
    // Ends the list with Message as its last line.
    [[noreturn]] static void AbortList(const QString &message);

    bool FStopFlag = false;

private:
    bool FRunning = false;
    QPushButton *FStopButton = nullptr;
    // A close of the window during a run stops the run.
    TWindowCloseWatch FCloseWatch{this, [this] {
        if (FRunning)
            FStopFlag = true;
    }};
};

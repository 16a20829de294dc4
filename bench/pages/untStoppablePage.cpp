/*
 * Runs a list as one operation that the user can stop. RunList clears the stop flag, enables the
 * stop button and calls the list. The list calls CheckStopped between steps, and it throws EAbort
 * once the flag is set. RunList catches that and writes the message to the lines.
 */
#include "untStoppablePage.h"

#include "Errors.h"
#include "LangUtils.h"
#include "untMemoLines.h"

#include <QPushButton>

TStoppablePage::TStoppablePage(QWidget *parent) : TPage(parent) {}

void TStoppablePage::SetStopButton(QPushButton *button)
{
    FStopButton = button;
    // Disabled until RunList starts a run.
    FStopButton->setEnabled(false);
    // The click only sets the flag; the list sees it at its next CheckStopped.
    connect(FStopButton, &QPushButton::clicked, this, [this] { FStopFlag = true; });
}

void TStoppablePage::EnableButtons(bool value)
{
    TPage::EnableButtons(value);
    // Runs after the base class has set the buttons, so enabling the page never turns the stop
    // button on.
    if (FStopButton)
        FStopButton->setEnabled(false);
}

void TStoppablePage::AbortList(const QString &message)
{
    EAbort abort;
    abort.SetMessage(message);
    throw abort;
}

void TStoppablePage::CheckStopped()
{
    if (FStopFlag)
        AbortList(GetRes("<Прервано пользователем>"));
}

bool TStoppablePage::RunList(TMemoLines &lines, const std::function<void()> &list)
{
    return RunOperation([&] {
        FStopFlag = false;
        FRunning = true;
        if (FStopButton)
            FStopButton->setEnabled(true);
        // The destructor of TEnd clears FRunning and disables the button when the list ends
        // normally, when it aborts, and when any other exception leaves it.
        struct TEnd {
            TStoppablePage *page;
            ~TEnd()
            {
                page->FRunning = false;
                if (page->FStopButton)
                    page->FStopButton->setEnabled(false);
            }
        } end{this};
        try {
            list();
        } catch (const EAbort &e) {
            // Only EAbort is caught here; other exceptions pass out of RunOperation's body.
            lines.Add(e.Message());
        }
    });
}

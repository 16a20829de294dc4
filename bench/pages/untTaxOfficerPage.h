#pragma once
// What the two tax inspector pages share: the range of dates and shifts, the
// number of a fiscalization, the question before a command that enters the
// inspector's password, and the read-back of the range the device covered.

#include "untPages.h"

#include <functional>

class QDateEdit;
class QGridLayout;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

class TTaxOfficerPage : public TPage {
    Q_OBJECT
public:
    QDateEdit *dtpFirstSessionDate;
    QDateEdit *dtpLastSessionDate;
    QSpinBox *seFirstSessionNumber;
    QSpinBox *seLastSessionNumber;
    QSpinBox *seRegistrationNumber;

    // Whether the command may enter the inspector's password: true at once
    // when the device has no password lock (only when CheckLock) or when the
    // password is entered already; otherwise the user is asked, Yes the default.
    bool ConfirmNI();

protected:
    // ConfirmNI outside an operation: an error on the way is shown and
    // counts as a No.
    bool GuardedConfirmNI();
    // CheckLock: the question is skipped on devices without the password lock.
    TTaxOfficerPage(QWidget *parent, bool checkLock, int spinValue);

    // A row of the fields: its label (wrapped when long) and its control.
    void AddField(const char *label, QWidget *control);
    // A button in the column at the right that runs Body as one operation
    // after ConfirmNI agreed.
    QPushButton *AddButton(const char *name, const char *caption, const char *method, std::function<void()> body);
    // The range fields go out as the dates or as the shift numbers.
    void SendDates();
    void SendSessions();
    // The range the device covered, into the range fields.
    void ReadRange();

    QGridLayout *FFields;   // labelled fields at the left
    QVBoxLayout *FButtons;  // buttons at the right

private:
    bool FCheckLock;
};

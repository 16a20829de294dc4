#pragma once
// "Дата и время": the device clock set from the pickers or from the computer.

#include "untPages.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;
class QTimer;

class TfmDateTime : public TPage {
    Q_OBJECT
public:
    explicit TfmDateTime(QWidget *parent = nullptr);

    QDateEdit *dtpDate;
    QTimeEdit *dtpTime;
    QLabel *lblDateTime;
    QTimer *Timer;
    QPushButton *btnCurrentDate;
    QPushButton *btnCurrentTime;
    QPushButton *btnSetDate;
    QPushButton *btnConfirmDate;
    QPushButton *btnSetTime;
    QPushButton *btnSetCurrentDateTime;

private:
    void TimerTimer();
    void btnSetCurrentDateTimeClick();
};

#pragma once
// "Денежные регистры": every money register, every extended money register,
// and the registers brought in step with the fiscal storage's counters.

#include "untMemoLines.h"
#include "untStoppablePage.h"

class QPlainTextEdit;
class QPushButton;

class TfmCashTotalizer : public TStoppablePage {
    Q_OBJECT
public:
    explicit TfmCashTotalizer(QWidget *parent = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnReadAll;
    QPushButton *btnReadExCashReg;
    QPushButton *btnReadFNCounters;
    QPushButton *btnStop;

private:
    void btnReadAllClick();
    void btnReadExCashRegClick();
    void btnReadFNCountersClick();
    // Stop flag tested before each register, pending events after each.
    void ReadAll();
    void ReadExCashReg();

    TMemoLines FLines;
};

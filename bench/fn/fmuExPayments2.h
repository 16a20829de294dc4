#pragma once
// "Доп. типы оплаты" of the receipt page: the payment sums 5 to 16 of its
// extended closing. The edit of sum 16 is named edtSumm17: stored settings
// know it by that name.

#include "fmuExPayments.h"

class TfmExPayments2 : public TSummsDialog {
    Q_OBJECT
public:
    explicit TfmExPayments2(QWidget *parent = nullptr);
    ~TfmExPayments2() override;

    // The program's dialog, created on first use when the program has not
    // created it at start.
    static TfmExPayments2 &Instance();
    // Destroys the program's dialog, if it was made (its values are saved).
    static void FreeInstance();
};

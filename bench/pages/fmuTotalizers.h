#pragma once
// "Регистры": one money, extended money or operation register by number.

#include "untPages.h"

class QLineEdit;
class QPushButton;
class QSpinBox;
class TDriver;

class TfmTotalizers : public TPage {
    Q_OBJECT
public:
    explicit TfmTotalizers(QWidget *parent = nullptr);

    QSpinBox *seRegisterNumber;
    QLineEdit *edtRegName;
    QLineEdit *edtRegContent;
    QPushButton *btnGetOperationReg;
    QPushButton *btnGetCashReg;
    QPushButton *btnGetCashRegEx;

private:
    void btnGetOperationRegClick();
    void btnGetCashRegClick();
    void btnGetCashRegExClick();
    // Sets RegisterNumber, calls the method; both fields are emptied first,
    // so a failed read leaves them empty.
    void ReadRegister(int (TDriver::*method)(), QString (TDriver::*name)() const, bool operation);
};

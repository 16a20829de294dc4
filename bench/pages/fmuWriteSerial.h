#pragma once
// "Программирование": the serial number, the price point position and the
// service centre password.

#include "untPages.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TfmWriteSerial : public TPage {
    Q_OBJECT
public:
    explicit TfmWriteSerial(QWidget *parent = nullptr);

    QLineEdit *edtSerialNumber;
    QComboBox *cbPointPosition;
    QLineEdit *edtSCPassword;
    QLineEdit *edtNewSCPassword;
    QPushButton *btnSetSerialNumber;
    QPushButton *btnSetPointPosition;
    QPushButton *btnSetSCPassword;

private:
    void btnSetSCPasswordClick();
};

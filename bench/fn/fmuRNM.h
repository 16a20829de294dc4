#pragma once
// "РНМ": the registration number of a cash register computed from its order
// number, the user's taxpayer number and its serial number.

#include "untPages.h"

class QLineEdit;
class QPushButton;

class TfmRNM : public TPage {
    Q_OBJECT
public:
    explicit TfmRNM(QWidget *parent = nullptr);

    QLineEdit *edtNumber;
    QLineEdit *edtINN;
    QLineEdit *edtSerial;
    QLineEdit *edtRNM;
    QPushButton *btnGenerateRNM;
    QPushButton *btnReadSerialNumber;

private:
    void btnGenerateRNMClick();
    void btnReadSerialNumberClick();
};

#pragma once
// The wizard page "Настройки места установки ККТ": the user, the cashier, the
// address and place of settlements, the sender's e-mail and the cashier's INN.

#include "untDataPage.h"

class QLineEdit;

class TfmUserParams : public TDataPage {
public:
    explicit TfmUserParams(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

private:
    void CheckFields();

    QLineEdit *edtUser = nullptr;
    QLineEdit *edtOperator = nullptr;
    QLineEdit *edtAddress = nullptr;
    QLineEdit *edtPaymentPlace = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QLineEdit *edtCashierINN = nullptr;
};

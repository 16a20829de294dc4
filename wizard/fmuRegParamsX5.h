#pragma once
// The wizard page "Параметры регистрации (X5)": what the customer's file does
// not carry (the cashier, the addresses, the format version, the reason).

#include "untDataPage.h"

class QComboBox;
class QFormLayout;
class QLineEdit;

class TfmRegParamsX5 : public TDataPage {
public:
    explicit TfmRegParamsX5(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

private:
    QComboBox *AddCombo(QFormLayout *form, const QString &name, const QString &label);

    QLineEdit *edtCashierName = nullptr;
    QLineEdit *edtCashierPosition = nullptr;
    QLineEdit *edtCashierINN = nullptr;
    QLineEdit *edtFNSSite = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QComboBox *cbbFFD = nullptr;
    QComboBox *cbbReasonCode = nullptr;
};

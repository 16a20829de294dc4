#pragma once
// The wizard page "Введите ИНН и РНМ ККТ": the user's taxpayer number and the
// device's registration number, checked by their check digits and check sum.

#include "untDataPage.h"

class QLabel;
class QLineEdit;

class TfmINN : public TDataPage {
public:
    explicit TfmINN(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

private:
    QLineEdit *edtINN = nullptr;
    QLineEdit *edtRNM = nullptr;
    QLabel *lblInfo = nullptr;
};

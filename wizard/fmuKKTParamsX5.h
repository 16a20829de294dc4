#pragma once
// The wizard page "Сохранить параметры ФР (X5)": the device's parameters
// saved to a file for the customer, who returns the registration parameters.

#include "untDataPage.h"

class QComboBox;
class QLineEdit;

class TfmKKTParamsX5 : public TDataPage {
public:
    explicit TfmKKTParamsX5(QWidget *parent = nullptr);

    void Next() override;

private:
    QLineEdit *edtFactoryCode = nullptr;
    QLineEdit *edtAutomatNumber = nullptr;
    QComboBox *cbbModelFN = nullptr;
};

#pragma once
// The wizard page "Закрытие архива ФН" that asks for the cashier who closes
// the archive.

#include "untParamPage.h"

class QLineEdit;

class TfmBeforeCloseFN : public TParamPage {
public:
    explicit TfmBeforeCloseFN(QWidget *parent = nullptr);

    void Next() override;

private:
    QLineEdit *edtCashier = nullptr;
};

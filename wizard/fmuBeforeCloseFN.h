#pragma once
// The wizard page "Закрытие архива ФН" that asks for the cashier who closes
// the archive.

#include "untParamPage.h"

class QLineEdit;

class TfmBeforeCloseFN : public TParamPage {
public:
    explicit TfmBeforeCloseFN(QWidget *parent = nullptr);

    // The name field takes no more than the device's cashier name holds.
    void PageShown() override;
    // Asks first: the closing cannot be undone.
    void Next() override;

private:
    QLineEdit *edtCashier = nullptr;
};

#pragma once
// "CashCore": the text of an error code.

#include "untPages.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

class TfmCashCore : public TPage {
    Q_OBJECT
public:
    explicit TfmCashCore(QWidget *parent = nullptr);

    QSpinBox *edtErrorCode;
    QLineEdit *edtErrorDescription;
    QPushButton *btnOpenDrawer;

private:
    void btnOpenDrawerClick();
};

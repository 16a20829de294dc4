#pragma once
// "КТ": a product code of a chosen type handed to the fiscal storage.

#include "untPages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

class TfmFNKTN : public TPage {
    Q_OBJECT
public:
    explicit TfmFNKTN(QWidget *parent = nullptr);

    QComboBox *cbMarkingType;
    QLineEdit *edtGTIN;
    QLabel *lblDataInfo;
    QPlainTextEdit *memBarcode;
    QRadioButton *rbASCII, *rbHEX;

private:
    void UpdateForm();
    void btnFNSendItemCodeDataClick();
};

/*
 * Declares the goods page: code, department, price, text and four tax-group combos for reading,
 * updating and removing a goods entry. It also holds memOut, which FLines fills with the per-code
 * money registers.
 */
#pragma once
// "Товары": entries of the device's goods base (read, write, delete) and the
// money registers kept per goods code.

#include "untMemoLines.h"
#include "untPages.h"

#include <array>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TfmWares : public TPage {
    Q_OBJECT
public:
    explicit TfmWares(QWidget *parent = nullptr);

    QSpinBox *edtWareCode;
    QSpinBox *edtDepartment;
    QLineEdit *edtPrice;
    QLineEdit *edtStringForPrinting;
    QComboBox *cbTax1;
    QComboBox *cbTax2;
    QComboBox *cbTax3;
    QComboBox *cbTax4;
    QPlainTextEdit *memOut;
    QPushButton *btnReadWare;
    QPushButton *btnUpdateWare;
    QPushButton *btnDeleteWare;
    QPushButton *btnGetWareBaseCashRegs;

private:
    void btnReadWareClick();
    void btnUpdateWareClick();
    void btnDeleteWareClick();
    void btnGetWareBaseCashRegsClick();

    // The tax combos in order, so index i pairs with Tax(i+1).
    std::array<QComboBox *, 4> Taxes() const { return {cbTax1, cbTax2, cbTax3, cbTax4}; }

    TMemoLines FLines;
};

#pragma once
// "Регистрация (устаревш.)": the older receipt commands one at a time: items,
// storno, discounts and charges, subtotal, cash in and out, opening and the
// closings, cancel, the copy of the last document. The device holds the open
// receipt; the page keeps none of it.

#include "ValueTypes.h"
#include "untPages.h"

#include <QList>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDriver;

// Widens the list of a drop-down to its longest item text plus 10 pixels.
void SetComboDropDownWidth(QComboBox *combo);

class TfmReceipt : public TPage {
    Q_OBJECT
public:
    explicit TfmReceipt(QWidget *parent = nullptr);

    // The captions of the storno and cancel buttons follow the device.
    void UpdatePage() override;

    // The payment sums 5 to 16 of the last extended closing.
    Currency Summ(int number) const { return FSumm.at(std::size_t(number - 5)); }

    QLineEdit *edtQuantity, *edtPrice, *edtName, *edtStringForPrint;
    QSpinBox *seDepartment;
    QList<QLineEdit *> edtSumm;      // edtSumm1 to edtSumm4
    QList<QComboBox *> cbTax;        // cbTax1 to cbTax4
    QLineEdit *edtDiscountOnCheck, *edtDiscountValue, *edtChargeValue;
    QComboBox *cbCheckType, *cbOperationType;
    QCheckBox *cbUseWareCode;
    QLineEdit *edtWareCode;
    QSpinBox *seExciseCode;
    QLineEdit *edtBarcode;
    QComboBox *cbNumber;
    QSpinBox *seNumber;
    QLineEdit *edtCheckSubTotal, *edtChange, *edtKPKStr;
    QPushButton *btnStorno, *btnStornoCharge, *btnStornoDiscount, *btnCancelCheck;

private:
    // The converted values of the item parameters, read before any driver call.
    struct TItemParams {
        Currency summ1, price;
        double quantity = 0;
        int wareCode = 0;
    };
    struct TCloseParams {
        std::array<Currency, 4> summs;
        double discount = 0;
    };
    TItemParams ReadItemParams() const;
    void SendItemParams(TDriver &d, const TItemParams &p);
    void ItemOperation(int (TDriver::*method)());
    // The closing values; with lengthTests the sum texts are checked first.
    TCloseParams ReadCloseParams(bool lengthTests) const;
    void SendSumms(TDriver &d, const TCloseParams &p);
    void SendTaxes(TDriver &d);
    void ShowChange(TDriver &d, int result);
    void Closing(int (TDriver::*method)());
    void btnCheckSubTotalClick();
    void CashMove(int (TDriver::*method)());
    void btnOpenCheckClick();
    void btnCloseCheckKPKClick();
    void btnCloseCheckExClick();
    void btnCloseCheckBelClick();
    void CancelOperation(int (TDriver::*method)());
    void btnExciseOperationClick();
    void btnSummExClick();
    void UpdateExPayments();
    void UpdateNumber();

    std::array<Currency, 12> FSumm{};
};

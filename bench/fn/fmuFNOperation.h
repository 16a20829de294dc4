#pragma once
// "Операции ФН": receipts of the fiscal data formats 1.05 to 1.2: opening,
// items with their attributes (with agent data too), subtotal, the extended
// closing, cash in and out, the non-resettable totals and the service calls.

#include "untMemoLines.h"
#include "untPages.h"

class QCheckBox;
class TDriver;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class TfmFNOperation : public TPage {
    Q_OBJECT
public:
    explicit TfmFNOperation(QWidget *parent = nullptr);

    void UpdatePage() override;

    QComboBox *cbCheckType;
    QLineEdit *edtName, *edtPrice, *edtQuantity, *edtSumm1Position, *edtTaxValue;
    QCheckBox *chkSumm1EnabledPosition, *chbTaxValue, *chkDivisionalQuantity;
    QLineEdit *edtNumerator, *edtDenominator;
    QComboBox *cbTax1, *cbPaymentTypeSign, *cbPaymentItemSign, *cbProductAssignedStatus, *cbMeasureUnit,
        *cbDepartment, *cbTaxSystem;
    QLineEdit *edtSumm1, *edtSumm2, *edtSumm14, *edtSumm15, *edtSumm16;
    QList<QLineEdit *> edtTaxValues;      // edtTaxValue1 to edtTaxValue10
    QCheckBox *chkAddTaxes;
    QLineEdit *edtRoundingSumm, *edtStringForPrint;
    QPlainTextEdit *memResult;

private:
    void UpdateQuantityControls();
    void UpdateAssignedStatus();
    // The driver's CheckType for OpenCheck: 0 sale, 1 purchase, 2 sale
    // return, 3 purchase return.
    int GetCheckType() const;
    void OpenCheckWith(int (TDriver::*open)());
    void ItemSequence();
    void btnFNOperationClick();
    void btnFNOperationAgentClick();
    void btnCheckSubTotalClick();
    void btnFNCloseCheckExClick();
    void btnFNGetNonClearableSummClick();
    void btnSysAdminCancelCheckClick();
    void CashMove(int (TDriver::*move)());

    TMemoLines FLines;
};

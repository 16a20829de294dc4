#pragma once
// "Атрибуты чека": attributes of the open receipt sent as tags: customer and
// sender addresses, a user attribute, correction data, customer data, the
// operational and industry attributes and the data of a cashless payment.

#include "untPages.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

class TfmFNCheckAttributes : public TPage {
    Q_OBJECT
public:
    explicit TfmFNCheckAttributes(QWidget *parent = nullptr);

    QLineEdit *edtCustomerEmail, *edtSenderEmail, *edtUserAttributeName, *edtUserAttributeValue;
    QComboBox *cbCorrectionType;
    QLineEdit *edtDocNumber;
    QDateEdit *dtpDate;
    QCheckBox *chkCustomer, *chkCustomerINN, *chkCustomerBirthday, *chkCustomerOrigin, *chkCustomerDocumentType,
        *chkCustomerDocumentData, *chkCustomerAddress;
    QLineEdit *edtCustomer, *edtCustomerINN, *edtCustomerOrigin, *edtCustomerDocumentData, *edtCustomerAddress;
    QDateEdit *dtCustomerBirthday;
    QComboBox *cbCustomerDocumentType;
    QCheckBox *chkOperationID, *chkOperationData, *chkOperationDateTime;
    QLineEdit *edtOperationID, *edtOperationData;
    QDateEdit *dtOperationDate;
    QTimeEdit *dtOperationTime;
    QCheckBox *chkFOIV, *chkIndustryDocDate, *chkIndustryDocNumber, *chkIndustryReqValue;
    QLineEdit *edtFOIV, *edtIndustryDocNumber, *edtIndustryReqValue;
    QDateEdit *dtIndustryDocDate;
    QLineEdit *edtCashlessSumm, *edtCashlessPaymentSign, *edtCashlessID, *edtCashlessDet;
    QCheckBox *chCashlessDet;

private:
    void UpdateDocNumber();
    // The rows of the industry attribute that are checked: tag and value.
    QList<QPair<int, QString>> IndustryRows() const;
    void SendCorrectionData();
    void SendCustomerData();
    void SendOperationAttribute();
    void SendCheckIndustry();
    void SendItemIndustry();
    void SendCashless();
};

#pragma once
// "КТ 2": a marking code handed to the fiscal storage and recognised, its
// check (locally and at the marking system), accepting or declining it, the
// state of marking work and of the notification exchange, and reading and
// confirming the notifications on sold marked goods.

#include "untMemoLines.h"
#include "untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TCodeMemo;
class TDriver;

class TfmFNKTN2 : public TPage {
    Q_OBJECT
public:
    explicit TfmFNKTN2(QWidget *parent = nullptr);

    void UpdatePage() override;

    TCodeMemo *memBarcode;
    QRadioButton *rbASCII, *rbHEX;
    QComboBox *cbItemStatus, *cbMeasureUnit;
    QLineEdit *edtQuantity;
    QCheckBox *chkDivisionalQuantity;
    QLineEdit *edtNumerator, *edtDenominator;
    QCheckBox *chkOSUSign, *chkSeparateKT;
    QLineEdit *edtNotificationNumber, *edtCheckSum;
    QPlainTextEdit *memResult;

private:
    void UpdateForm();
    void UpdateOSU();
    // The code goes to BarcodeHex (HEX) or BarCode (ASCII, separators restored).
    void SetBarcode(TDriver &d);
    // The additional tags of the check (measure, quantity, fraction) as TLV text.
    QString CheckTags(TDriver &d);
    void AddCheckLines(TDriver &d, const QString &reasonLabel);
    void AddCheckingStatus(const QString &label, int status);
    void btnFNSendItemBarcodeClick();
    void btnFNCheckItemBarcodeClick();
    void Decide(int (TDriver::*method)());
    void btnFNGetMarkingCodeWorkStatusClick();
    void btnFNGetKMServerExchangeStatusClick();
    void btnFNBeginReadNotificationsClick();
    void btnFNReadNotificationBlockClick();
    void ReadNotification();
    void btnFNConfirmNotificationReadClick();

    TMemoLines FLines;
};

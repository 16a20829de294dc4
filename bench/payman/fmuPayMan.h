#pragma once
// "Pay Manager": payments by QR code through the driver's payment manager:
// a payment and its QR code, the register's static link and payments by it,
// the status, cancel and refund of a payment, the QR code printed on the
// cash register.

#include "untPages.h"

#include <QImage>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The paint box of the QR code: white with the bitmap scaled on it (one
// factor both ways, no smoothing), drawn again at every repaint.
class TQrPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TQrPaintBox(QWidget *parent = nullptr);
    void SetBitmap(const QImage &bitmap);
    const QImage &Bitmap() const { return FBitmap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FBitmap;
};

class TfmPayMan : public TPage {
    Q_OBJECT
public:
    explicit TfmPayMan(QWidget *parent = nullptr);

    void UpdatePage() override;
    void UpdateObject() override;

    // The text of the QR code drawn last (empty: none yet).
    const QString &QRCode() const { return FQRCode; }
    // The name of a payment status.
    static QString StatusCodeToStr(int status);
    // The line prefixed by (Width - its length) div 2 blanks; a line longer
    // than Width as it is.
    static QString GetCenterAlignedString(const QString &line, int width);

    QLineEdit *edtSum;
    QLineEdit *edtServerPaymentID;
    QLineEdit *edtClientPaymentID;
    QLineEdit *edtCashRegisterCode;
    TQrPaintBox *pbQr;
    QPlainTextEdit *memResult;
    QPushButton *btnCreatePayData;
    QPushButton *btnCreateCashRegisterCode;
    QPushButton *btnCreatePayDataByCode;
    QPushButton *btnShowCashRegisterCode;
    QPushButton *btnGetPayStatus;
    QPushButton *btnCancel;
    QPushButton *btnRefund;
    QPushButton *btnPrintQr;

private:
    void btnCreatePayDataClick();
    void btnCreateCashRegisterCodeClick();
    void btnCreatePayDataByCodeClick();
    void btnShowCashRegisterCodeClick();
    void btnGetPayStatusClick();
    void btnCancelClick();
    void btnRefundClick();
    void btnPrintQrClick();
    bool HasQr() const { return !FQRCode.isEmpty(); }
    // The QR code drawn last, a blank line, the amount centred, a feed.
    void PrintQr();
    // Characters of a line in font 1 (40 when the metrics cannot be read).
    int GetPrintWidth();

    // Shows the QR code of the text (nothing for an empty one); a text that
    // does not fit a QR code is refused with a message, and the QR code
    // shown stays.
    void DrawQr(const QString &text);
    void AddLine(const QString &line);
    void AddPaymentIds();
    void AddStatusLine();
    void AddResponseLine(const QString &caption);
    // The amount typed, as the driver's Summ1.
    void SetAmount();

    QString FQRCode;
};

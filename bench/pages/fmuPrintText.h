#pragma once
// "Текст": single strings in the print modes, a multi-line text printed line
// by line, the nonfiscal document.

#include "untTextPrint.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class TDriver;

class TfmPrintText : public TMemoPrintPage {
    Q_OBJECT
public:
    explicit TfmPrintText(QWidget *parent = nullptr);

    QLineEdit *edtStringForPrinting;
    QCheckBox *chbUseReceiptRibbon;
    QCheckBox *chbUseJournalRibbon;
    QCheckBox *chbUseSlipDocument;
    QCheckBox *chbCarryStrings;
    QCheckBox *chbDelayedPrint;
    QCheckBox *chkUseSlipCheck;
    QSpinBox *seFontType;
    QPushButton *btnPrintString;
    QPushButton *btnPrintStringWithWrap;
    QPushButton *btnPrintWideString;
    QPushButton *btnPrintStringWithFont;
    QPushButton *btnOpenNonFiscalDocument;
    QPushButton *btnCloseNonFiscalDocument;

private:
    // The print flags from the check boxes; Plus adds UseSlipCheck.
    void SetPrintFlags(bool plus);
    // Print flags, StringForPrinting, then the method.
    void PrintOne(bool plus, int (TDriver::*method)(), bool withFont = false);
};

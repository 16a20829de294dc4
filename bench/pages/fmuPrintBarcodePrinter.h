#pragma once
// "Штрихкод 2": barcodes drawn by the printer itself, and a printout of
// every symbology it knows.

#include "untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfmPrintBarcodePrinter : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintBarcodePrinter(QWidget *parent = nullptr);
    void Initialize() override;

    QLineEdit *edtBarcode;
    QComboBox *cbBarcodeType;
    QSpinBox *seBarWidth;
    QSpinBox *seLineNumber;
    QSpinBox *seFontType;
    QSpinBox *seHRIPosition;
    QCheckBox *chbCutPaper;
    QCheckBox *chbPrintMaxWidth;
    QPushButton *btnPrintBarcodeUsingPrinter;
    QPushButton *btnPrintAllBarcodes;

    void btnPrintBarcodeUsingPrinterClick();
    void btnPrintAllBarcodesClick();

private:
    // LineNumber, BarWidth, HRIPosition and FontType from the page.
    void SetSymbolProperties();
};

#pragma once
// "Штрихкод": barcodes drawn by the driver and sent as raster lines or as
// graphics, and the device's own EAN-13.

#include "untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfmPrintBarcode : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintBarcode(QWidget *parent = nullptr);
    void Initialize() override;

    QLineEdit *edtBarcode;
    QComboBox *cbBarcodeType;
    QSpinBox *seBarWidth;
    QComboBox *cbBarcodeAlignment;
    QComboBox *cbPrintBarcodeText;
    QSpinBox *seLineNumber;
    QSpinBox *seFirstLineNumber;
    QCheckBox *chbLineSwapBytes;
    QCheckBox *chbCutPaper;
    QCheckBox *chbPrintMaxWidth;
    QPushButton *btnPrintBarcode;
    QPushButton *btnPrintBarcodeLine;
    QPushButton *btnPrintBarcodeGraph;

    void btnPrintBarcodeClick();
    void btnPrintBarcodeLineClick();
    void btnPrintBarcodeGraphClick();

private:
    // The full-width line (or graphics) and the cut, as checked.
    void Finish(bool graphics);
};

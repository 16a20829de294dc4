/*
 * Declares the PDF417 page with its widgets and handlers public. The loaded file's bytes live in
 * the private FData and can be read through Data().
 */
#pragma once
// "PDF417": a PDF417 code of a file's bytes printed by the driver.

#include "untPages.h"

#include <QByteArray>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfmPDF417 : public TPage {
    Q_OBJECT
public:
    explicit TfmPDF417(QWidget *parent = nullptr);

    QComboBox *cbColumnCount;
    QSpinBox *seRowCount;
    QComboBox *cbModuleWidth;
    QComboBox *cbSymbolHeight;
    QSpinBox *seErrorCorrectionLevel;
    QComboBox *cbBarcodeAlignment;
    QCheckBox *chbCutPaper;
    QLineEdit *edtStatus;
    QPushButton *btnOpenFile;
    QPushButton *btnPrintPDF417;
    QPushButton *btnCutPaper;

    void btnOpenFileClick();
    void btnPrintPDF417Click();
    void btnCutPaperClick();

    const QByteArray &Data() const { return FData; }

private:
    // Empty until a file is read, and replaced whole on each successful open.
    QByteArray FData;
};

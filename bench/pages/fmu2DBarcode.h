#pragma once
// "2D штрихкод": two-dimensional codes from a string, or from a file loaded
// into the device in blocks of 64 bytes and printed from there.

#include "untPages.h"

#include <QByteArray>
#include <QStringList>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class Tfm2DBarcode : public TPage {
    Q_OBJECT
public:
    explicit Tfm2DBarcode(QWidget *parent = nullptr);

    QComboBox *cbBarcodeType;
    QSpinBox *seBarcodeDataLength;
    QSpinBox *seStartBlockNumber;
    std::array<QSpinBox *, 5> seBarcodeParameter{};
    std::array<QLabel *, 5> lblBarcodeParameter{};
    QComboBox *cbBarcodeAlignment;
    QCheckBox *chkDelayedPrint;
    QCheckBox *chbCutPaper;
    QLineEdit *edtBarcode;
    QLineEdit *edtStatus;
    QPushButton *btnOpenFile;
    QPushButton *btnLoadBlockData;
    QPushButton *btnPrint2DBarcode;
    QPushButton *btnLoadAndPrint;

    void btnOpenFileClick();
    void btnLoadBlockDataClick();
    void btnPrint2DBarcodeClick();
    void btnLoadAndPrintClick();

    const QByteArray &Data() const { return FData; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The captions of the five parameters for the chosen type.
    void UpdateParameterCaptions();
    // BarcodeType, BarcodeStartBlockNumber, the five parameters,
    // BarcodeAlignment and DelayedPrint from the page.
    void SetBarcodeParams();
    void CutIfChecked();

    // The five parameter captions of each type, by its index in the list.
    QList<QStringList> FParameters;
    // The file loaded, one character a byte.
    QByteArray FData;
};

#pragma once
// "Линия": a raster line given in hexadecimal printed a number of times, and
// a black line of a number of bytes.

#include "untGraphicsPages.h"
#include "untPages.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfmPrintLine : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintLine(QWidget *parent = nullptr);

    QLineEdit *edtLineData;
    QSpinBox *seLineNumber;
    QCheckBox *chbLineSwapBytes;
    TGraphicsPrintFlags Flags;
    QSpinBox *seLineCount;
    QSpinBox *seByteCount;
    QPushButton *btnPrintLine;
    QPushButton *btnBlackLine;

    void btnPrintLineClick();
    void btnBlackLineClick();
};

#pragma once
// "Изображение из файла": the driver loads a picture file into the graphics
// memory itself; the page prints the lines it reports.

#include "untGraphicsPages.h"
#include "untPages.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfmPrintImage2 : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintImage2(QWidget *parent = nullptr);

    QLineEdit *edtFileName;
    QCheckBox *chbCenterImage;
    QCheckBox *chbShowProgress;
    QSpinBox *seFirstLineNumber;
    QSpinBox *seLastLineNumber;
    TGraphicsPrintFlags Flags;
    QLabel *Image;
    QPushButton *btnOpen;
    QPushButton *btnLoad;
    QPushButton *btnDraw;
    QPushButton *btnDrawEx;

    void btnOpenClick();
    void btnLoadClick();
    void btnDrawClick();
    void btnDrawExClick();
};

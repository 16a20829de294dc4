#pragma once
// "Изображение": a picture from a file, turned black and white if asked,
// loaded into the device's graphics memory as raster lines by one of five
// loadings, and printed by one of four print commands.

#include "untGraphicsPages.h"
#include "untPageWait.h"

#include <QImage>
#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;

class TfmPrintImage : public TLoopPage {
    Q_OBJECT
public:
    explicit TfmPrintImage(QWidget *parent = nullptr);

    // The picture held (null while none was opened).
    const QImage &Picture() const { return FImage; }

    QComboBox *cbGraphBufferType;
    QSpinBox *seFirstLineNumber;
    QSpinBox *seLastLineNumber;
    QSpinBox *edtVertScale;
    QSpinBox *edtHorizScale;
    TGraphicsPrintFlags Flags;
    QLabel *Image;
    QLabel *lblImageSize;
    QScrollArea *pnlImage;
    QProgressBar *ProgressBar;
    QPushButton *btnOpenPicture;
    QPushButton *btnMonochrome1;
    QPushButton *btnMonochrome2;
    QPushButton *btnLoadImage;
    QPushButton *btnLoadLineDataEx;
    QPushButton *btnWideLoadLineData;
    QPushButton *btnLoadGraphics512;
    QPushButton *btnDraw;
    QPushButton *btnDrawEx;
    QPushButton *btnPrintScale;
    QPushButton *btnPrintGraphics512;

    void btnOpenPictureClick();
    void btnMonochrome1Click();
    void btnMonochrome2Click();
    void btnLoadImageClick();
    void btnLoadLineDataExClick();
    void btnWideLoadLineDataClick();
    void btnLoadGraphics512Click();
    void btnDrawClick();
    void btnDrawExClick();
    void btnPrintScaleClick();
    void btnPrintGraphics512Click();

private:
    // A loading or conversion: one page operation, nothing at all without a
    // picture; the progress bar shown from 0 to Steps while it runs.
    void RunWithPicture(void (TfmPrintImage::*handler)());
    void StartProgress(int steps);
    // Moves the progress bar and lets the window repaint; closing the window
    // stops the step here.
    void Progress(int value);
    void ShowPicture(const QImage &image);
    void LineLoading();
    void ExtendedLineLoading();
    void BlockLoading();
    void SetRange();

    QImage FImage;
    QImage FSource;   // FImage as the raster lines read it
};

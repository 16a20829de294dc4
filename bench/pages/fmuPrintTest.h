#pragma once
// "Тесты": printing with the port lock (for several test benches on one
// device), the print speed test and the font test.

#include "untPageWait.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TfmPrintTest : public TLoopPage {
    Q_OBJECT
public:
    explicit TfmPrintTest(QWidget *parent = nullptr);

    QLabel *lblRepCount;
    QLabel *lblErrCount;
    QLabel *lblSpeed;
    QLabel *lblErrRate;
    QLabel *lblTestTime;
    QLabel *lblCommandTime;
    QCheckBox *chbStopOnError;
    QPushButton *btnStartPrintWithLock;
    QPushButton *btnStopPrintWithLock;
    QSpinBox *sePrintCount;
    QLabel *lblSpeedPrinting;
    QPushButton *btnPrintSpeedTest;
    QPushButton *btnStopSpeedTest;
    QPushButton *btnPrintFontTest;

private:
    void btnStartPrintWithLockClick();
    void btnPrintSpeedTestClick();
    void btnPrintFontTestClick();
    // One printout under the port lock; the result of the last print.
    int PrintWithLock();
};

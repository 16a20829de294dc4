/*
 * Declares a page with a text memo and six buttons. The three receipt buttons differ only in the
 * type they pass to OutputReceipt: 0, 1 or 2. The screen and ECR-status buttons each have their
 * own handler.
 */
#pragma once
// "Презентер": the receipt presenter and its shutter.

#include "untPages.h"

class QPlainTextEdit;
class QPushButton;

class TfmPresenter : public TPage {
    Q_OBJECT
public:
    explicit TfmPresenter(QWidget *parent = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnOutputReceipt0;
    QPushButton *btnOutputReceipt1;
    QPushButton *btnOutputReceipt2;
    QPushButton *btnOpenScreen;
    QPushButton *btnCloseScreen;
    QPushButton *btnGetECRStatus;

private:
    void OutputReceipt(int type);
    void btnOutputReceipt0Click() { OutputReceipt(0); }
    void btnOutputReceipt1Click() { OutputReceipt(1); }
    void btnOutputReceipt2Click() { OutputReceipt(2); }
    void btnOpenScreenClick();
    void btnCloseScreenClick();
    void btnGetECRStatusClick();
};

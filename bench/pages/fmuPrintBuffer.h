/*
 * Declares the print-buffer page. It derives from TLoopPage so the whole-buffer read can run as a
 * stoppable loop. The three read handlers are private; the other buttons are wired inline in the
 * constructor.
 */
#pragma once
// "Буфер": the device's print buffer read line by line or whole.

#include "untPageWait.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TfmPrintBuffer : public TLoopPage {
    Q_OBJECT
public:
    explicit TfmPrintBuffer(QWidget *parent = nullptr);

    QSpinBox *seLineNumber;
    QComboBox *cbPrintBufferFormat;
    QPlainTextEdit *Memo;
    QPushButton *btnClearPrintBuffer;
    QPushButton *btnReadPrintBufferLineNumber;
    QPushButton *btnReadPrintBufferLine;
    QPushButton *btnReadPrintBuffer;
    QPushButton *btnStop;
    QPushButton *btnClear;

private:
    void btnReadPrintBufferLineNumberClick();
    void btnReadPrintBufferLineClick();
    void btnReadPrintBufferClick();
};

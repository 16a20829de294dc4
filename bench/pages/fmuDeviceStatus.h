/*
 * Declares the status-query page: the memo and its nine buttons as public widgets, private click
 * handlers, and the TMemoLines that formats text into the memo.
 */
#pragma once
// "Запросы": one status query per button, its answer as text in the memo.

#include "untMemoLines.h"
#include "untPages.h"

class QPlainTextEdit;
class QPushButton;

class TfmDeviceStatus : public TPage {
    Q_OBJECT
public:
    explicit TfmDeviceStatus(QWidget *parent = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnEcrStatus;
    QPushButton *btnShortEcrStatus;
    QPushButton *btnDeviceMetrics;
    QPushButton *btnGetModelParams;
    QPushButton *btnErrorList;
    QPushButton *btnDriverVersion;
    QPushButton *btnResetPrinter;
    QPushButton *btnTables;
    QPushButton *btnSerial;

private:
    void btnEcrStatusClick();
    void btnShortEcrStatusClick();
    void btnDeviceMetricsClick();
    void btnGetModelParamsClick();
    void btnErrorListClick();
    void btnDriverVersionClick();
    void btnResetPrinterClick();
    void btnTablesClick();
    void btnSerialClick();

    void AddSKNOStatus(int status);

    // Must stay declared after Memo, because the constructor's initializer list builds it from
    // Memo.
    TMemoLines FLines;
};

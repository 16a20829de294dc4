#pragma once
// "Полное состояние": every status query in a row, all device tables and all
// registers, on the GUI thread with "Прервать"; "Сохранить" writes the text.

#include "untMemoLines.h"
#include "untStoppablePage.h"

class QPlainTextEdit;
class QPushButton;

class TfmFullStatus : public TStoppablePage {
    Q_OBJECT
public:
    explicit TfmFullStatus(QWidget *parent = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnFullEcrStatus;
    QPushButton *btnSaveToFile;
    QPushButton *btnInterrupt;

private:
    void btnFullEcrStatusClick();
    void btnSaveToFileClick();
    void btnInterruptClick();

    // Lets pending events run, then aborts when stopped or on a non-zero code.
    void Check2(int resultCode);
    void AddFullStatus();
    void AddShortStatus();
    void AddDeviceMetrics();
    void AddTables();
    int AddTable(int number);
    void AddCashTotalizers();
    void AddOperationRegisters();

    TMemoLines FLines;
};
